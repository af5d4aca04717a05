#include "game_scenes.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "battle/battle_effects.h"
#include "battle/battle_setup.h"
#include "core/data_path.h"
#include "core/numbered_file.h"
#include "core/png.h"
#include "demo/demo.h"
#include "demo/places.h"
#include "demo/story.h"
#include "game/game_state.h"
#include "game/modes.h"
#include "platform/backends.h"
#include "platform/memory_display.h"
#include "platform/platform.h"
#include "shell/app.h"
#include "shell/game_modes.h"
#include "shell/title.h"
#include "story/dialogue.h"
#include "story/interpreter.h"
#include "story/script_file.h"
#include "world/characters.h"
#include "world/save_game.h"
#include "world/story_flags.h"
#include "world/talk.h"

namespace velqara::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

FILE* report = nullptr;

void Report(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(report, format, args);
  va_end(args);
  std::fputc('\n', report);
}

int Fail(const std::string& why) {
  Report("error %s", why.c_str());
  return 1;
}

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

double ThreadCpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The measured iterations: each one's wall time reported, and beside the
// mean (the benchmark's time) the median and the mean processor time, which
// other work on the machine disturbs less.
class Times {
 public:
  void Start() {
    cpu_ = ThreadCpuSeconds();
    wall_ = Clock::now();
  }
  double Stop() {
    const double s = Seconds(wall_, Clock::now());
    cpu_ = ThreadCpuSeconds() - cpu_;
    return s;
  }
  // Keeps the iteration just stopped.
  void Take(double s) {
    Report("time %.9f", s);
    walls_.push_back(s);
    cpuTotal_ += cpu_;
  }
  void ReportSummary() {
    if (walls_.empty()) return;
    std::vector<double> sorted = walls_;
    std::sort(sorted.begin(), sorted.end());
    Report("counter median_us %.3f", sorted[sorted.size() / 2] * 1e6);
    Report("counter cpu_us %.3f", cpuTotal_ / static_cast<double>(walls_.size()) * 1e6);
  }

 private:
  Clock::time_point wall_;
  double cpu_ = 0, cpuTotal_ = 0;
  std::vector<double> walls_;
};

// With VELQARA_BENCH_SHOTS naming a directory, the screen as the scene
// leaves it, as SCENE.png there: to see what was measured.
void Screenshot(const char* scene) {
  const char* dir = std::getenv("VELQARA_BENCH_SHOTS");
  const platform::MemorySurface* front = platform::CurrentPrimarySurface();
  if (dir == nullptr || front == nullptr) return;
  const auto& f = front->Format();
  const auto rgba = Rgb16ToRgba(front->Pixels(), static_cast<std::size_t>(front->Pitch() / 2), front->Width(),
                                front->Height(), f.redMask, f.greenMask, f.blueMask);
  WritePngRgba((fs::path(dir) / (std::string(scene) + ".png")).string(), front->Width(), front->Height(), rgba);
}

// A scratch directory for the saves, so that nothing is ever written into
// the data directory being measured; removed with the object.
class SaveDir {
 public:
  SaveDir() {
    std::string pattern = (fs::temp_directory_path() / "velqara-bench-saves-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~SaveDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  SaveDir(const SaveDir&) = delete;
  SaveDir& operator=(const SaveDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The game in this process on the headless back end, set up as
// `velqara --data DATA --headless` sets it up, its frame loop run one pass
// at a time by the scene.
class Game {
 public:
  Game(const std::string& data, const std::string& saveDir, u32 msPerFrame = 16) {
    std::error_code ec;
    datapath::SetDataDirectory(fs::absolute(data, ec));
    datapath::SetDiscDirectory(std::nullopt);
    ChooseSaveDirectory(saveDir, datapath::DataDirectory().string());
    platform::HeadlessOptions h;
    h.msPerFrame = msPerFrame;
    platform::InstallBackend(platform::MakeHeadlessBackend(h));
    RegisterGameModeNames();
  }

  // The window, the video and the sound, and the first mode (the title's,
  // or the one set with SetFirstMode before).
  bool Start() {
    CreateScreenObject();
    return CreateMainWindow() && InitVideoAndSound(mainWindow);
  }

  // The waiting window messages, then one frame pass, as the frame loop
  // runs them; false once the game has quit.
  bool Pass() {
    platform::Message m;
    while (platform::PeekMessage(m)) {
      if (!platform::GetMessage(m)) return false;
      platform::DispatchMessage(m);
    }
    RunFramePass();
    ++passes_;
    platform::SetUpcomingFramePass(passes_ + 1);
    return true;
  }

  // Passes until `reached` holds after one; false when `limit` passes go by first.
  template <class Test>
  bool PassUntil(Test reached, u32 limit) {
    for (u32 i = 0; i < limit; ++i) {
      if (!Pass()) return false;
      if (reached()) return true;
    }
    return false;
  }

  u32 passes() const { return passes_; }

 private:
  u32 passes_ = 0;
};

// From a fresh process to the first frame pass that shows the title menu.
int StartToTitle(const std::string& data) {
  const auto start = Clock::now();
  SaveDir saves;
  Game game(data, saves.path());
  if (!game.Start()) return Fail("the game did not start");
  const bool shown = game.PassUntil(
      [] { return frameCallback == &TitleFrame && titleReady != 0 && titleMenuVisible != 0; }, 100000);
  const auto end = Clock::now();
  if (!shown) return Fail("the title menu never showed");
  Report("ready");
  std::fflush(report);
  Screenshot("title");
  Report("counter in_process_ms %.6f", Seconds(start, end) * 1000);
  Report("counter passes %u", game.passes());
  Report("counter game_ms %u", game.passes() * 16);
  return 0;
}

// The chief's battle before his hall: the hero and 石虎 against the chief,
// as `--start-map 113 --entry 2 --battle 0,2,9,255` starts it. The party
// gets no commands; the chief walks up and strikes, his whirlwind rising on
// whom he strikes. The party's life is filled up between passes (outside
// the timing) so that the fight goes on as long as the scene needs.
int ChiefBattle(const std::string& data, u32 frames) {
  SaveDir saves;
  Game game(data, saves.path());
  SetStartMap(demo::kFortMap, demo::kFortInnerEntry);
  SetStartBattle({demo::kHeroSlot, demo::kShiHuSlot, demo::kChiefSlot, 255, 0, 0});
  SetFirstMode(&StartOnMap);
  if (!game.Start()) return Fail("the game did not start");
  if (!game.PassUntil([] { return frameCallback == &BattleFrame; }, 1000) || battleSetupAnswer != kBattleReady)
    return Fail("the chief's battle did not start");
  auto keepAlive = [] {
    for (u32 k = 0; k < 2; ++k) fighterStats[k].hp = fighterStats[k].maxHp;
  };
  // Until all three stand on the field, and a little longer.
  for (u32 i = 0; i < 200; ++i) {
    keepAlive();
    if (!game.Pass()) return Fail("the game quit");
  }
  if (!OnField(0) || !OnField(1) || !OnField(2)) return Fail("the fighters are not on the field");

  Times times;
  u32 taken = 0, allPasses = 0, effectFrames = 0;
  double all = 0, effects = 0, longest = 0;
  while (taken < frames) {
    keepAlive();
    const u32 clockBefore = battleClock;
    times.Start();
    if (!game.Pass()) return Fail("the game quit");
    const double s = times.Stop();
    if (!inBattle || frameCallback != &BattleFrame) return Fail("the battle ended");
    ++allPasses;
    all += s;
    if (battleClock == clockBefore) continue;  // a pass between two battle frames
    ++taken;
    times.Take(s);
    longest = std::max(longest, s);
    if (effectPhase == kEffectPlaying) {
      ++effectFrames;
      effects += s;
    }
  }
  Screenshot("battle");
  times.ReportSummary();
  Report("counter every_pass_us %.3f", all / allPasses * 1e6);
  Report("counter longest_us %.3f", longest * 1e6);
  Report("counter effect_share %.3f", static_cast<double>(effectFrames) / taken);
  if (effectFrames != 0) Report("counter with_effect_us %.3f", effects / effectFrames * 1e6);
  return 0;
}

// The village square: the party, the villagers walking about, Auntie Wang
// talking (the summons' Say file, its first page typed and waiting) and a
// bomb bursting by the well again and again (a story script that places it
// and plays it over and over). Both at once is more than any one moment of
// the demo shows.
int VillageTalk(const std::string& data, u32 frames) {
  SaveDir saves;
  Game game(data, saves.path());
  SetStartMap(demo::kVillageMap, demo::kVillageEntry);
  SetStartCompanion(static_cast<i32>(demo::kSuQingSlot));
  SetFirstMode(&StartOnMap);
  if (!game.Start()) return Fail("the game did not start");
  if (!game.PassUntil([] { return frameCallback == &WorldFrame; }, 1000)) return Fail("the village did not show");
  for (u32 i = 0; i < 120; ++i)
    if (!game.Pass()) return Fail("the game quit");

  const auto placeBomb = ScriptOpcodeByName("PlaceBomb"), playBomb = ScriptOpcodeByName("PlayBomb");
  if (!placeBomb || !playBomb) return Fail("no bomb commands");
  storyScript = StoryScript{};
  storyScript.commands[0].opcode = *placeBomb;
  storyScript.commands[0].arg1 = 255;
  storyScript.commands[0].arg2 = 252;
  for (u32 i = 1; i < kScriptCommands; ++i) storyScript.commands[i].opcode = *playBomb;
  StartScript();
  const auto say = ReadDataFile(SayFileName(static_cast<u8>(demo::kSummonsSay)));
  if (!say) return Fail("no Say file for the talk");
  StartTalk(demo::kWangSlot);
  SetTalkText(*say);
  // The first page typed in full, waiting for a press.
  if (!game.PassUntil([] { return talkWait != 0; }, 2000)) return Fail("the talk's first page never filled");

  Times times;
  double walkers = 0;
  for (u32 i = 0; i < frames; ++i) {
    times.Start();
    if (!game.Pass()) return Fail("the game quit");
    const double s = times.Stop();
    if (frameCallback != &WorldFrame || !talkActive || !scriptRunning || currentOpcode != *playBomb)
      return Fail("the scene did not hold");
    times.Take(s);
    for (u32 slot = kPartySlots; slot < characterCount && slot < kCharacterSlots; ++slot)
      if (OnMap(characters[slot]) && (characters[slot].action == 1 || characters[slot].action == 2)) walkers += 1;
  }
  Screenshot("world");
  times.ReportSummary();
  Report("counter walking %.2f", walkers / frames);
  return 0;
}

// A game in the fort as the playthrough saves it: the hero and 石虎, the
// story flags of the way there, the chest's objects and some silver.
bool StartFortGame(Game& game) {
  SetStartMap(demo::kFortMap, demo::kFortInnerEntry);
  SetStartCompanion(static_cast<i32>(demo::kShiHuSlot));
  SetFirstMode(&StartOnMap);
  if (!game.Start()) return false;
  if (!game.PassUntil([] { return frameCallback == &WorldFrame; }, 1000)) return false;
  for (u32 flag : {demo::kElderSummonsFlag, demo::kQuestFlag, demo::kPleaSeenFlag, demo::kLiAskedFlag,
                   demo::kHairpinFoundFlag, demo::kAmbushBeatenFlag, demo::kSuQingGoesFlag, demo::kSuQingGoneFlag,
                   demo::kShiHuComesFlag, demo::kShiHuCameFlag, demo::kNorthPathFlag, demo::kGateOpenFlag,
                   demo::kGateSceneSeenFlag, demo::kGuardBeatenFlags[0], demo::kFortChestFlag,
                   demo::kFortArrivalSeenFlag, demo::kGatekeeperGoneFlag})
    SetStoryFlag(flag, 1);
  const std::pair<u16, u16> carried[] = {{11, 1}, {1, 4}, {3, 6}, {4, 3}, {16, 1}, {2, 1}};
  for (u32 slot : {demo::kHeroSlot, demo::kShiHuSlot}) {
    CharacterRecord& c = characters[slot];
    for (std::size_t k = 0; k < std::size(carried); ++k) {
      c.itemIds[k] = carried[k].first;
      c.itemCounts[k] = carried[k].second;
    }
  }
  characters[demo::kHeroSlot].purse = 170;
  return true;
}

// Saving the fort's game into slot 1, again and again.
int SaveScene(const std::string& data, u32 count) {
  SaveDir saves;
  if (saves.path().empty()) return Fail("no scratch directory for the saves");
  Game game(data, saves.path());
  if (!StartFortGame(game)) return Fail("the fort did not show");
  Times times;
  for (u32 i = 0; i < count; ++i) {
    times.Start();
    const bool saved = SaveGame(1);
    const double s = times.Stop();
    if (!saved) return Fail("the save failed");
    times.Take(s);
  }
  times.ReportSummary();
  Report("counter bytes %u", kSaveFileBytes);
  return 0;
}

// Loading it back as the title's load reads a slot: the header, then the body.
int LoadScene(const std::string& data, u32 count) {
  SaveDir saves;
  if (saves.path().empty()) return Fail("no scratch directory for the saves");
  Game game(data, saves.path());
  if (!StartFortGame(game)) return Fail("the fort did not show");
  if (!SaveGame(1)) return Fail("the save failed");
  Times times;
  for (u32 i = 0; i < count; ++i) {
    newGameFlag = 0;
    times.Start();
    const u32 read = ReadSaveHeader(1);
    if (read) LoadSaveBody(1);
    const double s = times.Stop();
    if (!read || newGameFlag != 1) return Fail("the load failed");
    times.Take(s);
  }
  times.ReportSummary();
  if (StoryFlag(demo::kFortChestFlag) != 1 || characters[demo::kHeroSlot].purse != 170)
    return Fail("the load did not bring the game back");
  return 0;
}

}  // namespace

int RunScene(const std::string& name, const std::string& data, const std::string& arg) {
  report = ::fdopen(kSceneReportFd, "w");
  if (report == nullptr) return 2;
  const u32 n = static_cast<u32>(std::strtoul(arg.c_str(), nullptr, 10));
  int code = 2;
  if (name == "title") code = StartToTitle(data);
  else if (name == "battle") code = ChiefBattle(data, n);
  else if (name == "world") code = VillageTalk(data, n);
  else if (name == "save") code = SaveScene(data, n);
  else if (name == "load") code = LoadScene(data, n);
  else Fail("no scene '" + name + "'");
  std::fflush(report);
  // The scene's figures are out; the game's shutdown is no part of them.
  ::_exit(code);
}

}  // namespace velqara::bench
