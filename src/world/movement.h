#pragma once
// Movement in the world: walking along found paths a step at a time with
// collision, the people's wandering and chasing, touch battles, the party's
// click-to-walk, and the two world updates that drive it all once a frame.
//
// Path step codes, with their cell step, pixel step and the facing they give:
//   1 (x, y-1)   (-32, -16) facing 7     5 (x, y+1)   (+32, +16) facing 3
//   2 (x+1, y-1) (0, -32)   facing 0     6 (x-1, y+1) (0, +32)   facing 4
//   3 (x+1, y)   (+32, -16) facing 1     7 (x-1, y)   (-32, +16) facing 5
//   4 (x+1, y+1) (+64, 0)   facing 2     8 (x-1, y-1) (-64, 0)   facing 6
// and 0 ends a path.
#include "core/types.h"

namespace velqara {

struct CharacterRecord;

// Milliseconds an NPC stands before it wanders again: 4000 in every world
// update, 0 right after a map load.
extern u32 idleInterval;
// Party members already routed by the current walk command.
extern u8 routedCount;
// Characters still walking under a script movement command.
extern u8 movingCount;
// The person the player clicked last (-1 = none) and the map pixel clicked.
extern i32 talkTarget;
extern u32 clickPixelX;
extern u32 clickPixelY;

struct StepDirection {
  i32 pixelDx, pixelDy;
  u8 facing;
};
// The step of a path code 1..8; null for any other code (the end of a path).
const StepDirection* StepForCode(u8 code);

// The step sizes of the record's action: walking 8 and 4, running 16 and 8,
// anything else 0 and 0.
void SetStepSizes(CharacterRecord& record);
// A map load hands the movement layer the new map.
void SetMovementMap();

// Starts a walk (action 1 or 2) with the given step sizes along the first
// `steps` steps of the last search.
void StartWalk(CharacterRecord& record, u8 action, u32 stepX, u32 stepY, u32 steps);

// One step in the current facing, refused by a cell with a collision code.
void MoveStep(CharacterRecord& record);
// The target pixel of the current path step (the pixel itself at a path end).
void SetNextTarget(CharacterRecord& record);
bool StepDone(const CharacterRecord& record);
// A walking or running character's path step, taken when its movement-step
// timer has run out: the next direction and a step, or the end of the walk.
void StepAlongPath(CharacterRecord& record);
// Every character on the map whose step has reached its target takes the
// next one.
void AdvanceFinishedSteps();

// The first map person (slot 5 up) whose picture box holds the map pixel.
i32 FindPersonAt(u32 px, u32 py);
// A standing NPC with a behaviour starts a random walk in its wander box.
void StartWander(CharacterRecord& record);
void ChaseParty();
// Starts a battle when a hostile person touches the leader: its slot, or -1.
i32 TryTouchBattle();
// The fighters of a touch battle started by the person in `slot`.
void FillTouchBattleArgs(i32 slot);
// Click-to-walk for the leader and every member on the map.
void RouteParty(u32 px, u32 py);
// The same, but every path keeps only its first step (the approach to a
// person being walked up to, planned again each time the leader stands).
void RoutePartyFirstStep(u32 px, u32 py);

// World frame step 3: without a story script, and with one.
void FreeWorldUpdate();
void ScriptedWorldUpdate();

// Tests: every movement global back to its start value.
void ResetMovement();

}  // namespace velqara
