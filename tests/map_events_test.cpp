// Map events: the event file and its writer, the condition and fire rules,
// the step events under the leader, the automatic events, item-use points
// and the floating texts.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "content/event_files.h"
#include "core/clock.h"
#include "core/debug.h"
#include "game/game_state.h"
#include "game/input.h"
#include "shell/world_commands.h"
#include "world/world_cursor.h"
#include "test_support.h"
#include "ui/data/tables.h"
#include "world/characters.h"
#include "world/effects.h"
#include "world/map.h"
#include "world/map_events.h"
#include "world/story_flags.h"
#include "world/talk.h"
#include "world/world_seams.h"

namespace velqara {
namespace {

class MapEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    wasVirtual_ = VirtualClockActive();
    UseVirtualClock(1000);
    ResetMapEvents();
    ResetCharacters();
    ResetGameState();
    ResetInput();
    ResetWorldCursor();
    ResetTalk();
    ResetWorldEffects();
    ResetStoryFlags();
    ResetShop();
    ClearDebugLines();
    currentMap = std::make_unique<MapRecord>();
    currentMap->cells.assign(kCellDataBytes, 0);
    characterCount = 100;
    leaderSlot = 0;
    PlaceLeader(100, 100);
  }
  void TearDown() override {
    ResetShop();
    currentMap.reset();
    ResetMapEvents();
    ResetCharacters();
    ResetStoryFlags();
    FreeTables();
    if (!wasVirtual_) UseRealClock();
  }

  static void PlaceLeader(u32 x, u32 y) {
    CharacterRecord& leader = characters[0];
    leader.cellX = static_cast<u16>(x);
    leader.cellY = static_cast<u16>(y);
    const MapPixel p = CellToPixel(x, y);
    leader.pixelX = p.x;
    leader.pixelY = p.y;
  }
  static void SetCode(u32 x, u32 y, u8 code) {
    currentMap->cells[4 + 4 * kLayerBytes + (y * kMapWidth + x) * 2 + 1] = code;
  }
  static void Install(std::vector<MapEvent> events) {
    const content::Bytes file = content::EncodeEventFile(std::span<const MapEvent>(events));
    ParseMapEvents(file);
  }

  bool wasVirtual_ = false;
};

// ------------------------------------------------------------ the file

TEST_F(MapEvents, EveryTypeKeepsItsParametersWhereTheReaderLooks) {
  struct Case {
    u8 type;
    std::vector<u32> p;
  };
  const Case cases[] = {
      {0, {7, 111}},
      {1, {0x12345, 0x1ABC}},
      {2, {42}},
      {4, {0xDEADBEEF}},
      {5, {0x04030201, 1, 2, 3, 4, 1, 9}},
      {8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {9, {}},
      {10, {0x8000, 3}},
      {13, {200, 17}},
      {15, {0xBEEF, 0x1234, 77}},
      {17, {}},
  };
  for (const Case& c : cases) {
    content::EventRecord r;
    r.event.type = c.type;
    r.event.needSet = {1, 2, 3, 8191};
    r.event.setOnFire = {4, 0, 0, 0x80000000u};
    r.event.needClear = {5, 6, 0, 0};
    r.event.clearOnFire = {0, 0, 7, 0};
    std::copy(c.p.begin(), c.p.end(), r.event.p.begin());
    const content::Bytes bytes = content::EncodeMapEvent(r);
    ASSERT_EQ(bytes.size(), kMapEventRecordBytes);
    EXPECT_EQ(bytes[0], c.type);
    EXPECT_EQ(LoadU32(&bytes[1 + 12]), 8191u);
    EXPECT_EQ(LoadU32(&bytes[17 + 12]), 0x80000000u);
    EXPECT_EQ(LoadU32(&bytes[33 + 4]), 6u);
    EXPECT_EQ(LoadU32(&bytes[49 + 8]), 7u);
    MapEvent back;
    DecodeMapEvent(bytes, back);
    EXPECT_EQ(back.needSet, r.event.needSet);
    EXPECT_EQ(back.clearOnFire, r.event.clearOnFire);
    EXPECT_EQ(back.p, r.event.p) << "type " << int(c.type);
  }
  // Offsets as the file lays them out: a map exit's entry at 65, its map at
  // 69; a collision change's code a single byte at 69.
  const content::Bytes exit = content::EncodeMapEvent(content::MapExitEvent(111, 7));
  EXPECT_EQ(LoadU32(&exit[65]), 7u);
  EXPECT_EQ(LoadU32(&exit[69]), 111u);
  MapEvent collision;
  collision.type = 10;
  collision.p = {0x8000, 3};
  const content::Bytes c = content::EncodeMapEvent(collision);
  EXPECT_EQ(c[69], 3);
  EXPECT_EQ(c[70], 0);
}

TEST_F(MapEvents, WriterRefusesParametersItCannotKeep) {
  MapEvent tooBig;
  tooBig.type = 2;
  tooBig.p[0] = 256;  // one byte
  EXPECT_THROW(content::EncodeMapEvent(tooBig), std::invalid_argument);
  MapEvent disagree = content::ReceiveMoneyEvent(1000);
  disagree.p[1] = 0;  // p1 is p0's low byte
  EXPECT_THROW(content::EncodeMapEvent(disagree), std::invalid_argument);
  // The builders give consistent receive events.
  const u8 ids[] = {12, 0, 7};
  MapEvent items = content::ReceiveItemsEvent(ids);
  MapEvent back;
  DecodeMapEvent(content::EncodeMapEvent(items), back);
  EXPECT_EQ(back.p[1], 12u);
  EXPECT_EQ(back.p[3], 7u);
  EXPECT_EQ(back.p[5], 1u);
  DecodeMapEvent(content::EncodeMapEvent(content::ReceiveMoneyEvent(70000)), back);
  EXPECT_EQ(back.p[0], 70000u);
  EXPECT_EQ(back.p[5], 0u);
}

TEST_F(MapEvents, ReadingKeepsUnusedParametersAndCapsTheTable) {
  // A first load fills p0..p9 of record 0; a second load of a type that
  // uses only p0 leaves p1..p9 as they were.
  MapEvent shop;
  shop.type = 8;
  shop.p = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  Install({shop});
  MapEvent show;
  show.type = 2;
  show.p[0] = 44;
  Install({show});
  EXPECT_EQ(mapEvents[0].p[0], 44u);
  EXPECT_EQ(mapEvents[0].p[1], 2u);
  EXPECT_EQ(mapEvents[0].p[9], 10u);

  // 101 records and a partial one: 100 are read.
  content::Bytes big = content::EncodeEventFile(std::vector<MapEvent>(101, show));
  big.resize(big.size() + 40, 0xEE);
  ParseMapEvents(big);
  EXPECT_EQ(eventCount, 100);
  // A short file: only whole records.
  ParseMapEvents(ByteSpan(big).first(250));
  EXPECT_EQ(eventCount, 2);
  ParseMapEvents({});
  EXPECT_EQ(eventCount, 0);
}

TEST_F(MapEvents, AMissingFileKeepsThePreviousMapsEvents) {
  testing::ScratchDataDir dir("map-events");
  const std::vector<MapEvent> events(3, content::MapExitEvent(111, 1));
  dir.Write("Map/Evn00110", content::EncodeEventFile(std::span<const MapEvent>(events)));
  LoadEvents(110);
  EXPECT_EQ(eventCount, 3);
  EXPECT_FALSE(DebugHasLine("Open File failed !"));
  LoadEvents(111);
  EXPECT_TRUE(DebugHasLine("Open File failed !"));
  EXPECT_EQ(eventCount, 3);
  EXPECT_EQ(MapExitTarget(3), 111);
  EXPECT_EQ(MapExitTarget(4), std::nullopt);  // past the records read
}

// ------------------------------------------------------------ flags

TEST_F(MapEvents, ConditionsAndFiring) {
  MapEvent free;  // no conditions at all
  MapEvent guarded;
  guarded.needSet = {10, 0, 0, 0};
  guarded.needClear = {11, 0, 0, 0};
  guarded.setOnFire = {0, 12, 0, 0};
  guarded.clearOnFire = {0, 10, 0, 0};
  Install({free, guarded});
  EXPECT_TRUE(EventConditionsHold(0));
  EXPECT_FALSE(EventConditionsHold(1));
  SetStoryFlag(10, 1);
  EXPECT_TRUE(EventConditionsHold(1));
  SetStoryFlag(11, 1);
  EXPECT_FALSE(EventConditionsHold(1));
  SetStoryFlag(11, 0);
  autoEventsRequested = 0;
  FireEvent(1);
  EXPECT_EQ(StoryFlag(0), 1);  // a set entry 0 sets flag 0, a clear entry 0 leaves it
  EXPECT_EQ(StoryFlag(12), 1);
  EXPECT_EQ(StoryFlag(10), 0);
  EXPECT_EQ(autoEventsRequested, 1u);

  // The developer's key forces the conditions, then fires.
  SetStoryFlag(11, 1);
  ForceMapEvent(1);
  EXPECT_EQ(StoryFlag(11), 0);
  EXPECT_EQ(StoryFlag(10), 0);  // set by the key, cleared by the firing
  EXPECT_EQ(StoryFlag(12), 1);
}

TEST_F(MapEvents, ResetStoryFlagsStartsANewGame) {
  SetStoryFlag(5, 1);
  eventMessagePending = 1;
  currentEventType = 3;
  ResetStoryFlags();
  EXPECT_EQ(StoryFlag(5), 0);
  EXPECT_EQ(StoryFlag(0), 1);
  EXPECT_EQ(eventMessagePending, 0u);
  EXPECT_EQ(currentEventType, 239);
}

// ------------------------------------------------------------ step events

TEST_F(MapEvents, AMapExitUnderTheLeaderStartsTheMapChange) {
  MapEvent exit = content::MapExitEvent(111, 7);
  exit.setOnFire[0] = 20;
  Install({exit});
  SetCode(100, 100, 1);
  StepEvents();
  EXPECT_EQ(currentEventType, 0);
  EXPECT_EQ(targetMap, 111);
  EXPECT_EQ(targetEntry, 7);
  EXPECT_EQ(eventBusy, 1u);
  EXPECT_EQ(mapChangePending, 1u);
  EXPECT_EQ(eventMessagePending, 1u);
  EXPECT_EQ(StoryFlag(20), 1);
  EXPECT_EQ(arrivalPixelX, characters[0].pixelX);
  EXPECT_EQ(arrivalPixelY, characters[0].pixelY);
  // While the event is busy nothing more fires.
  targetMap = 0;
  StepEvents();
  EXPECT_EQ(targetMap, 0);
}

TEST_F(MapEvents, AMapExitWhoseConditionsFailDoesNothing) {
  MapEvent exit = content::MapExitEvent(111, 7);
  exit.needSet[0] = 30;
  Install({exit});
  SetCode(100, 100, 1);
  eventMessagePending = 1;
  StepEvents();
  EXPECT_EQ(currentEventType, 0);
  EXPECT_EQ(targetMap, 0);
  EXPECT_EQ(eventBusy, 0u);
  EXPECT_EQ(eventMessagePending, 0u);
  EXPECT_FALSE(MapEventConditionsHold(0));
}

TEST_F(MapEvents, StepEventsWaitForTalksScriptsAndBusyEvents) {
  Install({content::MapExitEvent(111, 1)});
  SetCode(100, 100, 1);
  for (u32* blocker : {&talkActive, &shopOpen, &scriptRunning, &eventBusy}) {
    *blocker = 1;
    StepEvents();
    EXPECT_EQ(mapChangePending, 0u);
    *blocker = 0;
  }
  StepEvents();
  EXPECT_EQ(mapChangePending, 1u);
}

TEST_F(MapEvents, ACodePastTheRecordsReadIsNoEvent) {
  // A zero record would be a map exit to map 0 with no conditions.
  Install({content::MapExitEvent(111, 1)});
  SetCode(100, 100, 2);
  currentEventType = 239;
  StepEvents();
  EXPECT_EQ(mapChangePending, 0u);
  EXPECT_EQ(currentEventType, 239);
  EXPECT_EQ(MapEventType(1), -1);
  // Such a cell counts as none: a click beside the leader still reaches its
  // neighbour's event.
  SetCode(100, 101, 1);
  leftDown = 1;
  worldCursor.cursorCellX = 100;
  worldCursor.cursorCellY = 101;
  StepEvents();
  EXPECT_EQ(mapChangePending, 1u);
}

TEST_F(MapEvents, AClickNextToTheLeaderReachesANeighbouringEvent) {
  Install({content::MapExitEvent(111, 1)});
  SetCode(101, 99, 1);
  leftDown = 1;
  worldCursor.cursorCellX = 101;
  worldCursor.cursorCellY = 99;
  StepEvents();
  EXPECT_EQ(mapChangePending, 1u);
  EXPECT_EQ(clickedEventCellX, 101);
  EXPECT_EQ(clickedEventCellY, 99);

  // Two cells away, or without a press, the click reaches nothing.
  ResetGameState();
  eventBusy = 0;
  SetCode(101, 99, 0);
  SetCode(102, 100, 1);
  worldCursor.cursorCellX = 102;
  worldCursor.cursorCellY = 100;
  StepEvents();
  EXPECT_EQ(mapChangePending, 0u);
  SetCode(101, 100, 1);
  worldCursor.cursorCellX = 101;
  leftDown = 0;
  StepEvents();
  EXPECT_EQ(mapChangePending, 0u);
}

TEST_F(MapEvents, ReceivingObjectsAndMoney) {
  testing::DemoDataDir demo;
  ASSERT_EQ(LoadTables(0), 1u);
  const u8 ids[] = {3, 0, 7, 0};  // two of the demo's objects
  MapEvent items = content::ReceiveItemsEvent(ids);
  items.setOnFire[0] = 40;
  items.needClear[0] = 40;  // once
  Install({items, content::ReceiveMoneyEvent(250)});
  SetCode(100, 100, 1);
  SetCode(101, 100, 2);
  leftDown = 1;
  StepEvents();
  EXPECT_EQ(currentEventType, 5);
  EXPECT_EQ(eventMessagePending, 1u);
  EXPECT_EQ(leftDown, 0u);
  const std::string expected = FieldText(ObjectRecord(3).name) + " " + FieldText(ObjectRecord(7).name) + " ";
  EXPECT_EQ(eventMessageText, expected);
  const CharacterRecord& leader = characters[0];
  EXPECT_EQ(leader.itemIds[0], 3);
  EXPECT_EQ(leader.itemIds[1], 7);
  EXPECT_EQ(leader.itemCounts[0], 1);

  // Found once: back on the cell, nothing more.
  eventBusy = 0;
  eventMessagePending = 1;
  StepEvents();
  EXPECT_EQ(eventMessagePending, 0u);
  EXPECT_EQ(leader.itemCounts[0], 1);

  PlaceLeader(101, 100);
  StepEvents();
  EXPECT_EQ(characters[0].purse, 250u);
  EXPECT_EQ(eventMessageText, "250");
  EXPECT_EQ(eventBusy, 1u);
}

TEST_F(MapEvents, FlagEventsOnCells) {
  MapEvent nine;
  nine.type = 9;
  nine.setOnFire[0] = 50;
  MapEvent eighteen;
  eighteen.type = 18;
  eighteen.setOnFire[0] = 51;
  eighteen.needClear[0] = 51;
  Install({nine, eighteen});
  SetCode(100, 100, 1);
  eventMessagePending = 1;
  StepEvents();
  EXPECT_EQ(StoryFlag(50), 1);
  EXPECT_EQ(eventBusy, 0u);
  EXPECT_EQ(eventMessagePending, 1u);  // type 9 leaves it
  SetCode(100, 100, 2);
  StepEvents();
  EXPECT_EQ(StoryFlag(51), 1);
  EXPECT_EQ(eventMessagePending, 1u);
  StepEvents();  // conditions fail now
  EXPECT_EQ(eventMessagePending, 0u);
}

TEST_F(MapEvents, AShopEventWaitsForTheShop) {
  MapEvent shop;
  shop.type = 8;
  shop.setOnFire[0] = 60;
  Install({shop});
  SetCode(100, 100, 1);
  eventMessagePending = 1;
  StepEvents();
  // No shop is ready to open: the event reports failure, does not fire and
  // nothing stays busy.
  EXPECT_EQ(currentEventType, 8);
  EXPECT_EQ(eventMessagePending, 0u);
  EXPECT_EQ(eventBusy, 0u);
  EXPECT_EQ(StoryFlag(60), 0);
  EXPECT_EQ(autoEventsRequested, 0u);
}

// ------------------------------------------------------------ automatic events

TEST_F(MapEvents, OnePassInTableOrderThenTheRequestIsDropped) {
  MapEvent first;  // needs what the second sets
  first.type = 13;
  first.needSet[0] = 70;
  first.needClear[0] = 71;
  first.setOnFire[0] = 71;
  MapEvent second;
  second.type = 15;
  second.needClear[0] = 70;
  second.setOnFire[0] = 70;
  Install({first, second});
  RunAutoEvents();  // nothing requested
  EXPECT_EQ(StoryFlag(70), 0);
  ForceAutoEvents();
  RunAutoEvents();
  EXPECT_EQ(StoryFlag(70), 1);
  EXPECT_EQ(StoryFlag(71), 0) << "the first sees the flag only at the next examination";
  EXPECT_EQ(autoEventsRequested, 0u) << "the second's firing requested nothing that survives the pass";
  RunAutoEvents();
  EXPECT_EQ(StoryFlag(71), 0);
  ForceAutoEvents();
  RunAutoEvents();
  EXPECT_EQ(StoryFlag(71), 1);
  // Step-only types are never automatic.
  Install({content::MapExitEvent(111, 1)});
  ForceAutoEvents();
  RunAutoEvents();
  EXPECT_EQ(mapChangePending, 0u);
}

TEST_F(MapEvents, AFiredTypeSixteenHoldsTheAutomaticEvents) {
  MapEvent hold;
  hold.type = 16;
  hold.needClear[0] = 80;
  hold.setOnFire[0] = 80;
  MapEvent after;
  after.type = 17;
  after.needClear[0] = 81;
  after.setOnFire[0] = 81;
  Install({hold, after});
  ForceAutoEvents();
  RunAutoEvents();
  EXPECT_EQ(eventMessagePending, 1u);
  EXPECT_EQ(StoryFlag(81), 1) << "later events of the same pass still run";
  SetStoryFlag(81, 0);
  ForceAutoEvents();
  RunAutoEvents();
  EXPECT_EQ(StoryFlag(81), 0) << "suspended while the message flag stays set";
  eventMessagePending = 0;  // e.g. a map change
  RunAutoEvents();
  EXPECT_EQ(StoryFlag(81), 1);
}

TEST_F(MapEvents, TileCollisionPeopleAndParty) {
  testing::DemoDataDir demo;
  ASSERT_EQ(LoadTables(0), 1u);
  MapEvent tile;
  tile.type = 1;
  tile.p = {(7 * kMapWidth + 5) * 2, 321};
  MapEvent wall;
  wall.type = 10;
  wall.p = {(8 * kMapWidth + 5) * 2, 1};
  MapEvent hide;
  hide.type = 3;
  hide.p[0] = 20;
  MapEvent join;
  join.type = 11;
  join.p[0] = 2;
  MapEvent learn;
  learn.type = 14;
  learn.p = {0, 4};
  for (MapEvent* e : {&tile, &wall, &hide, &join, &learn}) {
    e->needClear[0] = 90 + e->type;
    e->setOnFire[0] = 90 + e->type;
  }
  Install({tile, wall, hide, join, learn});
  characters[20].pixelX = 500;
  characters[20].pixelY = 600;
  characters[20].recordTag = 60;
  characters[2].profile.name[0] = 'S';
  ForceAutoEvents();
  RunAutoEvents();
  EXPECT_EQ(LayerAt(0, 5, 7) & 0x3FFF, 321);
  EXPECT_EQ(CollisionAt(5, 8), 1);
  EXPECT_EQ(characters[20].pixelX, 0u);
  EXPECT_EQ(companionSlot, 2);
  EXPECT_EQ(eventBusy, 0u);
  EXPECT_EQ(characters[0].skills[0], 4);
  // The move's name is the last message and floats over the map.
  const std::string move = FieldText(MoveRecord(4).name);
  EXPECT_EQ(eventMessageText, move);
  ASSERT_EQ(floatingTexts[0].inUse, 1);
  const std::string learned = "\xBE\xC7\xB7\x7C\xA9\xDB\xA6\xA1:" + move;  // 學會招式:
  EXPECT_EQ(std::string(floatingTexts[0].text.data()), learned.substr(0, 30));
  EXPECT_EQ(floatingTexts[0].y, 120u + 480);
}

TEST_F(MapEvents, JoiningNamesTheMemberAndKeepsTheCompanionInRange) {
  MapEvent join;
  join.type = 11;
  join.p[0] = 7;  // not a party slot
  join.needClear[0] = 95;
  join.setOnFire[0] = 95;
  MapEvent leave;
  leave.type = 12;
  leave.p[0] = 1;
  leave.needSet[0] = 95;
  leave.clearOnFire[0] = 95;
  Install({join, leave});
  companionSlot = 1;
  std::strcpy(characters[1].profile.name, "Su");
  ForceAutoEvents();
  RunAutoEvents();
  EXPECT_EQ(companionSlot, -1);  // joined nobody, then the leave ran
  EXPECT_EQ(eventMessageText, "Su");
}

// ------------------------------------------------------------ item-use points

TEST_F(MapEvents, AnItemUsePointWaitsForItsObject) {
  testing::DemoDataDir demo;
  ASSERT_EQ(LoadTables(0), 1u);
  MapEvent point;
  point.type = 6;
  point.p[0] = 10;  // the demo's key object
  point.setOnFire[0] = 99;
  Install({point});
  const MapPixel leader{characters[0].pixelX, characters[0].pixelY};
  worldCursor.cursorEvent = 1;
  worldCursor.cursorMapX = leader.x + 79;
  worldCursor.cursorMapY = leader.y + 69;
  leftDown = 1;
  ItemUsePointClick();
  EXPECT_EQ(currentEventType, 6);
  EXPECT_EQ(useItemEvent, 0);
  EXPECT_EQ(useItemObject, 10);
  EXPECT_EQ(leftDown, 0u);

  AddItem(characters[0], 10, 2);
  EXPECT_EQ(UseItemAtEvent(0, 3), 0u);
  EXPECT_EQ(eventMessageText, "\xB5\x4C\xAE\xC4");  // 無效
  EXPECT_EQ(StoryFlag(99), 0);
  EXPECT_EQ(UseItemAtEvent(0, 10), 1u);
  EXPECT_EQ(StoryFlag(99), 1);
  EXPECT_EQ(eventBusy, 1u);
  EXPECT_EQ(eventMessagePending, 1u);
  EXPECT_EQ(eventMessageText, FieldText(ObjectRecord(10).name));
  EXPECT_EQ(characters[0].itemCounts[0], 0) << "the whole stack is used";

  // Too far, or with a talk going on, the click passes.
  useItemEvent = -1;
  leftDown = 1;
  worldCursor.cursorMapX = leader.x + 80;
  ItemUsePointClick();
  EXPECT_EQ(useItemEvent, -1);
  worldCursor.cursorMapX = leader.x;
  talkActive = 1;
  ItemUsePointClick();
  EXPECT_EQ(useItemEvent, -1);
  talkActive = 0;
}

TEST_F(MapEvents, OnlyTheCurrentMapsItemUsePointTakesAnObject) {
  MapEvent point;
  point.type = 6;
  point.p[0] = 10;
  point.setOnFire[0] = 99;
  MapEvent talk;
  talk.type = 4;
  Install({point, talk});
  CharacterRecord& leader = characters[0];
  AddItem(leader, 10, 3);
  leader.equipment = {0, 10, 0, 10, 0};
  const auto stillHeld = [&] { return leader.itemIds[0] == 10 && leader.itemCounts[0] == 3; };

  // A point clicked on the last map is forgotten by the next load, even
  // one whose event file is missing.
  testing::ScratchDataDir dir("map-events");
  useItemEvent = 0;
  useItemObject = 10;
  LoadEvents(111);
  EXPECT_EQ(useItemEvent, -1);
  EXPECT_EQ(useItemObject, -1);
  EXPECT_EQ(UseItemAtEvent(0, 10), 0u);

  // An index past the table, or an event of another kind, is no point.
  for (const i32 index : {2, 1, 99}) {
    useItemEvent = index;
    useItemObject = 10;
    EXPECT_EQ(UseItemAtEvent(0, 10), 0u) << index;
    EXPECT_EQ(eventMessageText, "\xB5\x4C\xAE\xC4");  // 無效
    EXPECT_TRUE(stillHeld()) << index;
    EXPECT_EQ(StoryFlag(99), 0);
  }

  // The right object at the point: its whole stack and its quick slots go.
  useItemEvent = 0;
  EXPECT_EQ(UseItemAtEvent(0, 10), 1u);
  EXPECT_EQ(StoryFlag(99), 1);
  EXPECT_EQ(leader.itemIds[0], 0);
  EXPECT_EQ(leader.equipment, (std::array<u16, 5>{0, 0, 0, 0, 0}));
}

// ------------------------------------------------------------ developer key

TEST_F(MapEvents, CtrlSixFiresTheEventUnderTheMouse) {
  MapEvent guarded;
  guarded.type = 9;
  guarded.needSet[0] = 110;
  guarded.needClear[0] = 111;
  guarded.setOnFire[0] = 112;
  Install({guarded});
  SetCode(120, 130, 1);
  SetStoryFlag(111, 1);
  constexpr u32 kCtrl = 29, kSix = 7;
  worldCursor.cursorCellX = 121;  // no event there
  worldCursor.cursorCellY = 130;
  keyDown[kCtrl] = keyDown[kSix] = 1;
  DeveloperKeys();
  EXPECT_EQ(keyDown[kCtrl], 0u);
  EXPECT_EQ(keyDown[kSix], 0u);
  EXPECT_EQ(StoryFlag(112), 0);
  worldCursor.cursorCellX = 120;
  keyDown[kSix] = 1;
  DeveloperKeys();  // Ctrl no longer held
  EXPECT_EQ(StoryFlag(112), 0);
  keyDown[kCtrl] = 1;
  DeveloperKeys();
  EXPECT_EQ(StoryFlag(110), 1);
  EXPECT_EQ(StoryFlag(111), 0);
  EXPECT_EQ(StoryFlag(112), 1);
  EXPECT_EQ(mapChangePending, 0u) << "the flags change; the event's own work waits for a step";
}

// ------------------------------------------------------------ floating texts

TEST_F(MapEvents, FloatingTextsTakeRowsExpireAndAFifthIsDropped) {
  ResetFloatingTexts();
  for (int k = 0; k < 5; ++k) AddFloatingText(10, 20, 1000 + 1000 * k, "text " + std::to_string(k));
  for (u32 k = 0; k < 4; ++k) {
    EXPECT_EQ(floatingTexts[k].inUse, 1);
    EXPECT_EQ(floatingTexts[k].x, 220u);
    EXPECT_EQ(floatingTexts[k].y, 480u + 120 + 20 * k);
    EXPECT_EQ(floatingTexts[k].row, k);
  }
  EXPECT_EQ(std::string(floatingTexts[3].text.data()), "text 3");
  AdvanceVirtualClock(1000);
  UpdateFloatingTexts();
  EXPECT_EQ(floatingTexts[0].inUse, 0);
  EXPECT_EQ(textRows[0].inUse, 0);
  // The freed row is taken again; a long text is cut to 31 bytes with its
  // terminator.
  AddFloatingText(10, 20, 500, std::string(40, 'x'));
  EXPECT_EQ(floatingTexts[0].row, 0);
  EXPECT_EQ(std::string(floatingTexts[0].text.data()), std::string(30, 'x'));
  // A Big5 character that would not fit whole is left out.
  const std::string big5 = "x" + std::string(30, '\xA4');  // "x" then 15 two-byte characters
  AdvanceVirtualClock(500);
  UpdateFloatingTexts();
  AddFloatingText(10, 20, 500, big5);
  EXPECT_EQ(std::string(floatingTexts[0].text.data()), big5.substr(0, 29));
}

TEST_F(MapEvents, WithEveryRowTakenATextStaysWhereItWasAsked) {
  ResetFloatingTexts();
  for (auto& row : textRows) row.inUse = 1;
  AddFloatingText(33, 44, 100, "a");
  EXPECT_EQ(floatingTexts[0].x, 33u);
  EXPECT_EQ(floatingTexts[0].y, 44u);
  EXPECT_EQ(floatingTexts[0].row, 255);
  AdvanceVirtualClock(100);
  UpdateFloatingTexts();
  EXPECT_EQ(floatingTexts[0].inUse, 0);
  EXPECT_EQ(textRows[4].inUse, 1) << "no row of its own to free";
}

// After a battle the first enemy's defeat flag is set only when it has one
// and has left the map; then the automatic events are asked for.
TEST_F(MapEvents, DefeatFlagAfterABattle) {
  struct Case {
    u8 enemy;
    u16 defeatFlag;
    bool onMap;
    bool flagSet;    // the defeat flag reads 1 afterwards
    bool requested;  // the automatic events were asked for
  } cases[] = {
      {7, 400, false, true, true},     // defeated and gone
      {7, 400, true, false, false},    // still on the map
      {7, 0, false, true, false},      // no defeat flag (flag 0 is always 1)
      {255, 400, false, false, false}, // no first enemy
      {99, 8191, false, true, true},   // the last slot, the last flag
      {7, 9000, false, false, true},   // past the last flag: nothing is set
  };
  for (const Case& c : cases) {
    ResetStoryFlags();
    autoEventsRequested = 0;
    battleArgs = {0, 255, c.enemy, 255};
    for (u32 slot : {7u, 99u}) {
      CharacterRecord& r = characters[slot];
      r.profile.defeatFlag = c.defeatFlag;
      r.pixelX = c.onMap ? 640 : 0;
      r.pixelY = c.onMap ? 320 : 0;
    }
    SetDefeatFlagIfGone();
    EXPECT_EQ(StoryFlag(c.defeatFlag), c.flagSet ? 1 : 0) << int(c.enemy) << " " << c.defeatFlag;
    EXPECT_EQ(autoEventsRequested != 0, c.requested) << int(c.enemy) << " " << c.defeatFlag;
  }
}

}  // namespace
}  // namespace velqara
