#pragma once
// The people, object and move tables: "Tables\People.dbc", "Tables\Object.dbo"
// and "Tables\Kungfu.dbk".
//
// All three files share one layout: u16 record count N, a second u16 that
// nothing reads, then N records of a fixed size (200, 100, 250 bytes). In
// memory a table holds N + 1 records: file record k is table record k + 1,
// so numbers run 1..N and number 0 (all zero) means none.
//
// The record structs below are the records' bytes exactly (little-endian
// hosts), so a record is read, stored, saved and copied with every byte it
// came with, including the ones nothing here gives a meaning.
#include <array>
#include <bit>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/types.h"

namespace velqara {

static_assert(std::endian::native == std::endian::little, "records are the file's bytes");

inline constexpr std::size_t kPersonRecordBytes = 200;
inline constexpr std::size_t kObjectRecordBytes = 100;
inline constexpr std::size_t kMoveRecordBytes = 250;
inline constexpr std::size_t kTableHeaderBytes = 4;

// One attack of an opponent: effect number, card value, power, three bytes
// kept as they are.
struct PersonAttack {
  u8 effect;
  u8 cardValue;
  u8 power;
  u8 unused[3];
};

// A person record (People.dbc, map people files, the first 200 bytes of a
// character record).
struct PersonRecord {
  char name[20];           // Big5, zero-terminated
  u8 faceId;               // portrait Forms\HNN.bin, strip Forms\SNN.bin
  u8 shapeId;              // image files and battle sprite set
  u16 level;
  u32 exp;                 // an opponent: the experience it gives
  u32 money;               // an opponent: the money it gives
  u8 affinity1;            // element 1 (element 2 is 100 - this)
  u8 affinity4;            // element 4 (element 8 is 100 - this)
  u16 hp;
  u16 maxHp;
  u16 ie;                  // internal energy
  u16 maxIe;
  u16 strike;
  u16 guard;
  u16 agility;
  u16 gaugeBase;
  u8 timeValue;
  u8 byte51;
  u8 dropBase;
  u8 bytes53[3];
  PersonAttack attacks[2];
  u16 defeatFlag;          // story flag set once this person is defeated
  u8 behaviour;            // map person: 0 stands, 1 hostile, 2 wanders
  u8 specialObject;        // object shown as this person's own, 0 = none
  u32 startX;              // map person: start pixel (map files only)
  u32 startY;
  u16 wanderBox[4];        // map person: min x, min y, max x, max y (cells)
  u32 expNext;
  u8 bytes92[108];
};
static_assert(sizeof(PersonRecord) == kPersonRecordBytes);
static_assert(offsetof(PersonRecord, shapeId) == 21 && offsetof(PersonRecord, level) == 22 &&
              offsetof(PersonRecord, exp) == 24 && offsetof(PersonRecord, hp) == 34 &&
              offsetof(PersonRecord, gaugeBase) == 48 && offsetof(PersonRecord, dropBase) == 52 &&
              offsetof(PersonRecord, attacks) == 56 && offsetof(PersonRecord, defeatFlag) == 68 &&
              offsetof(PersonRecord, startX) == 72 && offsetof(PersonRecord, wanderBox) == 80 &&
              offsetof(PersonRecord, expNext) == 88);

// An object record (Object.dbo). The eight modifiers are percentages: 100
// changes nothing.
struct ObjectEntry {
  char name[20];
  u8 power;                // damage in battle; bytes 20..23 non-zero aim at the opponents
  u8 bytes21[3];
  u32 price;
  u8 mod1;                 // affinity1
  u8 mod4;                 // affinity4
  u8 modHp;                // hp relative to maxHp
  u8 modIe;                // ie relative to maxIe
  u8 modStrike;
  u8 modGuard;
  u8 modAgility;
  u8 modTime;              // timeValue
  u8 byte36;
  u8 effect;               // battle effect animation, 0 = none
  u8 byte38;
  u8 usable;               // can be used from the items form
  u8 keyObject;            // only offered to the current map event
  char description[59];
};
static_assert(sizeof(ObjectEntry) == kObjectRecordBytes);
static_assert(offsetof(ObjectEntry, price) == 24 && offsetof(ObjectEntry, modTime) == 35 &&
              offsetof(ObjectEntry, effect) == 37 && offsetof(ObjectEntry, usable) == 39 &&
              offsetof(ObjectEntry, description) == 41);

// A move record (Kungfu.dbk).
struct MoveEntry {
  char name[20];
  u8 power;                // percent added to the attack
  u8 bytes21[3];
  u16 cost;                // internal energy spent
  u8 category;             // 0, 1, 2, 4 or 8
  u8 effect;               // battle effect animation, 0 = none
  u8 bytes28[22];
  char description[200];
};
static_assert(sizeof(MoveEntry) == kMoveRecordBytes);
static_assert(offsetof(MoveEntry, cost) == 24 && offsetof(MoveEntry, effect) == 27 &&
              offsetof(MoveEntry, description) == 50);

// A loaded table: N + 1 records of `recordSize` bytes, record 0 all zero.
struct Table {
  u16 count = 0;           // N
  u16 header2 = 0;         // the second header word, kept for the writer
  std::size_t recordSize = 0;
  std::vector<u8> records;

  bool loaded() const { return recordSize != 0; }
  // Record n's bytes (n in 0..N); empty for any other n.
  ByteSpan Record(u32 n) const;
};

// Parses a table file held in memory. A file shorter than its count says
// gives the records it holds whole; the rest stay zero (and are still
// numbered, as a short read leaves them).
bool ParseTable(ByteSpan file, std::size_t recordSize, Table& out);
// Reads a table file: 0 when it cannot be opened (nothing changed), else 1.
u32 LoadTable(std::string_view path, std::size_t recordSize, Table& out);

// The object and move tables (and the people table when asked for).
extern Table objectTable;
extern Table moveTable;
extern Table peopleTable;

// Loads Kungfu.dbk, then Object.dbo, and with `withPeople` also People.dbc.
// Answers 0 as soon as one load fails; the tables loaded so far stay.
u32 LoadTables(u32 withPeople);
// Record n of the object / move table. A number beyond the table (or any
// number while the table is not loaded) answers record 0, all zero.
const ObjectEntry& ObjectRecord(u32 n);
const MoveEntry& MoveRecord(u32 n);
// The people table's record n (all zero beyond it).
const PersonRecord& PeopleRecord(u32 n);
void FreeTables();

// An object used outside battle: its modifiers applied to a person record
// (only when the object is usable). Answers whether anything was applied.
bool ApplyObjectOutsideBattle(const ObjectEntry& object, PersonRecord& person);

// Copies a record's bytes into a struct and back.
PersonRecord PersonFromBytes(ByteSpan bytes);  // short input: the rest zero
ObjectEntry ObjectFromBytes(ByteSpan bytes);
MoveEntry MoveFromBytes(ByteSpan bytes);

// A fixed text field as a string (up to its first NUL).
std::string FieldText(const char* field, std::size_t width);
template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
  return FieldText(field, N);
}

}  // namespace velqara
