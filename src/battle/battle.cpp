#include "battle/battle.h"

#include "game/game_state.h"

namespace velqara {

// Until the battle exists a set-up fails, which ends the battle at once.
int SetUpBattle(const std::array<u8, 4>&, u8, u8) {
  inBattle = 0;
  return -1;
}

void RunBattleFrame() {}

}  // namespace velqara
