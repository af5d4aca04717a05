// The whole game's figures on the demo's data: a frame of the chief's
// battle, the busiest world frame, the start to the title (with the opening
// movies and without), a save and a load. Each runs the game in a process
// of its own (game_scenes.h); the times are the scene's own, taken around
// each frame pass (or save, or load), and for the start-up from starting
// the process to the first pass that shows the title; the start-up is also
// timed on the game program, from its start to its exit after that pass.
//
// The data: the directory VELQARA_BENCH_DEMO names, or else the demo made
// by make-demo once for this process (which takes a while).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "demo/demo.h"
#include "game_scenes.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A directory removed when the program ends.
struct TempTree {
  fs::path path;
  ~TempTree() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

fs::path TempPath(const std::string& tag) {
  return fs::temp_directory_path() / ("velqara-bench-" + tag + "-" + std::to_string(::getpid()));
}

const fs::path& DemoData() {
  static TempTree made;
  static const fs::path dir = [] {
    if (const char* named = std::getenv("VELQARA_BENCH_DEMO"); named != nullptr && *named != 0) return fs::path(named);
    made.path = TempPath("data");
    velqara::demo::MakeDemo(made.path);
    return made.path;
  }();
  return dir;
}

// A copy of the data without the movies' folder: the title skips them at once.
const fs::path& DemoDataWithoutMovies() {
  static TempTree copy;
  static const fs::path dir = [] {
    copy.path = TempPath("no-movies");
    fs::remove_all(copy.path);
    fs::create_directories(copy.path);
    for (const auto& entry : fs::directory_iterator(DemoData())) {
      std::string name = entry.path().filename().string();
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
      if (name == "anpg") continue;
      fs::copy(entry.path(), copy.path / entry.path().filename(), fs::copy_options::recursive);
    }
    return copy.path;
  }();
  return dir;
}

struct SceneRun {
  std::vector<double> times;
  std::map<std::string, double> counters;
  std::string error;
  double readyAfter = -1;  // seconds from the start of the process to its "ready"
};

// Starts this program again on `scene` and collects what it reports.
SceneRun PlayScene(const std::string& scene, const fs::path& data, std::uint64_t arg) {
  SceneRun run;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    run.error = "no pipe";
    return run;
  }
  const std::string dataArg = data.string(), countArg = std::to_string(arg);
  std::fflush(nullptr);
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The report's end becomes the scene's descriptor 3 (kept over exec).
    if (fds[1] == velqara::bench::kSceneReportFd) ::fcntl(fds[1], F_SETFD, 0);
    else if (::dup2(fds[1], velqara::bench::kSceneReportFd) < 0) ::_exit(127);
    ::execl("/proc/self/exe", "velqara_bench", "--scene", scene.c_str(), dataArg.c_str(), countArg.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    run.error = "no process for the scene";
    return run;
  }
  FILE* in = ::fdopen(fds[0], "r");
  char* line = nullptr;
  std::size_t capacity = 0;
  while (in != nullptr && ::getline(&line, &capacity, in) > 0) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "ready") {
      run.readyAfter = std::chrono::duration<double>(Clock::now() - start).count();
    } else if (kind == "time") {
      double s = 0;
      words >> s;
      run.times.push_back(s);
    } else if (kind == "counter") {
      std::string name;
      double v = 0;
      words >> name >> v;
      run.counters[name] = v;
    } else if (kind == "error") {
      std::getline(words >> std::ws, run.error);
    }
  }
  std::free(line);
  if (in != nullptr) std::fclose(in);
  else ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (run.error.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
    run.error = "the scene's process failed (status " + std::to_string(status) + ")";
  return run;
}

void ReportCounters(benchmark::State& state, const SceneRun& run) {
  for (const auto& [name, value] : run.counters) state.counters[name] = value;
}

// One scene run; each iteration takes one of its times.
void TimedScene(benchmark::State& state, const std::string& scene) {
  const SceneRun run = PlayScene(scene, DemoData(), static_cast<std::uint64_t>(state.max_iterations));
  if (!run.error.empty() || run.times.size() < static_cast<std::size_t>(state.max_iterations)) {
    state.SkipWithError((scene + ": " + (run.error.empty() ? "too few times" : run.error)).c_str());
    return;
  }
  std::size_t i = 0;
  for (auto _ : state) state.SetIterationTime(run.times[i++]);
  ReportCounters(state, run);
}

// A pass of the game's loop in the chief's battle that runs a battle frame
// (the battle steps every 43 ms, the loop every 16): the field, the
// fighters, the effects, the views, the panel, and the screen presented.
void BM_GameChiefBattleFrame(benchmark::State& state) { TimedScene(state, "battle"); }
BENCHMARK(BM_GameChiefBattleFrame)->Iterations(1500)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A pass of the game's loop in the village: people walking, a talk on the
// screen and a bomb bursting.
void BM_GameVillageFrame(benchmark::State& state) { TimedScene(state, "world"); }
BENCHMARK(BM_GameVillageFrame)->Iterations(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Saving a game at the fort (written to a scratch directory and made
// durable, as every save is); loading it back.
void BM_GameSave(benchmark::State& state) { TimedScene(state, "save"); }
BENCHMARK(BM_GameSave)->Iterations(100)->UseManualTime()->Unit(benchmark::kMicrosecond);
void BM_GameLoad(benchmark::State& state) { TimedScene(state, "load"); }
BENCHMARK(BM_GameLoad)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// From starting the process to the first frame pass that shows the title
// menu; a fresh process each iteration.
void StartToTitle(benchmark::State& state, const fs::path& data) {
  double inProcess = 0, passes = 0, gameMs = 0;
  for (auto _ : state) {
    const SceneRun run = PlayScene("title", data, 0);
    if (!run.error.empty() || run.readyAfter < 0) {
      state.SkipWithError(("title: " + (run.error.empty() ? "never ready" : run.error)).c_str());
      return;
    }
    state.SetIterationTime(run.readyAfter);
    inProcess += run.counters.count("in_process_ms") ? run.counters.at("in_process_ms") : 0;
    passes = run.counters.count("passes") ? run.counters.at("passes") : 0;
    gameMs = run.counters.count("game_ms") ? run.counters.at("game_ms") : 0;
  }
  state.counters["in_process_ms"] = inProcess / static_cast<double>(state.iterations());
  state.counters["passes"] = passes;
  state.counters["game_ms"] = gameMs;
}
// The game program itself, `velqara --headless --frames N` where N is the
// pass that first shows the title (as the scene above counts it): from
// starting it to its exit, a fresh process each iteration.
void ProgramToTitle(benchmark::State& state, const fs::path& data) {
  const SceneRun probe = PlayScene("title", data, 0);
  if (!probe.error.empty() || !probe.counters.count("passes")) {
    state.SkipWithError(("title: " + (probe.error.empty() ? "no pass count" : probe.error)).c_str());
    return;
  }
  const std::string frames = std::to_string(static_cast<long>(probe.counters.at("passes")));
  const TempTree saves{TempPath("program-saves")};
  fs::create_directories(saves.path);
  const std::string dataArg = data.string(), savesArg = saves.path.string();
  for (auto _ : state) {
    std::fflush(nullptr);
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      if (null >= 0) {
        ::dup2(null, 1);
        ::dup2(null, 2);
      }
      ::execl(VELQARA_GAME_BINARY, "velqara", "--data", dataArg.c_str(), "--headless", "--frames", frames.c_str(),
              "--save-dir", savesArg.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the game program failed");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  state.counters["passes"] = probe.counters.at("passes");
}

void BM_GameStartToTitle(benchmark::State& state) { StartToTitle(state, DemoData()); }
BENCHMARK(BM_GameStartToTitle)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
void BM_GameStartToTitleNoMovies(benchmark::State& state) { StartToTitle(state, DemoDataWithoutMovies()); }
BENCHMARK(BM_GameStartToTitleNoMovies)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
void BM_GameProgramToTitle(benchmark::State& state) { ProgramToTitle(state, DemoData()); }
BENCHMARK(BM_GameProgramToTitle)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
void BM_GameProgramToTitleNoMovies(benchmark::State& state) { ProgramToTitle(state, DemoDataWithoutMovies()); }
BENCHMARK(BM_GameProgramToTitleNoMovies)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
