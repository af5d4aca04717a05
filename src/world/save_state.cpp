/*
 * Holds the leader's saved cell; both coordinates start at 0.
 */
#include "world/save_state.h"

namespace velqara {
u16 savedLeaderCellX = 0;
u16 savedLeaderCellY = 0;
}  // namespace velqara
