// velqara-tool's path search on a map and its dumps of people and talk files.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "content/files.h"
#include "content/map_files.h"
#include "content/people_files.h"
#include "content/tables.h"
#include "game/game_state.h"
#include "test_support.h"
#include "world/map.h"
#include "world/map_people.h"
#include "world/path_finding.h"

#if defined(VELQARA_TOOL)
namespace velqara {
namespace {

using testing::RunTool;
using testing::ToolRun;

// A map of open ground with a few blocked cells and a wall.
void WriteMap(const testing::ScratchDataDir& dir, u32 number) {
  // Writes the map's three files under the game path: the header, an empty animation file, and a
  // 512 x 511 cell grid with one blocked cell at (10, 11) and a wall at column 40 over rows 20 to
  // 59.
  content::MapHeader header;
  header.scrollMaxX = header.scrollMaxY = 40000;
  content::MapCells cells;
  cells.SetSize(512, 511);
  cells.SetCollision(10, 11, 1);
  for (u32 y = 20; y < 60; ++y) cells.SetCollision(40, y, 1);
  dir.Write(content::GamePath(MapFileName(number, "mi")), content::EncodeMapHeader(header));
  dir.Write(content::GamePath(MapFileName(number, "ani")), {});
  dir.Write(content::GamePath(MapFileName(number, "map")), content::EncodeMapStream(cells.bytes()));
}

TEST(WorldTool, PathPrintsTheGamesSearchOnTheMap) {
  testing::ScratchDataDir dir("world-tool-path");
  WriteMap(dir, 7);
  const std::string data = "--data " + dir.root().string() + " ";

  ToolRun r = RunTool("path " + data + "7 10 10 10 12");
  ASSERT_EQ(r.status, 0) << r.err;
  // The output is the step count followed by that many step values; the same start and goal, or a
  // blocked goal, print just 0.
  EXPECT_EQ(r.out, "4 3 5 5 7\n");
  r = RunTool("path " + data + "7 10 10 10 10");
  EXPECT_EQ(r.out, "0\n");
  r = RunTool("path " + data + "7 10 10 10 11");  // blocked, one step away
  EXPECT_EQ(r.out, "0\n");

  // The same as the engine's own search on the grid LoadMap builds.
  newGameFlag = 1;
  // Builds the expected line from the engine itself: LoadMap fills pathCost, FindPath returns the
  // step count and fills steps, and the map state is reset before the tool does its own load.
  LoadMap(7);
  PathSteps steps;
  const u32 k = FindPath(pathCost, 30, 40, 50, 41, steps);
  std::string want = std::to_string(k);
  for (u32 i = 0; i < k; ++i) want += " " + std::to_string(steps[i]);
  ResetMapState();
  ASSERT_GT(k, 5u);  // a partial path: the search gives up before it rounds the wall
  // --data after the positional numbers must work as well as before them.
  r = RunTool("path 7 30 40 50 41 " + data);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, want + "\n");

  struct Bad {
    std::string args, message;
  };
  // Every bad call must exit with status 2, name its problem on stderr and print nothing on
  // stdout: no --data, too few numbers, a non-number, a negative number read as an option, a map
  // without files, a missing directory and an out-of-range map number.
  const std::vector<Bad> bad = {
      {"path 7 1 2 3 4", "--data"},
      {"path " + data + "7 1 2 3", "MAP FX FY TX TY"},
      {"path " + data + "7 1 2 3 x", "not a number"},
      {"path " + data + "7 1 2 3 -4", "unknown option"},
      {"path " + data + "8 1 2 3 4", "no file"},
      {"path --data " + dir.root().string() + "/none 7 1 2 3 4", "not a directory"},
      {"path " + data + "100000 1 2 3 4", "map numbers"},
  };
  for (const Bad& b : bad) {
    const ToolRun run = RunTool(b.args);
    EXPECT_EQ(run.status, 2) << b.args;
    EXPECT_NE(run.err.find(b.message), std::string::npos) << b.args << ": " << run.err;
    EXPECT_TRUE(run.out.empty()) << b.args;
  }
  r = RunTool("path --help");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Usage: velqara-tool path"), std::string::npos);
  r = RunTool("--help");
  EXPECT_NE(r.out.find("path --data DIR MAP"), std::string::npos);
}

TEST(WorldTool, DumpsPeopleAndTalkFiles) {
  testing::ScratchDataDir dir("world-tool-people");
  PeopleFile file;
  PersonRecord p = content::BlankPerson();
  content::SetTextField(p.name, "\xA4\xFD\xA4\x6A\xAE\x51" /* 王大娘 */);
  p.shapeId = 60;
  p.hp = 90;
  p.behaviour = 2;
  p.startX = 16320;
  p.startY = 16256;
  p.wanderBox[0] = 258;
  p.wanderBox[3] = 254;
  file.people[5] = p;
  content::TalkFileWriter talk;
  // talk.Add returns the passage's offset in the talk file, 0 for this first one, which the
  // trigger records; trigger 3 below gets no offset and dumps textOffset as null.
  file.triggers[0] = content::TriggerFor(5, talk.Add("\xA7\x41\xA6\x6E/oo" /* 你好/oo */));
  file.triggers[0].fields.setOnFire[0] = 101;
  file.triggers[0].fields.kept76[7] = 0xAB;
  file.triggers[3] = content::TriggerFor(5);
  file.triggers[3].fields.needSet[1] = 101;
  file.triggers[9].fields.kept72 = 4;  // empty, but a byte is set
  std::vector<u8> talkBytes = talk.bytes();
  // The first passage takes a 4-byte length and its 7 bytes, so this one starts at offset 11; its
  // length of 50 overruns the 3 bytes that follow, so it is marked truncated.
  talkBytes.insert(talkBytes.end(), {50, 0, 0, 0, 'a', 'b', 9});  // a passage cut short, then nothing
  dir.Write("Sty00110", content::EncodePeopleFile(file));
  dir.Write("Tlk00110", talkBytes);
  const std::string root = dir.root().string();

  ToolRun r = RunTool("dump --as sty " + root + "/Sty00110");
  ASSERT_EQ(r.status, 0) << r.err;
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["kind"], "sty");
  EXPECT_EQ(j["size"], kPeopleFileBytes);
  EXPECT_EQ(j["truncated"], false);
  // triggerCount counts triggers 0 and 3; trigger 9 is still listed because a byte is set, but
  // flagged empty and not counted.
  EXPECT_EQ(j["triggerCount"], 2);
  ASSERT_EQ(j["people"].size(), 1u);
  EXPECT_EQ(j["people"][0]["slot"], 5);
  EXPECT_EQ(j["people"][0]["name"], "王大娘");
  EXPECT_EQ(j["people"][0]["shapeId"], 60);
  EXPECT_EQ(j["people"][0]["startX"], 16320);
  EXPECT_EQ(j["people"][0]["wanderBox"], nlohmann::json::array({258, 0, 0, 254}));
  ASSERT_EQ(j["triggers"].size(), 3u);
  EXPECT_EQ(j["triggers"][0]["index"], 0);
  EXPECT_EQ(j["triggers"][0]["person"], 1000);
  EXPECT_EQ(j["triggers"][0]["slot"], 5);
  EXPECT_EQ(j["triggers"][0]["setOnFire"], nlohmann::json::array({101, 0, 0, 0}));
  EXPECT_EQ(j["triggers"][0]["textOffset"], 0);
  // kept76 is shown as hex of its eight bytes in order, so byte 7 comes last.
  EXPECT_EQ(j["triggers"][0]["kept76"], "00000000000000ab");
  EXPECT_EQ(j["triggers"][1]["index"], 3);
  EXPECT_TRUE(j["triggers"][1]["textOffset"].is_null());
  EXPECT_EQ(j["triggers"][1]["needSet"], nlohmann::json::array({0, 101, 0, 0}));
  EXPECT_EQ(j["triggers"][2]["index"], 9);
  EXPECT_EQ(j["triggers"][2]["empty"], true);
  EXPECT_EQ(j["triggers"][2]["kept72"], 4);

  r = RunTool("dump --as tlk " + root + "/Tlk00110");
  ASSERT_EQ(r.status, 0) << r.err;
  j = nlohmann::json::parse(r.out);
  ASSERT_EQ(j["passages"].size(), 2u);
  EXPECT_EQ(j["passages"][0]["offset"], 0);
  EXPECT_EQ(j["passages"][0]["length"], 7);
  EXPECT_EQ(j["passages"][0]["text"], "你好/oo");
  EXPECT_EQ(j["passages"][1]["offset"], 11);
  EXPECT_EQ(j["passages"][1]["length"], 50);
  EXPECT_EQ(j["passages"][1]["truncated"], true);
  EXPECT_FALSE(j.contains("trailing"));

  // A short people file: what it lacks reads as zero.
  dir.Write("short", {1, 2, 3});
  // Three bytes read as a people file padded with zeros: the dump is marked truncated yet still
  // reports one person and kTalkTriggerCount triggers.
  r = RunTool("dump --as sty " + root + "/short");
  ASSERT_EQ(r.status, 0) << r.err;
  j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["truncated"], true);
  EXPECT_EQ(j["triggerCount"], kTalkTriggerCount);
  EXPECT_EQ(j["people"].size(), 1u);
  // Three bytes cannot hold a 4-byte passage length, so no passage is read and they come back as
  // trailing hex.
  r = RunTool("dump --as tlk " + root + "/short");
  j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["passages"].size(), 0u);
  EXPECT_EQ(j["trailing"], "010203");
  // Without --as the kind is not guessed: status 2 and an error naming the accepted kinds.
  r = RunTool("dump " + root + "/Sty00110");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("sty, tlk"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace velqara
#endif
