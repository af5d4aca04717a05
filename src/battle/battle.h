#pragma once
// The battle as the game modes see it.
#include <array>

#include "core/types.h"

namespace velqara {
// Sets up a battle; 0 on success, a small negative code on failure (the
// battle is then released and inBattle cleared).
int SetUpBattle(const std::array<u8, 4>& args, u8 extra, u8 closeUp);
// Where the turn dispatch is: 0..3 over slots 0, 2, 1, 3.
extern u8 turnIndex;
// One battle frame, at most every 43 ms: 0, or -1 when the battle had to be
// released for want of memory.
i8 RunBattleFrame();
}  // namespace velqara
