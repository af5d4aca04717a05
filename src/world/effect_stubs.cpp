// TEMPORARY STAND-INS, to be deleted when the world effects arrive: the
// story's effect calls with frame counters and no drawing, so that scripts
// can run their effect commands to the end.
#include "core/clock.h"
#include "world/effects.h"

namespace velqara {
namespace {
u32 clockLast = 0;
u8 bombFrame = 0, bloodFrame = 0, shadowFrame = 0, showFrame = 0;

u32 Step(u8& frame, u8 count, bool wrap) {
  if (EffectTick()) ++frame;
  if (frame < count) return 1;
  if (wrap) frame = 0;
  else frame = count;
  return 0;
}
}  // namespace

bool LoadEffectSet(EffectSet set) {
  if (set == EffectSet::Blood) bloodFrame = 0;
  return false;
}
void ResetEffectClock() { clockLast = TimeGetTime(); }
bool EffectTick() {
  const u32 now = ClockReading(clockLast, TimeGetTime());
  if (now - clockLast < 60) return false;
  clockLast = now;
  return true;
}
u32 AdvanceBomb() { return Step(bombFrame, 25, true); }
u32 AdvanceBlood() { return Step(bloodFrame, 30, false); }
u32 AdvanceShadow() { return Step(shadowFrame, 27, true); }
u32 AdvanceShow() { return Step(showFrame, 20, true); }
void DrawBomb(u32, u32) {}
void DrawBlood(u32, u32) {}
void DrawShow(u32, u32) {}
void DrawBigBomb(u32, u32) {}
void SetShadowCell(u32, u32) {}
void DrawShadow() {}
}  // namespace velqara
