#pragma once
// Talking in the world: walking up to a clicked person and starting the
// talk when near enough, talk points on the map, and the talk text the
// dialogue shows.
#include <array>

#include "core/clock.h"
#include "core/types.h"
#include "world/map_people.h"

namespace velqara {

// 1 while a talk runs.
extern u32 talkActive;
// 1 while a story picture is shown inside the talk.
extern u8 talkPictureOn;
// The passage of the current talk and its length.
extern std::array<u8, kTalkBufferBytes> talkText;
extern u32 talkTextLength;
// The current talk began at a talk point on the map, not at a person.
extern bool talkFromTalkPoint;
extern StepTimer talkTimer;

// Free world update: the approach to the person clicked last. Near enough
// (under 80 pixels on both axes) the person's last trigger whose
// conditions hold fires and, with a passage, the talk starts (true);
// further away the party takes one step toward the click each time the
// leader stands.
bool ApproachAndTalk();
// A left click on a talk point (an event of type 4) near the leader talks
// with the event's person.
void TalkPointClick();
// Begins a talk with the person in `slot`.
void StartTalk(u32 slot);
// Ends the talk: the person and the party are free again and nobody is
// the talk's target.
void EndTalk();
// The talk state of a map load: no talk, empty text, timer restarted.
void ResetTalk();

}  // namespace velqara
