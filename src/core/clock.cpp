/*
 * Serves milliseconds from the steady clock since start-up, or from a counter that UseVirtualClock
 * sets and AdvanceVirtualClock moves; MinutesOfDay builds on the same switch.
 */
#include "core/clock.h"

#include <chrono>
#include <ctime>

namespace velqara {
namespace {
bool virtualMode = false;
u32 virtualNow = 0;
const auto realStart = std::chrono::steady_clock::now();
}  // namespace

u32 TimeGetTime() {
  if (virtualMode) return virtualNow;
  const auto elapsed = std::chrono::steady_clock::now() - realStart;
  // Wraps after 49.7 days, like the system clock it stands in for.
  return static_cast<u32>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void UseRealClock() { virtualMode = false; }
void UseVirtualClock(u32 startMs) {
  virtualMode = true;
  virtualNow = startMs;
}
// Unsigned addition, so the virtual reading wraps at 2^32 just as the real one does.
void AdvanceVirtualClock(u32 ms) { virtualNow += ms; }
bool VirtualClockActive() { return virtualMode; }

}  // namespace velqara

namespace velqara {
u32 MinutesOfDay() {
  // For example, a virtual reading of 90000 ms is 1 whole minute, giving 721 (12:01).
  if (VirtualClockActive()) return (12 * 60 + TimeGetTime() / 60000) % (24 * 60);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&now, &local)) return 0;
  return static_cast<u32>(local.tm_hour * 60 + local.tm_min);
}
}  // namespace velqara
