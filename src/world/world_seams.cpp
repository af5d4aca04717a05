/*
 * Loads a save slot by handing it straight to LoadSaveBody.
 */
#include "world/world_seams.h"

#include "world/save_game.h"

namespace velqara {

void LoadSaveSlot(i32 slot) { LoadSaveBody(slot); }

}  // namespace velqara
