// The data tables from any bytes: byte 0 picks the table (people, objects,
// moves), the rest is the file. Every record number up to past the end is
// looked up through the table's own look-up, an object is applied to a
// person, and the party's profiles are read from the bytes as People.dbc.
#include <cstdint>
#include <cstdlib>

#include "core/bytes.h"
#include "ui/data/tables.h"
#include "world/characters.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velqara;
  if (size < 1) return 0;
  const ByteSpan file(data + 1, size - 1);
  const std::size_t sizes[] = {kPersonRecordBytes, kObjectRecordBytes, kMoveRecordBytes};
  const u32 which = data[0] % 3;
  Table& target = which == 0 ? peopleTable : which == 1 ? objectTable : moveTable;
  target = Table{};
  const bool parsed = ParseTable(file, sizes[which], target);
  if (parsed != (file.size() >= kTableHeaderBytes)) std::abort();
  if (parsed && target.records.size() != (static_cast<std::size_t>(target.count) + 1) * sizes[which]) std::abort();
  const u32 last = parsed ? std::min<u32>(target.count + 2u, 300u) : 2u;
  PersonRecord person = PeopleRecord(1);
  for (u32 n = 0; n <= last; ++n) {
    const ObjectEntry& o = ObjectRecord(n);
    const MoveEntry& m = MoveRecord(n);
    (void)m;
    // A used object leaves hp and ie within their maximums.
    if (ApplyObjectOutsideBattle(o, person) && (person.hp > person.maxHp || person.ie > person.maxIe)) std::abort();
    if (n == 0 && (PeopleRecord(0).level != 0 || ObjectRecord(0).price != 0 || MoveRecord(0).cost != 0)) std::abort();
  }
  SetPartyProfiles(file);
  FreeTables();
  return 0;
}
