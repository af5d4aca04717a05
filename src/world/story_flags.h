#pragma once
// The story flags: 8192 flags of 0 or 1 that the events, the talk triggers
// and the talk marks test and change. Flag 0 is always 1, so an entry 0 in
// a list of flags that must be set places no condition.
//
// Flag numbers come from data files; a number past the last flag reads as
// 0 and changes nothing.
#include <array>
#include <span>

#include "core/types.h"

namespace velqara {

inline constexpr u32 kStoryFlagCount = 8192;

extern std::array<u8, kStoryFlagCount> storyFlags;

// A new game: every flag 0, then flag 0 = 1.
void ClearStoryFlags();

// 1 for a set flag, 0 for a clear one or a number past the last flag.
u8 StoryFlag(u32 flag);
// Sets or clears a flag; numbers past the last flag are ignored.
void SetStoryFlag(u32 flag, u8 value);

// The condition rule of events and talk triggers: every `needSet` flag is
// 1, and every `needClear` entry is 0 or names a flag that is 0.
bool FlagConditionsHold(std::span<const u32, 4> needSet, std::span<const u32, 4> needClear);
// The fire rule: every `setOnFire` flag becomes 1 (an entry 0 sets flag 0,
// which is 1 anyway); every non-zero `clearOnFire` entry's flag becomes 0.
void ApplyFlagChanges(std::span<const u32, 4> setOnFire, std::span<const u32, 4> clearOnFire);

}  // namespace velqara
