#include "battle/battle_actions.h"

#include <algorithm>

#include "battle/battle_field.h"
#include "battle/battle_setup.h"
#include "core/random.h"
#include "game/game_state.h"

namespace velqara {

u8 stepsLeft = 0;

u8 PoseFirstFrame(u32 slot, u8 pose) {
  if (slot >= kFighterSlots || pose >= kPoseCount) return 0;
  return fighterMotion[slot].poseRanges[pose].first;
}

// A pose has frames when its first frame number is not 0 (frame 0 is
// always the standing pose's).
bool HasAttackFrames(u32 slot) {
  for (u8 p = 2; p < kPoseCount; ++p)
    if (PoseFirstFrame(slot, p) != 0) return true;
  return false;
}

u8 ChooseAttackPose(u32 slot) {
  // Without any attack frames the draw would never end.
  if (!HasAttackFrames(slot)) return 0;
  for (;;) {
    const u8 pose = static_cast<u8>(2 + NextRandom() / 6554);
    if (PoseFirstFrame(slot, pose) != 0) return pose;
  }
}

void FighterStep(u32 slot) {
  if (slot >= kFighterSlots) return;
  FighterMotion& m = fighterMotion[slot];
  if (m.x == kNoPosition) return;
  const bool party = slot < 2;
  if (m.pose >= kPoseCount) m.pose = 0;
  const PoseRange range = m.poseRanges[m.pose];
  m.frame = std::clamp(m.frame, range.first, std::max(range.first, range.last));

  // Drawing, and the fade-out of a beaten fighter.
  u32 level = 0;
  if (m.dying > 0) level = m.dying + kDrawAddLevelBase;
  if (stepsLeft == 0) AddFighterDrawRequests(slot, level);
  if (m.dying > 0) {
    --m.dying;
    if (m.dying == 0) {
      m.x = kNoPosition;
      return;
    }
  }
  if (m.flash != 0) --m.flash;

  // The frame shows for holdSteps + 1 steps.
  ++m.tick;
  if (m.tick <= m.holdSteps) return;
  m.tick = 0;
  u32 frame = m.frame + 1u;
  if (frame > m.poseRanges[m.pose].last) {
    // Every pose plays once; then the fighter stands again.
    m.holdSteps = party ? 0 : 1;
    m.pose = 0;
    frame = m.poseRanges[0].first;
  }
  m.frame = static_cast<u8>(frame);
}

}  // namespace velqara
