#pragma once
// The game's menu forms, as the interface's start-up and shut-down and the
// world call them. Filled in with the forms themselves; until then they do
// nothing. (OpenItemForm, which the world calls, is declared in
// game/handoffs.h.)
namespace velqara {
// Creates the seven forms with their numbers and rectangles, sets the
// interface colours and builds the gauge colour ramp.
void CreateGameForms();
// Releases the gauge buffers.
void ReleaseGameForms();
// The game's main menu form, opened by a right click in the world.
void OpenMainMenu();
}  // namespace velqara
