#pragma once
// The game's menu forms, as the interface's start-up and shut-down and the
// world call them. (OpenItemForm, which the world calls, is declared in
// game/handoffs.h.)
namespace velqara {
// Creates the seven forms with their numbers and rectangles, sets the
// interface colours and builds the gauge colour ramp.
void CreateGameForms();
// Releases the forms and what they hold.
void ReleaseGameForms();
// The game's main menu form, opened by a right click in the world, with
// the menu's view of the party filled in.
void OpenMainMenu();
}  // namespace velqara
