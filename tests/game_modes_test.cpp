// The game modes: the loading bar, the fades' lengths, the event-message
// dispatcher and the way a game starts.
#include <gtest/gtest.h>

#include <vector>

#include "core/clock.h"
#include "core/debug.h"
#include "core/random.h"
#include "test_support.h"
#include "world/characters.h"
#include "world/map_events.h"
#include "world/map_people.h"
#include "world/movement.h"
#include "shell/app.h"
#include "shell/game_modes.h"
#include "game/game_state.h"
#include "game/modes.h"
#include "world/map.h"
#include "world/shop.h"

namespace velqara {
namespace {

int presents = 0;
void CountPresent() { ++presents; }

class GameModes : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameState();
    ResetShell();
    presents = 0;
    SetPresentHook(&CountPresent);
    ClearDebugLines();
    UseVirtualClock(10000);
  }
  void TearDown() override {
    ResetShop();  // a game start makes the shop
    ResetGameModes();
    ResetGameState();
    ResetShell();
    ResetMapState();
    UseRealClock();
  }
};

TEST_F(GameModes, LoadingBarOnlyGrows) {
  loadProgress = 6;
  LoadingBarTo(1, 245, 100, 20, 20);
  EXPECT_EQ(presents, 6);  // drawn at 8, 10, ..., 18
  EXPECT_EQ(loadProgress, 20);
  // After a whole load the bar stands at 150: the next load's first
  // segment draws nothing and only sets the target.
  loadProgress = 150;
  presents = 0;
  LoadingBarTo(1, 245, 100, 20, 20);
  EXPECT_EQ(presents, 0);
  EXPECT_EQ(loadProgress, 20);
  LoadingBarTo(1, 245, 100, 60, 20);
  EXPECT_EQ(presents, 19);
  presents = 0;
  LoadingBarTo(0, 245, 100, 100, 20);
  EXPECT_EQ(presents, 0);
  EXPECT_EQ(loadProgress, 60);
}

TEST_F(GameModes, BattleEnterEndsOnThe14thPassAndAFailedSetUpReturnsToTheWorld) {
  frameCallback = &BattleEnter;
  inBattle = 1;
  for (int pass = 1; pass <= 13; ++pass) {
    frameCallback();
    ASSERT_EQ(frameCallback, &BattleEnter) << pass;
  }
  frameCallback();
  EXPECT_EQ(frameCallback, &BattleFrame);
  EXPECT_EQ(fadeLevel, 0);
  EXPECT_TRUE(DebugHasLine("enter fight idle\n"));
  frameCallback();  // the set-up failed: straight back to the world
  EXPECT_EQ(frameCallback, &WorldFrame);
  EXPECT_TRUE(DebugHasLine("exit fight idle\n"));
}

TEST_F(GameModes, MapChangeLoadsOnThe14thPass) {
  targetMap = 120;
  targetEntry = 3;
  currentEventType = 0;
  eventMessagePending = 1;
  shopOpen = 1;  // a shop open on the map being left
  shopMayOpen = 0;
  MapChangeStart();
  EXPECT_EQ(frameCallback, &MapChangeFade);
  EXPECT_EQ(eventMessagePending, 0u);
  EXPECT_TRUE(DebugHasLine("map = 120\n"));
  EXPECT_TRUE(DebugHasLine("Port = 3\n"));
  EXPECT_TRUE(DebugHasLine("CEventType = 0\n"));
  for (int pass = 1; pass <= 13; ++pass) {
    frameCallback();
    ASSERT_EQ(frameCallback, &MapChangeFade) << pass;
    ASSERT_EQ(fadeLevel, 3 * pass);
  }
  frameCallback();
  EXPECT_EQ(frameCallback, &WorldFrame);
  EXPECT_EQ(currentEventType, 239);
  EXPECT_EQ(fadeLevel, 0);
  EXPECT_TRUE(DebugHasLine("Open Map *.mi file Error !"));  // it loaded (an empty) map 120
  EXPECT_EQ(loadProgress, 150);
  EXPECT_EQ(shopOpen, 0u);
  EXPECT_EQ(shopMayOpen, 1u);
}

TEST_F(GameModes, DispatcherTable) {
  struct Case {
    u8 type;
    std::string text;  // Big5
    u32 ms;
  } cases[] = {
      {5, "\xB1\x6F\xA8\xEC\xAA\xAB\xAB\x7E:X", 4000},   // 得到物品:
      {6, "\xA8\xCF\xA5\xCE\xAA\xAB\xAB\x7E:X", 1000},   // 使用物品:
      {11, "X\xA5\x5B\xA4\x4A\xB6\xA4\xA5\xEE", 4000},   // 加入隊伍
      {12, "X\xB2\xE6\xC2\xF7\xB6\xA4\xA5\xEE", 4000},   // 脫離隊伍
      {14, "\xBE\xC7\xB7\x7C\xA9\xDB\xA6\xA1:X", 4000},  // 學會招式:
  };
  for (const auto& c : cases) {
    const auto m = EventMessageFor(c.type, "X");
    ASSERT_TRUE(m) << int(c.type);
    EXPECT_EQ(m->text, c.text);
    EXPECT_EQ(m->durationMs, c.ms);
    // Shown until its time, measured from when the event set the flag, runs out.
    UseVirtualClock(50000);
    eventMessagePending = 1;
    currentEventType = c.type;
    eventMessageTick = 50000;
    AdvanceVirtualClock(c.ms - 1);
    DispatchEventMessage();
    EXPECT_EQ(eventMessagePending, 1u);
    AdvanceVirtualClock(1);
    DispatchEventMessage();
    EXPECT_EQ(eventMessagePending, 0u);
  }
  // A type without an entry (a shop, say) leaves the flag set.
  EXPECT_FALSE(EventMessageFor(7, "X"));
  eventMessagePending = 1;
  currentEventType = 7;
  AdvanceVirtualClock(100000);
  DispatchEventMessage();
  EXPECT_EQ(eventMessagePending, 1u);
  // A map exit starts the map change in the same pass.
  currentEventType = 0;
  DispatchEventMessage();
  EXPECT_EQ(frameCallback, &MapChangeFade);
}

TEST_F(GameModes, GameStartLoadsTheStartMapAndEntersTheWorld) {
  SetStartMap(110, 10);
  GameStart();
  EXPECT_EQ(frameCallback, &WorldFrame);
  EXPECT_EQ(targetMap, 110);
  EXPECT_EQ(targetEntry, 10);
  EXPECT_EQ(gameInitialised, 1u);
  EXPECT_EQ(worldCursorOn, 1u);
  EXPECT_EQ(loadProgress, 6);
  ASSERT_TRUE(currentMap);
  // The loading bar was presented while it grew, then the 20 fade-in steps.
  EXPECT_EQ(presents, 1 + 9 + 21 + 11 + 15 + 3 + 5 + 20);
}

#ifdef VELQARA_TEST_DEMO
std::vector<std::vector<u16>> presented;
void KeepScreenWindow() {
  presented.emplace_back(pagePixels + 1280 * 480, pagePixels + 1280 * 960);
}

// The fade-in draws the world on every step, even when an ending or a
// script left the map view off, and the game goes on with the view on.
TEST_F(GameModes, GameStartFadesInOverTheWorldWhateverTheViewWasLeftAt) {
  testing::DemoDataDir demo;
  testing::DrawingPage drawing;
  std::vector<u16>& page = drawing.pixels();
  SetPresentHook(&KeepScreenWindow);

  std::vector<std::vector<u16>> firstFadeStep;
  for (u32 view : {1u, 0u}) {
    ResetGameState();
    ResetCharacters();
    ResetMapState();
    ResetMapPeople();
    ResetMovement();
    ResetRandom();
    UseVirtualClock(10000);
    std::fill(page.begin(), page.end(), 0);
    drawWorld = view;
    showMapLabel = view;
    SetStartMap(110, 10);
    presented.clear();
    GameStart();
    ASSERT_GE(presented.size(), 20u);
    firstFadeStep.push_back(presented[presented.size() - 20]);
    EXPECT_EQ(drawWorld, 1u);
    EXPECT_EQ(showMapLabel, 1u);
  }
  EXPECT_TRUE(firstFadeStep[0] == firstFadeStep[1]) << "the fade-in's first step differs with the view left off";

  ResetCharacters();
  ResetMapPeople();
  ResetMovement();
  presented.clear();
}
#endif

}  // namespace
}  // namespace velqara
