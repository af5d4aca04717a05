/*
 * Moves characters over the map along stored paths of direction codes. StartWalk and RouteSlots
 * fill a character's path from the search's pathBuffer, and SetNextTarget sets the pixel one step
 * ahead. StepAlongPath moves toward that pixel at the action's step size, and AdvanceFinishedSteps
 * takes the next code once it is reached. FreeWorldUpdate runs a free-play frame: animation,
 * chasing, touch battles, talk and item points, and click-to-walk for the party.
 * ScriptedWorldUpdate only clears, animates and follows.
 */
#include "world/movement.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "core/clock.h"
#include "core/random.h"
#include "game/game_state.h"
#include "game/input.h"
#include "game/modes.h"
#include "world/world_cursor.h"
#include "ui/base/interface.h"
#include "gfx/transitions.h"
#include "game/display_handles.h"
#include "world/character_images.h"
#include "world/characters.h"
#include "world/map.h"
#include "world/map_people.h"
#include "world/path_finding.h"
#include "world/story_flags.h"
#include "world/view.h"
#include "world/talk.h"
#include "world/world_seams.h"
#include "game/handoffs.h"

namespace velqara {

u32 idleInterval = 0;
u8 routedCount = 0;
u8 movingCount = 0;
i32 talkTarget = -1;
u32 clickPixelX = 0;
u32 clickPixelY = 0;

namespace {

// Path codes 1..8 index this table, each giving the pixel move of one map step and the facing
// MoveStep uses for it. Code 4 moves 64 pixels right with facing 2; a diagonal code moves 32 by
// 16.
constexpr std::array<StepDirection, 8> kSteps = {{
    {-32, -16, 7},  // 1
    {0, -32, 0},    // 2
    {32, -16, 1},   // 3
    {64, 0, 2},     // 4
    {32, 16, 3},    // 5
    {0, 32, 4},     // 6
    {-32, 16, 5},   // 7
    {-64, 0, 6},    // 8
}};

// Walking speeds: the party walks 8 x 4 and runs 16 x 8 pixels a step; the
// map's people always walk 4 x 2.
constexpr u32 kWalkStepX = 8, kWalkStepY = 4;
// At walking speed a 32 by 16 diagonal step takes four moves and a 64-pixel sideways step eight;
// running halves both.
constexpr u32 kRunStepX = 16, kRunStepY = 8;
constexpr u32 kNpcStepX = 4, kNpcStepY = 2;

// Paths hold codes at indexes 0..1023; a code of 0, or an index outside that range, reads as the
// end of the path.
constexpr u32 kLastPathIndex = 1023;

u8 PathCodeAt(const CharacterRecord& c, i32 index) {
  if (index < 0 || index > static_cast<i32>(kLastPathIndex)) return 0;
  return c.path[static_cast<u32>(index)];
}

void ResetStepTimer(CharacterRecord& c) { c.stepLast = c.stepNow = TimeGetTime(); }

void CopySearchResult(CharacterRecord& c, u32 steps) {
  // At most 1023 codes are copied, so index 1023 stays 0 and every path has ended by then.
  steps = std::min<u32>(steps, kLastPathIndex);
  std::fill(c.path.begin(), c.path.end(), u8{0});
  std::copy_n(pathBuffer.begin(), steps, c.path.begin());
}

}  // namespace

void SetStepSizes(CharacterRecord& record) {
  switch (record.action) {
    case kActionWalk: record.stepX = kWalkStepX, record.stepY = kWalkStepY; break;
    case kActionRun: record.stepX = kRunStepX, record.stepY = kRunStepY; break;
    default: record.stepX = 0, record.stepY = 0; break;
  }
}

// The search reads the map's path-cost grid itself.
void SetMovementMap() {}

const StepDirection* StepForCode(u8 code) {
  if (code < 1 || code > 8) return nullptr;
  return &kSteps[code - 1];
}

void StartWalk(CharacterRecord& record, u8 action, u32 stepX, u32 stepY, u32 steps) {
  record.action = action;
  record.stepX = stepX;
  record.stepY = stepY;
  record.frameTick = 0;
  record.pathPos = 0;
  ResetStepTimer(record);
  CopySearchResult(record, steps);
  SetNextTarget(record);
}

void MoveStep(CharacterRecord& record) {
  u32 px = record.pixelX, py = record.pixelY;
  switch (record.facing) {
    case 0: py -= record.stepY; break;
    case 1: px += record.stepX; py -= record.stepY; break;
    case 2: px += record.stepX; break;
    case 3: px += record.stepX; py += record.stepY; break;
    case 4: py += record.stepY; break;
    case 5: px -= record.stepX; py += record.stepY; break;
    case 6: px -= record.stepX; break;
    case 7: px -= record.stepX; py -= record.stepY; break;
    default: return;
  }
  const MapCell cell = PixelToCell(px, py);
  // On a blocked cell the character stays put and stops. People of behaviour 0 also lose their
  // step sizes, so MoveStep cannot move them until these are set again.
  if (CollisionAt(cell.x, cell.y) != 0) {
    record.action = 0;
    if (record.profile.behaviour == 0) {
      record.frameTick = 0;
      record.stepX = 0;
      record.stepY = 0;
    }
    return;
  }
  PlaceAtPixel(record, px, py);
}

void SetNextTarget(CharacterRecord& record) {
  record.targetPixelX = record.pixelX;
  record.targetPixelY = record.pixelY;
  // With no step code at pathPos the target is the current pixel, so StepDone holds at once.
  if (const StepDirection* step = StepForCode(PathCodeAt(record, record.pathPos))) {
    record.targetPixelX += static_cast<u32>(step->pixelDx);
    record.targetPixelY += static_cast<u32>(step->pixelDy);
  }
}

bool StepDone(const CharacterRecord& record) {
  return record.pixelX == record.targetPixelX && record.pixelY == record.targetPixelY;
}

void StepAlongPath(CharacterRecord& record) {
  if (record.pathPos > static_cast<i32>(kLastPathIndex)) record.pathPos = kLastPathIndex;
  const StepDirection* step = StepForCode(PathCodeAt(record, record.pathPos));
  if (step) {
    record.facing = step->facing;
    record.lastFacing = step->facing;
  } else {
    record.facing = 255;
  }
  if (step && record.pathPos < static_cast<i32>(kLastPathIndex)) {
    MoveStep(record);
    return;
  }
  // The walk is over.
  if (record.scriptWalk) {
    record.scriptWalk = 0;
    // Lowered once for each scripted walk that ends, never below zero.
    if (movingCount > 0) --movingCount;
  }
  // Facing became 255 above when the codes ran out; the last real facing is restored so the
  // character keeps looking the way it walked.
  record.facing = record.lastFacing;
  record.targetPixelX = record.pixelX;
  record.targetPixelY = record.pixelY;
  if (record.profile.behaviour != 0) record.idleLast = record.idleNow = TimeGetTime();
  record.action = 0;
  record.frameTick = 0;
}

void AdvanceFinishedSteps() {
  for (u32 slot = 0; slot < characterCount && slot < characters.size(); ++slot) {
    CharacterRecord& c = characters[slot];
    if (!OnMap(c) || !StepDone(c)) continue;
    c.savedPixelX = c.pixelX;
    c.savedPixelY = c.pixelY;
    c.savedCellX = c.cellX;
    c.savedCellY = c.cellY;
    // Standing characters count on every frame; the count stops past the
    // path's end, where every step reads as the end of the path.
    if (c.pathPos <= static_cast<i32>(kLastPathIndex)) c.pathPos += 1;
    SetNextTarget(c);
  }
}

i32 FindPersonAt(u32 px, u32 py) {
  if (characterCount < 6) return -1;
  for (u32 slot = 5; slot < characterCount && slot < characters.size(); ++slot) {
    const CharacterRecord& c = characters[slot];
    if (c.recordTag == 0) continue;
    // The box runs from the offset-adjusted corner to the sprite's width and height past it, edges
    // included; the lowest slot from 5 up that contains the pixel wins.
    const u32 left = c.pixelX - c.spriteOffsetX;
    const u32 top = c.pixelY - c.spriteOffsetY;
    if (left <= px && px <= left + c.spriteWidth && top <= py && py <= top + c.spriteHeight)
      return static_cast<i32>(slot);
  }
  return -1;
}

void StartWander(CharacterRecord& record) {
  if (!OnMap(record)) return;
  // A box of one point makes the person turn on the spot instead of walking, except while a script
  // runs and the person is talking.
  if (record.wanderMinX == record.wanderMaxX && record.wanderMinY == record.wanderMaxY) {
    if (!(scriptRunning && record.talking)) {
      record.frameTick = 0;
      RandomFacing(record);
    }
    return;
  }
  const u32 x = RandomRange(record.wanderMinX, record.wanderMaxX);
  const u32 y = RandomRange(record.wanderMinY, record.wanderMaxY);
  StartWalk(record, 1, kNpcStepX, kNpcStepY, PathTo(record, x, y));
}

void ChaseParty() {
  if (InterfaceFormOpen() || characterCount <= 5) return;
  const CharacterRecord& leader = characters[leaderSlot];
  for (u32 slot = 5; slot < characterCount && slot < characters.size(); ++slot) {
    CharacterRecord& c = characters[slot];
    if (!OnMap(c) || c.profile.behaviour != 1) continue;
    // Only people whose wander box holds the leader's cell chase, and one already walking or
    // running keeps its current path.
    if (leader.cellX < c.wanderMinX || leader.cellX > c.wanderMaxX || leader.cellY < c.wanderMinY ||
        leader.cellY > c.wanderMaxY)
      continue;
    if (c.action == 1 || c.action == 2) continue;
    StartWalk(c, 1, kNpcStepX, kNpcStepY, PathTo(c, leader.cellX, leader.cellY));
  }
}

i32 TryTouchBattle() {
  if (InterfaceFormOpen() || talkActive || characterCount < 6) return -1;
  const CharacterRecord& leader = characters[leaderSlot];
  for (u32 slot = 5; slot < characterCount && slot < characters.size(); ++slot) {
    const CharacterRecord& c = characters[slot];
    if (!IsHostileShape(c.profile.shapeId) || !OnMap(c) || c.profile.hp == 0) continue;
    const i64 dx = static_cast<i64>(c.pixelX) - leader.pixelX;
    const i64 dy = static_cast<i64>(c.pixelY) - leader.pixelY;
    // Reach is under 64 pixels across and 32 down: a person 63 pixels to the side touches, one 64
    // away does not.
    if (std::llabs(dx) < 64 && std::llabs(dy) < 32) {
      // After a failed set-up nobody starts a battle by touch until the
      // leader is out of every hostile person's reach.
      if (touchBattlesHeld) return -1;
      inBattle = 1;
      frameCallback = &BattleEnter;
      fadeLevel = 0;
      return static_cast<i32>(slot);
    }
  }
  // The hold ends only on a frame when no living hostile person on the map is within reach.
  touchBattlesHeld = 0;
  return -1;
}

void FillTouchBattleArgs(i32 slot) {
  battleArgs[0] = 0;
  // 255 leaves the place empty. The companion joins only from slot 1..4, alive, and not slot 2
  // while story flag 210 is set.
  battleArgs[1] = 255;
  if (companionSlot >= 1 && companionSlot <= 4 && characters[companionSlot].profile.hp != 0 &&
      !(StoryFlag(210) && companionSlot == 2))
    battleArgs[1] = static_cast<u8>(companionSlot);
  battleArgs[2] = static_cast<u8>(slot);
  battleArgs[3] = 255;
  // On a roll of at most 50 over 1..100, a second enemy is drawn from hostileList. A beaten one
  // gets its saved hp back first, but joins only if its defeatFlag is 0.
  if (RandomRange(1, 100) <= 50 && hostileCount > 0) {
    const u8 second = hostileList[RandomRange(0, hostileCount)];
    CharacterRecord& c = characters[second];
    if (c.profile.hp == 0) c.profile.hp = c.savedHp;
    if (c.profile.defeatFlag == 0) battleArgs[3] = second;
  }
}

namespace {

// Routes the leader and every member on the map toward the pixel, each
// member after the leader stopping one step shorter than the one before,
// keeping at most `keep` steps of each path.
void RouteSlots(u32 px, u32 py, u32 keep) {
  for (u32 slot = 0; slot < 5; ++slot) {
    CharacterRecord& c = characters[slot];
    // A party slot at pixel 0 on either axis is taken as off the map and is not routed.
    if (c.pixelX == 0 || c.pixelY == 0) continue;
    c.action = moveMode;
    SetStepSizes(c);
    c.pathPos = 0;
    ResetStepTimer(c);
  }
  for (u32 slot = 0; slot < 5; ++slot) {
    CharacterRecord& c = characters[slot];
    if (c.pixelX == 0 || c.pixelY == 0) continue;
    c.facing = c.lastFacing;
    c.targetPixelX = c.pixelX;
    c.targetPixelY = c.pixelY;
    std::fill(c.path.begin(), c.path.end(), u8{0});
    u32 steps = PathToPixel(c, px, py);
    // routedCount counts every slot routed so far, the leader included, and a non-leader path long
    // enough is cut by that many steps. With the leader in slot 0 and a 10-step path, slot 1 keeps
    // 9 and slot 2 keeps 8.
    if (slot != leaderSlot && routedCount >= 1 && steps >= routedCount) steps -= routedCount;
    steps = std::min({steps, kLastPathIndex, keep});
    std::copy_n(pathBuffer.begin(), steps, c.path.begin());
    routedCount += 1;
  }
  routedCount = 0;
  for (u32 slot = 0; slot < 5; ++slot) SetNextTarget(characters[slot]);
}

}  // namespace

void RouteParty(u32 px, u32 py) { RouteSlots(px, py, kLastPathIndex); }

// Each member starts toward the click but keeps only one step of its path.
void RoutePartyFirstStep(u32 px, u32 py) { RouteSlots(px, py, 1); }

void FreeWorldUpdate() {
  for (u32 slot = 0; slot < characterCount && slot < characters.size(); ++slot) {
    CharacterRecord& c = characters[slot];
    // While a talk is open every character stands still, on the map or not.
    if (talkActive) {
      c.action = 0;
      c.frameTick = 0;
    } else if (OnMap(c)) {
      AdvanceFrame(c);
    }
  }
  idleInterval = 4000;
  ChaseParty();
  const i32 touched = TryTouchBattle();
  // A battle that starts ends this frame's work here, once its arguments are filled.
  if (touched >= 0) {
    FillTouchBattleArgs(touched);
    return;
  }
  if (ApproachAndTalk()) return;
  TalkPointClick();
  ItemUsePointClick();
  // A click routes the party to the cursor's map pixel and takes the person under the cursor as
  // talk target, clearing that person's talking flag. The click is then used up.
  if (leftDown && !talkActive && !shopOpen && !scriptRunning) {
    talkTarget = hoverNpc;
    clickPixelX = worldCursor.cursorMapX;
    clickPixelY = worldCursor.cursorMapY;
    if (talkTarget >= 0 && talkTarget < static_cast<i32>(characters.size()))
      characters[talkTarget].talking = 0;
    RouteParty(clickPixelX, clickPixelY);
    leftDown = 0;
  }
  FollowLeader();
}

void ScriptedWorldUpdate() {
  if (!ScriptFadeActive()) ClearScreenWindow(pagePixels);
  // Characters off the map stand still until they are shown again.
  for (u32 slot = 0; slot < characterCount && slot < characters.size(); ++slot) {
    if (OnMap(characters[slot])) AdvanceFrame(characters[slot]);
  }
  idleInterval = 4000;
  FollowLeader();
}

void ResetMovement() {
  idleInterval = 0;
  routedCount = 0;
  movingCount = 0;
  talkTarget = -1;
  clickPixelX = clickPixelY = 0;
}

}  // namespace velqara
