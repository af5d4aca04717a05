#pragma once
// The current map's events: the event file ("Map\Evn%05d"), the condition
// and fire rules over the story flags, the step events under the leader, the
// automatic events re-examined whenever a flag changes, the talk and
// item-use points, and the short floating texts.
//
// A cell's event code k (1..255) names event k - 1.
#include <array>
#include <span>
#include <string>

#include "core/bytes.h"
#include "core/types.h"

namespace velqara {

inline constexpr u32 kMapEventSlots = 100;
inline constexpr u32 kMapEventRecordBytes = 100;
inline constexpr u32 kFloatingTextSlots = 4;
inline constexpr u32 kFloatingTextRows = 5;
inline constexpr u32 kFloatingTextBytes = 31;  // with its terminator

// Event types.
enum MapEventKind : u8 {
  kEventMapExit = 0,
  kEventTileChange = 1,
  kEventShowPerson = 2,
  kEventHidePerson = 3,
  kEventTalkPoint = 4,
  kEventReceive = 5,
  kEventItemUsePoint = 6,
  kEventScript = 7,
  kEventShop = 8,
  kEventFlagsOnly = 9,
  kEventCollision = 10,
  kEventJoin = 11,
  kEventLeave = 12,
  kEventFlagsAuto13 = 13,
  kEventLearnMove = 14,
  kEventFlagsAuto15 = 15,
  kEventFlagsAutoPending = 16,
  kEventFlagsAuto17 = 17,
  kEventFlagsMessage = 18,
};

struct MapEvent {
  u8 type = 0;
  std::array<u32, 4> needSet{};
  std::array<u32, 4> setOnFire{};
  std::array<u32, 4> needClear{};
  std::array<u32, 4> clearOnFire{};
  std::array<u32, 10> p{};
};

struct FloatingText {
  u8 inUse = 0;
  u32 x = 0;
  u32 y = 0;  // page row (screen y + 480)
  u32 durationMs = 0;
  u32 lastTick = 0, nowTick = 0;
  u8 row = 255;  // 255 = no row
  std::array<char, kFloatingTextBytes> text{};
};

struct FloatingTextRow {
  u8 inUse = 0;
  u32 x = 0;
  u32 y = 0;
};

extern u8 eventCount;
extern std::array<MapEvent, kMapEventSlots> mapEvents;
extern u32 autoEventsRequested;
extern u16 clickedEventCellX, clickedEventCellY;
// The item-use point found by the last click and the object it waits for;
// -1 for none (as after every map load).
extern i32 useItemEvent, useItemObject;
extern std::array<FloatingText, kFloatingTextSlots> floatingTexts;
extern std::array<FloatingTextRow, kFloatingTextRows> textRows;

// Where a type keeps its parameters in a record: p0 first, each at its byte
// offset with its size (1, 2 or 4). Fields may overlap (a receive event
// keeps p0 as a u32 and p1..p6 as the bytes from the same offset).
struct EventParamField {
  u8 offset;
  u8 size;
};
std::span<const EventParamField> EventParamLayout(u8 type);
inline constexpr u32 kEventParamOffset = 65;

// One 100-byte record into `e`: the type, the flag lists and the parameters
// the type uses (the other parameters are left as they were).
void DecodeMapEvent(ByteSpan record, MapEvent& e);
// Reads records from a whole event file into the table: size / 100 records,
// at most 100; a trailing partial record is ignored. Only the parameters the
// type uses are written; the others keep what the slot held.
void ParseMapEvents(ByteSpan file);
// "Map\EvnNNNNN", the event file of a map.
std::string EventFileName(u32 mapNumber);
// Reads "Map\Evn%05d". A missing file keeps the previous table; either way
// the item-use point of the last click is forgotten.
void LoadEvents(u32 mapNumber);
// A new game: every flag clear but flag 0, no pending message, event type 239.
void ResetStoryFlags();
bool EventConditionsHold(u32 index);
void FireEvent(u32 index);
void ForceAutoEvents();
// The item form's choice for the item-use point clicked last: 1 when the
// point waited for this object and its event ran (the party slot's whole
// stack of it used up, its quick slots cleared), else 0 ("無效", nothing
// used).
u32 UseItemAtEvent(u32 partySlot, u16 objectId);
void AddFloatingText(u32 x, u32 y, u32 durationMs, std::string_view text);
void UpdateFloatingTexts();
void DrawFloatingTextsOnPage();

// Tests: an empty table, no floating texts, every global at its start value.
void ResetMapEvents();

}  // namespace velqara
