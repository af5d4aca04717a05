// Walking in the world: the party's click-to-walk, steps with collision, the
// people's wandering and chasing, touch battles, the view following the
// leader, and the world's own keys and mouse commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include <utility>

#include "core/clock.h"
#include "core/random.h"
#include "platform/messages.h"
#include "shell/game_modes.h"
#include "game/game_state.h"
#include "game/input.h"
#include "game/modes.h"
#include "shell/world_commands.h"
#include "world/world_cursor.h"
#include "world/characters.h"
#include "world/map.h"
#include "world/movement.h"
#include "world/map_people.h"
#include "world/path_finding.h"
#include "world/story_flags.h"
#include "story/dialogue.h"
#include "world/talk.h"
#include "world/world_seams.h"
#include "world/view.h"

namespace velqara {
namespace {

using platform::kMsgKeyDown;
namespace vk = platform::vk;

// Fixture that gives every test the same world: a virtual clock at 1000 ms, cleared characters,
// movement, game state, input, cursor and random state, and a fresh map with no collision cells
// and scroll bounds wide enough that the view never meets one unless a test lowers it.
class Movement : public ::testing::Test {
 protected:
  void SetUp() override {
    // Remembers whether the clock was already virtual, so TearDown hands back the real clock only
    // when this fixture switched it.
    wasVirtual_ = VirtualClockActive();
    // A virtual clock lets AdvanceVirtualClock step time by exact amounts, so frame timers and
    // walk progress come out the same on every run.
    UseVirtualClock(1000);
    ResetCharacters();
    ResetMovement();
    ResetGameState();
    ResetInput();
    ResetWorldCursor();
    ResetRandom();
    // Cleared so a test can tell whether TryTouchBattle set it to BattleEnter.
    frameCallback = nullptr;
    currentMap = std::make_unique<MapRecord>();
    // All cell bytes zero means no cell is a collision cell until Block marks one.
    currentMap->cells.assign(kCellDataBytes, 0);
    currentMap->scrollMinX = 0;
    currentMap->scrollMinY = 0;
    currentMap->scrollMaxX = 0x7FFFFFFF;
    currentMap->scrollMaxY = 0x7FFFFFFF;
    // As a load leaves it: open cells cost 1, the first 128 entries and row
    // 511 are never walkable.
    pathCost.assign(512 * 512, 1);
    std::fill(pathCost.begin(), pathCost.begin() + 128, kBlockedCost);
    std::fill(pathCost.begin() + 511 * 512, pathCost.end(), u16{0});
    // 100 counted slots cover every slot these tests use (up to 12); tests lower it to show that
    // slots past the count are ignored.
    characterCount = 100;
    // 1 is walking; RunningTakesHalfTheSteps sets 2 to run.
    moveMode = 1;
    viewX = viewY = 0;
    scrollX = scrollY = 0;
    followLockX = followLockY = 0;
  }
  void TearDown() override {
    currentMap.reset();
    pathCost.clear();
    ResetCharacters();
    ResetMovement();
    frameCallback = nullptr;
    // Leaves the clock virtual if it was virtual before SetUp.
    if (!wasVirtual_) UseRealClock();
  }

  // Marks a cell blocked for both stepping and routing: its byte in the map's cell data, past the
  // 4-byte start and four layers of kLayerBytes, at two bytes per cell in rows of 512, and its
  // pathCost entry. For (201, 200) the byte index is 4 + 4 * kLayerBytes + (200 * 512 + 201) * 2.
  static void Block(u32 x, u32 y) {
    currentMap->cells[4 + 4 * kLayerBytes + (y * 512 + x) * 2] = 1;
    pathCost[y * 512 + x] = kBlockedCost;
  }
  // Puts a character at rest on a cell's pixel point: its saved position and target equal where it
  // stands, its frame table is set, and its 10 ms walk and run frame times are shorter than the 16
  // ms update step.
  static CharacterRecord& Place(u32 slot, u32 cx, u32 cy) {
    CharacterRecord& c = characters[slot];
    const MapPixel p = CellToPixel(cx, cy);
    PlaceAtPixel(c, p.x, p.y);
    SaveCurrentPosition(c);
    c.targetPixelX = c.pixelX;
    c.targetPixelY = c.pixelY;
    // Party slots are tagged with their own number and everyone else with 1;
    // FindPersonAtUsesThePictureBoxInclusively shows a tag of 0 makes a person absent.
    c.recordTag = slot < kPartySlots ? slot : 1;
    c.actionFrames = {12, 1, 4, 4, 2, 2};
    c.walkFrameMs = 10;
    c.runFrameMs = 10;
    c.lastFacing = 4;
    return c;
  }
  static std::pair<u32, u32> Cell(const CharacterRecord& c) { return {c.cellX, c.cellY}; }
  // A path ends at its first 0 code; a path with no 0 counts its whole length.
  static u32 PathLength(const CharacterRecord& c) {
    return static_cast<u32>(std::find(c.path.begin(), c.path.end(), u8{0}) - c.path.begin());
  }
  // World updates, 16 ms apart, until nobody walks (or `limit` passes).
  static u32 WalkUntilStill(u32 limit = 2000) {
    for (u32 i = 0; i < limit; ++i) {
      FreeWorldUpdate();
      AdvanceVirtualClock(16);
      bool walking = false;
      // Action 1 is walking and 2 is running (the run test sees 2 after RouteParty with moveMode
      // 2); anything else counts as still.
      for (u32 s = 0; s < characterCount; ++s) walking |= characters[s].action == 1 || characters[s].action == 2;
      // Counts the update after which everyone stood still, so a party already at rest gives 1.
      if (!walking) return i + 1;
    }
    return limit;
  }

 private:
  bool wasVirtual_ = false;
};

// Each member's path is one step shorter per slot, so the three stop in a line behind the leader
// instead of on one cell.
TEST_F(Movement, ThePartyWalksToTheClickAndMembersStopShort) {
  // Leader and two members on one cell, all routed to a cell ten steps off.
  for (u32 s = 0; s < 3; ++s) Place(s, 200, 200);
  const MapPixel goal = CellToPixel(210, 200);
  RouteParty(goal.x, goal.y);
  EXPECT_EQ(PathLength(characters[0]), 10u);
  EXPECT_EQ(PathLength(characters[1]), 9u);
  EXPECT_EQ(PathLength(characters[2]), 8u);
  // Expected to be 0 again once RouteParty has routed the whole party.
  EXPECT_EQ(routedCount, 0);
  WalkUntilStill();
  EXPECT_EQ(Cell(characters[0]), std::make_pair(210u, 200u));
  EXPECT_EQ(Cell(characters[1]), std::make_pair(209u, 200u));
  EXPECT_EQ(Cell(characters[2]), std::make_pair(208u, 200u));
  for (u32 s = 0; s < 3; ++s) {
    const CharacterRecord& c = characters[s];
    const MapPixel at = CellToPixel(c.cellX, c.cellY);
    EXPECT_EQ(c.pixelX, at.x) << "slot " << s << " ends on its cell's point";
    EXPECT_EQ(c.pixelY, at.y) << "slot " << s;
    EXPECT_EQ(c.action, 0);
    EXPECT_EQ(c.facing, 1) << "the last step (code 3) faces up-right";
  }
}

// A running step is 16 by 8 pixels; a cell step is 32 by 16, so each of the four cells takes two
// pixel moves, eight in all.
TEST_F(Movement, RunningTakesHalfTheSteps) {
  Place(0, 200, 200);
  moveMode = 2;
  const MapPixel goal = CellToPixel(204, 200);
  RouteParty(goal.x, goal.y);
  EXPECT_EQ(characters[0].action, 2);
  EXPECT_EQ(characters[0].stepX, 16u);
  EXPECT_EQ(characters[0].stepY, 8u);
  u32 moves = 0;
  u32 lastX = characters[0].pixelX;
  for (int i = 0; i < 200 && characters[0].action != 0; ++i) {
    FreeWorldUpdate();
    AdvanceVirtualClock(16);
    // Counts only the updates in which the leader's x changed, which is the number of running
    // steps taken.
    if (characters[0].pixelX != lastX) ++moves, lastX = characters[0].pixelX;
  }
  EXPECT_EQ(Cell(characters[0]), std::make_pair(204u, 200u));
  EXPECT_EQ(moves, 4u * 2u) << "a cell step of 32 pixels takes two running steps of 16";
}

// Neither target gives a path: clicking one's own cell needs no steps, and a blocked target has no
// route. Walking afterwards must leave the leader still and on its own cell.
TEST_F(Movement, ClickingTheLeadersOwnCellOrABlockedNeighbourGoesNowhere) {
  CharacterRecord& leader = Place(0, 200, 200);
  Block(201, 200);
  // The same checks run for the leader's own cell and for the blocked cell to its right.
  for (const auto& [cx, cy] : {std::pair<u32, u32>{200, 200}, {201, 200}}) {
    const MapPixel p = CellToPixel(cx, cy);
    RouteParty(p.x, p.y);
    EXPECT_EQ(PathLength(leader), 0u) << cx << "," << cy;
    WalkUntilStill();
    EXPECT_EQ(Cell(leader), std::make_pair(200u, 200u));
    EXPECT_EQ(leader.action, 0);
  }
}

TEST_F(Movement, AStepIntoACollisionCellIsRefused) {
  CharacterRecord& leader = Place(0, 200, 200);
  leader.action = 1;
  leader.stepX = 8;
  leader.stepY = 4;
  leader.frameTick = 3;
  leader.facing = 3;  // down-right, toward (200, 201)
  Block(200, 201);
  // Far enough in that direction to reach the next cell.
  leader.pixelX += 24;
  leader.pixelY += 12;
  const u32 px = leader.pixelX, py = leader.pixelY;
  // The step is refused and the position stays. For a party member the whole walk state is
  // cleared, step sizes included, so a later walk has to set them again;
  // TheApproachWalksOnAfterAWallBump depends on that.
  MoveStep(leader);
  EXPECT_EQ(leader.pixelX, px);
  EXPECT_EQ(leader.pixelY, py);
  EXPECT_EQ(leader.action, 0);
  EXPECT_EQ(leader.frameTick, 0);
  EXPECT_EQ(leader.stepX, 0u);
  EXPECT_EQ(leader.stepY, 0u);

  // A person with a behaviour stops but keeps its step sizes.
  CharacterRecord& npc = Place(5, 200, 200);
  npc.profile.behaviour = 2;
  npc.action = 1;
  npc.stepX = 4;
  npc.stepY = 2;
  npc.frameTick = 3;
  npc.facing = 3;
  // 28 + 4 = 32 and 14 + 2 = 16, so this step would cross into the blocked cell below-right.
  npc.pixelX += 28;
  npc.pixelY += 14;
  MoveStep(npc);
  EXPECT_EQ(npc.action, 0);
  // With a behaviour set, only the action stops; the frame tick and step sizes stay as they were.
  EXPECT_EQ(npc.frameTick, 3);
  EXPECT_EQ(npc.stepX, 4u);
}

// Each case puts slot 7 at an offset from the leader. A battle starts only when |dx| < 64, |dy| <
// 32, hp is above 0 and the shape lies in 100..189. So 63,31 starts a battle while 64,0 and 0,32
// do not, and shapes 99 and 190 miss the range.
TEST_F(Movement, TouchBattleDistances) {
  struct Case {
    i32 dx, dy;
    u8 shape;
    u16 hp;
    bool starts;
  };
  const Case cases[] = {
      {63, 31, 130, 10, true}, {-63, -31, 130, 10, true}, {64, 0, 130, 10, false},
      {0, 32, 130, 10, false}, {0, 0, 130, 0, false},     {0, 0, 99, 10, false},
      {0, 0, 100, 10, true},   {0, 0, 189, 10, true},     {0, 0, 190, 10, false},
  };
  // Every case begins from cleared characters and no battle, so a battle started in one case
  // cannot affect the next.
  for (const Case& c : cases) {
    ResetCharacters();
    frameCallback = nullptr;
    inBattle = 0;
    characterCount = 100;
    CharacterRecord& leader = Place(0, 200, 200);
    CharacterRecord& npc = characters[7];
    npc.recordTag = c.shape;
    npc.profile.shapeId = c.shape;
    npc.profile.hp = c.hp;
    // Negative offsets cast to u32 wrap, and the unsigned addition wraps back, leaving the person
    // left of or above the leader.
    npc.pixelX = leader.pixelX + static_cast<u32>(c.dx);
    npc.pixelY = leader.pixelY + static_cast<u32>(c.dy);
    // Gives the touched person's slot or -1; a start also sets inBattle to 1 and frameCallback to
    // BattleEnter.
    const i32 slot = TryTouchBattle();
    EXPECT_EQ(slot, c.starts ? 7 : -1) << c.dx << "," << c.dy << " shape " << int(c.shape) << " hp " << c.hp;
    EXPECT_EQ(inBattle, c.starts ? 1u : 0u);
    EXPECT_EQ(frameCallback == &BattleEnter, c.starts);
  }
}

// battleArgs holds four slots: 0 for the leader, the companion, the touched enemy and a second
// enemy, with 255 marking an empty place. A companion with hp 5 fights, and with hp 0 it does not.
TEST_F(Movement, TouchBattleFighters) {
  Place(0, 200, 200);
  CharacterRecord& companion = Place(2, 201, 200);
  companion.profile.hp = 5;
  companionSlot = 2;
  hostileCount = 0;
  FillTouchBattleArgs(9);
  EXPECT_EQ(battleArgs, (std::array<u8, 4>{0, 2, 9, 255}));
  companion.profile.hp = 0;
  FillTouchBattleArgs(9);
  EXPECT_EQ(battleArgs[1], 255);

  // With a hostile list the second enemy comes about half the time, its hp
  // refilled; one whose defeat flag is set never comes.
  companionSlot = -1;
  CharacterRecord& second = characters[12];
  second.savedHp = 40;
  hostileList[0] = 12;
  hostileCount = 1;
  u32 joined = 0;
  // 400 tries give about 200 joins; the 120..280 window lets the random draws vary without false
  // failures.
  for (int i = 0; i < 400; ++i) {
    // Zeroing hp before each try shows that a join copies savedHp (40) back in.
    second.profile.hp = 0;
    FillTouchBattleArgs(9);
    if (battleArgs[3] == 12) {
      ++joined;
      EXPECT_EQ(second.profile.hp, 40);
    }
  }
  EXPECT_GT(joined, 120u);
  EXPECT_LT(joined, 280u);
  second.profile.defeatFlag = 300;
  // With the defeat flag field set, none of 50 tries brings slot 12.
  for (int i = 0; i < 50; ++i) {
    FillTouchBattleArgs(9);
    EXPECT_EQ(battleArgs[3], 255);
  }
}

// The box spans x 10..12 and y 20..20. Over 300 starts from (11, 20) the goals reached are only
// (10, 20) and (11, 20), so x 12, the maximum, is never chosen. A wander walks with 4 by 2 pixel
// steps.
TEST_F(Movement, WanderingStaysBelowTheBoxMaxima) {
  std::set<std::pair<u32, u32>> goals;
  for (int i = 0; i < 300; ++i) {
    CharacterRecord& npc = Place(5, 11, 20);
    npc.profile.behaviour = 2;
    npc.wanderMinX = 10;
    npc.wanderMaxX = 12;
    npc.wanderMinY = 20;
    npc.wanderMaxY = 20;
    // Cleared so PathLength sees only the route StartWander writes.
    npc.path.fill(0);
    StartWander(npc);
    EXPECT_EQ(npc.action, 1);
    EXPECT_EQ(npc.stepX, 4u);
    EXPECT_EQ(npc.stepY, 2u);
    u32 x = 11, y = 20;
    // Adds up each step code's offset to find the cell the path ends on.
    for (u32 k = 0; k < PathLength(npc); ++k) {
      const CellStep d = StepOfCode(npc.path[k]);
      x += static_cast<u32>(d.dx);
      y += static_cast<u32>(d.dy);
    }
    goals.insert({x, y});
  }
  EXPECT_EQ(goals, (std::set<std::pair<u32, u32>>{{10, 20}, {11, 20}}));
}

// A box of one cell gives no goal to walk to, so StartWander only turns the person: action stays 0
// and the frame tick returns to 0. Over 100 calls every one of the eight facings turns up.
TEST_F(Movement, ASingleCellBoxOnlyTurns) {
  CharacterRecord& npc = Place(5, 30, 30);
  npc.profile.behaviour = 2;
  npc.wanderMinX = npc.wanderMaxX = 30;
  npc.wanderMinY = npc.wanderMaxY = 30;
  std::set<u8> facings;
  for (int i = 0; i < 100; ++i) {
    npc.frameTick = 5;
    StartWander(npc);
    EXPECT_EQ(npc.action, 0);
    EXPECT_EQ(npc.frameTick, 0);
    facings.insert(npc.facing);
  }
  EXPECT_EQ(facings.size(), 8u);
  // Off the map nothing happens at all.
  CharacterRecord& gone = characters[6];
  gone.wanderMaxX = 40;
  gone.frameTick = 5;
  StartWander(gone);
  EXPECT_EQ(gone.frameTick, 5);
  EXPECT_EQ(gone.action, 0);
}

// The leader at (105, 100) is inside both boxes. Only the bandit (behaviour 1) gets a chase path,
// five steps long, one for each cell between it and the leader; the farmer (behaviour 2) stays
// put.
TEST_F(Movement, HostilePeopleChaseALeaderInsideTheirBox) {
  Place(0, 105, 100);
  CharacterRecord& bandit = Place(5, 100, 100);
  bandit.profile.behaviour = 1;
  bandit.wanderMinX = 95;
  bandit.wanderMaxX = 110;
  bandit.wanderMinY = 95;
  bandit.wanderMaxY = 105;
  CharacterRecord& farmer = Place(6, 100, 102);
  farmer.profile.behaviour = 2;
  farmer.wanderMinX = 95;
  farmer.wanderMaxX = 110;
  farmer.wanderMinY = 95;
  farmer.wanderMaxY = 105;
  ChaseParty();
  EXPECT_EQ(bandit.action, 1);
  EXPECT_EQ(PathLength(bandit), 5u);
  EXPECT_EQ(farmer.action, 0) << "only hostile people chase";

  // Outside the box the leader is left alone.
  bandit.action = 0;
  bandit.path.fill(0);
  // A maximum x of 104 leaves the leader's x of 105 outside the box.
  bandit.wanderMaxX = 104;
  ChaseParty();
  EXPECT_EQ(bandit.action, 0);
  // With no people set up beyond the party nothing is looked at.
  bandit.wanderMaxX = 110;
  // With only slots 0..4 counted, the bandit in slot 5 is never looked at.
  characterCount = 5;
  ChaseParty();
  EXPECT_EQ(bandit.action, 0);
}

// The picture box starts at pixelX - spriteOffsetX and pixelY - spriteOffsetY and spans width by
// height, with both edges counted: left + 40 and top + 56 still hit, while left - 1 and top + 57
// miss. A zero tag, or a slot past characterCount, is never found.
TEST_F(Movement, FindPersonAtUsesThePictureBoxInclusively) {
  CharacterRecord& p = Place(8, 40, 40);
  p.spriteOffsetX = 20;
  p.spriteOffsetY = 50;
  p.spriteWidth = 40;
  p.spriteHeight = 56;
  const u32 left = p.pixelX - 20, top = p.pixelY - 50;
  EXPECT_EQ(FindPersonAt(left, top), 8);
  EXPECT_EQ(FindPersonAt(left + 40, top + 56), 8);
  EXPECT_EQ(FindPersonAt(left - 1, top), -1);
  EXPECT_EQ(FindPersonAt(left, top + 57), -1);
  p.recordTag = 0;
  EXPECT_EQ(FindPersonAt(left, top), -1);
  p.recordTag = 60;
  characterCount = 5;
  EXPECT_EQ(FindPersonAt(left, top), -1);
}

// The scroll moves the opposite way to the leader, so a move 8 right and 4 down gives a scroll of
// -8, -4.
TEST_F(Movement, TheViewFollowsTheLeaderInsideTheBand) {
  CharacterRecord& leader = Place(0, 200, 200);
  // Standing still: nothing moves.
  FollowLeader();
  EXPECT_EQ(scrollX, 0);
  EXPECT_EQ(scrollY, 0);
  // Eight pixels right and four down: the view goes with it.
  leader.pixelX += 8;
  leader.pixelY += 4;
  FollowLeader();
  EXPECT_EQ(scrollX, -8);
  EXPECT_EQ(scrollY, -4);
  // Only a move of the view updates the saved pixel.
  EXPECT_EQ(leader.savedPixelX, leader.pixelX) << "the saved pixel follows when the view moved";

  // Near the right bound the view stands and locks; on the frame the leader
  // is back inside the band it still stands, and moves again after that.
  currentMap->scrollMaxX = leader.pixelX + 304 + 64 + 4;
  leader.pixelX += 8;
  FollowLeader();
  EXPECT_EQ(scrollX, -8);
  EXPECT_EQ(followLockX, 1u);
  leader.pixelX -= 8;
  FollowLeader();
  EXPECT_EQ(scrollX, -8);
  EXPECT_EQ(followLockX, 0u);
  leader.pixelX -= 8;
  FollowLeader();
  EXPECT_EQ(scrollX, 0);
}

// Eight moves of 9 pixels make 72 = 64 + 8: one 64-pixel view cell carries into viewX and 8 pixels
// stay in scrollX. The test expects viewY to rise to 101 as well, even though the leader moved
// only right.
TEST_F(Movement, ScrollingCarriesIntoTheViewCell) {
  CharacterRecord& leader = Place(0, 200, 200);
  viewX = 100;
  viewY = 100;
  for (int i = 0; i < 8; ++i) {
    leader.pixelX += 9;
    FollowLeader();
  }
  // 72 pixels right: one view cell to the right and 8 more.
  EXPECT_EQ(scrollX, -8);
  EXPECT_EQ(viewX, 101);
  EXPECT_EQ(viewY, 101);
}

// A key-down sets a flag that one WorldCommands call uses up; each further key-down, auto-repeat
// included, toggles the mode again.
TEST_F(Movement, ShiftTogglesWalkAndRunOncePerPress) {
  moveMode = 1;
  HandleInput(kMsgKeyDown, vk::kShift, 0);
  WorldCommands();
  EXPECT_EQ(moveMode, 2);
  WorldCommands();
  EXPECT_EQ(moveMode, 2) << "the flag is consumed";
  HandleInput(kMsgKeyDown, vk::kShift, 0);  // auto-repeat toggles again
  WorldCommands();
  EXPECT_EQ(moveMode, 1);
}

// Hovering over shape 130 gives cursor 5 and hoverNpc is its slot; shape 60 gives cursor 2; empty
// ground gives 0, and both hoverNpc and lastHoverNpc become -1.
TEST_F(Movement, CursorShapeOverPeople) {
  Place(0, 200, 200);
  CharacterRecord& bandit = Place(5, 220, 220);
  bandit.profile.shapeId = 130;
  bandit.spriteWidth = 10;
  bandit.spriteHeight = 10;
  CharacterRecord& farmer = Place(6, 230, 230);
  farmer.profile.shapeId = 60;
  farmer.spriteWidth = 10;
  farmer.spriteHeight = 10;
  // Puts the cursor on the character's own pixel, or on (5, 5) where nobody stands. It then sets
  // mouseMoved, which WorldCommands is expected to clear.
  auto hover = [](const CharacterRecord* c) {
    worldCursor.cursorMapX = c ? c->pixelX : 5;
    worldCursor.cursorMapY = c ? c->pixelY : 5;
    mouseMoved = 1;
    WorldCommands();
    EXPECT_EQ(mouseMoved, 0u);
    return cursorShape;
  };
  EXPECT_EQ(hover(&bandit), 5);
  EXPECT_EQ(hoverNpc, 5);
  EXPECT_EQ(hover(&farmer), 2);
  EXPECT_EQ(hover(nullptr), 0);
  EXPECT_EQ(hoverNpc, -1);
  EXPECT_EQ(lastHoverNpc, -1);
}

// Control then F1 moves the leader to the cursor's cell, puts the companion on the same pixel,
// resets scrollX to 0, and leaves both keyDown entries it checks at 0.
TEST_F(Movement, CtrlF1PutsTheLeaderAtTheMouse) {
  CharacterRecord& leader = Place(0, 200, 200);
  CharacterRecord& companion = Place(1, 201, 200);
  companionSlot = 1;
  scrollX = -10;
  const MapPixel p = CellToPixel(150, 160);
  worldCursor.cursorMapX = p.x;
  worldCursor.cursorMapY = p.y;
  HandleInput(kMsgKeyDown, vk::kControl, 0);
  HandleInput(kMsgKeyDown, vk::kF1, 0);
  WorldCommands();
  EXPECT_EQ(Cell(leader), std::make_pair(150u, 160u));
  EXPECT_EQ(leader.savedPixelX, p.x);
  EXPECT_EQ(companion.pixelX, p.x);
  EXPECT_EQ(scrollX, 0);
  EXPECT_EQ(keyDown[29], 0u);
  EXPECT_EQ(keyDown[59], 0u);
}


// Talking: walking up to a clicked person and the talk on arrival.
class Talking : public Movement {
 protected:
  // Adds cleared map people, talk and story flags to the Movement world, and a talk file of two
  // passages.
  void SetUp() override {
    Movement::SetUp();
    ResetMapPeople();
    ResetTalk();
    ClearStoryFlags();
    // One passage "abc" at offset 0, one "hello" at offset 7.
    talkFile = std::vector<u8>{3, 0, 0, 0, 'a', 'b', 'c', 5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'};
  }
  void TearDown() override {
    ResetMapPeople();
    ResetTalk();
    ClearStoryFlags();
    Movement::TearDown();
  }
  // Overwrites trigger record `index` with a fresh one tied to `slot`, reading the passage at
  // `textOffset` and setting story flag `setOnFire` when it fires.
  static void Trigger(u32 index, u32 slot, u32 textOffset, u32 setOnFire = 0) {
    talkTriggers[index] = TalkTrigger{};
    talkTriggers[index].slot = slot;
    talkTriggers[index].textOffset = textOffset;
    talkTriggers[index].setOnFire[0] = setOnFire;
  }
  // Only the first talkTextLength bytes of talkText belong to the current passage.
  static std::string Text() { return std::string(talkText.begin(), talkText.begin() + talkTextLength); }
};

// Triggers 0 and 3 both name slot 5; the talk shows "hello" from trigger 3. The leader never holds
// a path longer than one step, and it stops less than 80 pixels from the person horizontally.
TEST_F(Talking, APersonFarAwayIsApproachedStepByStepThenTalkedTo) {
  Place(0, 200, 200);
  CharacterRecord& person = Place(5, 205, 200);  // 160 pixels right, 80 up
  person.recordTag = 60;
  Trigger(0, 5, 0);
  Trigger(3, 5, 7);  // the later record wins
  talkTarget = 5;
  clickPixelX = person.pixelX;
  clickPixelY = person.pixelY;
  u32 updates = 0;
  u32 longestPath = 0;
  // The 2000-update cap ends the loop if the approach never arrives, so the ASSERT below fails
  // instead of hanging.
  while (!talkActive && updates < 2000) {
    FreeWorldUpdate();
    AdvanceVirtualClock(16);
    longestPath = std::max(longestPath, PathLength(characters[0]));
    ++updates;
  }
  ASSERT_EQ(talkActive, 1u);
  EXPECT_EQ(longestPath, 1u) << "the approach takes one step at a time";
  const CharacterRecord& leader = characters[0];
  EXPECT_LT(leader.pixelX > person.pixelX ? leader.pixelX - person.pixelX : person.pixelX - leader.pixelX, 80u);
  EXPECT_EQ(Text(), "hello");
  EXPECT_EQ(person.talking, 1u);
  EXPECT_EQ(person.action, 0);
  // Facings run 0..7, so opposite facings differ by 4 modulo 8.
  EXPECT_EQ((person.facing + 4) % 8, leader.facing) << "the two turn to face each other";
  EXPECT_TRUE(leader.pixelX < person.pixelX ? person.facing >= 5 : person.facing <= 3)
      << "the person looks toward the leader's side";

  // The talk ends: everybody is free and nobody is the talk's target, so it
  // does not start again.
  EndTalk();
  EXPECT_EQ(person.talking, 0u);
  EXPECT_EQ(talkTarget, -1);
  EXPECT_FALSE(ApproachAndTalk());
}

// A wall bump leaves the party's step sizes at 0. The approach's single
// steps set them again, or the party would walk in place and never arrive.
TEST_F(Talking, TheApproachWalksOnAfterAWallBump) {
  Place(0, 200, 200);
  CharacterRecord& person = Place(5, 205, 200);
  person.recordTag = 60;
  Trigger(0, 5, 0);
  CharacterRecord& leader = characters[0];
  // Zero step sizes, as a refused step leaves a party member.
  leader.stepX = leader.stepY = 0;
  leader.action = 0;
  talkTarget = 5;
  clickPixelX = person.pixelX;
  clickPixelY = person.pixelY;
  u32 updates = 0;
  while (!talkActive && updates < 2000) {
    FreeWorldUpdate();
    AdvanceVirtualClock(16);
    ++updates;
  }
  EXPECT_EQ(talkActive, 1u) << "the leader is at " << leader.cellX << "," << leader.cellY;
}

// A trigger with kNoPassage still sets its flag (300 here), but ApproachAndTalk returns false and
// no talk starts; without a talk file, offset 0 finds no passage either.
TEST_F(Talking, ATriggerWithoutAPassageFiresButNoTalkStarts) {
  Place(0, 200, 200);
  CharacterRecord& person = Place(5, 201, 200);
  person.recordTag = 60;
  Trigger(0, 5, kNoPassage, 300);
  talkTarget = 5;
  clickPixelX = person.pixelX;
  clickPixelY = person.pixelY;
  EXPECT_FALSE(ApproachAndTalk());
  EXPECT_EQ(StoryFlag(300), 1);
  EXPECT_EQ(talkActive, 0u);

  // Without a talk file no passage exists.
  Trigger(0, 5, 0);
  talkFile.reset();
  EXPECT_FALSE(ApproachAndTalk());
  EXPECT_EQ(talkActive, 0u);
}

// No approach in each of three cases: the target is a party slot (1), eventBusy is set, or the
// click is more than 200 pixels off on both axes. Once all three are cleared, the talk starts and
// shows passage "abc" at offset 0.
TEST_F(Talking, NoApproachForThePartyFarClicksOrABusyWorld) {
  Place(0, 200, 200);
  CharacterRecord& person = Place(5, 201, 200);
  person.recordTag = 60;
  Trigger(0, 5, 0);
  clickPixelX = person.pixelX;
  clickPixelY = person.pixelY;
  talkTarget = 1;  // a party member
  EXPECT_FALSE(ApproachAndTalk());
  talkTarget = 5;
  eventBusy = 1;
  EXPECT_FALSE(ApproachAndTalk());
  eventBusy = 0;
  clickPixelX += 300;
  clickPixelY += 300;  // more than 200 pixels off on both axes
  EXPECT_FALSE(ApproachAndTalk());
  EXPECT_EQ(person.talking, 0u);
  clickPixelX -= 300;
  clickPixelY -= 300;
  EXPECT_TRUE(ApproachAndTalk());
  EXPECT_EQ(Text(), "abc");
}

}  // namespace
}  // namespace velqara
