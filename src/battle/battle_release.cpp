/*
 * Frees the battle's buffers by handing the work to ReleaseBattle.
 */
#include "battle/battle_release.h"

#include "battle/battle_setup.h"

namespace velqara {
void ReleaseBattleBuffers() { ReleaseBattle(); }
}  // namespace velqara
