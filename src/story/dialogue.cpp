#include "story/dialogue.h"

#include <algorithm>
#include <cstdio>

#include "core/debug.h"
#include "game/game_state.h"
#include "game/handoffs.h"
#include "game/input.h"
#include "gfx/clipped.h"
#include "gfx/pixel_layout.h"
#include "media/sound.h"
#include "story/interpreter.h"
#include "story/story_picture.h"
#include "ui/data/fonts.h"
#include "ui/data/tables.h"
#include "world/characters.h"
#include "world/map_people.h"
#include "world/movement.h"
#include "world/path_finding.h"
#include "world/story_flags.h"
#include "world/talk.h"
#include "world/world_seams.h"

namespace velqara {

i32 talkWait = 0;
u32 pageFull = 0;
i32 talkLine = 0;
i32 talkColumn = 0;
i32 talkPos = 0;
std::array<std::array<u8, kTalkLineBytes>, kTalkLines> talkLines{};
std::array<u32, kTalkLines> lineLen{};
u32 typingDelay = 24;
std::array<u8, kObjectMessageBytes> objectMessage{};
u8 giveSoundPlayed = 0;
u8 textColour = 0;
u32 portraitOn = 0;
u32 portraitSide = 0;
u32 portraitNumber = 0;
TalkPicture portrait;
TalkPicture talkFrame;

namespace {

// The longest element ("/s" and nine bytes) read at the last position of the
// text still ends inside the zero bytes after it.
static_assert(kTalkTextPad >= 11);

constexpr i32 kFrameX = 12, kFrameY = 840;          // page (screen row 360)
constexpr i32 kPortraitLeftX = 12, kPortraitRightEdge = 628, kPortraitBottom = 950;
constexpr i32 kTextLeftX = 40, kTextRightX = 340, kTextY = 860, kTextLineStep = 24;
constexpr i32 kMessageX = 240, kMessageY = 680;     // screen (240, 200)
constexpr u32 kSlowTypingMs = 140, kTypingMsAtOne = 120;
// "/yo": darkness 40, placed by its list line, no slide, 250 seconds, speed 0.
constexpr i32 kTalkPictureDarkness = 40, kTalkPictureDirection = 8, kTalkPictureTenths = 2500;
constexpr u32 kFlagHeroKeepsObject = 19, kFlagSlot3KeepsObject = 49;

// 得到物品: ("received object:")
constexpr char kReceived[] = "\xB1\x6F\xA8\xEC\xAA\xAB\xAB\x7E:";

enum class Step { Next, End };

// Where the text ends: the bytes copied into the buffer, at most its size.
i32 TextEnd() { return static_cast<i32>(std::min<u32>(talkTextLength, kTalkBufferBytes)); }

const u8* At(i32 pos) { return talkText.data() + pos; }

// The number in a mark's `digits` bytes at `p`, read as atoi reads it:
// leading blanks, a sign, then the digits up to the first other byte.
i32 MarkNumber(const u8* p, u32 digits) {
  u32 i = 0;
  while (i < digits && (p[i] == ' ' || (p[i] >= '\t' && p[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < digits && (p[i] == '-' || p[i] == '+')) negative = p[i++] == '-';
  i32 v = 0;
  for (; i < digits && p[i] >= '0' && p[i] <= '9'; ++i) v = v * 10 + (p[i] - '0');
  return negative ? -v : v;
}

void ClearLines() {
  for (auto& line : talkLines) line.fill(0);
  lineLen.fill(0);
}

void Append(const u8* bytes, u32 count) {
  if (talkLine < 0 || talkLine >= static_cast<i32>(kTalkLines)) return;
  const u32 line = static_cast<u32>(talkLine);
  // A line holds 13 characters of at most two bytes: always room, and
  // always room left for its terminator.
  if (lineLen[line] + count >= kTalkLineBytes) return;
  std::copy_n(bytes, count, talkLines[line].begin() + lineLen[line]);
  lineLen[line] += count;
  talkLines[line][lineLen[line]] = 0;
}

// A character (or full-width blank) of `width` bytes.
Step TypeCharacter(u32 width) {
  if (talkLine > 2) {
    if (talkWait == 0) {
      talkWait = 1;
      pageFull = 1;
      return Step::End;
    }
    if (talkWait == 1) {
      pageFull = 1;
      return Step::End;
    }
    ClearLines();
    talkLine = talkColumn = 0;
    talkWait = 0;
    pageFull = 0;
    SetTypingDelay();
  }
  if (talkColumn > kTalkColumns - 1) {
    talkLine += 1;
    talkColumn = 0;
  }
  const u8* bytes = At(talkPos);
  if (talkLine <= 2) talkPos += static_cast<i32>(width);  // else it opens the next page
  talkColumn += 1;
  if (talkLine >= 0 && talkLine <= 2) Append(bytes, width);
  return Step::Next;
}

// "/oo", and the end of the text, which ends the talk as "/oo" does.
Step EndMark() {
  if (talkWait == 0) {
    talkWait = 1;
    return Step::End;
  }
  if (talkWait == 1) return Step::End;
  talkWait = 0;
  EndTalk();
  return Step::End;
}

// Party slot 1..4's record, when it exists.
void MarkSpecialObject(u32 slot, u8 object) { characters[slot].profile.specialObject = object; }

// "/g" 80..87: the object shown as a party member's own.
void GiveSpecialObject(u8 object) {
  switch (object) {
    case 80: MarkSpecialObject(leaderSlot % kCharacterSlots, object); break;
    case 81:
      if (StoryFlag(kFlagHeroKeepsObject)) MarkSpecialObject(leaderSlot % kCharacterSlots, object);
      else if (StoryFlag(kFlagSlot3KeepsObject)) MarkSpecialObject(3, object);
      break;
    case 82: MarkSpecialObject(1, object); break;
    case 83: case 84: case 85: MarkSpecialObject(4, object); break;
    default: MarkSpecialObject(3, object); break;  // 86, 87
  }
}

// "得到物品:" and the object's name, both whole: the name is taken from its
// 20-byte field up to its first zero byte, and the message always ends in
// a zero byte.
void FillObjectMessage(u8 object) {
  objectMessage.fill(0);
  std::string text = kReceived;
  text += FieldText(ObjectRecord(object).name);
  const std::size_t n = std::min<std::size_t>(text.size(), kObjectMessageBytes - 1);
  std::copy_n(text.begin(), n, objectMessage.begin());
}

Step GiveMark() {
  const u8 object = static_cast<u8>(MarkNumber(At(talkPos + 2), 3));
  // Object 0 is no object: nothing to announce, nothing to wait for.
  if (object == 0) {
    talkPos += 6;
    return Step::Next;
  }
  if (object >= 80 && object <= 87) {
    GiveSpecialObject(object);
    talkPos += 6;
    return Step::Next;
  }
  if (!giveSoundPlayed) {
    PlaySoundEffect(kGiveSound);
    giveSoundPlayed = 1;
  }
  FillObjectMessage(object);
  if (talkWait == 0) {
    talkWait = 1;
    return Step::End;
  }
  if (talkWait == 1) return Step::End;
  talkWait = 0;
  giveSoundPlayed = 0;
  AddItem(characters[leaderSlot % kCharacterSlots], object, 1);
  talkPos += 6;
  return Step::Next;
}

void PortraitMark() {
  const i32 number = MarkNumber(At(talkPos + 2), 3);
  portraitSide = static_cast<u8>(number) < kFirstRightPortrait ? 1 : 0;
  portraitOn = 0;
  portraitNumber = 0;
  portrait.Clear();
  if (number > 0) {
    const u32 layout = SpriteLayoutCode();
    portraitNumber = static_cast<u32>(number);
    if (LoadTalkPicture(PortraitFileName(portraitNumber), portrait, layout) ||
        LoadTalkPicture(PortraitFileName(kStandInPortrait), portrait, layout)) {
      portraitOn = 1;
    } else {
      // Neither the portrait nor its stand-in: the talk goes on without one.
      DebugPrint("Open portrait %s failed !\n", PortraitFileName(portraitNumber).c_str());
    }
  }
  ReloadTalkFrame();
}

Step PageMark() {
  if (talkWait == 0) {
    talkWait = 1;
    return Step::End;
  }
  if (talkWait == 1) return Step::End;
  talkPos += 4;
  ClearLines();
  talkLine = talkColumn = 0;
  talkWait = 0;
  return Step::End;
}

// A mark at talkPos, or none (the '/' is then a character).
bool Mark(Step& step) {
  const u8* p = At(talkPos);
  const u8 a = p[1], b = p[2];
  step = Step::Next;
  switch (a) {
    case 's': talkPos += 11; return true;
    case 'g': step = GiveMark(); return true;
    case 'd':
      RemoveItem(characters[leaderSlot % kCharacterSlots], static_cast<u8>(MarkNumber(p + 2, 3)));
      talkPos += 6;
      return true;
    case 'f': {
      const i32 flag = MarkNumber(p + 2, 4);
      if (flag >= 0) SetStoryFlag(static_cast<u32>(flag), 1);  // past the last flag: ignored
      RequestAutoEvents();
      talkPos += 7;
      return true;
    }
    case 'h': PortraitMark(); talkPos += 6; return true;
    case 'c': textColour = static_cast<u8>(MarkNumber(p + 2, 2)); talkPos += 5; return true;
    default: break;
  }
  if (a == 'y' && b == 'o') {
    ShowPicture(MarkNumber(p + 3, 4), kTalkPictureDarkness, false, kTalkPictureDirection, kTalkPictureTenths, 0);
    talkPictureOn = 1;
    talkPos += 8;
    return true;
  }
  if (a == 'y' && b == 'c') {
    CloseTalkPicture();
    talkPos += 4;
    return true;
  }
  if (a == 'n' && b == 'n') {
    talkLine += 1;
    talkColumn = 0;
    talkPos += 4;
    return true;
  }
  if (a == 'p' && b == 'p') {
    step = PageMark();
    return true;
  }
  if (a == 'o' && b == 'o') {
    step = EndMark();
    return true;
  }
  return false;
}

Step Element() {
  if (talkPos >= TextEnd()) return EndMark();
  const u8* p = At(talkPos);
  if (p[0] == 0x0D && p[1] == 0x0A) {
    talkPos += 2;
    return Step::Next;
  }
  if (p[0] == ' ' && p[1] == ' ') return TypeCharacter(2);
  if (p[0] < 26 || p[0] >= 127) return TypeCharacter(2);
  if (p[0] == '/') {
    Step step;
    if (Mark(step)) return step;
  }
  return TypeCharacter(1);
}

}  // namespace

void SetTypingDelay() { typingDelay = textSpeed < 1 ? kSlowTypingMs : kTypingMsAtOne / static_cast<u32>(textSpeed); }

void ClearTalkState() {
  ClearLines();
  talkText.fill(0);
  talkTextLength = 0;
  talkWait = 0;
  pageFull = 0;
  talkLine = talkColumn = 0;
  talkPos = 0;
  giveSoundPlayed = 0;
  sayBuffer.clear();
  sayBuffer.shrink_to_fit();
  SetTypingDelay();
}

void TalkUpdate() {
  if (!talkActive) return;
  if (leftDown) {
    leftDown = 0;
    talkWait = std::min(talkWait + 1, 2);
    // A press while the page types completes it at once, so that the next
    // press always finds it waiting and never passes over a page unread.
    if (talkWait == 1) {
      talkTimer.Start();
      TypingStep();
      return;
    }
  }
  if (!talkTimer.Due(typingDelay)) return;
  TypingStep();
}

void TypingStep() {
  // Every element either moves the read position on or ends the step; the
  // bound only guards against a fault of our own.
  for (u32 guard = 0; talkActive && guard < 4 * kTalkBufferBytes; ++guard) {
    if (Element() == Step::End) return;
    if (talkWait == 0) return;
  }
}

void TalkDraw() {
  if (talkPictureOn == 1 && UpdatePicture()) talkPictureOn = 0;
  if (talkActive && talkFrame.loaded()) DrawUiBitmapAlpha(kFrameX, kFrameY, talkFrame.bitmap, talkFrame.alpha);
  if (portraitOn && portrait.loaded()) {
    const i32 x = portraitSide == 1 ? kPortraitLeftX : kPortraitRightEdge - portrait.width;
    DrawUiBitmapAlpha(x, kPortraitBottom - portrait.height, portrait.bitmap, portrait.alpha);
  }
  if (!talkActive) return;
  switch (textColour) {
    case 0: SetColour(printer18, static_cast<u16>(PackColour(255, 255, 255)), 0, 16); break;
    case 1: SetColour(printer18, static_cast<u16>(PackColour(255, 255, 16)), 0, 16); break;
    case 2: SetColour(printer18, static_cast<u16>(PackColour(255, 32, 32)), 0, 16); break;
    case 3: SetColour(printer18, static_cast<u16>(PackColour(200, 200, 220)), 0, 16); break;
    default: break;  // the printer keeps its colour
  }
  const i32 x = portraitSide == 1 ? kTextRightX : kTextLeftX;
  for (u32 k = 0; k < kTalkLines; ++k)
    PrintText(printer18, x, kTextY + kTextLineStep * static_cast<i32>(k), reinterpret_cast<const char*>(talkLines[k].data()));
  SetColour(printer18, static_cast<u16>(PackColour(250, 250, 170)), 0, 16);
  PrintAt(printer18, kMessageX, kMessageY, "%s", reinterpret_cast<const char*>(objectMessage.data()));
}

void EndTalk() {
  talkActive = 0;
  portraitOn = 0;
  leftDown = 0;
  objectMessage.fill(0);
  // The talk's picture goes with the talk: held on, it would come back over
  // the world the next time a picture is updated.
  CloseTalkPicture();
  if (talkTarget >= 0 && talkTarget < static_cast<i32>(kCharacterSlots)) {
    characters[static_cast<u32>(talkTarget)].talking = 0;
    for (u32 s = 0; s < kPartySlots; ++s) characters[s].talking = 0;
  }
  talkTarget = -1;
  pathBuffer.fill(0);
  // The talk may have changed flags; a running script moves on instead.
  if (!scriptRunning) RequestAutoEvents();
  else ScriptTalkDone();
}

void ReloadTalkFrame() {
  const char* name = portraitSide == 1 ? "Misc\\Tlk001.rap" : "Misc\\Tlk002.rap";
  if (!LoadTalkPicture(name, talkFrame, SpriteLayoutCode())) DebugPrint("Open talk frame %s failed !\n", name);
}

void CloseTalkPicture() {
  if (talkPictureOn) ReleasePicture();
  talkPictureOn = 0;
}

std::string PortraitFileName(u32 number) {
  char name[24];
  std::snprintf(name, sizeof name, "%s%03u%s", "Root\\", number, ".rap");
  return name;
}

std::vector<TalkMark> ScanTalkMarks(ByteSpan text) {
  // The widths the typing steps over, as Element() and Mark() read them; a
  // mark's digits at the text's end read the zero bytes after it.
  const std::size_t end = std::min<std::size_t>(text.size(), kTalkBufferBytes);
  std::vector<u8> bytes(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end));
  bytes.resize(end + kTalkTextPad, 0);
  std::vector<TalkMark> marks;
  std::size_t pos = 0;
  const auto mark = [&](std::string_view kind, i32 number, std::size_t width) {
    marks.push_back({kind, number, static_cast<u32>(pos)});
    pos += width;
  };
  while (pos < end) {
    const u8* p = bytes.data() + pos;
    if ((p[0] == 0x0D && p[1] == 0x0A) || (p[0] == ' ' && p[1] == ' ') || p[0] < 26 || p[0] >= 127) {
      pos += 2;
      continue;
    }
    if (p[0] != '/') {
      pos += 1;
      continue;
    }
    const u8 a = p[1], b = p[2];
    if (a == 's') mark("s", 0, 11);
    else if (a == 'g') mark("g", MarkNumber(p + 2, 3), 6);
    else if (a == 'd') mark("d", MarkNumber(p + 2, 3), 6);
    else if (a == 'f') mark("f", MarkNumber(p + 2, 4), 7);
    else if (a == 'h') mark("h", MarkNumber(p + 2, 3), 6);
    else if (a == 'c') mark("c", MarkNumber(p + 2, 2), 5);
    else if (a == 'y' && b == 'o') mark("yo", MarkNumber(p + 3, 4), 8);
    else if (a == 'y' && b == 'c') mark("yc", 0, 4);
    else if (a == 'n' && b == 'n') mark("nn", 0, 4);
    else if (a == 'p' && b == 'p') mark("pp", 0, 4);
    else if (a == 'o' && b == 'o') {
      mark("oo", 0, 0);
      break;
    } else {
      pos += 1;  // a '/' that starts no mark is a character
    }
  }
  return marks;
}

void ResetDialogueForMapLoad() { ClearLines(); }

void ResetDialogue() {
  CloseTalkPicture();
  ClearTalkState();
  objectMessage.fill(0);
  portraitOn = 0;
}

void ReleaseDialogue() {
  ResetDialogue();
  portrait.Clear();
  talkFrame.Clear();
  portraitNumber = 0;
  portraitSide = 0;
  textColour = 0;
}

// The game's seams.
void PrepareTalk() { ClearTalkState(); }

}  // namespace velqara
