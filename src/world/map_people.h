#pragma once
// The map's people and talk triggers.
//
// People file Map\StyNNNNN (63008 bytes): 100 person records of 200 bytes
// (records 0..4 are placeholders; records 5..99 are the people of slots
// 5..99, with their start pixel at bytes 72/76 and their wander box at
// 80..86), then 512 talk-trigger records of 84 bytes:
//
//   0  u32      200 x the person's slot; 0xFFFFFFFF = empty record
//   4  4 x u32  needSet       flags that must be 1
//  20  4 x u32  setOnFire     flags set when the trigger fires
//  36  4 x u32  needClear     flags that must be 0 (0 = none)
//  52  4 x u32  clearOnFire   flags cleared when it fires (0 = none)
//  68  u32      textOffset    the passage in the talk file; 0xFFFFFFFF = none
//  72  u32      kept
//  76  8 bytes  kept
//
// Talk file Map\TlkNNNNN: passages, each a u32 length L and L bytes of talk
// text, found by the triggers' offsets.
//
// A file shorter than its size reads as if padded with zero bytes; bytes
// past its size are not read.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/types.h"
#include "ui/data/tables.h"

namespace velqara {

inline constexpr u32 kPeopleRecords = 100;
inline constexpr u32 kPeoplePlaceholders = 5;
inline constexpr u32 kTalkTriggerCount = 512;
inline constexpr u32 kTalkTriggerBytes = 84;
inline constexpr u32 kTalkTriggerBlock = kPeopleRecords * kPersonRecordBytes;                // 20000
inline constexpr u32 kPeopleFileBytes = kTalkTriggerBlock + kTalkTriggerCount * kTalkTriggerBytes;  // 63008
inline constexpr u32 kEmptyTrigger = 0xFFFFFFFFu;
inline constexpr u32 kNoPassage = 0xFFFFFFFFu;
// The dialogue's talk text buffer.
inline constexpr u32 kTalkBufferBytes = 6000;

// One talk trigger as the game keeps it: `slot` is the person's slot (the
// file's value / 200); an empty record is all zero.
struct TalkTrigger {
  u32 slot = 0;
  std::array<u32, 4> needSet{};
  std::array<u32, 4> setOnFire{};
  std::array<u32, 4> needClear{};
  std::array<u32, 4> clearOnFire{};
  u32 textOffset = 0;
  u32 kept72 = 0;
  std::array<u8, 8> kept76{};
  bool operator==(const TalkTrigger&) const = default;
};

// One talk-trigger record as stored: `person` is the file's first u32
// (200 x slot, or kEmptyTrigger).
struct TalkTriggerRecord {
  u32 person = kEmptyTrigger;
  TalkTrigger fields;  // fields.slot is person / 200 (0 for an empty record)
  bool empty() const { return person == kEmptyTrigger; }
  bool operator==(const TalkTriggerRecord&) const = default;
};

// The whole people file, every byte of it.
struct PeopleFile {
  std::array<PersonRecord, kPeopleRecords> people{};
  std::array<TalkTriggerRecord, kTalkTriggerCount> triggers{};
};

// Parses any bytes as a people file (short files padded with zeros).
PeopleFile ParsePeopleFile(ByteSpan bytes);
// One trigger record from its 84 bytes (short spans padded with zeros).
TalkTriggerRecord ParseTalkTrigger(ByteSpan record);

// The game's trigger table, one entry per file record, and the number of
// records that were not empty.
extern std::array<TalkTrigger, kTalkTriggerCount> talkTriggers;
extern u32 talkTriggerCount;
// The talk file of the map; none when it could not be read.
extern std::optional<std::vector<u8>> talkFile;

// Builds the trigger table from the people file's bytes.
void SetTalkTriggers(ByteSpan peopleFile);
// Reads Map\StyNNNNN whole (a missing file: "Open File failed !" and 63008
// zero bytes) and builds the table.
void LoadTalkTriggers(u32 mapNumber);
// Reads Map\TlkNNNNN whole, replacing the previous talk file (none after
// "Open File failed !").
void LoadTalkFile(u32 mapNumber);

// The trigger's conditions over the story flags (false for an index past
// the table).
bool TriggerConditionsHold(u32 index);
// Sets and clears the trigger's flags. Unlike a map event's firing it does
// not request the automatic events.
void FireTrigger(u32 index);
// The last trigger, in record order, of person `slot` whose conditions
// hold; none when there is none.
std::optional<u32> ChooseTalkTrigger(u32 slot);

// Copies the passage at `offset` of the talk file into `buffer`: its
// length L, then L bytes, cut to the buffer and to the file's end. Answers
// the bytes copied, or none when there is no passage there (no talk file,
// kNoPassage, or no room for the length in the file).
std::optional<u32> CopyTalkPassage(u32 offset, std::span<u8> buffer);

// A person of this shape is hostile: it chases the party and fights when
// it touches the leader.
constexpr bool IsHostileShape(u8 shape) { return shape >= 100 && shape <= 189; }

// Sets up slots characterCount..99 from Map\StyNNNNN (records 5..99 into the
// profiles of slots 5..99), leaving characterCount at 100. A file that
// cannot be read: "open sty file to add styman failed!\n", nothing changes.
void LoadMapPeople(u32 mapNumber);
// The same from the file's bytes.
void SetUpMapPeople(ByteSpan peopleFile);

// The people file's name ("Map\Sty00110") and the talk file's ("Map\Tlk00110").
std::string PeopleFileName(u32 mapNumber);
std::string TalkFileName(u32 mapNumber);

// Tests: empty trigger table, no talk file.
void ResetMapPeople();

}  // namespace velqara
