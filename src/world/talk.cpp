#include "world/talk.h"

#include <algorithm>
#include <optional>

#include "game/input.h"
#include "world/world_cursor.h"
#include "world/characters.h"
#include "world/movement.h"
#include "world/path_finding.h"
#include "world/world_seams.h"
#include "game/game_state.h"
#include "game/handoffs.h"

namespace velqara {

u32 talkActive = 0;
u8 talkPictureOn = 0;
std::array<u8, kTalkBufferBytes + kTalkTextPad> talkText{};
u32 talkTextLength = 0;
bool talkFromTalkPoint = false;
StepTimer talkTimer;

namespace {

constexpr u32 kTalkDistance = 80;
constexpr u32 kApproachDistance = 200;
constexpr u32 kTalkPointDistance = 64;
constexpr u32 kTalkPointEventType = 4;

u32 Distance(u32 a, u32 b) { return a > b ? a - b : b - a; }

bool TalkMayStart() { return !talkActive && !shopOpen && !eventBusy; }

// Fires the person's trigger and copies its passage: true when there is one
// to talk about (a trigger without a passage still fires).
bool FireTriggerWithPassage(u32 slot, std::array<u8, kTalkBufferBytes>& text, u32& length) {
  const std::optional<u32> trigger = ChooseTalkTrigger(slot);
  if (!trigger) return false;
  FireTrigger(*trigger);
  const u32 offset = talkTriggers[*trigger].textOffset;
  if (offset == kNoPassage) return false;
  const std::optional<u32> copied = CopyTalkPassage(offset, text);
  if (!copied) return false;
  length = *copied;
  return true;
}

void BeginWithPassage(u32 slot, const std::array<u8, kTalkBufferBytes>& text, u32 length) {
  StartTalk(slot);
  SetTalkText(std::span(text).first(length));
}

}  // namespace

bool ApproachAndTalk() {
  if (!TalkMayStart() || talkTarget < static_cast<i32>(kPartySlots) ||
      talkTarget >= static_cast<i32>(kCharacterSlots))
    return false;
  const CharacterRecord& leader = characters[leaderSlot];
  const u32 dx = Distance(leader.pixelX, clickPixelX);
  const u32 dy = Distance(leader.pixelY, clickPixelY);
  if (dx > kApproachDistance && dy > kApproachDistance) return false;
  const u32 slot = static_cast<u32>(talkTarget);
  CharacterRecord& person = characters[slot];
  if (dx < kTalkDistance && dy < kTalkDistance) {
    std::array<u8, kTalkBufferBytes> text{};
    u32 length = 0;
    if (!FireTriggerWithPassage(slot, text, length)) return false;
    BeginWithPassage(slot, text, length);
    FaceToward(person, leader.pixelX, leader.pixelY);
    for (u32 s = 0; s < kPartySlots; ++s)
      if (OnMap(characters[s])) FaceToward(characters[s], person.pixelX, person.pixelY);
    return true;
  }
  if (leader.action != 0) return false;
  person.talking = 1;
  // The single step starts like any walk: step sizes and step timer are
  // set again. A wall bump leaves the party's step sizes at 0, and a walk
  // started without them would stay in place for good.
  RoutePartyFirstStep(clickPixelX, clickPixelY);
  return false;
}

void TalkPointClick() {
  if (!leftDown || !TalkMayStart()) return;
  const u8 code = worldCursor.cursorEvent;
  if (code == 0) return;
  const CharacterRecord& leader = characters[leaderSlot];
  if (Distance(leader.pixelX, worldCursor.cursorMapX) > kTalkPointDistance &&
      Distance(leader.pixelY, worldCursor.cursorMapY) > kTalkPointDistance)
    return;
  const u32 event = code - 1u;
  if (!MapEventConditionsHold(event) || MapEventType(event) != static_cast<int>(kTalkPointEventType)) return;
  const i32 person = MapEventPerson(event);
  if (person < 0 || person >= static_cast<i32>(kCharacterSlots)) return;
  std::array<u8, kTalkBufferBytes> text{};
  u32 length = 0;
  if (!FireTriggerWithPassage(static_cast<u32>(person), text, length)) return;
  BeginWithPassage(static_cast<u32>(person), text, length);
  talkFromTalkPoint = true;
  ReloadTalkFrame();
  talkTarget = person;
}

void StartTalk(u32 slot) {
  if (slot >= kCharacterSlots) return;
  talkActive = 1;
  talkFromTalkPoint = false;
  PrepareTalk();
  characters[slot].action = 0;
  characters[slot].talking = 1;
  for (u32 s = 0; s < kPartySlots; ++s) characters[s].action = 0;
  talkTimer.Start();
}

void SetTalkText(std::span<const u8> text) {
  talkText.fill(0);
  const std::size_t n = std::min<std::size_t>(text.size(), kTalkBufferBytes);
  std::copy_n(text.begin(), n, talkText.begin());
  talkTextLength = static_cast<u32>(n);
}

void ResetTalk() {
  // The talk text stays: a script may read a Say file, change maps and
  // then start the talk.
  talkActive = 0;
  talkFromTalkPoint = false;
  talkTimer.Start();
}

}  // namespace velqara
