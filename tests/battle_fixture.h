#pragma once
// Battle state set up by hand, without files: a field, a work buffer, a
// background and a drawing page, four fighters at their homes with 100 hp
// and 50 ie, characters 0, 1 for the party and 20, 21 for the opponents.
#include <gtest/gtest.h>

#include <memory>

#include "battle/battle_setup.h"
#include "core/clock.h"
#include "core/random.h"
#include "game/game_state.h"
#include "game/input.h"
#include "test_support.h"
#include "ui/data/tables.h"
#include "world/characters.h"

namespace velqara::testing {

class BattleStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetBattleState();
    ResetCharacters();
    ResetRandom();
    page.reset();
    page = std::make_unique<DrawingPage>();
    battleField.assign(kFieldWidth * kFieldHeight, 0);
    battleWork.assign(kBattleWorkBytes, 0);
    backgroundPicture.assign(kBackgroundWidth * kBackgroundHeight, 0);
    battleParams = {0, 1, 20, 21, 0, 0};
    battleExtra = 0;
    gameOver = 0;
    const u32 homes[4][2] = {{560, 878}, {460, 918}, {1360, 878}, {1460, 918}};
    for (u32 k = 0; k < 4; ++k) {
      fighterMotion[k] = FighterMotion{};
      fighterMotion[k].x = fighterMotion[k].homeX = homes[k][0];
      fighterMotion[k].y = fighterMotion[k].homeY = homes[k][1];
      fighterMotion[k].holdSteps = k >= 2 ? 1 : 0;
      fighterStats[k] = FighterStats{};
      fighterStats[k].charIndex = static_cast<u8>(battleParams[k]);
      fighterStats[k].hp = fighterStats[k].maxHp = 100;
      fighterStats[k].ie = fighterStats[k].maxIe = 50;
    }
    mouseX = mouseY = 0;
    leftDown = rightDown = 0;
    keyDown.fill(0);
  }
  void TearDown() override {
    ResetBattleState();
    moveTable = Table{};
    objectTable = Table{};
    battleExtra = 0;
    gameOver = 0;
    inBattle = 0;
    keyDown.fill(0);
    page.reset();
    ResetRandom();
    UseRealClock();
  }

  // A table of `count` records made by `fill(number, record)`.
  template <typename Record, typename Fill>
  static void MakeTable(Table& table, u32 count, Fill fill) {
    table = Table{};
    table.count = static_cast<u16>(count);
    table.recordSize = sizeof(Record);
    table.records.assign((count + 1) * sizeof(Record), 0);
    for (u32 n = 1; n <= count; ++n) {
      Record r{};
      fill(n, r);
      std::memcpy(&table.records[n * sizeof(Record)], &r, sizeof r);
    }
  }

  std::unique_ptr<DrawingPage> page;
};

}  // namespace velqara::testing
