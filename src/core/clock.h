#pragma once
// The one millisecond clock. While playing it reads the real monotonic clock;
// in headless runs it is a virtual clock that the display back end advances
// by a fixed step per presented frame, so replays are exact.
#include "core/types.h"

namespace velqara {

u32 TimeGetTime();

void UseRealClock();
void UseVirtualClock(u32 startMs = 0);
void AdvanceVirtualClock(u32 ms);
bool VirtualClockActive();

// The time of day in minutes after midnight: the local time when playing;
// in headless runs noon plus the virtual clock, so runs repeat exactly.
u32 MinutesOfDay();

// The clock rule: a reading below the stored time counts as no time passed.
inline u32 ClockReading(u32 last, u32 reading) { return reading < last ? last : reading; }

// A per-object pair of timestamps (last, now). Due() takes one step when
// now - last has reached the interval; however long the pause was, it takes
// exactly one step and restarts from now.
struct StepTimer {
  u32 last = 0;
  u32 now = 0;

  void Start() { last = now = TimeGetTime(); }
  bool Due(u32 intervalMs) {
    now = ClockReading(last, TimeGetTime());
    if (now - last < intervalMs) return false;
    last = now;
    return true;
  }
};

}  // namespace velqara
