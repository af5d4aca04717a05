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
  // Signed arithmetic: the remainder takes the sign of the draw (never
  // negative), so b < a gives a value in a..a + (a - b) - 1. The span is
  // worked out in 64 bits so that no range overflows.
  const i64 span = i64{b} - i64{a};
  const i64 value = i64{a} + i64{NextRandom()} % span;
  return static_cast<i32>(static_cast<u32>(value));
}

bool Chance(i32 percent) { return RandomRange(1, 100) <= percent; }

void ResetRandom(u32 state) { randomState = state; }
u32 RandomState() { return randomState; }

}  // namespace velqara
