#include "battle/battle.h"

#include "battle/battle_setup.h"
#include "game/game_state.h"
#include "game/input.h"

namespace velqara {

int SetUpBattle(const std::array<u8, 4>& args, u8 extra, u8 closeUp) {
  const i8 answer = BattleSetup(args[0], args[1], args[2], args[3], extra, closeUp);
  if (answer != kBattleReady) inBattle = 0;
  return answer;
}

// Until the battle's turns exist, a battle that was set up waits for Esc,
// which leaves it back to the world.
void RunBattleFrame() {
  if (keyDown[1] == 0) return;
  keyDown[1] = 0;
  ReleaseBattle();
}

}  // namespace velqara
