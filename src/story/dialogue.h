#pragma once
// The talk: a frame at the bottom of the world screen, a portrait on the
// left or the right, and three lines of text typed one element at a time,
// a page after another. A left press completes the page being typed, or
// moves on from a page (or a mark) that waits.
//
// The talk text (world/talk.h's talkText) comes from a Say file or from a
// passage of the map's talk file. Besides Big5 characters it holds marks:
//
//   "/s" + 9 bytes   ignored (11 bytes)     "/yc" + 1   close the picture
//   "/g" NNN + 1     give object NNN        "/h" NNN + 1  portrait NNN
//   "/d" NNN + 1     take object NNN        "/c" NN + 1   text colour
//   "/f" NNNN + 1    set story flag NNNN    "/nn" + 1     new line
//   "/yo" NNNN + 1   show picture NNNN      "/pp" + 1     page break
//   "/oo"            end of the talk
//
// Digits are decimal with the usual leading-digits rule; the byte after
// them is skipped whatever it is. A CR LF is skipped, two spaces are one
// full-width blank, a byte below 26 or from 127 up is the first of a two-byte
// character, any other byte is one single-byte character. A line holds 13
// characters; a page three lines.
#include <array>
#include <string_view>
#include <vector>

#include "core/bytes.h"
#include "core/types.h"
#include "story/talk_picture.h"

namespace velqara {

inline constexpr u32 kTalkLines = 3;
inline constexpr u32 kTalkLineBytes = 60;
inline constexpr i32 kTalkColumns = 13;
inline constexpr u32 kObjectMessageBytes = 40;
inline constexpr u32 kGiveSound = 2;
// Portraits below this number (modulo 256) stand on the left, the text on
// the right; the others on the right, the text on the left.
inline constexpr u32 kFirstRightPortrait = 54;
// The portrait shown when the one a talk names cannot be loaded.
inline constexpr u32 kStandInPortrait = 107;

// --- the talk's state (talkActive, talkText, talkPictureOn and talkTarget
// are the world's: world/talk.h, world/movement.h)
extern i32 talkWait;  // 0 typing, 1 waiting for a press, 2 or more: act on the press
extern u32 pageFull;
extern i32 talkLine;    // 0..2; 3 and up: past the last line
extern i32 talkColumn;  // characters in the current line
extern i32 talkPos;     // read position in the talk text
extern std::array<std::array<u8, kTalkLineBytes>, kTalkLines> talkLines;
extern std::array<u32, kTalkLines> lineLen;
extern u32 typingDelay;  // milliseconds a typed element
extern std::array<u8, kObjectMessageBytes> objectMessage;  // "得到物品:" and the name, Big5
extern u8 giveSoundPlayed;
extern u8 textColour;  // 0 white, 1 yellow, 2 red, 3 pale blue-grey
extern u32 portraitOn;
extern u32 portraitSide;  // 1: portrait left, text right; 0: portrait right, text left
extern u32 portraitNumber;  // the portrait last asked for (0 = none)
extern TalkPicture portrait;
extern TalkPicture talkFrame;

// Clears the lines, the text and the read position, the waits; sets the
// typing delay. A new talk starts from here.
void ClearTalkState();
// typingDelay from the text-speed setting: 140 ms at 0, else 120 / setting.
void SetTypingDelay();
// Once a world frame before the map is drawn: the press and one typing step
// on each tick of the typing clock.
void TalkUpdate();
// One step: elements up to the next one typed (or, after a press, up to the
// next wait).
void TypingStep();
// Once a world frame after the map is drawn: the picture, the frame, the
// portrait, the lines and the message of a received object.
void TalkDraw();
// Ends the talk: the person and the party are free again, the received
// object's message and the talk's picture go, and a running script moves on
// (or, without one, the automatic events are looked at again).
void EndTalk();
// The frame of the portrait's side: "Misc\Tlk001.rap" (portrait left) or
// "Misc\Tlk002.rap"; a frame that cannot be loaded is not drawn.
void ReloadTalkFrame();
// Releases the picture a "/yo" mark showed, if it still shows.
void CloseTalkPicture();

// The portrait file's name: "Root\012.rap" for 12.
std::string PortraitFileName(u32 number);

// A mark of a talk text as the typing meets it: its letters ("g", "d", "f",
// "h", "c", "s", "yo", "yc", "nn", "pp", "oo"), its number as the talk
// reads it (0 for a mark without digits) and where it stands in the text.
struct TalkMark {
  std::string_view kind;
  i32 number = 0;
  u32 offset = 0;
};
// The marks the typing meets in `text` (of which a talk holds the first
// 6000 bytes), in order, up to and with the end mark "/oo".
std::vector<TalkMark> ScanTalkMarks(ByteSpan text);

// A map load: the three lines are emptied. The talk text and its place
// stay, so a Say file read before a script changes maps is still there for
// the talk after it.
void ResetDialogueForMapLoad();
// Shutdown and tests: everything.
void ResetDialogue();
void ReleaseDialogue();

}  // namespace velqara
