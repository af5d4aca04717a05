// The story's files through the toolkit run as a program (scripts, the
// picture list, story pictures: dump or render, then pack, gives the same
// thing back), and the demo's story in runs of the game: a new game plays
// its opening and hands the party over in the square; the pine wood's
// clearing starts the ambush.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/png.h"
#include "test_support.h"

#if defined(VELQARA_TOOL)
#include "content/files.h"
#include "content/script_files.h"
#include "content/story_pictures.h"
#include "demo/demo.h"
#include "demo/story.h"
#include "story/script_file.h"

namespace velqara {
namespace {

namespace fs = std::filesystem;
using testing::RunTool;

class StoryFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("velqara-story-files-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string At(const char* name) const { return (dir_ / name).string(); }
  static std::vector<u8> Read(const std::string& file) {
    std::vector<u8> bytes;
    content::ReadFileBytes(file, bytes);
    return bytes;
  }
  fs::path dir_;
};

TEST_F(StoryFiles, ScriptsDumpAndPackBackByteForByte) {
  // The demo's opening (captions, every kind of argument) and a file with
  // bytes the text form must carry as hex: a header, odd text bytes, arg5,
  // bytes after the records.
  std::vector<ScriptCommand> odd = {content::Command(2, 0, 30, 40, 1), content::Command(200, -1, 7)};
  odd[1].arg5 = 9;
  odd[1].text = {0xFF, 0x00, 0x41};
  const std::array<u8, 4> header = {1, 2, 3, 4};
  const std::vector<u8> trailing = {0x0A, 0x0B};
  content::WriteFileBytes(At("odd.db"), content::EncodeScriptFile(odd, header, trailing));
  for (const std::string& source : {std::string(VELQARA_TEST_DEMO) + "/ReHearse/Script01.db", At("odd.db")}) {
    const auto dump = RunTool("dump --as script " + source);
    ASSERT_EQ(dump.status, 0) << dump.err;
    std::ofstream(At("script.txt")) << dump.out;
    const auto pack = RunTool("pack script " + At("script.txt") + " " + At("back.db"));
    ASSERT_EQ(pack.status, 0) << pack.err;
    EXPECT_EQ(Read(At("back.db")), Read(source)) << dump.out;
  }
  const auto opening = RunTool(std::string("dump ") + VELQARA_TEST_DEMO + "/ReHearse/Script01.db");
  EXPECT_NE(opening.out.find("TypeCaption text=\"春日清晨　青石村\""), std::string::npos) << opening.out;

  std::ofstream(At("bad.txt")) << "0 Walk 0 1 2\n1 NoSuchCommand 3\n";
  const auto bad = RunTool("pack script " + At("bad.txt") + " " + At("bad.db"));
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("NoSuchCommand"), std::string::npos) << bad.err;
}

TEST_F(StoryFiles, PictureListDumpsAndPacksBack) {
  const std::vector<content::PictureListLine> lines = {{7, 210, 40}, {12, 0, 9999}};
  content::WriteFileText(At("L1"), content::EncodePictureList(lines));
  EXPECT_EQ(Read(At("L1")).size(), 32u);
  const auto dump = RunTool("dump " + At("L1"));
  ASSERT_EQ(dump.status, 0) << dump.err;
  const auto j = nlohmann::json::parse(dump.out);
  ASSERT_EQ(j["lines"].size(), 2u);
  EXPECT_EQ(j["lines"][1]["number"], 12);
  EXPECT_EQ(j["lines"][1]["y"], 9999);
  EXPECT_EQ(j["lines"][1]["file"], "GW\\MP\\MP002");
  std::ofstream(At("l1.json")) << dump.out;
  const auto pack = RunTool("pack picture-list " + At("l1.json") + " " + At("L1b"));
  ASSERT_EQ(pack.status, 0) << pack.err;
  EXPECT_EQ(Read(At("L1b")), Read(At("L1")));

  std::ofstream(At("wide.json")) << R"({"lines": [{"number": 1, "x": 10000, "y": 0}]})";
  EXPECT_EQ(RunTool("pack picture-list " + At("wide.json") + " " + At("L1c")).status, 1);
}

// A picture with opaque, see-through and mixed pixels, and a transparent
// stretch longer than one skip holds: packed from PNG and rendered back it
// is the same picture; the colours and levels survive, the stretch is cut
// into skips that end where the pixels start again.
TEST_F(StoryFiles, StoryPicturesPackFromPngAndRenderBack) {
  constexpr u32 kW = 300, kH = 3;
  std::vector<u8> rgba(std::size_t{kW} * kH * 4, 0);
  auto set = [&](u32 x, u32 y, u8 r, u8 g, u8 b, u8 a) {
    u8* p = &rgba[(std::size_t{y} * kW + x) * 4];
    p[0] = r, p[1] = g, p[2] = b, p[3] = a;
  };
  for (u32 x = 0; x < 40; ++x) set(x, 0, 248, 0, 0, 255);  // opaque red
  set(299, 0, 0, 248, 0, 255);                               // after a 259-pixel gap
  for (u32 x = 0; x < kW; ++x) set(x, 2, 0, 0, 248, 255);   // a blue row after a whole empty one
  // Mixed: what the picture's 64 steps hold exactly.
  set(100, 2, 0, 0, 248, static_cast<u8>((32 * 255 + 32) / 64));
  ASSERT_TRUE(WritePngRgba(At("in.png"), kW, kH, rgba));
  const auto pack = RunTool("pack story-picture " + At("in.png") + " " + At("MP001"));
  ASSERT_EQ(pack.status, 0) << pack.err;
  const auto dump = nlohmann::json::parse(RunTool("dump --as story-picture " + At("MP001")).out);
  EXPECT_EQ(dump["width"], kW);
  EXPECT_EQ(dump["height"], kH);
  EXPECT_EQ(dump["coding"], 1);
  const auto render = RunTool("render --as story-picture --layout 555 " + At("MP001") + " " + At("out.png"));
  ASSERT_EQ(render.status, 0) << render.err;
  const auto again = RunTool("pack story-picture " + At("out.png") + " " + At("MP001b"));
  ASSERT_EQ(again.status, 0) << again.err;
  ASSERT_EQ(RunTool("render --as story-picture --layout 555 " + At("MP001b") + " " + At("out2.png")).status, 0);
  EXPECT_EQ(Read(At("out2.png")), Read(At("out.png"))) << "a rendered picture packs back to itself";

  // The bytes themselves: the first row's red, then one skip of 192 and
  // one of 67 up to the green pixel.
  const auto bytes = Read(At("MP001"));
  std::size_t at = 804 + 40 * 2;
  ASSERT_GT(bytes.size(), at + 3);
  EXPECT_EQ(bytes[804], 0x3F);
  EXPECT_EQ(bytes[at], 63 + 192);
  EXPECT_EQ(bytes[at + 1], 63 + 67);
  EXPECT_EQ(bytes[at + 2], 0x3F);

  std::ofstream(At("not.png")) << "not a picture";
  EXPECT_EQ(RunTool("pack story-picture " + At("not.png") + " " + At("x")).status, 2);
}

TEST(StoryPalette, ManyColoursReduceToTheNearest256) {
  std::vector<content::Rgb> colours;
  for (int r = 0; r < 32; ++r)
    for (int g = 0; g < 32; ++g) colours.push_back({static_cast<u8>(r * 8), static_cast<u8>(g * 8), 100});
  std::size_t used = 0;
  const auto palette = content::ReducePalette(colours, used);
  EXPECT_EQ(used, 256u);
  int worst = 0;
  for (const auto& c : colours) {
    const auto& p = palette[content::NearestEntry(palette, used, c)];
    worst = std::max({worst, std::abs(p.r - c.r), std::abs(p.g - c.g), std::abs(p.b - c.b)});
  }
  EXPECT_LE(worst, 16) << "1024 colours on a 32 x 32 grid share 256 entries";
  // Few colours are kept exactly.
  const std::vector<content::Rgb> few = {{1, 2, 3}, {200, 100, 50}, {1, 2, 3}};
  const auto exact = content::ReducePalette(few, used);
  EXPECT_EQ(used, 2u);
  EXPECT_EQ(exact[content::NearestEntry(exact, used, {200, 100, 50})], (content::Rgb{200, 100, 50}));
}

// ---- the demo's story in runs of the game

struct GameRun {
  nlohmann::json state;
  std::vector<std::string> trace;
};

GameRun RunDemo(const std::string& args, const std::string& input, u32 frames) {
  const fs::path dir = fs::temp_directory_path() / ("velqara-story-run-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path in = dir / "input.txt", state = dir / "state.json", trace = dir / "trace.txt";
  std::ofstream(in) << input;
  const std::string cmd = std::string(VELQARA_BINARY) + " --data " + VELQARA_TEST_DEMO + " --headless --frames " +
                          std::to_string(frames) + " " + args + " --input " + in.string() + " --trace-script " +
                          trace.string() + " --state-out " + state.string() + " >/dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
  GameRun run;
  std::ifstream s(state);
  run.state = nlohmann::json::parse(s, nullptr, false);
  std::ifstream t(trace);
  for (std::string line; std::getline(t, line);) run.trace.push_back(line);
  fs::remove_all(dir);
  return run;
}

bool FlagSet(const nlohmann::json& state, u32 flag) {
  const auto& flags = state["storyFlags"];
  return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

const nlohmann::json* Slot(const nlohmann::json& state, int slot) {
  for (const auto& c : state["characters"])
    if (c["slot"] == slot) return &c;
  return nullptr;
}

bool Traced(const std::vector<std::string>& trace, const std::string& part) {
  return std::any_of(trace.begin(), trace.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

TEST(DemoStory, ANewGamePlaysTheOpeningAndHandsOverInTheSquare) {
  // A press for each page of Auntie Wang's talks: the greeting, and back in
  // the square the summons to the elder.
  std::string presses;
  for (int frame : {338, 383, 443, 479, 1340, 1412, 1451, 1520, 1592, 1637})
    presses += std::to_string(frame) + " ldown 320 420\n" + std::to_string(frame + 1) + " lup 320 420\n";
  const GameRun run = RunDemo("--new-game", presses, 1700);
  ASSERT_TRUE(run.state.is_object());
  const auto& s = run.state;
  // Every command of the opening started and finished in order: each of
  // the waits was completed by what it waits for.
  std::ifstream file(std::string(VELQARA_TEST_DEMO) + "/ReHearse/Script01.db", std::ios::binary);
  const std::vector<u8> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  StoryScript opening;
  ParseScript(bytes, opening);
  // It ends by setting the flag that starts script 3 in its place.
  u32 last = 0;
  while (opening.commands[last + 1].opcode != 9) ++last;
  for (u32 i = 0; i <= last; ++i)
    EXPECT_TRUE(Traced(run.trace, " start " + std::to_string(i) + " " + std::to_string(opening.commands[i].opcode) + " "))
        << "command " << i;
  for (const char* by : {"by walks", "by action", "by talk", " run 3"}) EXPECT_TRUE(Traced(run.trace, by)) << by;
  // Then script 3 brought the party to the square, Auntie Wang sent them to
  // the elder, and it ended.
  EXPECT_TRUE(Traced(run.trace, " start 0 3 ChangeMap 110 10"));
  EXPECT_EQ(s["script"]["running"], 0) << s["script"].dump();
  EXPECT_EQ(s["map"], demo::kVillageMap);
  for (u32 flag : {demo::kCompanionMeetsFlag, demo::kCompanionJoinedFlag, demo::kOpeningDoneFlag, demo::kOpeningSeenFlag,
                   demo::kElderSummonsFlag})
    EXPECT_TRUE(FlagSet(s, flag)) << flag;
  const auto* leader = Slot(s, 0);
  const auto* companion = Slot(s, static_cast<int>(demo::kCompanionSlot));
  ASSERT_TRUE(leader && companion) << s.dump();
  EXPECT_EQ((*leader)["cell"], (std::vector<int>{256, 256})) << "at the square's entry point";
  // The bandit is back in his fields, on the map.
  const auto* bandit = Slot(s, 8);
  ASSERT_TRUE(bandit);
  // (Where in his fields he strolls to follows the village's random numbers.)
  const std::vector<int> cell = (*bandit)["cell"];
  EXPECT_TRUE(cell.size() == 2 && cell[0] >= 242 && cell[0] <= 247 && cell[1] >= 262 && cell[1] <= 266)
      << (*bandit)["cell"].dump();
}

// The ambush waits for a party on its way to the bandits' fort: before the
// elder has asked for help, the clearing's band of cells starts nothing.
// (The playthrough's test plays the ambush itself.)
TEST(DemoStory, TheWoodsClearingIsQuietBeforeTheQuest) {
  // Along the path from the east entry to the clearing, through the band
  // of cells that marks the ambush; then back across it.
  const std::string input =
      "20 move 60 390\n21 ldown 60 390\n22 lup 60 390\n"
      "800 move 600 250\n801 ldown 600 250\n802 lup 600 250\n";
  const GameRun run = RunDemo("--start-map 111 --entry 1 --companion 1", input, 1000);
  ASSERT_TRUE(run.state.is_object());
  EXPECT_FALSE(FlagSet(run.state, demo::kWoodAmbushFlag));
  EXPECT_FALSE(FlagSet(run.state, demo::kWoodAmbushSeenFlag));
  EXPECT_FALSE(Traced(run.trace, " run ")) << "no scene starts";
  EXPECT_EQ(run.state["script"]["running"], 0);
}

}  // namespace
}  // namespace velqara
#endif
