#pragma once
// The end of a won battle: the rewards booked once, and the results screen
// shown every frame until the player confirms it, with the level-ups it
// grants one per frame.
#include "core/types.h"

namespace velqara {

// Experience and money to the standing party, the drops into party slot
// 0's bag.
void BookRewards();
// Adds one of object `object` to the character's bag: a held object counts
// one more (at most 100), a new one takes the first empty entry; with no
// room it is lost.
void AddDroppedObject(u32 character, u16 object);
// The level-up of a standing party fighter, when its experience is past its
// threshold. Answers whether a level was gained.
bool GainLevel(u32 slot, bool developerKey);
// Draws the results screen for frame time `now`, gains levels, and answers
// whether the player has confirmed it.
bool ShowResults(u32 now);

}  // namespace velqara
