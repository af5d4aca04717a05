#pragma once
// The game's menu forms, as the interface's start-up and shut-down call
// them. Filled in with the forms themselves; until then they do nothing.
namespace velqara {
// Creates the seven forms with their numbers and rectangles, sets the
// interface colours and builds the gauge colour ramp.
void CreateGameForms();
// Releases the gauge buffers.
void ReleaseGameForms();
}  // namespace velqara
