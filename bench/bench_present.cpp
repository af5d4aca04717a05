// The once-per-frame copy of the screen window to the display, beside a
// plain copy of the same 614,400 bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "gfx/screen.h"
#include "platform/memory_display.h"

namespace {

using namespace velqara;

// The display factory hands CDXScreen an in-memory RGB565 device and reports kDdOk. The screen is
// 640 x 480 at 16 bits over a 1280 x 960 virtual page. The page is filled with i * 7 so its bytes
// are not uniform.
void BM_PresentFrame(benchmark::State& state) {
  CDXScreen screen([](std::unique_ptr<platform::DisplayDevice>& out) {
    out = std::make_unique<platform::MemoryDisplayDevice>(platform::PixelLayoutChoice::Rgb565, nullptr);
    return platform::kDdOk;
  });
  screen.CreateFullScreen(1, 640, 480, 16);
  screen.CreateVirtualPage(1280, 960);
  for (std::size_t i = 0; i < screen.virtualPage.size(); ++i) screen.virtualPage[i] = static_cast<u8>(i * 7);
  for (auto _ : state) {
    screen.PresentFrame();
    benchmark::ClobberMemory();
  }
  // 614400 bytes is 640 x 480 pixels at two bytes each, the window copied per frame.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 614400);
}
BENCHMARK(BM_PresentFrame);

// Baseline: one contiguous memcpy of the same 614400 bytes, for comparison.
void BM_Memcpy614400(benchmark::State& state) {
  std::vector<u8> src(614400, 3), dst(614400);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 614400);
}
BENCHMARK(BM_Memcpy614400);

}  // namespace
