/*
 * Keeps the flags in one byte array. StoryFlag and SetStoryFlag check each number against that
 * array, and the condition and fire rules read and write only through those two.
 */
#include "world/story_flags.h"

namespace velqara {

// The brace list sets element 0 to 1 and zeroes the rest.
std::array<u8, kStoryFlagCount> storyFlags{1};

void ClearStoryFlags() {
  storyFlags.fill(0);
  storyFlags[0] = 1;
}

u8 StoryFlag(u32 flag) { return flag < kStoryFlagCount ? storyFlags[flag] : 0; }

void SetStoryFlag(u32 flag, u8 value) {
  if (flag < kStoryFlagCount) storyFlags[flag] = value;
}

bool FlagConditionsHold(std::span<const u32, 4> needSet, std::span<const u32, 4> needClear) {
  for (u32 f : needSet)
    if (StoryFlag(f) != 1) return false;
  for (u32 f : needClear)
    if (f != 0 && StoryFlag(f) != 0) return false;
  return true;
}

void ApplyFlagChanges(std::span<const u32, 4> setOnFire, std::span<const u32, 4> clearOnFire) {
  for (u32 f : setOnFire) SetStoryFlag(f, 1);
  for (u32 f : clearOnFire)
    if (f != 0) SetStoryFlag(f, 0);
}

}  // namespace velqara
