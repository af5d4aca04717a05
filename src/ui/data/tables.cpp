/*
 * Loads three global tables, each a header with a record count followed by fixed-size records.
 * ParseTable stores them behind an all-zero record 0, so record n sits at n x recordSize and
 * numbers run 0..count. RecordOf reads a record in place as its struct. It answers a shared zero
 * record for a number past the table or a size mismatch. ApplyObjectOutsideBattle changes a
 * person's fields by an object's percentage modifiers, clamping each result.
 */
#include "ui/data/tables.h"

#include <algorithm>
#include <cstring>

#include "core/numbered_file.h"

namespace velqara {

Table objectTable;
Table moveTable;
Table peopleTable;

namespace {

template <typename T>
T FromBytes(ByteSpan bytes) {
  // The struct is zeroed first and then filled with up to sizeof(T) bytes: shorter input leaves
  // the tail zero, and longer input is cut.
  T out;
  std::memset(&out, 0, sizeof out);
  if (!bytes.empty()) std::memcpy(&out, bytes.data(), std::min(bytes.size(), sizeof out));
  return out;
}

// The all-zero record 0 (and what a number past a table answers).
template <typename T>
const T& ZeroRecord() {
  // The zero record is built once and shared by every miss.
  static const T zero = FromBytes<T>({});
  return zero;
}

template <typename T>
const T& RecordOf(const Table& table, u32 n) {
  const ByteSpan bytes = table.Record(n);
  // A number past count gives an empty span and so the zero record. References into a table lapse
  // when it is reloaded or freed.
  if (bytes.size() != sizeof(T)) return ZeroRecord<T>();
  // The records block comes from operator new (aligned for any of the
  // record structs) and every record size keeps the struct's alignment.
  static_assert(kObjectRecordBytes % alignof(ObjectEntry) == 0 && kMoveRecordBytes % alignof(MoveEntry) == 0 &&
                kPersonRecordBytes % alignof(PersonRecord) == 0);
  return *reinterpret_cast<const T*>(bytes.data());
}

i32 Clamp(i64 v, i64 lo, i64 hi) { return static_cast<i32>(std::clamp(v, lo, hi)); }

// value + value * (m - 100) / 100, truncating toward zero, then within
// 0..999 and what the field can hold.
template <typename T>
void ApplyPercent(T& field, u8 m) {
  const i64 v = field;
  // Example: 50 with m 120 is 50 + 1000 / 100 = 60. 33 with m 90 is 33 - 330 / 100 = 30, since the
  // quotient truncates to -3. m 0 gives 0.
  const i64 changed = v + v * (static_cast<i64>(m) - 100) / 100;
  // For an unsigned 8-bit field the cast of ~T{0} is 255, so the cap is 255; for 16 bits the cap
  // is 999.
  const i64 fieldMax = std::min<i64>(999, static_cast<i64>(static_cast<T>(~T{0})));
  field = static_cast<T>(Clamp(changed, 0, fieldMax));
}

void ApplyRelative(u16& value, u16 maximum, u8 m) {
  // The step is a share of the maximum, not of the value. Value 50 with maximum 200 and m 150
  // gives 50 + 100 = 150. m 0 subtracts 200, clamped to 0.
  const i64 changed = static_cast<i64>(value) + static_cast<i64>(maximum) * (static_cast<i64>(m) - 100) / 100;
  value = static_cast<u16>(Clamp(changed, 0, maximum));
}

}  // namespace

ByteSpan Table::Record(u32 n) const {
  // n equal to count is allowed because there are count + 1 records, record 0 being the zero one.
  if (recordSize == 0 || n > count) return {};
  const std::size_t at = static_cast<std::size_t>(n) * recordSize;
  if (!InBounds(records.size(), at, recordSize)) return {};
  return ByteSpan(records).subspan(at, recordSize);
}

bool ParseTable(ByteSpan file, std::size_t recordSize, Table& out) {
  u16 count = 0, second = 0;
  // Fewer than 4 bytes, or a zero record size, fails with out unchanged.
  if (recordSize == 0 || !ReadU16(file, 0, count) || !ReadU16(file, 2, second)) return false;
  Table t;
  t.count = count;
  t.header2 = second;
  t.recordSize = recordSize;
  t.records.assign((static_cast<std::size_t>(count) + 1) * recordSize, 0);
  // Records 1..N from the file; a short file fills what it holds.
  const ByteSpan body = file.subspan(kTableHeaderBytes);
  // Bytes past count records are ignored, and any missing records stay zero.
  const std::size_t take = std::min(body.size(), static_cast<std::size_t>(count) * recordSize);
  std::copy_n(body.begin(), take, t.records.begin() + static_cast<std::ptrdiff_t>(recordSize));
  // out is replaced only once the whole table is built.
  out = std::move(t);
  return true;
}

u32 LoadTable(std::string_view path, std::size_t recordSize, Table& out) {
  const auto file = ReadDataFile(path);
  if (!file) return 0;
  return ParseTable(*file, recordSize, out) ? 1 : 0;
}

// Loading stops at the first table that fails, leaving the later ones as they were. withPeople 0
// never touches peopleTable.
u32 LoadTables(u32 withPeople) {
  if (!LoadTable("Tables\\Kungfu.dbk", kMoveRecordBytes, moveTable)) return 0;
  if (!LoadTable("Tables\\Object.dbo", kObjectRecordBytes, objectTable)) return 0;
  if (withPeople && !LoadTable("Tables\\People.dbc", kPersonRecordBytes, peopleTable)) return 0;
  return 1;
}

const ObjectEntry& ObjectRecord(u32 n) { return RecordOf<ObjectEntry>(objectTable, n); }
const MoveEntry& MoveRecord(u32 n) { return RecordOf<MoveEntry>(moveTable, n); }
const PersonRecord& PeopleRecord(u32 n) { return RecordOf<PersonRecord>(peopleTable, n); }

void FreeTables() {
  objectTable = Table{};
  moveTable = Table{};
  peopleTable = Table{};
}

// An object that is not usable changes nothing and answers false. hp and ie move by a share of
// their maxima, which stay unchanged.
bool ApplyObjectOutsideBattle(const ObjectEntry& object, PersonRecord& person) {
  if (!object.usable) return false;
  ApplyPercent(person.affinity1, object.mod1);
  ApplyPercent(person.affinity4, object.mod4);
  ApplyRelative(person.hp, person.maxHp, object.modHp);
  ApplyRelative(person.ie, person.maxIe, object.modIe);
  ApplyPercent(person.strike, object.modStrike);
  ApplyPercent(person.guard, object.modGuard);
  ApplyPercent(person.agility, object.modAgility);
  ApplyPercent(person.timeValue, object.modTime);
  return true;
}

PersonRecord PersonFromBytes(ByteSpan bytes) { return FromBytes<PersonRecord>(bytes); }
ObjectEntry ObjectFromBytes(ByteSpan bytes) { return FromBytes<ObjectEntry>(bytes); }
MoveEntry MoveFromBytes(ByteSpan bytes) { return FromBytes<MoveEntry>(bytes); }

// The field need not end in a zero: the text stops at the first zero or after width bytes.
std::string FieldText(const char* field, std::size_t width) {
  std::size_t n = 0;
  while (n < width && field[n] != 0) ++n;
  return std::string(field, n);
}

}  // namespace velqara
