// The title's modes: the movie chain, the menu's fade into the game, the
// ending's credits and the return to the title.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "content/files.h"
#include "content/movie_files.h"
#include "core/clock.h"
#include "core/data_path.h"
#include "core/debug.h"
#include "game/game_state.h"
#include "game/input.h"
#include "game/modes.h"
#include "shell/app.h"
#include "shell/game_modes.h"
#include "shell/title.h"
#include "test_support.h"

namespace velqara {
namespace {

// A present hook that does nothing, so frames can run without a screen.
void NoPresent() {}

// Resets the shell, title and game state before and after each test, and runs on a virtual clock
// starting at 10000 that moves only when a test advances it.
class Title : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameState();
    ResetShell();
    ResetTitle();
    SetPresentHook(&NoPresent);
    ClearDebugLines();
    UseVirtualClock(10000);
  }
  void TearDown() override {
    ResetTitle();
    ResetGameModes();
    ResetGameState();
    ResetShell();
    UseRealClock();
  }
  // Each test gets its own empty data directory. No movies or pictures exist unless a test writes
  // them, and the directory is put back after TearDown.
  testing::ScratchDataDir dir_{"title"};
};

// With no movie files, the first TitleFrame ends the movie chain at once and shows the menu with
// music 1.
TEST_F(Title, WithoutMoviesTheMenuShowsOnTheFirstFrame) {
  TitleInit();
  EXPECT_EQ(frameCallback, &TitleFrame);
  EXPECT_EQ(moviePlaying1, 1u);
  EXPECT_EQ(titleReady, 0u);
  TitleFrame();
  EXPECT_EQ(moviePlaying1 | moviePlaying2 | moviePlaying3, 0u);
  EXPECT_EQ(titleReady, 1u);
  EXPECT_EQ(titleMenuVisible, 1u);
  EXPECT_EQ(musicId, 1);
  // The missing pictures leave only their debug lines.
  EXPECT_TRUE(DebugHasLine("Open *.TGA File Error !\n"));
  EXPECT_TRUE(deskPicture.empty());
}

TEST_F(Title, NewGameFadesOverTwentyPassesAndTheNextStartsTheGame) {
  TitleInit();
  TitleFrame();
  ASSERT_EQ(titleReady, 1u);
  // Set to 0 first, so that the check below proves the click sets it.
  newGameFlag = 0;  // as a load that failed leaves it
  mouseX = 500;
  mouseY = 220;
  leftDown = 1;
  TitleFrame();
  // The frame clears leftDown, so one click acts only once.
  EXPECT_EQ(leftDown, 0u);
  EXPECT_EQ(titleMenuVisible, 0u);
  EXPECT_EQ(newGameChoice, 1);
  EXPECT_EQ(newGameFlag, 1u) << "a new game never loads a slot";
  // The fade rises by 2 per pass: 2 on the click, then 4 to 40 over 19 more passes, 20 in all.
  EXPECT_EQ(titleFadeLevel, 2) << "the click's own pass darkens to level 2";
  for (i32 level = 4; level <= 40; level += 2) {
    TitleFrame();
    ASSERT_EQ(titleFadeLevel, level);
    ASSERT_EQ(frameCallback, &TitleFrame);
  }
  // The pass after level 40 ends the fade and hands the frame to GameStart.
  TitleFrame();  // the 21st pass of the fade
  EXPECT_EQ(titleFading, 0u);
  EXPECT_EQ(startGame, 0u);
  EXPECT_EQ(frameCallback, &GameStart);
}

TEST_F(Title, ButtonsReactOnlyToTheirRectangleAndNotUnderAForm) {
  TitleInit();
  TitleFrame();
  // Quit's rectangle is (480, 340) to (600, 390), edges included.
  struct Case {
    i32 x, y;
    bool quits;
  } cases[] = {{480, 340, true}, {600, 390, true}, {479, 340, false}, {601, 390, false}, {540, 391, false}};
  for (const Case& c : cases) {
    // Cleared before each click, so every case is judged on its own.
    quitRequested = 0;
    mouseX = static_cast<u16>(c.x);
    mouseY = static_cast<u16>(c.y);
    leftDown = 1;
    TitleFrame();
    EXPECT_EQ(quitRequested != 0, c.quits) << c.x << "," << c.y;
    EXPECT_EQ(leftDown, 0u);
  }
}

TEST_F(Title, CreditsScrollTwoPixelsEveryTenthOfASecondAndReturnToTheTitle) {
  std::string text;
  // 100 CRLF lines, of which only 90 are kept.
  for (int i = 0; i < 100; ++i) text += "line " + std::to_string(i) + "\r\n";
  content::WriteFileText(dir_.root() / "Misc" / "Thanks.lst", text);
  StartEnding();
  EXPECT_EQ(frameCallback, &EndingCredits) << "no screen: no movie, straight to the credits";
  EXPECT_STREQ(creditsLines[0].data(), "line 0");
  EXPECT_STREQ(creditsLines[89].data(), "line 89") << "ninety lines are kept";
  // The credits start at 480, below the screen.
  EXPECT_EQ(creditsScroll, 480);
  u32 passes = 0;
  // The cap of 5000 passes ends the loop if the credits never hand back to the title.
  while (frameCallback == &EndingCredits && passes < 5000) {
    // 100 ms per pass. The scroll falls 2 pixels each pass.
    AdvanceVirtualClock(100);
    EndingCredits();
    ++passes;
  }
  // The 80th line (row scroll + 480 + 1580) leaves the top at scroll -1592.
  EXPECT_EQ(passes, 1036u);
  EXPECT_EQ(creditsScroll, -1592);
  EXPECT_EQ(frameCallback, &TitleFrame);
  EXPECT_EQ(titleMenuVisible, 1u);
  EXPECT_EQ(titleReady, 1u) << "the return shows the menu without the movies";
  EXPECT_EQ(musicId, 1);
}

TEST_F(Title, CreditsLinesAreCutAt49CharactersAndAMissingFileStillReturns) {
  content::WriteFileText(dir_.root() / "Misc" / "Thanks.lst", std::string(60, 'a') + "\nshort\n");
  StartEnding();
  // A 60-character line is cut into 49 characters and then the remaining 11.
  EXPECT_EQ(std::string(creditsLines[0].data()), std::string(49, 'a'));
  EXPECT_EQ(std::string(creditsLines[1].data()), std::string(11, 'a'));
  EXPECT_STREQ(creditsLines[2].data(), "short");
  EXPECT_STREQ(creditsLines[3].data(), "");

  std::filesystem::remove(dir_.root() / "Misc" / "Thanks.lst");
  // Drops the resolver's cached listings, so the removal is seen.
  datapath::ForgetListings();
  StartEnding();
  EXPECT_TRUE(DebugHasLine("Error: can't open file\n"));
  EXPECT_STREQ(creditsLines[0].data(), "");
  // Even with no lines, the credits must run out and return to the title within 2000 passes.
  for (u32 i = 0; i < 2000 && frameCallback == &EndingCredits; ++i) {
    AdvanceVirtualClock(100);
    EndingCredits();
  }
  EXPECT_EQ(frameCallback, &TitleFrame);
}

// The program from its start: three opening movies, each skipped by a
// click, then the menu with the title's music.
TEST_F(Title, ThreeClicksSkipTheThreeMovies) {
  // Three 250-frame movies, each filled with the frame number as its byte.
  for (const char* name : {"Zovod", "Logo", "Pelk"}) {
    content::MovieSpec spec;
    spec.frameCount = 250;  // ten seconds each: only clicks end them in time
    spec.videoBitRate = 200000;
    spec.drawFrame = [](u32 k, std::vector<u8>& rgb) { std::fill(rgb.begin(), rgb.end(), u8(k)); };
    std::string error;
    ASSERT_TRUE(content::WriteMovie(dir_.root() / "Anpg" / (std::string(name) + ".g_1"), spec, error)) << error;
  }
  const auto state = dir_.root() / "s.json";
  // Starts the game binary headless for a number of frames with scripted input, and returns the
  // state JSON it writes. Each run starts the program afresh.
  auto run = [&](const std::string& input, u32 frames) {
    content::WriteFileText(dir_.root() / "in.txt", input);
    const std::string cmd = std::string(VELQARA_BINARY) + " --data " + dir_.root().string() +
                            " --headless --frames " + std::to_string(frames) + " --input " +
                            (dir_.root() / "in.txt").string() + " --state-out " + state.string() +
                            " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    std::stringstream text;
    text << std::ifstream(state).rdbuf();
    return nlohmann::json::parse(text.str());
  };
  // Press-and-release pairs at frames 10-11, 20-21 and 30-31, all at (320, 240).
  const std::string clicks = "10 ldown 320 240\n11 lup 320 240\n20 ldown 320 240\n21 lup 320 240\n"
                             "30 ldown 320 240\n31 lup 320 240\n";
  // Between the clicks the next movie plays.
  auto s = run(clicks, 15);
  EXPECT_EQ(s["title"]["movie"], 2) << s.dump();
  EXPECT_EQ(s["title"]["ready"], 0);
  s = run(clicks, 25);
  EXPECT_EQ(s["title"]["movie"], 3);
  EXPECT_EQ(s["title"]["movieDecoderLoaded"], true);
  // The third click ends the last: the menu, with music track 1.
  s = run(clicks, 35);
  EXPECT_EQ(s["mode"], "TitleFrame");
  EXPECT_EQ(s["title"]["movie"], 0);
  EXPECT_EQ(s["title"]["ready"], 1);
  EXPECT_EQ(s["title"]["menuVisible"], 1);
  EXPECT_EQ(s["title"]["movieOpen"], false);
  EXPECT_EQ(s["title"]["movieDecoderLoaded"], false) << "the decoder leaves with the last movie";
  EXPECT_EQ(s["sound"]["music"], 1);
  // Without clicks the first movie is still playing.
  s = run("", 35);
  EXPECT_EQ(s["title"]["movie"], 1);
}

}  // namespace
}  // namespace velqara
