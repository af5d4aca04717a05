#pragma once
// The battle as the game modes see it.
#include <array>

#include "core/types.h"

namespace velqara {
// Sets up a battle; 0 on success, a small negative code on failure (the
// battle is then released and inBattle cleared).
int SetUpBattle(const std::array<u8, 4>& args, u8 extra, u8 closeUp);
// One battle frame.
void RunBattleFrame();
}  // namespace velqara
