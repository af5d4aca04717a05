#pragma once
// What the character code needs of the movement layer: the idle interval,
// the scripted-walk count, the step sizes, one step along a path and the
// start of a wander. The path following, wandering and chasing arrive with
// the movement code; until then a step and a wander do nothing.
#include "core/types.h"

namespace velqara {

struct CharacterRecord;

// Milliseconds an NPC stands before it wanders again: 4000 in every world
// update, 0 right after a map load.
extern u32 idleInterval;
// Characters still walking under a script movement command.
extern u8 movingCount;

// The step sizes of the record's action: walking 8 and 4, running 16 and 8,
// anything else 0 and 0.
void SetStepSizes(CharacterRecord& record);
// A map load hands the movement layer the new map (its collision and cost
// grid).
void SetMovementMap();
// One movement step of a walking or running character, when its step timer
// has run out (the path's next direction, collision, the end of the walk).
void StepAlongPath(CharacterRecord& record);
// A standing NPC with a behaviour starts a random walk in its wander box.
void StartWander(CharacterRecord& record);

}  // namespace velqara
