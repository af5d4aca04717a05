// The menu played on the demo from a recorded input: pick up the pond's
// objects, look at the status and the items, use one, turn the music down,
// save, walk away, load, and save the loaded game once more. The game after
// the load is the game that was saved, and the second save is the first
// one byte for byte.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "test_support.h"

#if defined(VELQARA_TEST_DEMO) && defined(VELQARA_BINARY)

namespace velqara {
namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DemoMenuReplay, ASavedGameComesBackAsItWasSaved) {
  const fs::path dir = fs::temp_directory_path() / ("velqara-menu-replay-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  auto run = [&](const std::string& tag, unsigned frames) {
    const std::string cmd = std::string(VELQARA_BINARY) + " --data " + VELQARA_TEST_DEMO + " --save-dir " +
                            (dir / tag).string() + " --start-map 111 --entry 0 --companion 1 --headless --frames " +
                            std::to_string(frames) + " --input " + VELQARA_SOURCE_DIR +
                            "/scripts/demo-menu.input --state-out " + (dir / (tag + ".json")).string() +
                            " >/dev/null 2>" + (dir / (tag + ".log")).string();
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    std::ifstream in(dir / (tag + ".json"));
    return nlohmann::json::parse(in, nullptr, false);
  };
  const nlohmann::json saved = run("saved", 620);    // back in the game after the save
  const nlohmann::json loaded = run("loaded", 1140);  // after the load and the second save
  ASSERT_TRUE(saved.is_object());
  ASSERT_TRUE(loaded.is_object());

  // What the menu did before the save.
  EXPECT_EQ(saved["form"]["active"], nullptr);
  EXPECT_EQ(saved["settings"]["musicLevel"], 5);
  EXPECT_EQ(saved["party"][0]["items"], nlohmann::json::parse(R"([{"id": 3, "count": 1}])"))
      << "the draught was used, the powder kept";

  // The game after the load is the one saved.
  EXPECT_EQ(loaded["mode"], "WorldFrame");
  EXPECT_EQ(loaded["form"]["active"], nullptr);
  for (const char* key : {"map", "moveMode", "companionSlot", "storyFlags", "settings", "party"})
    EXPECT_EQ(loaded[key], saved[key]) << key;
  auto leaderCell = [](const nlohmann::json& state) {
    for (const auto& c : state["characters"])
      if (c["slot"] == 0) return c["cell"];
    return nlohmann::json();
  };
  EXPECT_EQ(leaderCell(loaded), leaderCell(saved));

  // The same save each time, and again after the load.
  const std::string first = Bytes(dir / "saved" / "Recd" / "vol.s3");
  EXPECT_EQ(first.size(), 11013u);
  EXPECT_EQ(Bytes(dir / "loaded" / "Recd" / "vol.s3"), first);
  EXPECT_EQ(Bytes(dir / "loaded" / "Recd" / "vol.s5"), first);
  const std::string list = Bytes(dir / "loaded" / "Recd" / "Files.idx");
  ASSERT_EQ(list.size(), 360u);
  // " 4. " and the wood's name (松林小徑) padded to 16 columns, then the time.
  EXPECT_EQ(list.substr(108, 27), " 4. \xaa\x51\xaa\x4c\xa4\x70\xae\x7c          12:00");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace velqara
#endif
