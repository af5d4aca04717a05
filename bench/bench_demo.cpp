// Making the demo game: the whole of make-demo (its pieces drawn side by
// side), and its longest pieces one at a time on one thread.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include "demo/demo.h"
#include "demo/fonts.h"

namespace {

using namespace velqara;

void BM_MakeDemo(benchmark::State& state) {
  const std::filesystem::path out =
      std::filesystem::temp_directory_path() / ("velqara-bench-demo-" + std::to_string(::getpid()));
  for (auto _ : state) demo::MakeDemo(out);
  std::error_code ec;
  std::filesystem::remove_all(out, ec);
}
BENCHMARK(BM_MakeDemo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DemoVillage(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(demo::BuildVillage());
}
BENCHMARK(BM_DemoVillage)->Unit(benchmark::kMillisecond);

void BM_DemoForest(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(demo::BuildForestPath());
}
BENCHMARK(BM_DemoForest)->Unit(benchmark::kMillisecond);

// One character set: eight facings of every action.
void BM_DemoCharacterSet(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(demo::BuildCharacter(2));
}
BENCHMARK(BM_DemoCharacterSet)->Unit(benchmark::kMillisecond);

// The largest printer's two fonts, every Big5 glyph.
void BM_DemoLargestFonts(benchmark::State& state) {
  const demo::FontMaker maker({});
  for (auto _ : state) benchmark::DoNotOptimize(maker.Printer(maker.Printers() - 1));
}
BENCHMARK(BM_DemoLargestFonts)->Unit(benchmark::kMillisecond);

}  // namespace
