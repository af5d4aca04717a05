#pragma once
// Talking in the world: walking up to a clicked person and starting the
// talk when near enough, talk points on the map, and the talk text the
// dialogue shows. The talk itself, its end included, is the dialogue's
// (story/dialogue.h).
#include <array>
#include <span>

#include "core/clock.h"
#include "core/types.h"
#include "world/map_people.h"

namespace velqara {

// 1 while a talk runs.
extern u32 talkActive;
// 1 while a story picture is shown inside the talk.
extern u8 talkPictureOn;
// Zero bytes kept after the talk text's 6000: an element read at the text's
// last bytes (a mark's digits, a character's second byte) ends in them.
inline constexpr u32 kTalkTextPad = 16;
// The text of the current talk (a passage or a Say file, at most 6000
// bytes, zeros after it) and its length.
extern std::array<u8, kTalkBufferBytes + kTalkTextPad> talkText;
extern u32 talkTextLength;
// Puts `text` (cut at 6000 bytes) into the talk text.
void SetTalkText(std::span<const u8> text);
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
// Begins a talk with the person in `slot`: the dialogue starts a new talk,
// the person and the party stand.
void StartTalk(u32 slot);
// The talk state of a map load: no talk, timer restarted (the text stays).
void ResetTalk();

}  // namespace velqara
