#include "battle/battle_release.h"

namespace velqara {
void ReleaseBattleBuffers() {}
}  // namespace velqara
