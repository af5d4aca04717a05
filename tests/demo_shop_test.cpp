// The peddler's shop played on the demo from a recorded input: the purse
// picked up, three wound medicines bought and paid for, the shop closed,
// the cell left and stepped on again (the shop opens again), closed. The
// purse and the bag show the purchase; the sound log shows the clicks and
// the village's music.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "demo/tables.h"
#include "test_support.h"
#include "ui/data/tables.h"

#if defined(VELQARA_TEST_DEMO) && defined(VELQARA_BINARY)

namespace velqara {
namespace {

namespace fs = std::filesystem;

struct ShopRun {
  nlohmann::json state;
  std::vector<std::string> sounds;  // the sound log's lines
};

ShopRun RunShop(const fs::path& dir, const std::string& tag, unsigned frames) {
  const fs::path state = dir / (tag + ".json"), log = dir / (tag + ".sounds");
  const std::string cmd = std::string(VELQARA_BINARY) + " --data " + VELQARA_TEST_DEMO +
                          " --start-map 110 --entry 10 --headless --frames " + std::to_string(frames) + " --input " +
                          VELQARA_SOURCE_DIR + "/scripts/demo-shop.input --state-out " + state.string() + " --sound-log " +
                          log.string() + " >/dev/null 2>" + (dir / (tag + ".log")).string();
  const int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
  ShopRun run;
  std::ifstream in(state);
  run.state = nlohmann::json::parse(in, nullptr, false);
  std::ifstream sounds(log);
  for (std::string line; std::getline(sounds, line);) run.sounds.push_back(line);
  return run;
}

// The sound log's lines that hold `what` (" play 0 Sndx\Click.pak" ...).
std::size_t Lines(const std::vector<std::string>& lines, const std::string& what) {
  return static_cast<std::size_t>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(what) != std::string::npos; }));
}

TEST(DemoShopReplay, ThreeMedicinesArePaidForAndTheShopOpensAgainOnItsCell) {
  const fs::path dir = fs::temp_directory_path() / ("velqara-shop-replay-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  u32 price = 0;
  {
    testing::DemoDataDir demo;
    ASSERT_EQ(LoadTables(0), 1u);
    price = ObjectRecord(demo::kWoundMedicine).price;
    FreeTables();
  }
  ASSERT_GT(price, 0u);
  ASSERT_LE(3 * price, demo::kPurseMoney) << "the purse buys three";

  const ShopRun again = RunShop(dir, "again", 700);  // the shop open again after stepping back
  const ShopRun done = RunShop(dir, "done", 820);    // and closed
  ASSERT_TRUE(again.state.is_object());
  ASSERT_TRUE(done.state.is_object());

  ASSERT_TRUE(again.state.contains("shop")) << "the shop did not open again: " << again.state.dump();
  EXPECT_EQ(again.state["shop"]["purse"], demo::kPurseMoney - 3 * price);
  EXPECT_EQ(again.state["shop"]["cartTotal"], 0);
  ASSERT_EQ(again.state["shop"]["lines"].size(), demo::kShopObjects.size());
  for (std::size_t k = 0; k < demo::kShopObjects.size(); ++k)
    EXPECT_EQ(again.state["shop"]["lines"][k]["object"], demo::kShopObjects[k]) << "line " << k;

  const auto& s = done.state;
  EXPECT_EQ(s["mode"], "WorldFrame");
  EXPECT_FALSE(s.contains("shop")) << "the shop is still open";
  EXPECT_EQ(s["money"], demo::kPurseMoney - 3 * price);
  EXPECT_EQ(s["party"][0]["items"], nlohmann::json::parse(R"([{"id": 1, "count": 3}])")) << "the three medicines in the bag";
  const auto& leader = s["characters"][0];
  EXPECT_EQ(leader["cell"], (std::vector<int>{demo::kShopX, demo::kShopY}));

  // Every click of a line or a control sounds; the village's tune loops.
  EXPECT_GE(Lines(done.sounds, " play 0 Sndx\\Click.pak"), 6u) << "three lines, pay and two closes";
  char music[32];
  std::snprintf(music, sizeof music, " loop 18 Sndx\\Mu%02u.trk", demo::kVillageMusic);
  EXPECT_GE(Lines(done.sounds, music), 1u);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace velqara
#endif
