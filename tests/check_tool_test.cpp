// `velqara-tool check DIR` run as a program: the demo's data directory
// passes (also with every name in capitals, as an install on a
// case-insensitive disc may have them), and each fault put into a scratch
// copy of it is reported in its own words with status 1.
//
// The scratch copies are trees of links to the demo's files; a file a case
// breaks is replaced by a file of its own, so the demo is never written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "story/interpreter.h"
#include "story/script_file.h"
#include "test_support.h"
#include "world/map.h"
#include "world/map_events.h"
#include "world/map_people.h"

namespace velqara {
namespace {

namespace fs = std::filesystem;
using testing::DemoDataDir;
using testing::RunTool;
using testing::ScratchDataDir;
using testing::ToolRun;

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector.
std::vector<u8> FileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each char is cast to unsigned char before toupper, because passing a negative char value to
// toupper is undefined.
std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

// Links every file of the demo into `dir`, the names in capitals when asked.
void MirrorDemo(const ScratchDataDir& dir, bool capitals = false) {
  const fs::path demo = DemoDataDir::root();
  for (const auto& e : fs::recursive_directory_iterator(demo)) {
    // Only files are linked; the folders they sit in are made by create_directories below.
    if (!e.is_regular_file()) continue;
    fs::path relative;
    // The path is rebuilt one part at a time so that, with capitals, every folder name and the
    // file name are raised, e.g. map/wrd00111.mi becomes MAP/WRD00111.MI.
    for (const auto& part : fs::relative(e.path(), demo)) relative /= capitals ? Upper(part.string()) : part.string();
    fs::create_directories((dir.root() / relative).parent_path());
    fs::create_symlink(e.path(), dir.root() / relative);
  }
}

// Puts `bytes` in place of a linked file.
void Replace(const ScratchDataDir& dir, const fs::path& relative, const std::vector<u8>& bytes) {
  // The link is removed before the write so the new bytes land in a file of the scratch tree, not
  // through the link in the demo's file.
  dir.Remove(relative);
  dir.Write(relative, bytes);
}

fs::path Demo(const std::string& relative) { return DemoDataDir::root() / relative; }

std::string LastLine(const std::string& out) {
  // One trailing newline is ignored, so the last line with text is returned: for "a\nb\n", end is
  // 3, the search from 2 finds the newline at 1, and the result is "b".
  const std::size_t end = out.empty() || out.back() != '\n' ? out.size() : out.size() - 1;
  const std::size_t start = out.rfind('\n', end == 0 ? 0 : end - 1);
  // With no newline before end, the whole text up to end is the last line; empty output gives an
  // empty string.
  return out.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
}

// The failure message shows the exit status first, then standard output and standard error.
std::string ProblemLines(const ToolRun& r) { return "status " + std::to_string(r.status) + "\n" + r.out + r.err; }

TEST(CheckTool, TheDemoPassesAlsoWithItsNamesInCapitals) {
  const ToolRun r = RunTool("check " + DemoDataDir::root().string());
  EXPECT_EQ(r.status, 0) << ProblemLines(r);
  EXPECT_NE(r.out.find("no problems"), std::string::npos) << r.out;

  ScratchDataDir dir("check-capitals");
  MirrorDemo(dir, true);
  // This proves the capital tree was really built, since the demo keeps its map folder in lower
  // case.
  ASSERT_TRUE(fs::exists(dir.root() / "MAP"));
  const ToolRun upper = RunTool("check " + dir.root().string());
  EXPECT_EQ(upper.status, 0) << ProblemLines(upper);
  // The report must match the demo's word for word, so name case changes nothing the tool prints.
  EXPECT_EQ(upper.out, r.out);
}

TEST(CheckTool, BadArguments) {
  ScratchDataDir dir("check-arguments");
  dir.WriteText("file", "not a directory");
  const std::vector<std::string> cases = {"", "a b", "--disc", "--nonsense " + DemoDataDir::root().string(),
                                           (dir.root() / "file").string(), (dir.root() / "none").string()};
  for (const std::string& args : cases) {
    const ToolRun r = RunTool("check " + args);
    // Misuse must end with status 2 and print nothing on standard output, which keeps it apart
    // from the status 1 of a found problem.
    EXPECT_EQ(r.status, 2) << args << "\n" << r.err;
    EXPECT_TRUE(r.out.empty()) << args;
  }
}

// The interface's files may come from the game disc: a root that holds
// Qrn.cd, its files in its folder Qrn. Only that layout is a disc.
TEST(CheckTool, InterfaceFilesMissingHereAreFoundOnTheDisc) {
  ScratchDataDir dir("check-disc");
  MirrorDemo(dir);
  dir.Remove("Languages/Lang.str");
  ScratchDataDir disc("check-disc-root");
  // The marker file is left empty, so only its presence under that name marks the root as a disc.
  disc.WriteText("QRN.CD", "");
  disc.Write("Qrn/LANGUAGES/LANG.STR", FileBytes(Demo("Languages/Lang.str")));
  const ToolRun alone = RunTool("check " + dir.root().string());
  EXPECT_EQ(alone.status, 1) << ProblemLines(alone);
  EXPECT_NE(alone.out.find("Lang.str"), std::string::npos) << alone.out;
  const ToolRun withDisc = RunTool("check --disc " + disc.root().string() + " " + dir.root().string());
  EXPECT_EQ(withDisc.status, 0) << ProblemLines(withDisc);
  // The folder itself is not the disc.
  const ToolRun folder = RunTool("check --disc " + (disc.root() / "Qrn").string() + " " + dir.root().string());
  // Naming the Qrn folder itself as the disc is a usage error with status 2, not a second place to
  // look.
  EXPECT_EQ(folder.status, 2) << ProblemLines(folder);
}

// One fault each, its words, and nothing else reported.
struct Fault {
  const char* name;
  // Changes the scratch copy and returns text that must appear in the tool's output.
  std::function<std::string(const ScratchDataDir&)> apply;  // answers the words expected
};

TEST(CheckTool, EachFaultIsReportedInItsOwnWords) {
  const std::vector<Fault> faults = {
      {"a missing map piece file",
       [](const ScratchDataDir& dir) {
         MapRecord map;
         EXPECT_TRUE(ParseMapHeader(FileBytes(Demo("map/wrd00111.mi")), map));
         const std::string table = TileSetName("\\Ztab", map.tileSet);
         // The part of the tile set name from its eighth character on is the file under puzzle/;
         // the expected words stop at "(map ", so the map number after them is not checked.
         dir.Remove("puzzle/" + table.substr(7));
         return table + ": missing (map ";
       }},
      {"a truncated table",
       [](const ScratchDataDir& dir) {
         std::vector<u8> people = FileBytes(Demo("Tables/People.dbc"));
         // The 4-byte head, three whole 200-byte records and 50 bytes of a fourth; the head still
         // counts 5 records, as the expected words say.
         people.resize(4 + 3 * 200 + 50);
         Replace(dir, "Tables/People.dbc", people);
         return std::string("Tables\\People.dbc: is cut short: it says it holds 5 records but holds 3 whole");
       }},
      {"an event that starts a missing script",
       [](const ScratchDataDir& dir) {
         std::vector<u8> events = FileBytes(Demo("map/Evn00110"));
         // The count of whole records before the append is the index the new record gets: a file
         // of 10 records makes it event 10.
         const std::size_t index = events.size() / kMapEventRecordBytes;
         std::vector<u8> record(kMapEventRecordBytes, 0);
         record[0] = kEventScript;
         StoreU32(&record[kEventParamOffset], 99);
         events.insert(events.end(), record.begin(), record.end());
         Replace(dir, "map/Evn00110", events);
         return "map 110: event " + std::to_string(index) +
                " starts script 99, which does not exist (ReHearse\\Script99.db)";
       }},
      {"a script that reads a missing Say file",
       [](const ScratchDataDir& dir) {
         std::vector<u8> script = FileBytes(Demo("ReHearse/Script01.db"));
         for (u32 i = 0; i < kScriptCommands; ++i) {
           u8* c = script.data() + kScriptHeaderBytes + i * kScriptRecordBytes;
           // Only the first command with code 18, which the words call LoadSay, is changed, and
           // the case returns at once, so one fault is made.
           if (c[0] != 18) continue;
           StoreU32(c + 1, 77);
           Replace(dir, "ReHearse/Script01.db", script);
           return "script 1: command " + std::to_string(i) +
                  " (LoadSay) reads Say file 77, which does not exist (ReHearse\\Say.077)";
         }
         ADD_FAILURE() << "script 1 reads no Say file";
         // An empty string is found in any output, so only ADD_FAILURE reports the missing
         // command.
         return std::string();
       }},
      {"a script that stops a sound that is not there",
       [](const ScratchDataDir& dir) {
         // The ending stops the music's slot, which is fine; one past it
         // is no sound at all.
         std::vector<u8> script = FileBytes(Demo("ReHearse/Script11.db"));
         for (u32 i = 0; i < kScriptCommands; ++i) {
           u8* c = script.data() + kScriptHeaderBytes + i * kScriptRecordBytes;
           if (c[0] != 38) continue;
           // 19 is one past 18, the music's slot, so it names no sound.
           StoreU32(c + 1, 19);
           Replace(dir, "ReHearse/Script11.db", script);
           return "script 11: command " + std::to_string(i) +
                  " (StopSound) stops sound 19; the sound effects are 0..17 and the music's slot 18";
         }
         ADD_FAILURE() << "script 11 stops no sound";
         return std::string();
       }},
      {"an attack pose without hit frames",
       [](const ScratchDataDir& dir) {
         for (const auto& e : fs::directory_iterator(Demo("GW/RE"))) {
           const std::string name = e.path().filename().string();
           if (name.size() != 8 || name.substr(4) != "_02z") continue;
           Replace(dir, "GW/RE/" + name, std::vector<u8>(12, 0));
           // The three characters after the first give the fighter set number; a name like
           // x012_02z gives set 12 and the prefix x012_.
           return "GW\\RE\\" + name + ": attack pose 2 of fighter set " + std::to_string(std::stoi(name.substr(1, 3))) +
                  " (GW\\RE\\" + name.substr(0, 5) + "..) has no hit frames, so its blows never land";
         }
         ADD_FAILURE() << "no opponent has an attack pose 2";
         return std::string();
       }},
      {"a person whose shape has no character set",
       [](const ScratchDataDir& dir) {
         std::vector<u8> people = FileBytes(Demo("map/Sty00110"));
         for (u32 slot = kPeoplePlaceholders; slot < kPeopleRecords; ++slot) {
           u8* shape = people.data() + slot * kPersonRecordBytes + 21;
           // Byte 21 of each record is the shape; empty slots and hostile shapes are skipped so
           // the fault hits a friendly person.
           if (*shape == 0 || IsHostileShape(*shape)) continue;
           *shape = 250;
           Replace(dir, "map/Sty00110", people);
           return "map 110: person " + std::to_string(slot) + " (";
         }
         ADD_FAILURE() << "map 110 has no friendly person";
         return std::string();
       }},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.name);
    // Each fault gets its own fresh scratch copy, so faults never mix.
    ScratchDataDir dir("check-fault");
    MirrorDemo(dir);
    const std::string words = fault.apply(dir);
    const ToolRun r = RunTool("check " + dir.root().string());
    EXPECT_EQ(r.status, 1) << ProblemLines(r);
    EXPECT_NE(r.out.find(words), std::string::npos) << words << "\n" << ProblemLines(r);
    // The last line must start with "1 problem," so the fault put in caused exactly one report and
    // nothing else.
    EXPECT_TRUE(LastLine(r.out).starts_with("1 problem,")) << ProblemLines(r);
  }
}

}  // namespace
}  // namespace velqara
