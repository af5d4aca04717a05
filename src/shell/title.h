#pragma once
// The title: the first mode the game installs.
namespace velqara {

// The title-initialisation mode. Until the title menu exists it shows a
// placeholder picture: a gradient, a moving band that shows the frames
// passing, and a marker that follows the mouse.
void TitleInit();
// Releases the title menu's buttons and background.
void ReleaseTitleMenu();

}  // namespace velqara
