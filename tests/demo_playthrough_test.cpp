// The demo played whole (scripts/demo-playthrough.input, recorded from a
// headless play by scripts/record-demo-playthrough): from the title through
// the story, its five battles, a save and a load, to the credits and back to
// the title. One run of the game's own program (the build's, sanitizers and
// all; about 35 000 frame passes) shows the story's key moments in its state
// on the way, and a second, shorter run shows the same picture at the same
// pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "demo/places.h"
#include "demo/story.h"
#include "demo/tables.h"
#include "test_support.h"

namespace velqara {
namespace {

#ifdef VELQARA_TEST_DEMO

namespace fs = std::filesystem;

// The moments the recording names in its header ("#   FRAME  what").
std::map<std::string, u32> Moments(const fs::path& input) {
  std::map<std::string, u32> at;
  std::ifstream in(input);
  const std::regex line(R"(^#\s+(\d+)\s{2}(.+)$)");
  for (std::string l; std::getline(in, l);) {
    std::smatch m;
    if (std::regex_match(l, m, line)) at[m[2].str().substr(0, m[2].str().find(':'))] = static_cast<u32>(std::stoul(m[1]));
  }
  return at;
}

struct PlayRun {
  std::map<u32, nlohmann::json> states;
};

PlayRun Play(const fs::path& dir, const std::string& tag, const std::vector<u32>& stateFrames, u32 shotFrame, u32 frames) {
  std::string cmd = std::string(VELQARA_BINARY) + " --data " + VELQARA_TEST_DEMO + " --headless --frames " +
                    std::to_string(frames) + " --save-dir " + (dir / (tag + "-saves")).string() + " --input " +
                    VELQARA_SOURCE_DIR + "/scripts/demo-playthrough.input --shot " + std::to_string(shotFrame) + ":" +
                    (dir / (tag + ".png")).string();
  for (u32 f : stateFrames) cmd += " --state-at " + std::to_string(f) + ":" + (dir / (tag + std::to_string(f) + ".json")).string();
  cmd += " >/dev/null 2>&1";
  fs::create_directories(dir / (tag + "-saves"));
  const int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
  PlayRun run;
  for (u32 f : stateFrames) {
    std::ifstream in(dir / (tag + std::to_string(f) + ".json"));
    run.states[f] = nlohmann::json::parse(in, nullptr, false);
  }
  return run;
}

bool Has(const nlohmann::json& state, u32 flag) {
  const auto& flags = state["storyFlags"];
  return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(DemoPlaythrough, TheWholeGamePlaysFromTheTitleToTheCreditsAndBack) {
  const fs::path input = fs::path(VELQARA_SOURCE_DIR) / "scripts" / "demo-playthrough.input";
  const auto at = Moments(input);
  for (const char* moment : {"new game", "the opening and the summons are over", "the plea", "the village bandit won",
                             "the ambush won", "before the gate", "the gate is open", "the first guard won",
                             "saved and loaded", "the second guard won", "the chief won", "home", "the finale",
                             "the title again"})
    ASSERT_TRUE(at.count(moment)) << "the recording's header names no moment '" << moment << "'";
  const fs::path dir = fs::temp_directory_path() / ("velqara-playthrough-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const u32 end = at.at("the title again") + 60;
  const u32 battleShot = at.at("the village bandit won") - 200;
  std::vector<u32> frames;
  for (const auto& [what, f] : at) frames.push_back(f);
  std::sort(frames.begin(), frames.end());
  frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
  const PlayRun run = Play(dir, "a", frames, battleShot, end);
  auto state = [&](const char* moment) -> const nlohmann::json& { return run.states.at(at.at(moment)); };
  for (const auto& [f, s] : run.states) ASSERT_TRUE(s.is_object()) << "no state at pass " << f;

  // The opening hands over in the square with the summons to the elder.
  EXPECT_EQ(state("the opening and the summons are over")["map"], demo::kVillageMap);
  EXPECT_TRUE(Has(state("the opening and the summons are over"), demo::kElderSummonsFlag));
  EXPECT_EQ(state("the opening and the summons are over")["companionSlot"], demo::kSuQingSlot);
  // The elder asks for help in his hall.
  EXPECT_EQ(state("the plea")["map"], demo::kHallMap);
  EXPECT_TRUE(Has(state("the plea"), demo::kQuestFlag));
  // The village's bandit: beaten and gone, the hero a level up.
  EXPECT_TRUE(Has(state("the village bandit won"), demo::kBanditDefeatedFlag));
  EXPECT_EQ(state("the village bandit won")["mode"], "WorldFrame");
  EXPECT_GT(state("the village bandit won")["party"][0]["level"], 6);
  // The ambush: 蘇晴 has gone home, 石虎 travels with the hero, the token
  // is in the hero's hands, the north path is known.
  const auto& wood = state("before the gate");
  EXPECT_EQ(wood["map"], demo::kFortMap);
  EXPECT_EQ(wood["companionSlot"], demo::kShiHuSlot);
  for (u32 flag : {demo::kAmbushBeatenFlag, demo::kSuQingGoneFlag, demo::kShiHuCameFlag, demo::kNorthPathFlag,
                   demo::kHairpinFoundFlag})
    EXPECT_TRUE(Has(wood, flag)) << flag;
  auto carries = [](const nlohmann::json& s, u32 object) {
    for (const auto& i : s["party"][0]["items"])
      if (i["id"] == object) return true;
    return false;
  };
  EXPECT_TRUE(carries(wood, demo::kFortToken));
  EXPECT_TRUE(carries(wood, demo::kLiHairpin));
  // Shown at the gate, the token is gone and the gate open.
  EXPECT_TRUE(Has(state("the gate is open"), demo::kGateOpenFlag));
  EXPECT_FALSE(carries(state("the gate is open"), demo::kFortToken));
  // The guards, the chief.
  EXPECT_TRUE(Has(state("the first guard won"), demo::kGuardBeatenFlags[0]));
  EXPECT_TRUE(Has(state("the second guard won"), demo::kGuardBeatenFlags[1]));
  EXPECT_EQ(state("saved and loaded")["map"], demo::kFortMap);
  EXPECT_EQ(state("saved and loaded")["companionSlot"], demo::kShiHuSlot);
  EXPECT_TRUE(Has(state("the chief won"), demo::kChiefBeatenFlag));
  // Home: 石虎 has gone his way after teaching the hero, 蘇晴 is back.
  const auto& home = state("home");
  EXPECT_EQ(home["map"], demo::kVillageMap);
  EXPECT_TRUE(Has(home, demo::kRescuedFlag));
  EXPECT_EQ(home["companionSlot"], demo::kSuQingSlot);
  const auto& skills = home["party"][0]["skills"];
  EXPECT_NE(std::find(skills.begin(), skills.end(), demo::kShiHuMove), skills.end()) << "破山拳";
  // Li's silver, then the elder's thanks; the music stops for the ending,
  // and after the credits the title comes back with its own music.
  EXPECT_TRUE(Has(state("the finale"), demo::kLiBasketFlag));
  EXPECT_GT(state("the finale")["money"], state("home")["money"]);
  const auto& title = state("the title again");
  EXPECT_EQ(title["mode"], "TitleFrame");
  EXPECT_EQ(title["title"]["menuVisible"], 1);
  EXPECT_EQ(title["sound"]["music"], demo::kTitleMusic);

  // The same input gives the same picture in the same pass.
  Play(dir, "b", {}, battleShot, battleShot);
  const std::string a = Bytes(dir / "a.png");
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, Bytes(dir / "b.png"));
  fs::remove_all(dir);
}

#endif

}  // namespace
}  // namespace velqara
