// velqara-tool on the tables: dump with the record names, pack back byte for
// byte, and the demo's tables as the game reads them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "content/big5.h"
#include "content/tables.h"
#include "demo/tables.h"
#include "test_support.h"
#include "ui/data/tables.h"
#include "world/characters.h"

namespace velqara {
namespace {

// Writes the demo's people, object and move tables into a scratch data directory and loads them
// through the game's own reader. LoadTables(1) is expected to return 1. Record numbers start at 1.
TEST(DemoTables, PartyObjectsAndMovesReadBack) {
  testing::ScratchDataDir dir("demo-tables");
  dir.Write("Tables/People.dbc", demo::BuildPeople());
  dir.Write("Tables/Object.dbo", demo::BuildObjects());
  dir.Write("Tables/Kungfu.dbk", demo::BuildMoves());
  // Asserted rather than expected, so the record reads below never run on tables that did not
  // load.
  ASSERT_EQ(LoadTables(1), 1u);
  ASSERT_EQ(peopleTable.count, 5);
  // Party slots 0 to 2 are records 1 to 3, and each shapeId is the record number plus one. Record
  // 3 gives shape 4, which the dump test below reads back as records[2].
  for (u32 n = 1; n <= 3; ++n) EXPECT_EQ(PeopleRecord(n).shapeId, n + 1) << "party slot " << n - 1;
  // Big5ToUtf8 returns an optional, so this compares its value with the UTF-8 name.
  EXPECT_EQ(content::Big5ToUtf8(FieldText(PeopleRecord(1).name)), "林逸風");
  for (u32 n = 1; n <= 5; ++n) {
    const PersonRecord& p = PeopleRecord(n);
    // Each of the five members starts with a level and with hp and ie at their maximums.
    EXPECT_GT(p.level, 0);
    EXPECT_EQ(p.hp, p.maxHp);
    EXPECT_EQ(p.ie, p.maxIe);
    // An empty optional would mean a name holding bytes that are not Big5.
    EXPECT_TRUE(content::Big5ToUtf8(FieldText(p.name)).has_value());
  }
  // Medicines can be used, weapons and armour cannot, the keepsake and the
  // crates' key are key objects.
  EXPECT_EQ(content::Big5ToUtf8(FieldText(ObjectRecord(1).name)), "金創藥");
  // Object 1 is a medicine: usable, and restoring more than 100 hp. Object 5 is checked as one
  // that cannot be used.
  EXPECT_EQ(ObjectRecord(1).usable, 1);
  EXPECT_GT(ObjectRecord(1).modHp, 100);
  EXPECT_EQ(ObjectRecord(5).usable, 0);
  EXPECT_EQ(ObjectRecord(demo::kHeroKeepsake).keyObject, 1);
  EXPECT_EQ(ObjectRecord(demo::kBronzeKey).keyObject, 1);
  // Every move the party's fixed lists and first five moves name exists.
  for (u32 slot = 1; slot <= 4; ++slot)
    for (u16 id : FixedMoveList(slot)) EXPECT_TRUE(MoveRecord(id).name[0] != 0) << "move " << id;
  // Move ids 1, 11, 21, 31 and 41 are ten apart. A move counts as present when the first byte of
  // its name is not NUL.
  for (u16 id : {1, 11, 21, 31, 41}) EXPECT_TRUE(MoveRecord(id).name[0] != 0) << "move " << id;
  EXPECT_EQ(content::Big5ToUtf8(FieldText(MoveRecord(11).name)), "流雲劍");
  EXPECT_EQ(MoveRecord(11).category, 2);
  // Releases what LoadTables loaded, after the last record read.
  FreeTables();
}

#ifdef VELQARA_TOOL
using testing::RunTool;
using testing::ToolRun;

// Reads a whole file into a vector. A file that cannot be opened gives an empty vector.
std::vector<u8> ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each file is dumped to JSON, the JSON is packed back as a table, and the result must equal the
// input byte for byte.
TEST(TablesTool, DumpThenPackGivesTheSameBytes) {
  testing::ScratchDataDir dir("tables-tool");
  // The demo's tables, and odd files: a second header word, bytes after the
  // last whole record, text fields with bytes after their NUL or no Big5,
  // a count past the records present.
  std::vector<u8> odd = {2, 0, 7, 1};
  // Adds 327 bytes of the pattern i * 37 + 11 cut to a byte (11, 48, 85, ...) after the four
  // header bytes.
  for (u32 i = 0; i < 250 + 77; ++i) odd.push_back(static_cast<u8>(i * 37 + 11));
  // Two blank object records. Offsets below count the 4-byte header, so index 4 is the first byte
  // of record 1.
  std::vector<u8> texts = content::BuildObjectTable(std::vector<ObjectEntry>(2, content::BlankObject()));
  texts[4] = 'a';
  // Index 5 keeps its blank value. The dump reading the name as "a" shows that this byte is the
  // name's NUL, with 'b' lying past it.
  texts[6] = 'b';                  // a byte after the name's NUL
  texts[4 + 100] = 0x81;           // not Big5
  // Both changed bytes lie inside record 1 (offsets 100 and 141), so one record carries all three
  // text oddities.
  texts[4 + 100 + 41] = 0xA4;      // half a character in the description
  const struct {
    const char* name;
    std::vector<u8> bytes;
  } files[] = {
      {"People.dbc", demo::BuildPeople()},
      {"Object.dbo", demo::BuildObjects()},
      {"Kungfu.dbk", demo::BuildMoves()},
      {"odd.dbk", odd},
      {"texts.dbo", texts},
      {"empty.dbc", {0, 0, 0, 0}},
      {"short.dbc", {9, 0, 0, 0, 1, 2, 3}},
  };
  for (const auto& f : files) {
    dir.Write(f.name, f.bytes);
    const auto in = dir.root() / f.name;
    // The JSON and the packed copy are named after their input, so the files in the loop never
    // overwrite each other.
    const auto json = dir.root() / (std::string(f.name) + ".json");
    const auto out = dir.root() / (std::string(f.name) + ".out");
    const ToolRun d = RunTool("dump " + in.string());
    // Stops at the first file the tool refuses and puts the tool's stderr in the message.
    ASSERT_EQ(d.status, 0) << f.name << d.err;
    // The temporary stream is flushed and closed at the end of this statement, before pack reads
    // the file.
    std::ofstream(json) << d.out;
    const ToolRun p = RunTool("pack table " + json.string() + " " + out.string());
    ASSERT_EQ(p.status, 0) << f.name << p.err;
    // Equality also covers the header's second word, any trailing bytes and bytes past the NULs,
    // so the dump has to carry all of them.
    EXPECT_EQ(ReadBytes(out), f.bytes) << f.name;
  }
  const auto dump = nlohmann::json::parse(RunTool("dump " + (dir.root() / "People.dbc").string()).out);
  EXPECT_EQ(dump["kind"], "dbc");
  EXPECT_EQ(dump["records"][0]["name"], "林逸風");
  // records[2] is record 3, whose shapeId is 3 + 1 = 4.
  EXPECT_EQ(dump["records"][2]["shapeId"], 4);
  EXPECT_EQ(dump["records"][0]["attacks"].size(), 2u);
  // nameBytes is absent when the name survives as text alone.
  EXPECT_FALSE(dump["records"][0].contains("nameBytes"));
  const auto odd2 = nlohmann::json::parse(RunTool("dump " + (dir.root() / "texts.dbo").string()).out);
  EXPECT_EQ(odd2["records"][0]["name"], "a");
  // The name "a" drops the 'b' after its NUL, so the raw bytes are added beside it.
  EXPECT_TRUE(odd2["records"][0].contains("nameBytes"));
}

// Packs JSON records that leave fields out, then feeds JSON that pack must refuse with exit status
// 2 and a message.
TEST(TablesTool, PackFillsLeftOutFieldsAndRefusesBadOnes) {
  testing::ScratchDataDir dir("tables-pack");
  const auto out = dir.root() / "out.dbk";
  // Rewrites the same in.json on every call and returns its path.
  const auto write = [&](const std::string& text) {
    const auto p = dir.root() / "in.json";
    std::ofstream(p) << text;
    return p.string();
  };
  // One move with only a name and a cost, and one empty record.
  ToolRun r = RunTool("pack table " + write(R"({"kind": "dbk", "records": [{"name": "流雲劍", "cost": 12}, {}]})") +
                      " " + out.string());
  ASSERT_EQ(r.status, 0) << r.err;
  Table t;
  // Reads the packed file back with the move record size. It must parse with a count of 2.
  ASSERT_TRUE(ParseTable(ReadBytes(out), kMoveRecordBytes, t));
  EXPECT_EQ(t.count, 2);
  // The cost is a little-endian u16 at byte 24 of the record: 12 is stored as 0x0C 0x00.
  EXPECT_EQ(LoadU16(t.Record(1).data() + 24), 12);
  EXPECT_EQ(content::Big5ToUtf8(std::string(reinterpret_cast<const char*>(t.Record(1).data()))), "流雲劍");
  // The empty record's name starts with NUL, so the fields left out are written as zeros.
  EXPECT_EQ(t.Record(2)[0], 0);
  // Refused in order: no kind, an unknown kind, a cost over 65535, a ten-character name (20 Big5
  // bytes) the test expects not to fit, a wanderBox of two values, bytes53 with the non-hex "zz",
  // and text that is not JSON.
  for (const char* bad : {R"({"records": []})", R"({"kind": "xyz"})", R"({"kind": "dbk", "records": [{"cost": 70000}]})",
                          R"({"kind": "dbk", "records": [{"name": "一二三四五六七八九十"}]})",
                          R"({"kind": "dbc", "records": [{"wanderBox": [1, 2]}]})",
                          R"({"kind": "dbc", "records": [{"bytes53": "zz0000"}]})", "not json"}) {
    r = RunTool("pack table " + write(bad) + " " + out.string());
    // Status 2 is the refusal. Stderr must explain it.
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_FALSE(r.err.empty()) << bad;
  }
}

// A chr-ani list is a text file of numbers. The dump lists the values and names per-action frame
// counts.
TEST(TablesTool, CharacterAnimationListDump) {
  testing::ScratchDataDir dir("chr-ani-dump");
  // The ';' line is left out of the values, as the expected list of four shows.
  dir.WriteText("ani00002", ";frames\n20\n4\n8\n8\n");
  // --as names the kind, because the file name has no extension to go by.
  const ToolRun r = RunTool("dump --as chr-ani " + (dir.root() / "ani00002").string());
  ASSERT_EQ(r.status, 0) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["kind"], "chr-ani");
  EXPECT_EQ(j["values"], nlohmann::json({20, 4, 8, 8}));
  EXPECT_EQ(j["actionFrames"]["walk"], 8);
  // action4 reads 0, though none of the listed values is zero.
  EXPECT_EQ(j["actionFrames"]["action4"], 0);
}
#endif

}  // namespace
}  // namespace velqara
