// The party in a run of the program: --start-map places the leader at the
// entry point, and --state-out lists the characters on the map.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "world/map.h"

#if defined(VELQARA_TOOL)
#include "demo/demo.h"
#include "demo/tables.h"

namespace velqara {
namespace {

namespace fs = std::filesystem;

// These tests run the built program as a child process through std::system in headless mode and
// check the JSON file it writes with --state-out. Each test makes its own temporary directory
// named after the test process id, writes any scripted input there, runs a bounded number of
// frames and parses the state file with nlohmann::json. The map header is read from the demo data
// with ParseMapHeader, so entry-point cells can be compared with the reported cells. The last test
// builds a data directory of symlinks with one entry left out, turns on debug output and counts
// lines of stderr.
TEST(PartyProgram, StartMapPlacesTheLeaderAtTheEntryAndStateListsIt) {
  // The pid keeps parallel test processes apart, and remove_all clears anything left by an earlier
  // process with the same pid.
  const fs::path dir = fs::temp_directory_path() / ("velqara-party-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path data = VELQARA_TEST_DEMO;
  const fs::path state = dir / "state.json";
  // Program output goes to /dev/null, so only the exit status and the state file are checked, and
  // --frames 5 bounds the run.
  const std::string cmd = std::string(VELQARA_BINARY) + " --data " + data.string() +
                          " --headless --frames 5 --start-map 110 --entry " + std::to_string(demo::kVillageEntry) +
                          " --state-out " + state.string() + " >/dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  // std::system returns a wait status, so WIFEXITED rules out death by a signal before the exit
  // code is read.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream in(state);
  const auto j = nlohmann::json::parse(in);
  ASSERT_EQ(j["map"], 110);
  ASSERT_TRUE(j["characters"].is_array());
  // No companion: the leader alone of the party; then the village's people
  // from its people file, in slot order.
  ASSERT_GE(j["characters"].size(), 1u) << j.dump();
  std::vector<int> npcShapes;
  // Index 0 is the leader, so the loop starts at 1, and each later entry must carry slot 5 or
  // above, outside the slots the party uses.
  for (std::size_t i = 1; i < j["characters"].size(); ++i) {
    EXPECT_GE(j["characters"][i]["slot"].get<int>(), 5) << j.dump();
    npcShapes.push_back(j["characters"][i]["shape"].get<int>());
  }
  // The comparison is exact, so both the order and the count of four people are checked.
  EXPECT_EQ(npcShapes, (std::vector<int>{demo::kAuntieWangShape, demo::kFishermanLiShape, demo::kShunziShape,
                                         demo::kBanditShape}));
  const auto& leader = j["characters"][0];
  EXPECT_EQ(leader["slot"], 0);
  EXPECT_EQ(leader["shape"], 2);  // the demo party's first member
  // The reported pixel must be the CellToPixel of the reported cell, so the two fields agree.
  const MapPixel p = CellToPixel(leader["cell"][0].get<u32>(), leader["cell"][1].get<u32>());
  EXPECT_EQ(leader["pixel"][0], p.x);
  EXPECT_EQ(leader["pixel"][1], p.y);
  EXPECT_EQ(leader["action"], 0);
  EXPECT_EQ(leader["facing"], 4);
  EXPECT_EQ(j["money"], 0);
  // The cell is the entry point of the map header.
  std::ifstream mi(data / "map" / "wrd00110.mi", std::ios::binary);
  // The whole file is read as raw bytes, which is the form ParseMapHeader takes.
  const std::vector<u8> header((std::istreambuf_iterator<char>(mi)), std::istreambuf_iterator<char>());
  auto m = std::make_unique<MapRecord>();
  ASSERT_TRUE(ParseMapHeader(header, *m));
  // The entry index is the same constant passed as --entry, so this ties the start cell to that
  // header record.
  EXPECT_EQ(leader["cell"][0], m->entries[demo::kVillageEntry].x);
  EXPECT_EQ(leader["cell"][1], m->entries[demo::kVillageEntry].y);
  fs::remove_all(dir);
}

TEST(PartyProgram, TheCompanionFollowsTheLeaderToAClickAndStopsAStepShort) {
  const fs::path dir = fs::temp_directory_path() / ("velqara-walk-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path data = VELQARA_TEST_DEMO;
  const fs::path input = dir / "walk.txt";
  // Each line is a frame number, an event and screen x and y, and a click is a move, ldown and lup
  // on three frames in a row.
  std::ofstream(input) << "10 move 470 330\n11 ldown 470 330\n12 lup 470 330\n";
  const fs::path state = dir / "state.json";
  const std::string cmd = std::string(VELQARA_BINARY) + " --data " + data.string() +
                          " --headless --frames 240 --start-map 110 --entry " + std::to_string(demo::kVillageEntry) +
                          " --companion 1 --input " + input.string() + " --state-out " + state.string() +
                          " >/dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream in(state);
  const auto j = nlohmann::json::parse(in);
  ASSERT_GE(j["characters"].size(), 2u) << j.dump();
  const auto& leader = j["characters"][0];
  const auto& companion = j["characters"][1];
  ASSERT_EQ(leader["slot"], 0);
  ASSERT_EQ(companion["slot"], 1);
  std::ifstream mi(data / "map" / "wrd00110.mi", std::ios::binary);
  const std::vector<u8> header((std::istreambuf_iterator<char>(mi)), std::istreambuf_iterator<char>());
  auto m = std::make_unique<MapRecord>();
  ASSERT_TRUE(ParseMapHeader(header, *m));
  const EntryPoint& entry = m->entries[demo::kVillageEntry];
  // The cells are read as signed i64 so that lx - cx can go negative instead of wrapping as u32
  // would.
  const i64 lx = leader["cell"][0].get<i64>(), ly = leader["cell"][1].get<i64>();
  const i64 cx = companion["cell"][0].get<i64>(), cy = companion["cell"][1].get<i64>();
  EXPECT_TRUE(lx != entry.x || ly != entry.y) << "the leader walked";
  // Chebyshev distance: with the leader at (10,4) and the companion at (9,5), max(1,1) is 1 and
  // passes, while (8,4) gives 2 and fails.
  EXPECT_LE(std::max(std::abs(lx - cx), std::abs(ly - cy)), 1) << "the companion stands beside the leader";
  // Beside means adjacent, not on the same cell.
  EXPECT_TRUE(lx != cx || ly != cy);
  // Both end with action 0, the same value the first test expects of a leader standing at its
  // entry.
  EXPECT_EQ(leader["action"], 0);
  EXPECT_EQ(companion["action"], 0);
  fs::remove_all(dir);
}

// The village's west road leads into the pine wood and the wood's path back:
// a click on the exit beside the arriving party, and the party travels.
TEST(PartyProgram, TheWestRoadLeadsToThePineWoodAndBack) {
  const fs::path dir = fs::temp_directory_path() / ("velqara-exit-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path data = VELQARA_TEST_DEMO;
  // The lambda returns the parsed state, so it uses EXPECT_TRUE, since gtest's ASSERT macros only
  // work in functions returning void.
  const auto run = [&](const std::string& input, int frames) {
    const fs::path in = dir / "exit.txt", state = dir / "state.json";
    std::ofstream(in) << input;
    const std::string cmd = std::string(VELQARA_BINARY) + " --data " + data.string() + " --headless --frames " +
                            std::to_string(frames) + " --start-map 110 --entry " +
                            std::to_string(demo::kVillageWestEntry) + " --companion 1 --input " + in.string() +
                            " --state-out " + state.string() + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream s(state);
    return nlohmann::json::parse(s);
  };
  // The exit lies two cells west of the entry, down and left on the screen.
  const std::string toForest = "35 move 35 328\n36 ldown 35 328\n37 lup 35 328\n";
  // 400 frames leave time for the walk and the map change after the click on frame 35.
  auto j = run(toForest, 400);
  ASSERT_EQ(j["map"], demo::kForestMap) << j.dump();
  EXPECT_EQ(j["characters"][0]["cell"], (std::vector<int>{demo::kForestEastX, demo::kForestEastY}));
  EXPECT_EQ(j["characters"][1]["slot"], 1) << "the companion came along";
  // Back from the wood's exit, three cells east of its entry.
  j = run(toForest + "300 move 578 252\n301 ldown 578 252\n302 lup 578 252\n", 700);
  ASSERT_EQ(j["map"], demo::kVillageMap) << j.dump();
  EXPECT_EQ(j["characters"][0]["cell"], (std::vector<int>{demo::kVillageWestX, demo::kVillageWestY}));
  fs::remove_all(dir);
}

// The bandit south of the square catches the party. Its battle cannot be
// set up (here the demo's battle files are left out), so the world comes
// back at once; the bandit, still touching the leader, must not start it
// again on every frame: the player walks away and the game goes on.
TEST(PartyProgram, ABattleThatCannotStartDoesNotTrapThePlayer) {
  const fs::path dir = fs::temp_directory_path() / ("velqara-bandit-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  const fs::path data = dir / "data";
  fs::create_directories(data);
  // Every top-level entry of the demo data is linked except GW, which this test's opening comment
  // calls the battle files.
  for (const auto& e : fs::directory_iterator(VELQARA_TEST_DEMO))
    if (e.path().filename() != "GW") fs::create_symlink(e.path(), data / e.path().filename());
  const fs::path in = dir / "walk.txt", state = dir / "state.json", err = dir / "debug.txt";
  std::ofstream(in) << "# down the path, past the small house to the field's corner, where the bandit waits\n"
                       "20 move 250 470\n21 ldown 250 470\n22 lup 250 470\n"
                       "200 move 235 395\n201 ldown 235 395\n202 lup 235 395\n"
                       "330 move 290 410\n331 ldown 290 410\n332 lup 290 410\n"
                       "# then away toward the square, again and again\n"
                       "600 move 560 80\n601 ldown 560 80\n602 lup 560 80\n"
                       "750 move 560 80\n751 ldown 560 80\n752 lup 560 80\n"
                       "900 move 560 80\n901 ldown 560 80\n902 lup 560 80\n";
  // The VELQARA_DEBUG=1 prefix sets the variable for the child only, and stderr goes to a file so
  // its debug lines can be counted.
  const std::string cmd = "VELQARA_DEBUG=1 " + std::string(VELQARA_BINARY) + " --data " + data.string() +
                          " --headless --frames 1100 --start-map 110 --entry " + std::to_string(demo::kVillageEntry) +
                          " --companion 1 --input " + in.string() + " --state-out " + state.string() +
                          " >/dev/null 2>" + err.string();
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream debug(err);
  int entries = 0;
  // Only whole lines that match exactly are counted, since the bool adds 0 or 1.
  for (std::string line; std::getline(debug, line);) entries += line == "enter fight idle";
  EXPECT_GE(entries, 1) << "the bandit never caught the party";
  // Up to three entries are allowed, but one on every frame while the bandit touches the leader
  // would go far past that.
  EXPECT_LE(entries, 3) << "the battle entry came back again and again";
  std::ifstream s(state);
  const auto j = nlohmann::json::parse(s);
  EXPECT_EQ(j["mode"], "WorldFrame");
  const auto& leader = j["characters"][0];
  // The bandit is taken as the last character, following the slot order checked in the first test.
  const auto& bandit = j["characters"].back();
  ASSERT_EQ(bandit["shape"], demo::kBanditShape);
  const i64 dx = leader["pixel"][0].get<i64>() - bandit["pixel"][0].get<i64>();
  const i64 dy = leader["pixel"][1].get<i64>() - bandit["pixel"][1].get<i64>();
  // Either axis alone can clear the reach: dx 70 with dy 0 passes, but dx 40 with dy 20 fails.
  EXPECT_TRUE(std::llabs(dx) >= 64 || std::llabs(dy) >= 32) << "the party is still within the bandit's reach: " << j.dump();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace velqara
#endif
