// The player's settings file: read and written as the game keeps it, the
// command line over it, the game's own changes written back, and a headless
// run that ignores the user's file unless told.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "core/user_dirs.h"
#include "platform/messages.h"
#include "platform/player_keys.h"
#include "shell/config.h"
#include "shell/options.h"
#include "test_support.h"

namespace velqara {
namespace {

namespace fs = std::filesystem;
using platform::PixelLayoutChoice;

// A PlayerConfig with every field moved off its default must come back unchanged through
// FormatConfig then ParseConfig. A default PlayerConfig must also survive the trip, so whatever is
// written for unset fields reads back as unset.
TEST(PlayerConfig, ReadsWhatItWritesAndSkipsWhatItCannotRead) {
  PlayerConfig full;
  full.scale = 3;
  full.fullscreen = true;
  full.vsync = false;
  full.layout = PixelLayoutChoice::Rgb555;
  full.music = 0;
  full.effects = 10;
  full.textSpeed = 4;
  full.walkingSpeed = 7;
  full.battleSpeed = 1;
  EXPECT_EQ(ParseConfig(FormatConfig(full)), full);
  EXPECT_EQ(ParseConfig(FormatConfig(PlayerConfig{})), PlayerConfig{});

  // Lines the game cannot use are skipped; the others hold (CRLF, spaces,
  // comments, other spellings of yes and no).
  const PlayerConfig read = ParseConfig(
      "# mine\r\n  scale=2 \r\nfullscreen = on\nvsync = maybe\nmusic = 11\neffects = -1\ntext-speed = 3x\n"
      "walking-speed\nbattle-speed = 10\npixel-layout = 888\ncolour = blue\n\n");
  // Only three lines of the text above survive: "  scale=2 " is trimmed of its spaces and CR, "on"
  // reads as true, and battle-speed 10 is kept. vsync "maybe", music 11, effects -1 (10 is
  // accepted above), "3x", a key with no "=", layout 888 and the unknown colour key are each
  // dropped, so those fields stay at their defaults.
  PlayerConfig want;
  want.scale = 2;
  want.fullscreen = true;
  want.battleSpeed = 10;
  EXPECT_EQ(read, want);
}

TEST(PlayerConfig, TheCommandLineOverridesTheFile) {
  PlayerConfig file;
  file.scale = 4;
  file.fullscreen = true;
  file.vsync = false;
  file.layout = PixelLayoutChoice::Rgb555;
  // Each row is an argument string and the display values expected once the file's settings (scale
  // 4, fullscreen, no vsync, 555) meet it. For example "--scale 2 --windowed" changes only scale
  // and fullscreen, and the file supplies vsync and layout.
  struct Case {
    std::string args;
    int scale;
    bool fullscreen, vsync;
    PixelLayoutChoice layout;
  } cases[] = {
      {"", 4, true, false, PixelLayoutChoice::Rgb555},
      {"--scale 2 --windowed", 2, false, false, PixelLayoutChoice::Rgb555},
      {"--vsync --pixel-layout 565", 4, true, true, PixelLayoutChoice::Rgb565},
      {"--fullscreen --no-vsync", 4, true, false, PixelLayoutChoice::Rgb555},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args;
    std::istringstream words(c.args);
    // Splits the row on whitespace into separate argument words, as a shell would pass them.
    for (std::string w; words >> w;) args.push_back(w);
    const ParseOutcome parsed = ParseCommandLine(args);
    ASSERT_TRUE(parsed.error.empty()) << parsed.error;
    const GameOptions& o = parsed.options;
    platform::DisplayOptions d = o.display;
    // d starts from what the command line gave; displayGiven tells ApplyConfigToDisplay which
    // fields the command line set, so only the others take the file's values.
    ApplyConfigToDisplay(file, o.displayGiven, d);
    EXPECT_EQ(d.scale, c.scale) << c.args;
    EXPECT_EQ(d.fullscreen, c.fullscreen) << c.args;
    EXPECT_EQ(d.vsync, c.vsync) << c.args;
    EXPECT_EQ(d.layout, c.layout) << c.args;
  }
  // Naming a config file and refusing all config files in one command line is an error.
  EXPECT_FALSE(ParseCommandLine({"--config", "a", "--no-config"}).error.empty());
}

// The user's directories from the environment, as the freedesktop
// conventions give them.
TEST(UserDirectories, FromTheEnvironmentAndUserDirsFile) {
  // The process id in the directory name keeps concurrent test runs out of each other's files.
  const fs::path root = fs::temp_directory_path() / ("velqara-userdirs-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "cfg");
  testing::ScopedEnv home("HOME", root.string());
  testing::ScopedEnv config("XDG_CONFIG_HOME", (root / "cfg").string());
  // XDG_PICTURES_DIR is cleared for this scope, so the lookups below fall back to the user-dirs
  // file or to HOME.
  testing::ScopedEnv pictures("XDG_PICTURES_DIR", nullptr);
  EXPECT_EQ(UserConfigDirectory(), root / "cfg" / "velqara");
  EXPECT_EQ(DefaultConfigPath(), root / "cfg" / "velqara" / "velqara.conf");
  // With no user-dirs.dirs file yet, pictures default to HOME/Pictures.
  EXPECT_EQ(UserPicturesDirectory(), root / "Pictures");
  // The user-dirs file lives in the config home, and the $HOME in its value is expanded to the
  // HOME set above.
  std::ofstream(root / "cfg" / "user-dirs.dirs") << "# xdg-user-dirs\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  EXPECT_EQ(UserPicturesDirectory(), root / "Bilder");
  {
    // The environment variable wins over the user-dirs file for as long as this scope lasts.
    testing::ScopedEnv named("XDG_PICTURES_DIR", "/somewhere/shots");
    EXPECT_EQ(UserPicturesDirectory(), fs::path("/somewhere/shots"));
  }
  {
    testing::ScopedEnv relative("XDG_CONFIG_HOME", "not/absolute");
    // A relative XDG_CONFIG_HOME is ignored, and HOME/.config is used instead.
    EXPECT_EQ(UserConfigDirectory(), root / ".config" / "velqara");
  }
  fs::remove_all(root);
}

TEST(PlayerKeys, ScreenshotNamesAndTheControllersMapping) {
  const fs::path dir = fs::temp_directory_path() / ("velqara-shots-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Both names are asked for with the same time, so the second can only differ because the first
  // file now exists.
  const auto when = std::chrono::system_clock::now();
  const fs::path first = platform::ScreenshotPath(dir, when);
  EXPECT_EQ(first.parent_path(), dir);
  EXPECT_EQ(first.extension(), ".png");
  // rfind with position 0 only matches at the start, so this checks the file name begins with the
  // prefix.
  EXPECT_EQ(first.filename().string().rfind("velqara-", 0), 0u);
  std::ofstream(first) << "x";
  const fs::path second = platform::ScreenshotPath(dir, when);
  EXPECT_NE(second, first) << "a taken name is not written over";
  EXPECT_NE(second.string().find("-2.png"), std::string::npos) << second;
  fs::remove_all(dir);

  using platform::PadAction;
  using platform::PadButton;
  EXPECT_EQ(platform::PadActionFor(PadButton::A).kind, PadAction::LeftButton);
  EXPECT_EQ(platform::PadActionFor(PadButton::B).kind, PadAction::RightButton);
  EXPECT_EQ(platform::PadActionFor(PadButton::Start).key, platform::vk::kEscape);
  EXPECT_EQ(platform::PadActionFor(PadButton::X).key, platform::vk::kReturn);
  EXPECT_EQ(platform::PadActionFor(PadButton::Left).key, platform::vk::kLeft);
  EXPECT_EQ(platform::PadActionFor(PadButton::Other).kind, PadAction::None);

  // The stick: still inside the dead zone, faster the further it leans, the
  // fractions carried so that a slow lean still moves.
  float carry = 0;
  // A lean exactly at the dead zone still gives no movement, so the zone's edge counts as inside
  // it.
  EXPECT_EQ(platform::PadPointerStep(platform::kPadDeadZone, 1000, carry), 0);
  // A full lean for 1000 ms moves 640 in either direction; -32768 gives the same size as 32767
  // despite being one step further.
  EXPECT_EQ(platform::PadPointerStep(32767, 1000, carry), 640);
  EXPECT_EQ(platform::PadPointerStep(-32768, 1000, carry), -640);
  carry = 0;
  int moved = 0;
  // A hundred steps of 16 ms at a moderate lean: without the carried fraction, each step alone
  // might round to zero.
  for (int k = 0; k < 100; ++k) moved += platform::PadPointerStep(12000, 16, carry);
  EXPECT_GT(moved, 0);
  // 1600 ms in all at the smaller lean must move less than one 1600 ms step at the larger lean
  // 20000.
  EXPECT_LT(moved, platform::PadPointerStep(20000, 1600, carry));
}

#if defined(VELQARA_TEST_DEMO) && defined(VELQARA_BINARY)

// Runs the built game headless on the demo data, with saves kept under dir. The game's state goes
// to tag.json and stderr to tag.log, and stdout is discarded.
nlohmann::json RunDemo(const fs::path& dir, const std::string& tag, const std::string& args) {
  const std::string cmd = std::string(VELQARA_BINARY) + " --data " + VELQARA_TEST_DEMO + " --save-dir " +
                          (dir / "saves").string() + " --headless " + args + " --state-out " +
                          (dir / (tag + ".json")).string() + " >/dev/null 2>" + (dir / (tag + ".log")).string();
  const int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
  std::ifstream in(dir / (tag + ".json"));
  // Parsing without exceptions gives a discarded value for a missing or broken file, which is why
  // callers check is_object first.
  return nlohmann::json::parse(in, nullptr, false);
}

// The game starts with the file's settings, keeps the player's change in
// the settings form in it, and a headless run reads the user's own file
// only when --config names it.
TEST(PlayerConfigProgram, SettingsComeFromTheFileAndGoBackToIt) {
  const fs::path dir = fs::temp_directory_path() / ("velqara-config-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "home" / "velqara");
  // The config home points inside dir, so the user's default config file is the conf written next.
  testing::ScopedEnv config("XDG_CONFIG_HOME", (dir / "home").string());
  const fs::path conf = dir / "home" / "velqara" / "velqara.conf";
  std::ofstream(conf) << "walking-speed = 7\nmusic = 3\ntext-speed = 9\n";

  // --config names the file, so its three values show up in the game's settings.
  const nlohmann::json own = RunDemo(dir, "own", "--start-map 110 --entry 10 --frames 5 --config " + conf.string());
  ASSERT_TRUE(own.is_object());
  EXPECT_EQ(own["settings"]["walkingSpeed"], 7);
  EXPECT_EQ(own["settings"]["musicLevel"], 3);
  EXPECT_EQ(own["settings"]["textSpeed"], 9);
  // Without --config, the headless run must not pick up the file's walking speed of 7.
  const nlohmann::json plain = RunDemo(dir, "plain", "--start-map 110 --entry 10 --frames 5");
  ASSERT_TRUE(plain.is_object());
  EXPECT_EQ(plain["settings"]["walkingSpeed"], 2) << "a headless run repeats whatever the user's file says";

  // The menu's recorded play turns the music down to 5 and leaves the
  // settings with OK: the file keeps that, and what it said besides.
  RunDemo(dir, "menu", "--start-map 111 --entry 0 --companion 1 --frames 520 --input " +
                           std::string(VELQARA_SOURCE_DIR) + "/scripts/demo-menu.input --config " + conf.string());
  // After the recorded menu play, the file holds the new music level, and walking-speed 7, which
  // the menu did not touch, is still there.
  const PlayerConfig kept = ReadConfigFile(conf);
  ASSERT_TRUE(kept.music.has_value());
  EXPECT_EQ(*kept.music, 5);
  EXPECT_EQ(kept.walkingSpeed, std::optional<i8>(7));
  fs::remove_all(dir);
}

#endif

}  // namespace
}  // namespace velqara
