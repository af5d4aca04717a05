#pragma once
// The title: the first mode the game installs.
#include "core/types.h"

namespace velqara {

// The title-initialisation mode. Until the title menu exists it shows a
// placeholder picture: a gradient, a moving band that shows the frames
// passing, and a marker that follows the mouse.
void TitleInit();
// Releases the title menu's buttons and background.
void ReleaseTitleMenu();
// The title's one-time set-up of what the world needs: the world cursor, the
// stage names, the tables and effects, and the sound effects (loaded and
// enabled once a run).
void TitleSetUp();
// The first mode of a run that starts on a map (--start-map): the title's
// set-up, then GameStart in the same pass.
void StartOnMap();
// The first mode of a run started with --load: the saved game of the slot
// set before, loaded as the title's load does.
void StartFromSave();
void SetStartLoadSlot(i32 slot);

}  // namespace velqara
