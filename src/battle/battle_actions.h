#pragma once
// The fighters' side of the battle: one logic step of a fighter (its
// animation through the frames of its pose, its fade-out, its draw requests).
#include "core/types.h"

namespace velqara {

// Logic steps still to run in this battle frame; fighters put themselves
// into the draw list only in the step where it has become 0.
extern u8 stepsLeft;

// One logic step of the fighter in `slot`.
void FighterStep(u32 slot);
// The first frame of the fighter's pose `pose`.
u8 PoseFirstFrame(u32 slot, u8 pose);
// Whether any attack pose (2..6) of the fighter has frames.
bool HasAttackFrames(u32 slot);
// An attack pose with frames, drawn at random (none: pose 0 and no draw).
u8 ChooseAttackPose(u32 slot);

}  // namespace velqara
