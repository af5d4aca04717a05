// The toolkit's saved games: `dump` of a slot file and of the slot list as
// readable JSON, and `pack save|slot-list`, which gives the bytes back.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "content/big5.h"
#include "content/save_files.h"
#include "content/tables.h"
#include "test_support.h"
#include "world/save_game.h"

namespace velqara {
namespace {

#ifdef VELQARA_TOOL

using testing::RunTool;
using testing::ScratchDataDir;
using testing::ToolRun;

std::vector<u8> ReadAll(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Big5(const char* utf8) { return content::Utf8ToBig5(utf8).value(); }

// A save with something in every part: a running leader with a companion,
// a flag holding 2, a hole in the hero's objects, a profile name with bytes
// left behind its terminator, reserved fields that are not 0.
SaveData ExampleSave() {
  SaveData s;
  s.map = 110;
  s.leaderCellX = 256;
  s.leaderCellY = 257;
  s.moveMode = 2;
  s.companionSlot = 1;
  s.partyShapes = {2, 3, 4, 3, 2};
  s.storyFlags[0] = 1;
  s.storyFlags[101] = 1;
  s.storyFlags[104] = 1;
  s.storyFlags[7] = 2;
  PersonRecord hero = content::BlankPerson();
  content::SetTextField(hero.name, Big5("林逸風"));
  hero.faceId = 1;
  hero.level = 7;
  hero.hp = 300;
  hero.maxHp = 360;
  std::memcpy(s.members[0].profile.data(), &hero, sizeof hero);
  s.members[0].skills = {1, 11, 21, 31, 41};
  s.members[0].itemIds[0] = 1;
  s.members[0].itemCounts[0] = 3;
  s.members[0].itemIds[2] = 11;
  s.members[0].itemCounts[2] = 1;
  s.members[0].equipment = {1, 0, 0, 0, 0};
  s.members[0].purse = 1234;
  s.members[0].itemKinds = 3;
  s.members[0].reserved2 = 1;
  PersonRecord companion = content::BlankPerson();
  content::SetTextField(companion.name, Big5("蘇晴"));
  companion.name[10] = 'x';  // left behind by a longer name
  std::memcpy(s.members[1].profile.data(), &companion, sizeof companion);
  s.members[1].cellX = 257;
  s.settings = {3, 10, 5, 2, 2};
  return s;
}

TEST(SaveTool, SaveFilesDumpReadablyAndPackBackByteForByte) {
  ScratchDataDir dir("save-tool");
  const std::string work = dir.root().string();
  const std::vector<u8> bytes = SerializeSave(ExampleSave());
  dir.Write("Recd/vol.s3", bytes);

  ToolRun r = RunTool("dump " + work + "/Recd/vol.s3");
  ASSERT_EQ(r.status, 0) << r.err;
  nlohmann::json j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["kind"], "save");
  EXPECT_EQ(j["loadable"], true);
  EXPECT_EQ(j["companionSlot"], 1);
  EXPECT_EQ(j["storyFlags"], nlohmann::json({0, 101, 104}));
  EXPECT_EQ(j["flagValues"], nlohmann::json::parse(R"([{"flag": 7, "value": 2}])"));
  const auto& hero = j["members"][0];
  EXPECT_EQ(hero["profile"]["name"], "林逸風");
  EXPECT_EQ(hero["profile"]["level"], 7);
  EXPECT_EQ(hero["items"], nlohmann::json::parse(R"([{"id": 1, "count": 3}, {"id": 0, "count": 0}, {"id": 11, "count": 1}])"));
  EXPECT_EQ(hero["skills"], nlohmann::json({1, 11, 21, 31, 41}));
  EXPECT_TRUE(j["members"][1]["profile"].contains("nameBytes")) << "the bytes behind the name come back";
  EXPECT_EQ(j["settings"]["musicLevel"], 3);

  std::ofstream(work + "/save.json") << r.out;
  r = RunTool("pack save " + work + "/save.json " + work + "/again");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadAll(work + "/again"), bytes);

  // An edited dump: a flag set, an object added at the end of the list.
  j["storyFlags"].push_back(200);
  j["members"][0]["items"].push_back({{"id", 3}, {"count", 2}});
  std::ofstream(work + "/edited.json") << j.dump();
  r = RunTool("pack save " + work + "/edited.json " + work + "/edited");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto edited = ParseSave(ReadAll(work + "/edited"));
  ASSERT_TRUE(edited);
  EXPECT_EQ(edited->storyFlags[200], 1);
  EXPECT_EQ(edited->members[0].itemIds[3], 3);
  EXPECT_EQ(edited->members[0].itemCounts[3], 2);

  // What a save cannot hold is refused, naming the field; so is a file of
  // the wrong size.
  j["members"][0]["items"][0]["count"] = 70000;
  std::ofstream(work + "/bad.json") << j.dump();
  r = RunTool("pack save " + work + "/bad.json " + work + "/bad");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("count"), std::string::npos) << r.err;
  dir.Write("Recd/vol.s4", std::vector<u8>(bytes.begin(), bytes.end() - 1));
  r = RunTool("dump " + work + "/Recd/vol.s4");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("11013"), std::string::npos) << r.err;
}

TEST(SaveTool, SlotListDumpsAsTextAndPacksBackByteForByte) {
  ScratchDataDir dir("slot-list-tool");
  const std::string work = dir.root().string();
  std::vector<std::string> lines;
  for (int k = 1; k <= 10; ++k) {
    char head[8];
    std::snprintf(head, sizeof head, "%2d. ", k);
    lines.push_back(head + (k == 4 ? Big5("青石村            14:05") : Big5("空白記錄")));
  }
  std::vector<u8> file = content::EncodeSlotList(lines);
  // A line written over a longer one keeps the longer one's tail.
  file[5 * content::kSlotLineBytes + 30] = 'Z';
  dir.Write("Recd/Files.idx", file);

  ToolRun r = RunTool("dump " + work + "/Recd/Files.idx");
  ASSERT_EQ(r.status, 0) << r.err;
  nlohmann::json j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["kind"], "slot-list");
  ASSERT_EQ(j["lines"].size(), 10u);
  EXPECT_EQ(j["lines"][3]["text"], " 4. 青石村            14:05");
  EXPECT_FALSE(j["lines"][3].contains("bytes"));
  EXPECT_TRUE(j["lines"][5].contains("bytes"));
  std::ofstream(work + "/list.json") << r.out;
  r = RunTool("pack slot-list " + work + "/list.json " + work + "/again");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadAll(work + "/again"), file);

  // A cut-short file comes back as short; a line too long for its 36 bytes
  // is refused.
  dir.Write("short/Files.idx", std::vector<u8>(file.begin(), file.begin() + 100));
  r = RunTool("dump " + work + "/short/Files.idx");
  ASSERT_EQ(r.status, 0) << r.err;
  std::ofstream(work + "/short.json") << r.out;
  r = RunTool("pack slot-list " + work + "/short.json " + work + "/short-again");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadAll(work + "/short-again"), std::vector<u8>(file.begin(), file.begin() + 100));
  j["lines"][0] = {{"text", std::string(36, 'a')}};
  std::ofstream(work + "/long.json") << j.dump();
  r = RunTool("pack slot-list " + work + "/long.json " + work + "/long");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("line 0"), std::string::npos) << r.err;
}

#endif

}  // namespace
}  // namespace velqara
