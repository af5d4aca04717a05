// The people, object and move tables: file layout, record numbering, the
// object modifiers outside battle, and the writers' round trip.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "content/tables.h"
#include "test_support.h"
#include "ui/data/tables.h"

namespace velqara {
namespace {

using content::BlankMove;
using content::BlankObject;
using content::SetTextField;

// Builds three objects for the table tests: a usable healing object priced 50, a plain "sword"
// priced 300, and a key object with a stray byte that must survive encoding.
std::vector<ObjectEntry> ThreeObjects() {
  std::vector<ObjectEntry> objects(3, BlankObject());
  SetTextField(objects[0].name, "\xA4\x70\xC1\xD9\xA4\xA6");  // 小還丹
  objects[0].price = 50;
  objects[0].modHp = 150;
  objects[0].usable = 1;
  SetTextField(objects[1].name, "sword");
  objects[1].price = 300;
  objects[2].keyObject = 1;
  objects[2].bytes21[1] = 7;  // a byte with no meaning is kept
  return objects;
}

TEST(Tables, RecordsAreNumberedFromOneAndRecordZeroIsEmpty) {
  const auto file = content::BuildObjectTable(ThreeObjects());
  Table t;
  // The parsed records buffer holds one slot more than the count, so record numbers index it
  // directly.
  ASSERT_TRUE(ParseTable(file, kObjectRecordBytes, t));
  EXPECT_EQ(t.count, 3);
  ASSERT_EQ(t.records.size(), 4 * kObjectRecordBytes);
  // Record n is the file's bytes at the 4-byte header plus (n - 1) records; for example, record 2
  // starts at 4 + kObjectRecordBytes.
  for (u32 n = 1; n <= 3; ++n)
    EXPECT_EQ(0, std::memcmp(t.Record(n).data(), file.data() + 4 + (n - 1) * kObjectRecordBytes, kObjectRecordBytes));
  const ByteSpan zero = t.Record(0);
  ASSERT_EQ(zero.size(), kObjectRecordBytes);
  for (u8 b : zero) EXPECT_EQ(b, 0);
  // One past the count gives an empty span rather than a zeroed record.
  EXPECT_TRUE(t.Record(4).empty());
}

// Lookups never fail: any number outside the loaded table, or any lookup after FreeTables, answers
// with the all-zero record zero.
TEST(Tables, LookUpsAnswerRecordZeroPastTheTable) {
  testing::ScratchDataDir dir("tables");
  dir.Write("Tables/Object.dbo", content::BuildObjectTable(ThreeObjects()));
  std::vector<MoveEntry> moves(2, BlankMove());
  SetTextField(moves[1].name, "move two");
  moves[1].cost = 40;
  moves[1].category = 4;
  dir.Write("Tables/Kungfu.dbk", content::BuildMoveTable(moves));
  // With argument 0, LoadTables reads the move and object files but not the people file, and
  // returns 1 when everything it was asked for loaded.
  ASSERT_EQ(LoadTables(0), 1u);
  EXPECT_EQ(FieldText(ObjectRecord(2).name), "sword");
  EXPECT_EQ(ObjectRecord(2).price, 300u);
  EXPECT_EQ(ObjectRecord(3).bytes21[1], 7);
  EXPECT_EQ(FieldText(MoveRecord(2).name), "move two");
  EXPECT_EQ(MoveRecord(2).cost, 40);
  EXPECT_EQ(MoveRecord(2).category, 4);
  // 0 is the empty record, 4 is one past three objects, and 60000 is far past them; all three give
  // zero fields.
  for (u32 n : {0u, 4u, 60000u}) {
    EXPECT_EQ(FieldText(ObjectRecord(n).name), "") << n;
    EXPECT_EQ(ObjectRecord(n).modHp, 0) << n;
    EXPECT_EQ(ObjectRecord(n).price, 0u) << n;
  }
  EXPECT_EQ(MoveRecord(3).cost, 0);
  EXPECT_FALSE(peopleTable.loaded());
  FreeTables();
  EXPECT_EQ(ObjectRecord(2).price, 0u);
}

// Loading goes in order: the move file, then the object file, then the people file only when
// asked. A missing file returns 0, and the tables already loaded stay loaded.
TEST(Tables, AMissingFileFailsTheLoadAndKeepsWhatLoaded) {
  testing::ScratchDataDir dir("tables-missing");
  FreeTables();
  EXPECT_EQ(LoadTables(0), 0u);  // no Kungfu.dbk: nothing loads
  EXPECT_FALSE(moveTable.loaded());
  dir.Write("Tables/Kungfu.dbk", content::BuildMoveTable(std::vector<MoveEntry>(2, BlankMove())));
  EXPECT_EQ(LoadTables(0), 0u);  // no Object.dbo: the moves stay
  EXPECT_TRUE(moveTable.loaded());
  EXPECT_FALSE(objectTable.loaded());
  dir.Write("Tables/Object.dbo", content::BuildObjectTable(ThreeObjects()));
  EXPECT_EQ(LoadTables(1), 0u);  // People.dbc asked for and missing
  EXPECT_TRUE(objectTable.loaded());
  dir.Write("Tables/People.dbc", content::BuildPeopleTable(std::vector<PersonRecord>(5, content::BlankPerson())));
  EXPECT_EQ(LoadTables(1), 1u);
  EXPECT_EQ(peopleTable.count, 5);
  FreeTables();
}

TEST(Tables, ShortAndOddFilesStayInsideTheirBytes) {
  Table t;
  EXPECT_FALSE(ParseTable(std::vector<u8>{3, 0, 0}, kMoveRecordBytes, t));  // no whole header
  EXPECT_FALSE(t.loaded());
  // A count of 65535 with one and a half records: the whole one is read,
  // the half one as far as it goes, the rest are zero.
  std::vector<u8> file = {0xFF, 0xFF, 0, 0};
  // The 4-byte header with count 0xFFFF is followed by one whole record and 10 more bytes of 0x41.
  file.resize(4 + kMoveRecordBytes + 10, 0x41);
  ASSERT_TRUE(ParseTable(file, kMoveRecordBytes, t));
  EXPECT_EQ(t.count, 65535);
  EXPECT_EQ(t.Record(1)[249], 0x41);
  // Record 2 takes its first 10 bytes from the file, and byte 10 onward is zero.
  EXPECT_EQ(t.Record(2)[9], 0x41);
  EXPECT_EQ(t.Record(2)[10], 0);
  // Record 65535 still exists within the count, but none of it came from the file.
  EXPECT_EQ(t.Record(65535)[0], 0);
  // Trailing bytes after N records are ignored.
  file = {1, 0, 9, 9};
  // Count 1, with bytes 2 and 3 kept as header2, and two records' worth of data; the second record
  // lies beyond the count.
  file.resize(4 + 2 * kMoveRecordBytes, 0x42);
  ASSERT_TRUE(ParseTable(file, kMoveRecordBytes, t));
  EXPECT_EQ(t.header2, 0x0909);
  EXPECT_TRUE(t.Record(2).empty());
}

// A modifier of 100 leaves a field unchanged. For hp and ie, the surplus over 100 is a percentage
// of the maximum: 40 + 50% of 100 gives 90, while 30 gives 40 - 70, clamped to 0. Other fields
// change by that percentage of their current value, truncated toward zero: guard 7 at 50 loses 3
// and becomes 4, and agility 55 at 110 gains 5 and becomes 60.
TEST(TableObjects, ModifiersOutsideBattle) {
  struct Case {
    const char* what;
    void (*set)(ObjectEntry&);
    void (*person)(PersonRecord&);
    i32 (*field)(const PersonRecord&);
    i32 want;
  } cases[] = {
      {"hp +50% of max", [](ObjectEntry& o) { o.modHp = 150; }, [](PersonRecord& p) { p.hp = 40, p.maxHp = 100; },
       [](const PersonRecord& p) -> i32 { return p.hp; }, 90},
      {"hp lowered below 0", [](ObjectEntry& o) { o.modHp = 30; }, [](PersonRecord& p) { p.hp = 40, p.maxHp = 100; },
       [](const PersonRecord& p) -> i32 { return p.hp; }, 0},
      {"hp never above max", [](ObjectEntry& o) { o.modHp = 200; }, [](PersonRecord& p) { p.hp = 60, p.maxHp = 100; },
       [](const PersonRecord& p) -> i32 { return p.hp; }, 100},
      {"ie like hp", [](ObjectEntry& o) { o.modIe = 125; }, [](PersonRecord& p) { p.ie = 10, p.maxIe = 200; },
       [](const PersonRecord& p) -> i32 { return p.ie; }, 60},
      {"affinity unchanged at 100", [](ObjectEntry&) {}, [](PersonRecord& p) { p.affinity1 = 37; },
       [](const PersonRecord& p) -> i32 { return p.affinity1; }, 37},
      {"strike capped at 999", [](ObjectEntry& o) { o.modStrike = 250; }, [](PersonRecord& p) { p.strike = 900; },
       [](const PersonRecord& p) -> i32 { return p.strike; }, 999},
      {"lowering truncates toward zero", [](ObjectEntry& o) { o.modGuard = 50; }, [](PersonRecord& p) { p.guard = 7; },
       [](const PersonRecord& p) -> i32 { return p.guard; }, 4},
      {"agility raised", [](ObjectEntry& o) { o.modAgility = 110; }, [](PersonRecord& p) { p.agility = 55; },
       [](const PersonRecord& p) -> i32 { return p.agility; }, 60},
      {"a byte field stops at 255", [](ObjectEntry& o) { o.mod4 = 250; }, [](PersonRecord& p) { p.affinity4 = 200; },
       [](const PersonRecord& p) -> i32 { return p.affinity4; }, 255},
      {"time value", [](ObjectEntry& o) { o.modTime = 0; }, [](PersonRecord& p) { p.timeValue = 9; },
       [](const PersonRecord& p) -> i32 { return p.timeValue; }, 0},
  };
  // Each case starts from a fresh usable blank object and a blank person, so only the case's own
  // settings differ.
  for (const Case& c : cases) {
    ObjectEntry o = BlankObject();
    o.usable = 1;
    c.set(o);
    PersonRecord p = content::BlankPerson();
    c.person(p);
    EXPECT_TRUE(ApplyObjectOutsideBattle(o, p)) << c.what;
    EXPECT_EQ(c.field(p), c.want) << c.what;
  }
  ObjectEntry o = BlankObject();
  o.modHp = 150;  // not usable: nothing changes
  PersonRecord p = content::BlankPerson();
  p.hp = 40;
  p.maxHp = 100;
  // An object whose usable flag is zero is refused, and the person is left untouched.
  EXPECT_FALSE(ApplyObjectOutsideBattle(o, p));
  EXPECT_EQ(p.hp, 40);
}

TEST(TableWriters, TextFieldsAndCounts) {
  ObjectEntry o = BlankObject();
  // Twenty characters do not fit, while nineteen do and leave byte 19 as the terminating zero.
  EXPECT_THROW(SetTextField(o.name, std::string(20, 'x')), std::invalid_argument);
  SetTextField(o.name, std::string(19, 'x'));
  EXPECT_EQ(o.name[19], 0);
  // Record bytes must be a whole number of records: 150 is not a multiple of 100, so building
  // throws.
  EXPECT_THROW(content::BuildTableFile(std::vector<u8>(150), 100), std::invalid_argument);
  // Two 100-byte records are written with header word 0x1234, count 5 and one trailing byte. The
  // header is little-endian, so byte 0 holds the count's low byte and byte 2 holds 0x34, and the
  // trailing byte comes last.
  const auto file = content::BuildTableFile(std::vector<u8>(200, 1), 100, 0x1234, u16{5}, std::vector<u8>{9});
  ASSERT_EQ(file.size(), 4u + 200 + 1);
  EXPECT_EQ(file[0], 5);
  EXPECT_EQ(file[2], 0x34);
  EXPECT_EQ(file.back(), 9);
}

}  // namespace
}  // namespace velqara
