// The battle field and its views (the draw list, the camera rules, the
// settle slide and the shake) and the command panel (bars, gauges, hover
// rectangles, the move list), over battle state set up by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_actions.h"
#include "battle/battle_field.h"
#include "battle/battle_panel.h"
#include "battle/battle_setup.h"
#include "battle/battle.h"
#include "core/clock.h"
#include "core/random.h"
#include "game/game_state.h"
#include "game/input.h"
#include "battle_fixture.h"
#include "test_support.h"
#include "ui/data/tables.h"
#include "world/characters.h"

namespace velqara {
namespace {

class BattleFieldTest : public testing::BattleStateTest {
 protected:
  // Every field pixel holds its row (or, with byColumn, its column).
  void FillField(bool byColumn) {
    for (u32 y = 0; y < kFieldHeight; ++y)
      for (u32 x = 0; x < kFieldWidth; ++x)
        battleField[y * kFieldWidth + x] = static_cast<u16>(byColumn ? x : y);
  }
  u16 Screen(u32 x, u32 y) { return page->window()[y * kPageWidth + x]; }
};

// ---------------------------------------------------------------- draw list

TEST_F(BattleFieldTest, DrawListSortsByYKeepsRequestOrderAndDropsWhatFindsNoPlace) {
  ClearDrawList();
  auto ys = [] {
    std::vector<u32> out;
    for (u32 i = 0; i + 1 < kDrawListSize && drawList[i].word[0] != kEmptyDrawKey; ++i)
      out.push_back(drawList[i].word[1]);
    return out;
  };
  DrawListAdd(1, 900, 0, {});
  DrawListAdd(2, 880, 0, {});
  DrawListAdd(3, 900, 2, {});
  DrawListAdd(4, 700 | kDrawOnTop, 2, {});  // behind everything, at y 700
  EXPECT_EQ(ys(), (std::vector<u32>{880, 900, 900, 700}));
  EXPECT_EQ(drawList[1].word[0], 1u);  // equal ys keep the order of the requests
  EXPECT_EQ(drawList[2].word[0], 3u);
  EXPECT_EQ(drawList[3].word[0], 4u);
  EXPECT_EQ(drawList[kDrawListSize - 1].word[0], kEmptyDrawKey);

  // 99 places: the 100th request with the greatest y finds none; a smaller
  // y pushes the last entry out.
  ClearDrawList();
  for (u32 i = 0; i < 99; ++i) DrawListAdd(i, 500 + i, 0, {});
  DrawListAdd(1000, 10000, 0, {});
  EXPECT_EQ(drawList[98].word[1], 598u);
  DrawListAdd(1001, 10, 0, {});
  EXPECT_EQ(drawList[0].word[0], 1001u);
  EXPECT_EQ(drawList[98].word[1], 597u);
}

// ---------------------------------------------------------------- views

TEST_F(BattleFieldTest, CamerasFollowTheRulesForFighterPositions) {
  struct Case {
    const char* what;
    void (*arrange)();
    bool split;
    u32 partyX, partyY, enemyX, enemyY;
    bool partyMagnified;
  };
  const Case cases[] = {
      {"both sides at home: two half views on each side's mean", [] {}, true, 350, 586, 1250, 586, false},
      {"a party fighter approaching past the middle: one view",
       [] {
         fighterMotion[0].state = 1;
         fighterStats[0].acting = 1;
         fighterMotion[0].x = 1300;
       },
       false, 960, 582, 960, 582, true},
      {"an attack in place: both cameras on the pair's midpoint",
       [] {
         fighterMotion[2].state = 2;
         fighterMotion[2].target = 0;
       },
       false, 640, 578, 640, 578, false},
      {"a side with nobody left takes the other's camera",
       [] {
         fighterMotion[2].x = fighterMotion[3].x = kNoPosition;
       },
       false, 350, 586, 350, 586, false},
      {"close to the left edge the camera stops at 320", [] { fighterMotion[0].x = fighterMotion[1].x = 300; }, true,
       320, 586, 1250, 586, false},
  };
  for (const Case& c : cases) {
    SetUp();
    c.arrange();
    ShowViews();
    EXPECT_EQ(lastViews.split, c.split) << c.what;
    EXPECT_EQ(lastViews.partyX, c.partyX) << c.what;
    EXPECT_EQ(lastViews.partyY, c.partyY) << c.what;
    EXPECT_EQ(lastViews.enemyX, c.enemyX) << c.what;
    EXPECT_EQ(lastViews.enemyY, c.enemyY) << c.what;
    EXPECT_EQ(lastViews.partyMagnified, c.partyMagnified) << c.what;
  }
}

TEST_F(BattleFieldTest, ViewsCopyTheFieldAtTheCamerasWithTheDivider) {
  FillField(true);
  ShowViews();
  EXPECT_EQ(Screen(0, 100), 350);         // party half from x 350
  EXPECT_EQ(Screen(316, 100), 350 + 316);
  EXPECT_EQ(Screen(330, 100), 1250 + 10);  // opponent half from x 1250
  EXPECT_EQ(Screen(320, 100), 0xFFFF);     // the divider's white line
  // One view over the middle: 640 pixels from the camera.
  fighterMotion[0].x = fighterMotion[1].x = 1100;
  fighterMotion[2].x = fighterMotion[3].x = 1150;
  ShowViews();
  ASSERT_FALSE(lastViews.split);
  EXPECT_EQ(Screen(0, 0), 960);  // (940 + 990) / 2 = 965, at most 960
  EXPECT_EQ(Screen(639, 391), 960 + 639);
}

TEST_F(BattleFieldTest, SettleSlidesDownAndAShakeNeverShowsRowsAbove478) {
  FillField(false);
  fighterMotion[0].y = fighterMotion[1].y = 700;  // party camera y 478
  settleCounters = {80, 80};
  ShowViews();
  EXPECT_EQ(Screen(0, 0), 478 - 80);
  EXPECT_EQ(Screen(400, 0), 586 - 80);
  EXPECT_EQ(settleCounters[0], 79);
  ShowViews();
  EXPECT_EQ(Screen(0, 0), 478 - 79);
  for (int i = 0; i < 78; ++i) ShowViews();
  EXPECT_EQ(settleCounters[0], 0);
  ShowViews();
  EXPECT_EQ(Screen(0, 0), 478);

  // The shaking side's view moves up by 0..20 rows, never above row 478,
  // and its slide stops at once.
  settleCounters = {30, 30};
  shake = 0x0F;
  for (int i = 0; i < 40; ++i) {
    ShowViews();
    EXPECT_GE(Screen(400, 0), 566);
    EXPECT_LE(Screen(400, 0), 586);
    EXPECT_GE(Screen(0, 0), 478 - 30);  // the party side still slides
  }
  EXPECT_EQ(settleCounters[1], 0);
  CountShakeDown();
  EXPECT_EQ(shake, 0x0E);
  shake = 0xF1;
  CountShakeDown();
  EXPECT_EQ(shake, 0xE0);
}

TEST_F(BattleFieldTest, AnEmptySideBooksTheBattlesEnd) {
  fighterMotion[0].x = fighterMotion[1].x = kNoPosition;
  ShowViews();
  EXPECT_EQ(outcome, 0xF0);
  SetUp();
  fighterMotion[2].x = fighterMotion[3].x = kNoPosition;
  ShowViews();
  EXPECT_EQ(outcome, 0x0F);
  // Nobody at all: a fixed camera, and the screen still gets a view.
  fighterMotion[0].x = fighterMotion[1].x = kNoPosition;
  ShowViews();
  EXPECT_EQ(lastViews.partyX, 640u);
}

// ---------------------------------------------------------------- fighters

TEST_F(BattleFieldTest, AFighterPlaysItsPoseOnceAndStandsAgain) {
  FighterMotion& m = fighterMotion[2];  // an opponent: each frame shows two steps
  m.poseRanges = {{{0, 2}, {3, 3}, {4, 6}, {}, {}, {}, {}}};
  m.holdSteps = 1;
  m.pose = 2;
  m.frame = 0;  // raised into the pose
  std::vector<u8> frames;
  for (int i = 0; i < 10; ++i) {
    FighterStep(2);
    frames.push_back(m.frame);
  }
  EXPECT_EQ(frames, (std::vector<u8>{4, 5, 5, 6, 6, 0, 0, 1, 1, 2}));
  EXPECT_EQ(m.pose, 0);
  // A fading fighter leaves the field when its counter runs out.
  m.dying = 2;
  FighterStep(2);
  EXPECT_NE(m.x, kNoPosition);
  FighterStep(2);
  EXPECT_EQ(m.x, kNoPosition);
}

// ---------------------------------------------------------------- panel

TEST_F(BattleFieldTest, BarsGaugesAndTheRedTrail) {
  struct Bar {
    u32 value, maximum, length;
  };
  for (const Bar b : {Bar{100, 100, 53}, Bar{50, 100, 26}, Bar{1, 100, 0}, Bar{0, 0, 0}, Bar{5, 0, 53},
                      Bar{300, 100, 53}})
    EXPECT_EQ(BarLength(b.value, b.maximum, 53), b.length) << b.value << "/" << b.maximum;

  FighterStats& s = fighterStats[2];
  DrawCommandPanel(0);
  EXPECT_EQ(s.hpBarShown, 53);
  s.hp = 50;  // a hit: the trail shrinks one pixel a frame
  DrawCommandPanel(0);
  EXPECT_EQ(s.hpBarShown, 52);
  DrawCommandPanel(0);
  EXPECT_EQ(s.hpBarShown, 51);
  s.hp = 100;  // a heal shows at once
  DrawCommandPanel(0);
  EXPECT_EQ(s.hpBarShown, 53);

  // The gauge fills by its rate (times the logic steps) and is ready only
  // once it has passed its full value, where it stops.
  s.gauge = 0;
  s.gaugeRate = 1000;
  s.gaugeFull = 3000;
  speedSteps = 0;
  for (u32 expected : {1000u, 2000u, 3000u}) {
    DrawCommandPanel(0);
    EXPECT_EQ(s.gauge, expected);
    EXPECT_EQ(s.ready, 0);
  }
  DrawCommandPanel(0);
  EXPECT_EQ(s.gauge, 3000u);
  EXPECT_EQ(s.ready, 1);
  speedSteps = 3;
  s.gauge = 0;
  DrawCommandPanel(0);
  EXPECT_EQ(s.gauge, 3000u);
}

TEST_F(BattleFieldTest, HoverRectanglesExcludeTheirEdges) {
  itemListOpen = 1;
  selectedSlot = 1;  // object list at x 132
  struct Case {
    i32 x, y;
    u32 id;
  };
  const Case cases[] = {
      {217, 382, 1},  {216, 382, 0},  {256, 382, 0},  {217, 381, 0},  {217, 420, 1},  {217, 421, 0},
      {301, 400, 3},  {382, 400, 0},  {385, 400, 5},  {218, 433, 35}, {248, 463, 35}, {249, 440, 0},  {251, 440, 37},
      {32, 371, 10},  {101, 371, 0},  {134, 400, 11}, {438, 400, 12}, {540, 429, 13}, {540, 430, 0},
      {137, 260, 40}, {136, 260, 0},  {247, 260, 40}, {248, 260, 0},  {137, 259, 0},  {137, 336, 44},
  };
  for (const Case c : cases) {
    mouseX = static_cast<u16>(c.x);
    mouseY = static_cast<u16>(c.y);
    DrawCommandPanel(0);
    EXPECT_EQ(hoverId, c.id) << c.x << "," << c.y;
    hoverId = 0;
  }
  // A card in use is not under the mouse; nor are list rows once one is chosen.
  hand[0].inUse = 1;
  mouseX = 217;
  mouseY = 382;
  DrawCommandPanel(0);
  EXPECT_EQ(hoverId, 0u);
  hoverId = 0;
  chosenEntry = 41;
  mouseX = 137;
  mouseY = 260;
  DrawCommandPanel(0);
  EXPECT_EQ(hoverId, 0u);
}

TEST_F(BattleFieldTest, MoveListFiltersBySuitAndGreysWhatTheFighterCannotPay) {
  // Moves 1..12: categories cycling 1, 2, 4, 8 and costs 10 x number.
  MakeTable<MoveEntry>(moveTable, 12, [](u32 n, MoveEntry& e) {
    std::snprintf(e.name, sizeof e.name, "move%u", n);
    e.category = static_cast<u8>(1u << ((n - 1) % 4));
    e.cost = static_cast<u16>(10 * n);
  });
  CharacterRecord& hero = characters[0];
  hero.skills = {};
  const u16 learned[] = {9, 1, 2, 5, 12, 3};
  for (u32 i = 0; i < 6; ++i) hero.skills[i] = learned[i];
  EXPECT_EQ(MoveListFor(0, 1), (std::array<u16, 10>{9, 1, 5}));  // suit 1: category 1, learned order
  EXPECT_EQ(MoveListFor(0, 4), (std::array<u16, 10>{12}));        // suit 4: category 8
  EXPECT_EQ(MoveListFor(0, 0), (std::array<u16, 10>{}));          // nothing neutral learned
  for (u32 i = 0; i < 30; ++i) hero.skills[i] = static_cast<u16>(1 + 4 * (i % 3));
  EXPECT_EQ(MoveListFor(0, 1)[9], 1);  // ten rows at most

  // ie 50: move 9 (cost 90) is greyed and gives no hover id but shows its
  // cost; move 1 (cost 10) can be chosen.
  hero.skills = {};
  for (u32 i = 0; i < 6; ++i) hero.skills[i] = learned[i];
  moveListKey = kMoveListBase + (5 << 4 | 1);
  mouseX = 40;
  mouseY = 170;  // row 0
  DrawCommandPanel(0);
  EXPECT_EQ(hoverId, 0u);
  EXPECT_EQ(hoverMove, 9);
  mouseY = 190;  // row 1
  DrawCommandPanel(0);
  EXPECT_EQ(hoverId, kHoverMoveRow + 1);
  EXPECT_EQ(hoverMove, 1);
}

TEST_F(BattleFieldTest, ASelectedFighterThatLeftHandsTheSelectionOn) {
  fighterMotion[1].command = 3;
  hand[1].inUse = 1;
  selectedSlot = 1;
  itemListOpen = 1;
  fighterStats[1].hp = 0;
  DrawCommandPanel(0);
  EXPECT_EQ(selectedSlot, 0);
  EXPECT_EQ(fighterMotion[1].command, 0);
  EXPECT_EQ(hand[1].inUse, 0);
  EXPECT_EQ(itemListOpen, 0);
}

TEST_F(BattleFieldTest, AnAttackPoseIsDrawnOnlyAmongPosesWithFrames) {
  fighterMotion[0].poseRanges = {{{0, 1}, {2, 2}, {0, 0}, {3, 4}, {}, {}, {}}};
  for (int i = 0; i < 20; ++i) EXPECT_EQ(ChooseAttackPose(0), 3);
  // No attack frames at all: the first attack pose, and no endless draw.
  fighterMotion[0].poseRanges = {{{0, 1}, {2, 2}, {}, {}, {}, {}, {}}};
  const u32 before = RandomState();
  EXPECT_EQ(ChooseAttackPose(0), 2);
  EXPECT_EQ(RandomState(), before);
}

// The player's clicks through whole battle frames: a card opens its move
// list, a right click takes the command back, the object button opens the
// list, a row shows the targets and a target completes the command.
TEST_F(BattleFieldTest, ClicksOpenTheListsAndBuildACommand) {
  UseVirtualClock(1000);
  battleClock = 1000;
  inBattle = 1;
  characters[0].equipment = {3, 0, 0, 0, 0};
  hand[0].card = 5 << 4 | 2;
  auto click = [](i32 x, i32 y, bool right = false) {
    mouseX = static_cast<u16>(x);
    mouseY = static_cast<u16>(y);
    (right ? rightDown : leftDown) = 1;
    AdvanceVirtualClock(43);
    RunBattleFrame();
  };
  FighterMotion& hero = fighterMotion[0];
  click(217, 382);
  EXPECT_EQ(hand[0].inUse, 1);
  EXPECT_EQ(moveListKey, kMoveListBase + hand[0].card);
  EXPECT_EQ(hero.command, 2);
  click(134, 400);  // another portrait: not while a list is open
  EXPECT_EQ(selectedSlot, 0);
  click(300, 200, true);
  EXPECT_EQ(moveListKey, 0u);
  EXPECT_EQ(hero.command, 0);
  EXPECT_EQ(hand[0].inUse, 0);

  click(218, 433);
  EXPECT_EQ(itemListOpen, 1);
  EXPECT_EQ(hero.command, 1);
  click(40, 300);  // an empty row: nothing chosen
  EXPECT_EQ(chosenEntry, 0u);
  click(40, 265);
  EXPECT_EQ(chosenEntry, kHoverObjectRow);
  EXPECT_EQ(hero.choice, 3);
  EXPECT_EQ(targetSide, 2);  // every modifier below 100 aims at the opponents
  EXPECT_EQ(chosenX, 40u);
  EXPECT_EQ(chosenY, 265u);
  click(45 + 71, 270);  // the second target portrait: slot 3
  EXPECT_EQ(hero.target, 3);
  EXPECT_EQ(chosenEntry, 0u);
  EXPECT_EQ(itemListOpen, 0);
  EXPECT_EQ(leftDown, 0u);
  inBattle = 0;
  UseRealClock();
}

}  // namespace
}  // namespace velqara
