#include "core/random.h"

namespace velqara {
namespace {
u32 randomState = 1;
}

u32 NextRandom() {
  randomState = randomState * 214013u + 2531011u;
  return (randomState >> 16) & 0x7FFF;
}

i32 RandomRange(i32 a, i32 b) {
  if (a == b) return a;
  // The span is taken as unsigned so that no range overflows or divides by a
  // negative; callers always pass b > a.
  const u32 span = static_cast<u32>(b) - static_cast<u32>(a);
  return static_cast<i32>(static_cast<u32>(a) + NextRandom() % span);
}

bool Chance(i32 percent) { return RandomRange(1, 100) <= percent; }

void ResetRandom(u32 state) { randomState = state; }
u32 RandomState() { return randomState; }

}  // namespace velqara
