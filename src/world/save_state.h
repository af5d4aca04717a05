#pragma once
// What a loaded save hands to the map load: the leader's saved cell.
#include "core/types.h"

namespace velqara {
extern u16 savedLeaderCellX;
extern u16 savedLeaderCellY;
}  // namespace velqara
