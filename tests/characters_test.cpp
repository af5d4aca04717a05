// The character records and the party: inventory, moves, facing, joining,
// the party's set-up on a map load and the table of profiles.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "content/tables.h"
#include "core/clock.h"
#include "shell/game_modes.h"
#include "game/game_state.h"
#include "game/modes.h"
#include "shell/title.h"
#include "test_support.h"
#include "world/characters.h"
#include "world/map.h"
#include "world/save_state.h"

namespace velqara {
namespace {

class Characters : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCharacters();
    ResetGameState();
    ResetMapState();
  }
  void TearDown() override {
    ResetCharacters();
    ResetGameState();
    ResetMapState();
    frameCallback = nullptr;
    newGameChoice = 0;
  }
  // An empty map with every cell walkable.
  void OpenMap() {
    currentMap = std::make_unique<MapRecord>();
    currentMap->cells.assign(kCellDataBytes, 0);
    pathCost.assign(512 * 512, 1);
  }
  void Block(u32 x, u32 y) { SetCollision((y * 512 + x) * 2, 1); }
  void PutAtCell(u32 slot, u32 x, u32 y) {
    const MapPixel p = CellToPixel(x, y);
    PlaceAtPixel(characters[slot], p.x, p.y);
  }
};

TEST_F(Characters, AddItemStacksUpTo3000AndStopsWhenFull) {
  struct Case {
    u16 carried;  // count of object 7 already carried (0 = not carried)
    u16 add;
    u16 wantCount;
  } cases[] = {
      {2998, 5, 3000},  // 2998 is not below 3000 - 5
      {2994, 5, 2999},
      {2995, 5, 3000},
      {3000, 1, 3000},
      {0, 12, 12},
      {0, 4000, 3000},  // more than a stack can hold at once
  };
  for (const Case& c : cases) {
    CharacterRecord r;
    if (c.carried) {
      r.itemIds[3] = 7;
      r.itemCounts[3] = c.carried;
    }
    const u32 got = AddItem(r, 7, c.add);
    const u32 slot = c.carried ? 3 : 0;
    EXPECT_EQ(r.itemIds[slot], 7) << c.carried << "+" << c.add;
    EXPECT_EQ(r.itemCounts[slot], c.wantCount) << c.carried << "+" << c.add;
    EXPECT_EQ(got, c.carried ? 3u : 1u) << "existing stack: its slot; new stack: the new itemKinds";
  }
  // A new object goes into the first empty slot and counts a kind.
  CharacterRecord r;
  r.itemIds[0] = 1;
  r.itemKinds = 4;
  EXPECT_EQ(AddItem(r, 2, 3), 5u);
  EXPECT_EQ(r.itemIds[1], 2);
  EXPECT_EQ(r.itemCounts[1], 3);
  // A full inventory: 56 and nothing changes.
  for (u32 k = 0; k < kItemSlots; ++k) r.itemIds[k] = static_cast<u16>(100 + k), r.itemCounts[k] = 1;
  const CharacterRecord before = r;
  EXPECT_EQ(AddItem(r, 9, 1), 56u);
  EXPECT_EQ(r.itemIds, before.itemIds);
  EXPECT_EQ(r.itemCounts, before.itemCounts);
  EXPECT_EQ(r.itemKinds, before.itemKinds);
  EXPECT_EQ(AddItem(r, 0, 1), 56u);  // object 0 is no object
}

TEST_F(Characters, RemoveItemTakesTheWholeStack) {
  CharacterRecord r;
  r.itemIds[2] = 5;
  r.itemCounts[2] = 12;
  r.itemIds[4] = 6;
  r.itemCounts[4] = 1;
  EXPECT_EQ(RemoveItem(r, 5), 1u);
  EXPECT_EQ(r.itemIds[2], 0);
  EXPECT_EQ(r.itemCounts[2], 0);
  EXPECT_EQ(r.itemIds[4], 6);
  EXPECT_EQ(RemoveItem(r, 5), 0u);
  EXPECT_EQ(RemoveItem(r, 0), 0u);
  // The slot is free again for the next new object.
  EXPECT_EQ(AddItem(r, 8, 1), 1u);
  EXPECT_EQ(r.itemIds[0], 8);
}

TEST_F(Characters, LearnSkillAddsAMoveOnce) {
  CharacterRecord r;
  r.skills[0] = 1;
  LearnSkill(r, 9);
  LearnSkill(r, 9);
  LearnSkill(r, 1);
  EXPECT_EQ(r.skills[1], 9);
  EXPECT_EQ(r.skills[2], 0);
  for (u32 k = 0; k < kSkillSlots; ++k) r.skills[k] = static_cast<u16>(k + 1);
  LearnSkill(r, 99);  // full: nothing
  EXPECT_EQ(std::count(r.skills.begin(), r.skills.end(), u16{99}), 0);
}

TEST_F(Characters, FaceTowardKeepsTheComponentsACallLeavesAlone) {
  CharacterRecord r;
  r.pixelX = r.pixelY = 100;
  EXPECT_EQ(FaceToward(r, 300, 120), 2);  // dx 200 > 2 x 20: right
  EXPECT_EQ(r.dirY, kNoDirection);
  EXPECT_EQ(FaceToward(r, 90, 130), 4);   // dy 30 > 2 x 10: down
  EXPECT_EQ(r.dirX, kNoDirection);
  EXPECT_EQ(FaceToward(r, 130, 125), 3);  // dx 30, dy 25: dirX 2, dirY stays 4
  // Up-left: dirX 6 with dirY 0 counts dirY as 8, (6 + 8) / 2 = 7.
  r.dirX = r.dirY = kNoDirection;
  EXPECT_EQ(FaceToward(r, 90, 100), 6);
  EXPECT_EQ(FaceToward(r, 95, 50), 0);
  EXPECT_EQ(FaceToward(r, 70, 80), 7);
  // Exactly diagonal: nothing is touched, the last facing stays.
  EXPECT_EQ(FaceToward(r, 120, 120), 7);
}

TEST_F(Characters, JoinPartyTakesTheFirstWalkableNeighbour) {
  OpenMap();
  PutAtCell(0, 200, 300);
  // Clockwise from (x, y - 1): the first two blocked, the third taken.
  Block(200, 299);
  Block(201, 299);
  JoinParty(2);
  EXPECT_EQ(characters[2].cellX, 201);
  EXPECT_EQ(characters[2].cellY, 300);
  const MapPixel want = CellToPixel(201, 300);
  EXPECT_EQ(characters[2].pixelX, want.x);
  EXPECT_EQ(characters[2].pixelY, want.y);
  // The fixed move list follows the first five moves.
  EXPECT_EQ(characters[2].skills[5], 35);
  EXPECT_EQ(characters[2].skills[12], 44);
  EXPECT_EQ(characters[2].skills[13], 0);

  // All eight blocked: the leader's own pixel.
  const i32 around[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
  for (const auto& d : around) Block(200 + d[0], 300 + d[1]);
  JoinParty(1);
  EXPECT_EQ(characters[1].pixelX, characters[0].pixelX);
  EXPECT_EQ(characters[1].pixelY, characters[0].pixelY);
  EXPECT_EQ(characters[1].cellX, 200);
}

TEST_F(Characters, JoinPartyDoesNothingWithoutALeaderOrDuringGameStartForAMemberOnTheMap) {
  OpenMap();
  JoinParty(1);  // the leader is off the map
  EXPECT_FALSE(OnMap(characters[1]));
  EXPECT_EQ(characters[1].skills[5], 0);

  PutAtCell(0, 200, 300);
  PutAtCell(1, 10, 10);
  frameCallback = &GameStart;
  JoinParty(1);
  EXPECT_EQ(characters[1].cellX, 10);
  frameCallback = &WorldFrame;
  JoinParty(1);
  EXPECT_EQ(characters[1].cellX, 200);
  EXPECT_EQ(characters[1].cellY, 299);
  JoinParty(0);  // the leader does not join itself
  JoinParty(7);
  EXPECT_FALSE(OnMap(characters[7]));
}

// The raise for slot 3 on map 3200, worked out step by step.
struct Raised {
  u32 exp;
  u16 hp, ie, agility;
};
Raised RaisedStats(i32 n) {
  Raised r{1220, 815, 570, 212};
  u32 hp = 815, ie = 570, agility = 212;
  for (i32 i = 0; i < n; ++i) {
    r.exp = r.exp * 109 / 100;
    hp = hp * 105 / 100;
    ie = ie * 105 / 100;
    agility = agility * 105 / 100;
  }
  r.hp = static_cast<u16>(std::min<u32>(hp, 9999));
  r.ie = static_cast<u16>(std::min<u32>(ie, 9999));
  r.agility = static_cast<u16>(std::min<u32>(agility, 999));
  return r;
}

TEST_F(Characters, SlotThreeJoiningOnMap3200GainsFifteenLevels) {
  OpenMap();
  PutAtCell(0, 200, 300);
  targetMap = 3200;
  struct Case {
    u16 level, wantLevel;
  } cases[] = {{90, 95}, {80, 95}, {40, 55}, {20, 35}};
  for (const Case& c : cases) {
    PlaceAtPixel(characters[3], 0, 0);
    characters[3].profile.level = c.level;
    JoinParty(3);
    const PersonRecord& p = characters[3].profile;
    ASSERT_EQ(p.level, c.wantLevel) << c.level;
    const Raised want = RaisedStats(std::max(0, static_cast<i32>(c.wantLevel) - 44));
    EXPECT_EQ(p.exp, want.exp) << c.level;
    EXPECT_EQ(p.maxHp, want.hp) << c.level;
    EXPECT_EQ(p.hp, want.hp) << c.level;
    EXPECT_EQ(p.maxIe, want.ie) << c.level;
    EXPECT_EQ(p.ie, want.ie) << c.level;
    EXPECT_EQ(p.agility, want.agility) << c.level;
    const double f = 1.0 + 0.04 * c.wantLevel;
    EXPECT_EQ(p.strike, static_cast<u16>(((want.ie + want.hp) / 10) * f)) << c.level;
    EXPECT_EQ(p.guard, static_cast<u16>(((want.ie + want.hp) * 0.4 + want.agility * 0.6) * 0.125 * f)) << c.level;
  }
  // At level 95 the agility has long reached its cap, below 44 the base.
  EXPECT_EQ(RaisedStats(51).agility, 999);
  // Other slots and other maps are not raised.
  characters[2].profile.level = 90;
  JoinParty(2);
  EXPECT_EQ(characters[2].profile.level, 90);
  targetMap = 110;
  PlaceAtPixel(characters[3], 0, 0);
  characters[3].profile.level = 90;
  JoinParty(3);
  EXPECT_EQ(characters[3].profile.level, 90);
}

std::vector<PersonRecord> FiveProfiles() {
  std::vector<PersonRecord> people(5, content::BlankPerson());
  for (u32 s = 0; s < 5; ++s) {
    content::SetTextField(people[s].name, std::string("p") + std::to_string(s));
    people[s].shapeId = static_cast<u8>(2 + s);
    people[s].level = static_cast<u16>(10 + s);
    people[s].exp = 1000 * (s + 1);
    people[s].expNext = 77;  // replaced on reading
  }
  return people;
}

TEST_F(Characters, PartyProfilesComeFromPeopleDbcInSlotOrder) {
  testing::ScratchDataDir dir("party-profiles");
  characters[2].profile.level = 33;
  EXPECT_EQ(LoadPartyProfiles(), 0u);  // missing: nothing changes
  EXPECT_EQ(characters[2].profile.level, 33);
  auto people = FiveProfiles();
  people.push_back(content::BlankPerson());  // a sixth record is not read
  people.back().level = 99;
  dir.Write("Tables/People.dbc", content::BuildPeopleTable(people));
  characters[5].profile.level = 1;
  EXPECT_EQ(LoadPartyProfiles(), 1u);
  for (u32 s = 0; s < 5; ++s) {
    EXPECT_EQ(FieldText(characters[s].profile.name), std::string("p") + std::to_string(s));
    EXPECT_EQ(characters[s].profile.level, 10 + s);
    EXPECT_EQ(characters[s].profile.shapeId, 2 + s);
  }
  EXPECT_EQ(characters[0].profile.expNext, 1090u);
  EXPECT_EQ(characters[4].profile.expNext, 5450u);
  EXPECT_EQ(characters[5].profile.level, 1);
  // A short file: the records it holds, the rest cleared.
  auto bytes = content::BuildPeopleTable(FiveProfiles());
  bytes.resize(4 + 200 + 20);  // record 1: its name only
  dir.Write("Tables/People.dbc", bytes);
  EXPECT_EQ(LoadPartyProfiles(), 1u);
  EXPECT_EQ(characters[0].profile.level, 10);
  EXPECT_EQ(FieldText(characters[1].profile.name), "p1");
  EXPECT_EQ(characters[1].profile.level, 0);
  EXPECT_EQ(characters[2].profile.level, 0);
}

TEST_F(Characters, ResetWorldStateKeepsProfilePurseTagActionPathAndImages) {
  CharacterRecord r;
  r.profile.level = 7;
  r.purse = 500;
  r.recordTag = 3;
  r.action = 2;
  r.path[0] = 4;
  r.images.data = {1, 2, 3};
  r.skills[0] = 1;
  r.itemIds[0] = 2;
  r.itemCounts[0] = 2;
  r.pixelX = r.homePixelX = r.savedPixelX = r.targetPixelX = 9;
  r.cellX = r.savedCellY = 4;
  r.facing = 3;
  r.talking = 1;
  r.itemKinds = 6;
  r.pathPos = 8;
  r.actionFrames[0] = 20;
  r.savedHp = 4;
  r.reserved1 = 0;
  r.dirX = 2;
  UseVirtualClock(777);
  ResetWorldState(r);
  UseRealClock();
  EXPECT_EQ(r.profile.level, 7);
  EXPECT_EQ(r.purse, 500u);
  EXPECT_EQ(r.recordTag, 3u);
  EXPECT_EQ(r.action, 2);
  EXPECT_EQ(r.path[0], 4);
  EXPECT_EQ(r.images.data.size(), 3u);
  EXPECT_EQ(r.skills[0], 0);
  EXPECT_EQ(r.itemIds[0], 0);
  EXPECT_EQ(r.itemCounts[0], 0);
  EXPECT_EQ(r.pixelX + r.homePixelX + r.savedPixelX + r.targetPixelX, 0u);
  EXPECT_EQ(r.cellX + r.savedCellY, 0);
  EXPECT_EQ(r.facing, 0);
  EXPECT_EQ(r.talking, 0u);
  EXPECT_EQ(r.itemKinds, 0u);
  EXPECT_EQ(r.pathPos, 0);
  EXPECT_EQ(r.actionFrames[0], 0);
  EXPECT_EQ(r.savedHp, 0);
  EXPECT_EQ(r.reserved1, 1u);
  EXPECT_EQ(r.dirX, kNoDirection);
  EXPECT_EQ(r.dirY, kNoDirection);
  EXPECT_EQ(r.stepLast, 777u);
  EXPECT_EQ(r.stepNow, 777u);
  EXPECT_EQ(r.idleNow, 777u);
  EXPECT_EQ(r.idleLast, 0u);
}

TEST_F(Characters, HideRemembersNonZeroCoordinatesAndShowPutsBack) {
  CharacterRecord& r = characters[9];
  r.homePixelX = 11;
  r.homePixelY = 22;
  PlaceAtPixel(r, 0, 640);  // x 0 is not copied
  HideCharacter(9);
  EXPECT_FALSE(OnMap(r));
  EXPECT_EQ(r.homePixelX, 11u);
  EXPECT_EQ(r.homePixelY, 640u);
  ShowCharacter(9);
  EXPECT_EQ(r.pixelX, 11u);
  EXPECT_EQ(r.pixelY, 640u);
  PlaceAtPixel(r, 3200, 16000);
  ShowCharacter(9);  // on the map: stays
  EXPECT_EQ(r.pixelX, 3200u);
  EXPECT_EQ(r.cellX, PixelToCell(3200, 16000).x);
  SetCharacterPixel(100, 1, 1);  // ignored
  SetCharacterPixel(9, 6400, 16400);
  EXPECT_EQ(r.cellY, PixelToCell(6400, 16400).y);
  r.recordTag = 4;
  LeaveParty(9);
  EXPECT_EQ(r.recordTag, 0u);
  EXPECT_FALSE(OnMap(r));
}

TEST_F(Characters, HostileListTakesShapes120To189OnTheMap) {
  const struct {
    u32 slot;
    u8 shape;
    bool onMap;
  } people[] = {{0, 150, true}, {5, 119, true}, {6, 120, true}, {7, 189, true}, {8, 190, true}, {9, 150, false}, {99, 130, true}};
  for (const auto& p : people) {
    characters[p.slot].profile.shapeId = p.shape;
    if (p.onMap) PlaceAtPixel(characters[p.slot], 3200, 16000);
  }
  BuildHostileList();
  ASSERT_EQ(hostileCount, 3);
  EXPECT_EQ(hostileList[0], 6);
  EXPECT_EQ(hostileList[1], 7);
  EXPECT_EQ(hostileList[2], 99);
}

TEST_F(Characters, StepTimingFollowsTheWalkingSpeedForSetUpSlots) {
  characterCount = 6;
  walkingSpeed = 2;
  SetStepTiming();
  EXPECT_EQ(characters[5].walkFrameMs, 36u);
  EXPECT_EQ(characters[5].runFrameMs, 27u);
  EXPECT_EQ(characters[6].walkFrameMs, 0u);
  walkingSpeed = 10;
  SetStepTiming();
  EXPECT_EQ(characters[0].walkFrameMs, 12u);
  EXPECT_EQ(characters[0].runFrameMs, 3u);
}

TEST_F(Characters, NewGameSetUpPlacesTheLeaderAtTheEntryAndTheCompanionBeside) {
  testing::ScratchDataDir dir("party-setup");
  dir.Write("Tables/People.dbc", content::BuildPeopleTable(FiveProfiles()));
  OpenMap();
  currentMap->entries[3] = {260, 250};
  targetMap = 110;
  targetEntry = 3;
  newGameFlag = 1;
  newGameChoice = 1;
  gameInitialised = 0;
  companionSlot = 2;
  characters[4].pixelX = 64;  // left from an earlier game
  SetUpCharactersForMap(110);
  EXPECT_EQ(characterCount, 5);  // no people file: the party's slots only
  EXPECT_EQ(leaderSlot, 0u);
  const CharacterRecord& leader = characters[0];
  EXPECT_EQ(leader.cellX, 260);
  EXPECT_EQ(leader.cellY, 250);
  EXPECT_EQ(leader.pixelX, CellToPixel(260, 250).x);
  EXPECT_EQ(leader.savedPixelX, leader.pixelX);
  EXPECT_EQ(leader.savedCellY, 250);
  EXPECT_EQ(leader.facing, 4);
  EXPECT_EQ(leader.action, 0);
  EXPECT_EQ(leader.recordTag, 0u);
  EXPECT_EQ(FieldText(leader.profile.name), "p0");
  EXPECT_EQ(leader.profile.expNext, 1090u);
  EXPECT_EQ((std::vector<u16>(leader.skills.begin(), leader.skills.begin() + 6)),
            (std::vector<u16>{1, 11, 21, 31, 41, 0}));
  const CharacterRecord& companion = characters[2];
  EXPECT_EQ(companion.recordTag, 2u);
  EXPECT_EQ(companion.cellX, 260);
  EXPECT_EQ(companion.cellY, 249);
  EXPECT_EQ(companion.skills[4], 41);
  EXPECT_EQ(companion.skills[5], 35);
  for (u32 s : {1u, 3u, 4u}) {
    EXPECT_FALSE(OnMap(characters[s])) << s;
    EXPECT_EQ(characters[s].recordTag, s);
    EXPECT_EQ(characters[s].skills[5], FixedMoveList(s)[0]);
  }
  for (u32 s = 0; s < 5; ++s) EXPECT_EQ(partyShapes[s], 2 + s);

  // A later map change keeps the profiles and moves the leader to the new
  // entry; the records are not read again.
  gameInitialised = 1;
  characters[0].profile.level = 50;
  currentMap->entries[0] = {270, 240};
  targetEntry = 0;
  SetUpCharactersForMap(111);
  EXPECT_EQ(characters[0].profile.level, 50);
  EXPECT_EQ(characters[0].cellX, 270);
  EXPECT_EQ(characters[0].walkFrameMs, 36u);

  // Only the low 16 bits of an entry name its cell: the leader stands where
  // the view was fitted, whatever the high bits hold.
  currentMap->entries[5] = {0x00AB0000u | 280, 0xFFFF0000u | 230};
  targetEntry = 5;
  SetUpCharactersForMap(111);
  EXPECT_EQ(characters[0].cellX, 280);
  EXPECT_EQ(characters[0].cellY, 230);
  EXPECT_EQ(characters[0].pixelX, CellToPixel(280, 230).x);
  EXPECT_EQ(characters[0].pixelY, CellToPixel(280, 230).y);
}

TEST_F(Characters, LoadedGameSetUpUsesTheSavedCellAndShapes) {
  testing::ScratchDataDir dir("party-setup-load");
  dir.Write("Tables/People.dbc", content::BuildPeopleTable(FiveProfiles()));
  OpenMap();
  newGameFlag = 0;
  gameInitialised = 0;
  savedLeaderCellX = 100;
  savedLeaderCellY = 120;
  partyShapes = {9, 8, 7, 6, 5};
  characters[0].skills[0] = 77;  // cleared by the reset of a first load
  SetUpCharactersForMap(110);
  EXPECT_EQ(characters[0].cellX, 100);
  EXPECT_EQ(characters[0].cellY, 120);
  // Each slot's first set-up reads the profiles again; the saved shapes
  // stay in partyShapes (and the save's records follow).
  EXPECT_EQ((std::vector<u8>(partyShapes.begin(), partyShapes.end())), (std::vector<u8>{9, 8, 7, 6, 5}));
  EXPECT_EQ(characters[4].profile.shapeId, 5);
  EXPECT_EQ(characters[0].skills[0], 0);  // a loaded game's moves come from the save
  EXPECT_EQ(FieldText(characters[1].profile.name), "p1");
}

TEST_F(Characters, MemberPixelsAreRebuiltFromCells) {
  characters[1].cellX = 200;
  characters[1].cellY = 210;
  characters[1].pixelX = characters[1].pixelY = 1;
  characters[2].cellX = 200;
  characters[2].pixelX = 1;  // pixelY 0: left alone
  RefreshMemberPixels();
  EXPECT_EQ(characters[1].pixelX, CellToPixel(200, 210).x);
  EXPECT_EQ(characters[1].savedPixelY, CellToPixel(200, 210).y);
  EXPECT_EQ(characters[1].savedCellX, 200);
  EXPECT_EQ(characters[2].pixelX, 1u);
  characters[0].path[3] = 5;
  ResetPartyPaths();
  EXPECT_EQ(characters[0].path[3], 0);
  EXPECT_EQ(characters[1].homePixelX, characters[1].pixelX);
}

}  // namespace
}  // namespace velqara
