// Start-up, the frame loop, activation, shutdown, and whole headless runs of
// the game program.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/debug.h"
#include "gfx/draw_page.h"
#include "gfx/pixel_layout.h"
#include "platform/backends.h"
#include "shell/app.h"
#include "shell/game_modes.h"
#include "shell/title.h"
#include "game/modes.h"

namespace velqara {
namespace {

namespace fs = std::filesystem;

// Runs the game in this process on the headless back end.
class ShellRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // Starts from reset windowing, shell and debug-line state, so the debug lines a test checks
    // come from its own run.
    platform::ResetWindowing();
    ResetShell();
    ClearDebugLines();
  }
  void TearDown() override {
    // Undoes Run in reverse: the screen object goes first, then the back end and windowing. The
    // pixel layout is reset because the 555 test changes it.
    DestroyScreenObject();
    platform::InstallBackend(nullptr);
    platform::ResetWindowing();
    ResetShell();
    ResetPixelLayout();
  }

  // Starts the game with the given input and stops it after `frames` passes;
  // `perPass` runs after each pass.
  int Run(u32 frames, std::vector<platform::InputEvent> events = {},
          std::function<void(u32)> perPass = nullptr,
          platform::PixelLayoutChoice layout = platform::PixelLayoutChoice::Rgb565) {
    // Installs the headless back end with the chosen pixel layout and the scripted input.
    platform::HeadlessOptions h;
    h.display.layout = layout;
    h.events = std::move(events);
    platform::InstallBackend(platform::MakeHeadlessBackend(h));
    // Captures by value so frames and perPass stay alive for every pass; after pass `frames` it
    // posts a close to the main window, so exactly that many passes run unless input ends the game
    // sooner.
    SetAfterFramePass([=](u32 pass) {
      if (perPass) perPass(pass);
      if (pass == frames) platform::PostMessage(mainWindow, platform::kMsgClose, 0, 0);
    });
    // The screen object is made outside WinMain because it outlives the game, as the first
    // ShellRun test checks.
    CreateScreenObject();
    return WinMain();
  }
};

// Collects from the first line equal to `first` through the next line equal to `last`, both
// included; it returns nothing if `first` never appears and runs to the end if `last` never
// follows.
std::vector<std::string> LinesBetween(const std::string& first, const std::string& last) {
  std::vector<std::string> out;
  bool in = false;
  for (const auto& l : DebugLines()) {
    if (l == first) in = true;
    if (in) out.push_back(l);
    if (in && l == last) break;
  }
  return out;
}

// The state report names every mode the shell installs, whichever way the
// run started (one started on a map reaches the title only after a defeat).
TEST(GameModeNames, EveryModeTheShellInstallsHasItsName) {
  // The names have to be registered before ModeName can look any of them up.
  RegisterGameModeNames();
  const std::pair<FrameCallback, const char*> modes[] = {
      {&TitleInit, "TitleInit"},           {&TitleFrame, "TitleFrame"},       {&GameStart, "GameStart"},
      {&WorldFrame, "WorldFrame"},         {&MapChangeStart, "MapChangeStart"}, {&MapChangeFade, "MapChangeFade"},
      {&BattleEnter, "BattleEnter"},       {&BattleFrame, "BattleFrame"},     {&EndingMovieWait, "EndingMovieWait"},
      {&EndingCredits, "EndingCredits"}};
  for (const auto& [mode, name] : modes) EXPECT_EQ(ModeName(mode), name);
}

TEST_F(ShellRun, StartsRunsTheFramesAndShutsDownInOrder) {
  std::vector<std::string> trace;
  // Each released part appends its name to trace, in the order the shutdown releases it.
  TraceShutdown(&trace);
  EXPECT_EQ(Run(5), 0);
  EXPECT_FALSE(StartupFailed());
  EXPECT_EQ(FramePassesRun(), 5u);
  // After five passes the game is still on the title screen.
  EXPECT_EQ(ModeName(frameCallback), "TitleFrame");

  // The headless run has its silent sound device, so the sound bank is
  // released too.
  const std::vector<std::string> order = {
      "title menu", "movie player", "sound bank", "talk", "characters", "map", "path grid", "world cursor",
      "tables", "shop", "scripts", "world effects", "pictures", "battle buffers", "interface",
      "work block", "sound device", "draw pages"};
  EXPECT_EQ(trace, order);
  EXPECT_TRUE(DebugHasLine("release menu!\n"));
  EXPECT_EQ(workBlock, nullptr);
  EXPECT_EQ(DrawPageAt(0).pixels, nullptr);
  // The screen object outlives the game: its teardown comes at exit.
  ASSERT_NE(Screen(), nullptr);
  DestroyScreenObject();
  const auto lines = DebugLines();
  // Gives the index of a line in the debug output, or lines.size() when it is missing.
  auto at = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) - lines.begin(); };
  EXPECT_LT(at("release menu!\n"), at("-> CDXScreen::~CDXScreen\n"));
  // Ten lines, counting the entry and exit markers themselves.
  EXPECT_EQ(LinesBetween("-> CDXScreen::~CDXScreen\n", "<- CDXScreen::~CDXScreen\n").size(), 10u);
}

TEST_F(ShellRun, LiveStateAfterStartUp) {
  bool checked = false;
  // perPass runs after each pass, so these checks see the state left by the first pass.
  Run(1, {}, [&](u32) {
    checked = true;
    EXPECT_EQ(appActive, 1u);
    EXPECT_EQ(pixelLayoutFlag, 2u);  // a 565 display
    ASSERT_NE(Screen(), nullptr);
    EXPECT_EQ(reinterpret_cast<u8*>(pagePixels), Screen()->virtualPage.data());
    EXPECT_EQ(Screen()->virtualPagePitch, 2560u);
    // Page 0 starts 480 rows of pitch 2560 into the virtual page, that is 480 * 2560 = 1,228,800
    // bytes past its start.
    EXPECT_EQ(DrawPageAt(0).pixels, Screen()->virtualPage.data() + 480 * 2560);
    EXPECT_EQ(DrawPageAt(1).width, 2560u);
    EXPECT_EQ(CurrentPage().pixels, DrawPageAt(1).pixels);
    EXPECT_NE(workBlock, nullptr);
  });
  EXPECT_TRUE(checked);
}

TEST_F(ShellRun, A555DisplayGivesTheOtherLayoutFlag) {
  // The 99 is a sentinel, so the check fails if the callback never ran.
  u32 flag = 99;
  Run(1, {}, [&](u32) { flag = pixelLayoutFlag; }, platform::PixelLayoutChoice::Rgb555);
  EXPECT_EQ(flag, 0u);
  EXPECT_EQ(CurrentLayout(), PixelLayout::Rgb555);
}

TEST_F(ShellRun, NoWorkBlockFailsStartUpLikeTheVideo) {
  // The run still returns 0, but start-up is marked failed and no frame pass runs.
  FailWorkBlockAllocation(true);
  EXPECT_EQ(Run(3), 0);
  EXPECT_TRUE(StartupFailed());
  EXPECT_EQ(FramePassesRun(), 0u);
}

// A mode with a 101 ms timer; counts its steps per pass.
struct TimerProbe {
  // Static members let the capture-free Frame, installed as a plain function pointer, keep its
  // state across passes.
  static inline StepTimer timer;
  static inline u32 steps = 0;
  static inline std::vector<std::pair<u32, u32>> passes;  // (clock, steps)
  static void Frame() {
    // Due is called once per pass and counts at most one step per call, which is what lets the
    // test see a single step after a long pause.
    if (timer.Due(101)) ++steps;
    passes.emplace_back(TimeGetTime(), steps);
  }
};

TEST_F(ShellRun, InactiveGameRunsNoFramesAndTimersStepOnceOnReturn) {
  TimerProbe::steps = 0;
  TimerProbe::passes.clear();
  platform::InputEvent away;
  // At pass 20 the headless input makes the game inactive for 2000 ms.
  away.frame = 20;
  away.kind = platform::InputKind::Inactive;
  away.ms = 2000;
  Run(40, {away}, [](u32 pass) {
    // The probe replaces the frame callback after pass 1, so it runs in passes 2 to 40.
    if (pass == 1) {
      frameCallback = &TimerProbe::Frame;
      TimerProbe::timer.Start();
    }
  });
  const auto& p = TimerProbe::passes;
  ASSERT_EQ(p.size(), 39u);  // passes 2..40
  // Find the pause: the one gap between passes far longer than a frame.
  int gaps = 0;
  for (std::size_t i = 1; i < p.size(); ++i) {
    // Clock values are u32 milliseconds, and the difference is taken between consecutive passes.
    const u32 gap = p[i].first - p[i - 1].first;
    if (gap > 16) {
      ++gaps;
      EXPECT_GE(gap, 2000u);
      // However long the pause, the timer took exactly one step.
      EXPECT_EQ(p[i].second, p[i - 1].second + 1);
    } else {
      // Every ordinary pass advances the clock by exactly 16 ms.
      EXPECT_EQ(gap, 16u);
    }
  }
  EXPECT_EQ(gaps, 1);
}

TEST_F(ShellRun, InputReachesTheWindowBeforeTheFramePassItIsFor) {
  std::vector<std::pair<u32, i32>> seen;  // (pass, cursor x)
  platform::InputEvent move;
  move.frame = 3;
  move.kind = platform::InputKind::Move;
  move.x = 100;
  move.y = 50;
  Run(4, {move}, [&](u32 pass) {
    i32 x, y;
    // Reads the cursor after each pass, so the move scripted for pass 3 must show after pass 3 and
    // not before.
    platform::GetCursorPos(x, y);
    seen.emplace_back(pass, x);
  });
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[1].second, 320);  // pass 2: the mouse has not moved yet
  EXPECT_EQ(seen[2].second, 100);  // pass 3
}

TEST_F(ShellRun, QuitEventClosesTheWindow) {
  platform::InputEvent quit;
  quit.frame = 7;
  quit.kind = platform::InputKind::Quit;
  // Frames is set far past the quit, so only the quit at pass 7 can end the run, after six passes.
  EXPECT_EQ(Run(1000, {quit}), 0);
  EXPECT_EQ(FramePassesRun(), 6u);
  EXPECT_TRUE(DebugHasLine("release menu!\n"));
}

TEST_F(ShellRun, NoFramePassBeforeTheFirstActivation) {
  // Until the window has been shown and activated, appActive stays 0.
  EXPECT_EQ(appActive, 0u);
  platform::HeadlessOptions h;
  platform::InstallBackend(platform::MakeHeadlessBackend(h));
  CreateScreenObject();
  // Creating the main window shows and activates it, which sets appActive to 1.
  ASSERT_TRUE(CreateMainWindow());
  EXPECT_EQ(appActive, 1u);
  // kMsgActivateApp with wParam 0 deactivates the game.
  MainWndProc(mainWindow, platform::kMsgActivateApp, 0, 0);
  EXPECT_EQ(appActive, 0u);
}

// ------------------------------------------------------------- the program

struct Result {
  int exitCode;
  std::string err;
};

class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    // Naming the directory after the process id and the test keeps concurrent runs apart;
    // leftovers from an earlier run are removed first.
    dir_ = fs::temp_directory_path() /
           ("velqara-shell-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the built binary through the shell, sends stderr to a file and discards stdout. The exit
  // code is -1 when the process did not exit normally, such as on a signal.
  Result Velqara(const std::string& args) {
    const std::string errFile = (dir_ / "stderr.txt").string();
    const std::string cmd = std::string(VELQARA_BINARY) + " " + args + " 2>" + errFile + " >/dev/null";
    const int status = std::system(cmd.c_str());
    std::ifstream in(errFile);
    std::stringstream err;
    err << in.rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err.str()};
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void Write(const std::string& name, const std::string& text) {
    // The temporary stream writes the text and closes the file at the end of the statement.
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir_;
};

TEST_F(Program, HeadlessRunWritesTheScreenWindowAndRepeatsExactly) {
  Write("in.txt", "# a short walk of the mouse\n10 move 100 100\n30 move 400 300\n40 ldown 400 300\n41 lup 400 300\n");
  const std::string common = "--data " + Path("data") + " --headless --frames 120 --input " + Path("in.txt");
  // One run takes a shot at pass 60, a state file at the end and a state file after pass 60; the
  // second run repeats the same input, so identical pictures show the run is deterministic.
  auto r1 = Velqara(common + " --shot 60:" + Path("a.png") + " --state-out " + Path("s.json") + " --state-at 60:" +
                    Path("s60.json"));
  ASSERT_EQ(r1.exitCode, 0) << r1.err;
  auto r2 = Velqara(common + " --shot 60:" + Path("b.png"));
  ASSERT_EQ(r2.exitCode, 0) << r2.err;
  const std::string a = Read(Path("a.png")), b = Read(Path("b.png"));
  ASSERT_GT(a.size(), 24u);
  // Bytes 1 to 3 of a PNG signature spell PNG.
  EXPECT_EQ(a.substr(1, 3), "PNG");
  // Width and height from the header: 640 x 480.
  auto be32 = [&](std::size_t at) {
    // Big-endian u32; the width sits at offset 16 and the height at 20, after the 8-byte signature
    // and the header chunk's length and type.
    return (u32(u8(a[at])) << 24) | (u32(u8(a[at + 1])) << 16) | (u32(u8(a[at + 2])) << 8) | u8(a[at + 3]);
  };
  EXPECT_EQ(be32(16), 640u);
  EXPECT_EQ(be32(20), 480u);
  EXPECT_EQ(a, b);
  const std::string state = Read(Path("s.json"));
  EXPECT_NE(state.find("\"framePasses\": 120"), std::string::npos) << state;
  EXPECT_NE(state.find("\"mode\": \"TitleFrame\""), std::string::npos) << state;
  // The state on the way, after the pass it names.
  EXPECT_NE(Read(Path("s60.json")).find("\"framePasses\": 60"), std::string::npos);
  // --state-at 121 names a pass beyond --frames 120, so the run exits with 1.
  EXPECT_EQ(Velqara(common + " --state-at 121:" + Path("late.json")).exitCode, 1) << "a pass the run never reaches";

  // Other input, other picture.
  Write("in2.txt", "10 move 500 220\n");
  auto r3 = Velqara("--data " + Path("data") + " --headless --frames 60 --input " + Path("in2.txt") +
                    " --shot 60:" + Path("c.png"));
  ASSERT_EQ(r3.exitCode, 0) << r3.err;
  EXPECT_NE(Read(Path("c.png")), a);
}

TEST_F(Program, RecordedInputReplaysToTheSameFrames) {
  Write("in.txt", "5 move 200 100\n6 keydown F5\n8 keyup F5\n9 rdown 200 100\n9 rup 200 100\n");
  const std::string base = "--data " + Path("data") + " --headless --frames 30 ";
  // Records the input it replays, then a second run replays the recording and must give the same
  // picture at pass 30.
  ASSERT_EQ(Velqara(base + "--input " + Path("in.txt") + " --record " + Path("rec.txt") +
                    " --shot 30:" + Path("a.png")).exitCode, 0);
  const std::string rec = Read(Path("rec.txt"));
  EXPECT_NE(rec.find("5 move 200 100\n"), std::string::npos) << rec;
  EXPECT_NE(rec.find("6 keydown F5\n"), std::string::npos) << rec;
  EXPECT_NE(rec.find("9 rup 200 100\n"), std::string::npos) << rec;
  ASSERT_EQ(Velqara(base + "--input " + Path("rec.txt") + " --shot 30:" + Path("b.png")).exitCode, 0);
  EXPECT_EQ(Read(Path("a.png")), Read(Path("b.png")));
}

TEST_F(Program, EmptyDataDirectoryStartsAllTheSame) {
  // --verbose writes the debug trace to stderr, so the screen's start-up markers can be found even
  // when the data directory is empty.
  auto r = Velqara("--data " + Path("data") + " --headless --frames 3 --verbose");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("<- CDXScreen::CreateFullScreen"), std::string::npos) << r.err;
}

TEST_F(Program, BadCommandLinesAndFilesExitWithCode2) {
  Write("file.txt", "x");
  Write("bad-input.txt", "1 move 10 10\n\n2 jump 3 4\n");
  Write("far.txt", "1 move 700 10\n");
  struct Case {
    std::string args;
    std::string says;
  } cases[] = {
      {"--data " + Path("missing") + " --headless --frames 1", "does not exist"},
      {"--data " + Path("file.txt") + " --headless --frames 1", "is not a directory"},
      {"--data " + Path("data") + " --headless --frames 1 --input " + Path("nothing.txt"), "cannot read input file"},
      {"--data " + Path("data") + " --headless --frames 1 --input " + Path("bad-input.txt"), "bad-input.txt:3: unknown event 'jump'"},
      {"--data " + Path("data") + " --headless --frames 1 --input " + Path("far.txt"), "far.txt:1: mouse position"},
      {"--data " + Path("data") + " --headless", "needs --frames"},
      {"--frames x", "--frames needs"},
      {"--pixel-layout 888", "565 or 555"},
      {"--shot 0:a.png", "--shot needs"},
      {"--state-at 12", "--state-at needs"},
      {"--bogus", "unknown option '--bogus'"},
      {"--load 10", "--load needs a save slot"},
      {"--load 1 --new-game", "--load goes with neither"},
      {"--data " + Path("data") + " --headless --frames 1 --load 4", "no saved game in slot 4"},
      {"--save-dir", "--save-dir needs"},
  };
  for (const auto& c : cases) {
    auto r = Velqara(c.args);
    // Every bad command line or input file exits with 2, and stderr has to contain the expected
    // message.
    EXPECT_EQ(r.exitCode, 2) << c.args;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << " said: " << r.err;
  }
  // An empty input file is an input without events, not a bad one.
  Write("empty.txt", "");
  const auto empty = Velqara("--data " + Path("data") + " --headless --frames 1 --input " + Path("empty.txt"));
  // The empty input must not exit with 2 or be reported as unreadable.
  EXPECT_NE(empty.exitCode, 2) << empty.err;
  EXPECT_EQ(empty.err.find("cannot read input file"), std::string::npos) << empty.err;
}

}  // namespace
}  // namespace velqara
