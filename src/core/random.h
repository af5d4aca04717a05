#pragma once
// The one random generator of the whole program: a linear congruential
// generator whose state is 1 when the program starts and is never reseeded,
// so every run sees the same sequence.
#include "core/types.h"

namespace velqara {

// Next value, 0..32767.
u32 NextRandom();
// a when a == b, else a + NextRandom() % (b - a) in signed arithmetic: a
// value in a..b-1 when b > a, in a..2a-b-1 when b < a.
i32 RandomRange(i32 a, i32 b);
// RandomRange(1, 100) <= percent.
bool Chance(i32 percent);

// Tests only: put the generator back to its start-up state (or any state).
void ResetRandom(u32 state = 1);
u32 RandomState();

}  // namespace velqara
