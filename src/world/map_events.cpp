/*
 * Loads a map's event table and runs its events. Each record is decoded into a type, four groups
 * of flag numbers (needed set, needed clear, set on firing, cleared on firing) and up to ten
 * parameters laid out per type. Step events fire when the leader stands on an event cell or
 * left-clicks a neighbouring one. Firing any event changes story flags and requests an automatic
 * pass over the whole table. eventBusy holds off step events until it is cleared, a pending
 * message holds off the automatic pass, and floating texts are timed messages in fixed slots and
 * rows.
 */
#include "world/map_events.h"

#include <algorithm>
#include <cstdio>

#include "core/clock.h"
#include "core/numbered_file.h"
#include "gfx/pixel_layout.h"
#include "media/sound.h"
#include "game/game_state.h"
#include "game/input.h"
#include "world/world_cursor.h"
#include "ui/data/fonts.h"
#include "ui/data/tables.h"
#include "world/characters.h"
#include "world/effects.h"
#include "world/map.h"
#include "world/story_flags.h"
#include "world/talk.h"
#include "world/world_seams.h"
#include "game/handoffs.h"

namespace velqara {

// The number of records decoded from the current file. EventAt answers only below it, so slots
// past it stay hidden.
u8 eventCount = 0;
std::array<MapEvent, kMapEventSlots> mapEvents{};
// Set by FireEvent and RequestAutoEvents; RunAutoEvents clears it after its pass.
u32 autoEventsRequested = 0;
// While nonzero, StepEvents does nothing. Exits, receipts, shops and item use set it;
// ClearEventBusy and fired flag-changing types clear it.
u32 eventBusy = 0;
u16 clickedEventCellX = 0, clickedEventCellY = 0;
// -1 means no item-use point has been clicked. ItemUsePointClick sets both, and UseItemAtEvent
// matches against them.
i32 useItemEvent = -1, useItemObject = -1;
std::array<FloatingText, kFloatingTextSlots> floatingTexts{};
std::array<FloatingTextRow, kFloatingTextRows> textRows{};

namespace {

constexpr u32 kGetObjectSound = 2;
constexpr u32 kUseObjectSound = 5;
constexpr u32 kItemPointDistanceX = 80;
constexpr u32 kItemPointDistanceY = 70;
// Added to a row's y: row 0 at 120 draws at 600.
constexpr u32 kPageRowsAbove = 480;
constexpr u32 kLearnedTextX = 220, kLearnedTextY = 580, kLearnedTextMs = 4000;

// Big5: 學會招式: / 無效
constexpr std::string_view kLearnedPrefix = "\xBE\xC7\xB7\x7C\xA9\xDB\xA6\xA1:";
constexpr std::string_view kNoEffect = "\xB5\x4C\xAE\xC4";

// The absolute difference, without the wrap that an unsigned a - b would give.
u32 Distance(u32 a, u32 b) { return a > b ? a - b : b - a; }

// Event k - 1 of a cell's code k, when the current table has it. Codes past
// the file's records name no event (a zero record would be a map exit to
// map 0 whose conditions always hold).
const MapEvent* EventAt(u32 index) { return index < eventCount ? &mapEvents[index] : nullptr; }


// While the message is pending, RunAutoEvents returns at once.
void FreshMessage() {
  eventMessagePending = 1;
  eventMessageTick = TimeGetTime();
}

// Whether the event's conditions hold; when they do it fires.
bool CheckAndFire(u32 index) {
  if (!EventConditionsHold(index)) return false;
  FireEvent(index);
  return true;
}

// Parameter 0 is the entry point and parameter 1 the map; LoadMap takes the entry modulo 50.
// eventBusy stays set, the arrival is placed at the leader's pixel, the fade starts from 0 and
// mapChangePending hands over to the map change.
bool MapExit(u32 index) {
  if (!CheckAndFire(index)) return false;
  const MapEvent& e = mapEvents[index];
  targetMap = static_cast<u16>(e.p[1]);
  targetEntry = static_cast<u8>(e.p[0]);
  eventBusy = 1;
  const CharacterRecord& leader = characters[leaderSlot];
  SetArrivalPoint(leader.pixelX, leader.pixelY);
  fadeLevel = 0;
  mapChangePending = 1;
  return true;
}

// p[5], the byte at offset 69, selects the kind. 0 adds p[0] to the purse and shows the amount; 1
// gives one of each nonzero item p[1]..p[4] and lists their names. Any other kind still fires and
// plays the sound, with an empty message.
bool Receive(u32 index) {
  if (!CheckAndFire(index)) return false;
  const MapEvent& e = mapEvents[index];
  eventBusy = 1;
  CharacterRecord& leader = characters[leaderSlot];
  eventMessageText.clear();
  if (e.p[5] == 0) {
    leader.purse += e.p[0];
    eventMessageText = std::to_string(e.p[0]);
  } else if (e.p[5] == 1) {
    for (u32 k = 1; k <= 4; ++k) {
      const u16 id = static_cast<u16>(e.p[k]);
      if (id == 0) continue;
      AddItem(leader, id, 1);
      eventMessageText += FieldText(ObjectRecord(id).name);
      eventMessageText += ' ';
    }
  }
  // The click is consumed so the next StepEvents does not read it again.
  leftDown = 0;
  FreshMessage();
  PlaySoundEffect(kGetObjectSound);
  return true;
}

bool Shop(u32 index) {
  // Readiness first: a shop that cannot open must not fire its event on
  // every frame the leader stands there.
  if (!ShopMayOpen() || !CheckAndFire(index)) return false;
  eventBusy = 1;
  std::array<u32, 10> ids{};
  // The ten parameters are the item bytes at offsets 65..74.
  std::copy(mapEvents[index].p.begin(), mapEvents[index].p.end(), ids.begin());
  FillShop(ids);
  return true;
}

// The type is recorded even when nothing fires. For exits, receipts and shops, a failed test
// clears eventMessagePending; the flag types clear eventBusy only when they fire.
void RunStepEvent(u32 index) {
  const MapEvent& e = mapEvents[index];
  currentEventType = e.type;
  switch (e.type) {
    case kEventMapExit: eventMessagePending = MapExit(index) ? 1 : 0; break;
    case kEventReceive: eventMessagePending = Receive(index) ? 1 : 0; break;
    case kEventShop: eventMessagePending = Shop(index) ? 1 : 0; break;
    case kEventFlagsOnly:
      if (CheckAndFire(index)) eventBusy = 0;
      break;
    case kEventFlagsMessage: {
      const bool fired = CheckAndFire(index);
      if (fired) eventBusy = 0;
      eventMessagePending = fired ? 1 : 0;
      break;
    }
    default: break;
  }
}

// The work of the automatic types that hold eventBusy while they run.
void AutomaticWork(const MapEvent& e) {
  switch (e.type) {
    case kEventTileChange: SetTileImage(e.p[0], static_cast<u16>(e.p[1])); return;
    case kEventShowPerson: ShowCharacter(e.p[0]); return;
    case kEventHidePerson: HideCharacter(e.p[0]); return;
    case kEventScript:
      scriptNumber = e.p[0];
      StartStoryScript(e.p[0]);
      return;
    case kEventCollision: SetCollision(e.p[0], static_cast<u8>(e.p[1])); return;
    case kEventJoin:
    case kEventLeave: {
      const u32 slot = e.p[0];
      if (e.type == kEventJoin) {
        JoinParty(slot);
        // Only slots 1..4 can travel with the leader.
        if (slot >= 1 && slot < kPartySlots) companionSlot = static_cast<i32>(slot);
      } else {
        // A leave clears the companion whatever slot left.
        LeaveParty(slot);
        companionSlot = -1;
      }
      // The message names the character, or is empty for a slot past the table.
      eventMessageText = slot < kCharacterSlots ? FieldText(characters[slot].profile.name) : std::string();
      return;
    }
    case kEventLearnMove: {
      const u16 move = static_cast<u16>(e.p[1]);
      // The move's name is shown and its sound played even when the slot is out of range and
      // nothing is learned.
      if (e.p[0] < kCharacterSlots) LearnSkill(characters[e.p[0]], move);
      eventMessageText = FieldText(MoveRecord(move).name);
      AddFloatingText(kLearnedTextX, kLearnedTextY, kLearnedTextMs, std::string(kLearnedPrefix) + eventMessageText);
      PlaySoundEffect(kGetObjectSound);
      return;
    }
    default: return;
  }
}

// The work types run with eventBusy held and clear it afterwards, whatever the work did. The
// flag-only automatic types just fire.
void RunAutoEvent(u32 index) {
  const MapEvent& e = mapEvents[index];
  switch (e.type) {
    case kEventTileChange:
    case kEventShowPerson:
    case kEventHidePerson:
    case kEventScript:
    case kEventCollision:
    case kEventJoin:
    case kEventLeave:
    case kEventLearnMove:
      if (!CheckAndFire(index)) return;
      eventBusy = 1;
      AutomaticWork(e);
      eventBusy = 0;
      return;
    case kEventFlagsAuto13:
    case kEventFlagsAuto15:
    case kEventFlagsAuto17:
      if (CheckAndFire(index)) eventBusy = 0;
      return;
    case kEventFlagsAutoPending: {
      const bool fired = CheckAndFire(index);
      if (fired) eventBusy = 0;
      eventMessagePending = fired ? 1 : 0;
      return;
    }
    default: return;
  }
}

}  // namespace

// Parameters start at byte 65, after the type byte and four groups of four u32 flag numbers; each
// entry is an offset and a size. Receive reads offset 65 twice, as a u32 and then as a byte. Types
// without a case get no parameters.
std::span<const EventParamField> EventParamLayout(u8 type) {
  static constexpr EventParamField kTwoWords[] = {{65, 4}, {69, 4}};
  static constexpr EventParamField kOneByte[] = {{65, 1}};
  static constexpr EventParamField kOneWord[] = {{65, 4}};
  static constexpr EventParamField kReceive[] = {{65, 4}, {65, 1}, {66, 1}, {67, 1}, {68, 1}, {69, 1}, {70, 1}};
  static constexpr EventParamField kShop[] = {{65, 1}, {66, 1}, {67, 1}, {68, 1}, {69, 1},
                                              {70, 1}, {71, 1}, {72, 1}, {73, 1}, {74, 1}};
  static constexpr EventParamField kWordAndByte[] = {{65, 4}, {69, 1}};
  static constexpr EventParamField kTwoBytes[] = {{65, 1}, {66, 1}};
  static constexpr EventParamField kTwoHalvesAndByte[] = {{65, 2}, {67, 2}, {69, 1}};
  switch (type) {
    case 0: case 1: return kTwoWords;
    case 2: case 3: case 6: case 11: case 12: case 16: case 18: return kOneByte;
    case 4: case 7: return kOneWord;
    case 5: return kReceive;
    case 8: return kShop;
    case 10: return kWordAndByte;
    case 13: case 14: return kTwoBytes;
    case 15: return kTwoHalvesAndByte;
    default: return {};
  }
}

// A record shorter than kMapEventRecordBytes leaves e unchanged.
void DecodeMapEvent(ByteSpan record, MapEvent& e) {
  if (record.size() < kMapEventRecordBytes) return;
  const u8* r = record.data();
  e.type = r[0];
  for (u32 k = 0; k < 4; ++k) {
    e.needSet[k] = LoadU32(r + 1 + 4 * k);
    e.setOnFire[k] = LoadU32(r + 17 + 4 * k);
    e.needClear[k] = LoadU32(r + 33 + 4 * k);
    e.clearOnFire[k] = LoadU32(r + 49 + 4 * k);
  }
  const auto layout = EventParamLayout(e.type);
  for (std::size_t k = 0; k < layout.size(); ++k) {
    const u8* at = r + layout[k].offset;
    // A size of 4 reads a u32, a size of 2 reads a u16, and any other size reads one byte.
    e.p[k] = layout[k].size == 4 ? LoadU32(at) : layout[k].size == 2 ? LoadU16(at) : at[0];
  }
}

void ParseMapEvents(ByteSpan file) {
  // Only whole records are read, at most kMapEventSlots: a file of 3.5 records yields 3. Slots
  // from eventCount on keep their old contents.
  const u32 records = std::min<u32>(static_cast<u32>(file.size() / kMapEventRecordBytes), kMapEventSlots);
  for (u32 i = 0; i < records; ++i)
    DecodeMapEvent(file.subspan(static_cast<std::size_t>(i) * kMapEventRecordBytes, kMapEventRecordBytes), mapEvents[i]);
  eventCount = static_cast<u8>(records);
}

std::string EventFileName(u32 mapNumber) {
  char name[32];
  std::snprintf(name, sizeof name, "Map\\Evn%05u", mapNumber);
  return name;
}

void LoadEvents(u32 mapNumber) {
  // An item-use point clicked on the last map means nothing on this one.
  useItemEvent = useItemObject = -1;
  const auto file = ReadNumberedFile("Map", "\\Evn", mapNumber);
  if (file) ParseMapEvents(ByteSpan(*file));
}

void ResetStoryFlags() {
  ClearStoryFlags();
  eventMessagePending = 0;
  currentEventType = 239;
}

// Bounds the index by the slot count only; callers starting from a cell code check EventAt first.
bool EventConditionsHold(u32 index) {
  const MapEvent* e = index < kMapEventSlots ? &mapEvents[index] : nullptr;
  return e && FlagConditionsHold(e->needSet, e->needClear);
}

void FireEvent(u32 index) {
  if (index >= kMapEventSlots) return;
  ApplyFlagChanges(mapEvents[index].setOnFire, mapEvents[index].clearOnFire);
  autoEventsRequested = 1;
}

void ForceAutoEvents() { autoEventsRequested = 1; }

// --- the world's steps -------------------------------------------------------

bool MapEventConditionsHold(u32 index) { return EventAt(index) && EventConditionsHold(index); }
// The index is the cell code minus one; -1 when the current table has no such event.
int MapEventType(u32 index) { return EventAt(index) ? mapEvents[index].type : -1; }
// Only a talk point names a person, through p[0]; anything else answers -1.
i32 MapEventPerson(u32 index) {
  const MapEvent* e = EventAt(index);
  return e && e->type == kEventTalkPoint ? static_cast<i32>(e->p[0]) : -1;
}

// Sets every needed flag and clears every nonzero forbidden one, so the conditions would hold,
// then fires without testing them.
void ForceMapEvent(u32 index) {
  const MapEvent* e = EventAt(index);
  if (!e) return;
  for (u32 f : e->needSet) SetStoryFlag(f, 1);
  for (u32 f : e->needClear)
    if (f != 0) SetStoryFlag(f, 0);
  FireEvent(index);
}

void LoadMapEvents(u32 mapNumber) { LoadEvents(mapNumber); }
void RequestAutoEvents() { ForceAutoEvents(); }

// battleArgs[2] is the first enemy's slot. Once that character is off the map, its nonzero defeat
// flag is set and an automatic pass is requested.
void SetDefeatFlagIfGone() {
  const u8 enemy = battleArgs[2];
  if (enemy >= kCharacterSlots) return;  // 255: no first enemy
  const CharacterRecord& c = characters[enemy];
  if (c.profile.defeatFlag == 0 || OnMap(c)) return;
  SetStoryFlag(c.profile.defeatFlag, 1);
  RequestAutoEvents();
}
void ClearEventBusy() { eventBusy = 0; }

// Code k names event k - 1; only a map-exit event answers, with its target map.
std::optional<u16> MapExitTarget(u8 eventCode) {
  if (eventCode == 0) return std::nullopt;
  const MapEvent* e = EventAt(eventCode - 1u);
  if (!e || e->type != kEventMapExit) return std::nullopt;
  return static_cast<u16>(e->p[1]);
}

// The cell under the leader is tried first, and a code naming no event counts as none. Only then
// does a held left button look at the cursor cell, and only when it is one of the eight
// neighbours: from (10, 10) the leader reaches (11, 9) but not (12, 10).
void StepEvents() {
  if (talkActive || shopOpen || scriptRunning || eventBusy) return;
  const CharacterRecord& leader = characters[leaderSlot];
  u8 code = EventCodeAt(leader.cellX, leader.cellY);
  if (code != 0 && !EventAt(code - 1u)) code = 0;
  if (code == 0 && leftDown) {
    const u32 mx = worldCursor.cursorCellX, my = worldCursor.cursorCellY;
    const bool neighbour = Distance(mx, leader.cellX) <= 1 && Distance(my, leader.cellY) <= 1 &&
                           !(mx == leader.cellX && my == leader.cellY);
    if (neighbour) {
      code = EventCodeAt(mx, my);
      if (code != 0) {
        clickedEventCellX = static_cast<u16>(mx);
        clickedEventCellY = static_cast<u16>(my);
      }
    }
  }
  // The clicked cell's code is checked here, since it was not checked when it was read.
  if (code == 0 || !EventAt(code - 1u)) return;
  RunStepEvent(code - 1u);
}

// One pass in table order, so flags set by an earlier event count for later ones in the same pass.
// The request is cleared after the pass, including any requests made during it.
void RunAutoEvents() {
  if (eventMessagePending == 1 || autoEventsRequested == 0) return;
  for (u32 i = 0; i < eventCount; ++i) RunAutoEvent(i);
  autoEventsRequested = 0;
}

// The cursor must be fewer than 80 pixels across and 70 down from the leader: a leader at x 1000
// reaches 1079 but not 1080. The event's object, p[0], is stored for UseItemAtEvent and the item
// form opens.
void ItemUsePointClick() {
  if (!leftDown || talkActive || shopOpen || scriptRunning) return;
  const u8 code = worldCursor.cursorEvent;
  if (code == 0) return;
  const u32 index = code - 1u;
  const MapEvent* e = EventAt(index);
  if (!e || e->type != kEventItemUsePoint) return;
  const CharacterRecord& leader = characters[leaderSlot];
  if (Distance(worldCursor.cursorMapX, leader.pixelX) >= kItemPointDistanceX ||
      Distance(worldCursor.cursorMapY, leader.pixelY) >= kItemPointDistanceY)
    return;
  if (!EventConditionsHold(index)) return;
  currentEventType = kEventItemUsePoint;
  useItemEvent = static_cast<i32>(index);
  useItemObject = static_cast<i32>(e->p[0]);
  if (useItemObject >= 0) OpenItemForm();
  leftDown = 0;
}

// Answers 1 when the object is taken; otherwise answers 0 and shows the no-effect message.
u32 UseItemAtEvent(u32 partySlot, u16 objectId) {
  // Only an item-use point of the current table takes an object: an index
  // left over from elsewhere, or one whose event is now of another kind,
  // answers as any wrong object does and consumes nothing.
  const u32 index = static_cast<u32>(useItemEvent);
  const MapEvent* e = useItemEvent >= 0 ? EventAt(index) : nullptr;
  if (e && e->type == kEventItemUsePoint && static_cast<i32>(objectId) == useItemObject &&
      EventConditionsHold(index)) {
    FireEvent(index);
    eventBusy = 1;
    eventMessageText = FieldText(ObjectRecord(objectId).name);
    leftDown = 0;
    FreshMessage();
    currentEventType = kEventItemUsePoint;
    if (partySlot < kCharacterSlots) {
      // The whole stack goes, and with it the object's quick slots.
      CharacterRecord& holder = characters[partySlot];
      RemoveItem(holder, objectId);
      std::replace(holder.equipment.begin(), holder.equipment.end(), objectId, u16{0});
    }
    PlaySoundEffect(kUseObjectSound);
    return 1;
  }
  eventMessageText = std::string(kNoEffect);
  currentEventType = kEventItemUsePoint;
  FreshMessage();
  return 0;
}

// --- floating texts ----------------------------------------------------------

void ResetFloatingTexts() {
  floatingTexts.fill(FloatingText{});
  for (u32 r = 0; r < kFloatingTextRows; ++r) textRows[r] = FloatingTextRow{0, 220, 120 + 20 * r};
}

// With no free slot, the text is dropped. A free row overrides the given position with x 220 and
// the row's y plus 480; without one, the given position is used and row is 255.
void AddFloatingText(u32 x, u32 y, u32 durationMs, std::string_view text) {
  auto slot = std::find_if(floatingTexts.begin(), floatingTexts.end(), [](const FloatingText& t) { return !t.inUse; });
  if (slot == floatingTexts.end()) return;
  FloatingText& t = *slot;
  t = FloatingText{};
  t.inUse = 1;
  auto row = std::find_if(textRows.begin(), textRows.end(), [](const FloatingTextRow& r) { return !r.inUse; });
  if (row != textRows.end()) {
    row->inUse = 1;
    t.x = 220;
    t.y = row->y + kPageRowsAbove;
    t.row = static_cast<u8>(row - textRows.begin());
  } else {
    t.x = x;
    t.y = y;
    t.row = 255;
  }
  // Cut at a whole character: a Big5 lead byte keeps its second byte.
  std::size_t n = 0;
  // Bytes of 0x81 and above start a two-byte character. One byte is kept back for the terminating
  // zero that the cleared slot already holds. Example: with 7 bytes of room, "ab" followed by
  // three two-byte characters stops after 6 bytes.
  while (n < text.size()) {
    const std::size_t width = static_cast<u8>(text[n]) >= 0x81 ? 2 : 1;
    if (n + width > kFloatingTextBytes - 1) break;
    n += width;
  }
  std::copy_n(text.begin(), std::min(n, text.size()), t.text.begin());
  t.lastTick = t.nowTick = TimeGetTime();
  t.durationMs = durationMs;
}

// Each text expires once durationMs has passed since it was added, freeing its row for the next
// text.
void UpdateFloatingTexts() {
  for (FloatingText& t : floatingTexts) {
    if (!t.inUse) continue;
    t.nowTick = ClockReading(t.lastTick, TimeGetTime());
    if (t.nowTick - t.lastTick < t.durationMs) continue;
    if (t.row < kFloatingTextRows) textRows[t.row].inUse = 0;
    t = FloatingText{};
  }
}

void DrawFloatingTextsOnPage() {
  for (const FloatingText& t : floatingTexts) {
    if (!t.inUse) continue;
    // Every text is drawn in the same yellow through printer18; its bytes end at the first zero.
    SetColour(printer18, static_cast<u16>(PackColour(255, 255, 16)), 0, 16);
    PrintAt(printer18, static_cast<i32>(t.x), static_cast<i32>(t.y), "%s", t.text.data());
  }
}

// Ageing comes first so an expired text is not drawn this frame.
void DrawFloatingTexts() {
  UpdateFloatingTexts();
  DrawFloatingTextsOnPage();
}

// Clears the table, requests, busy state, clicked cell, item-use choice and floating texts; story
// flags are left as they are.
void ResetMapEvents() {
  eventCount = 0;
  mapEvents.fill(MapEvent{});
  autoEventsRequested = 0;
  eventBusy = 0;
  clickedEventCellX = clickedEventCellY = 0;
  useItemEvent = useItemObject = -1;
  ResetFloatingTexts();
}

}  // namespace velqara
