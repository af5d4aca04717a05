// The benchmark program; started as `velqara_bench --scene NAME DATA ARG`
// it plays one of the game's scenes for the benchmark that started it
// (game_scenes.h) instead.
#include <benchmark/benchmark.h>

#include <string>

#include "game_scenes.h"

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--scene") {
    if (argc != 5) return 2;
    return velqara::bench::RunScene(argv[2], argv[3], argv[4]);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
