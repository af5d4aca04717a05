// Text printing: a full talk box of three lines of 18-pixel text, the most
// text the game draws in a frame, against the 1 ms a frame may spend on it.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "gfx/draw_page.h"
#include "gfx/pixel_layout.h"
#include "ui/data/fonts.h"

namespace {

using namespace velqara;

// A 4-bit font whose glyphs hold a text's worth of ink: about two pixels in
// five covered, a third of those partly.
std::vector<u8> InkedFont(u32 w, u32 h, u32 count) {
  std::vector<u8> bytes((w * h * 4 + 7) / 8 * count);
  u32 state = 12345;
  for (u8& b : bytes) {
    u8 v = 0;
    for (int half = 0; half < 2; ++half) {
      state = state * 1103515245u + 12345u;
      const u32 r = (state >> 16) % 15;
      v = static_cast<u8>(v << 4 | (r < 4 ? 15 : r < 6 ? r * 2 : 0));
    }
    b = v;
  }
  return bytes;
}

struct TalkBox {
  std::vector<u16> page = std::vector<u16>(1280 * 960, 0x2104);
  std::string text;
  TalkBox() {
    DetectPixelLayout(0xF800, 0x07E0, 0x001F);
    DefineDrawPage(1, reinterpret_cast<u8*>(page.data()), 2560, 1280, 960);
    SelectDrawPage(1);
    LoadFontBytes(printer18, 0, InkedFont(9, 18, 95), 9, 18, 1);
    LoadFontBytes(printer18, 1, InkedFont(18, 18, 13973), 18, 18, 1);
    SetShadow(printer18, 0, 1);
    // Three full lines of a 540-pixel box: 30 Big5 characters each.
    for (int i = 0; i < 90; ++i) {
      text += static_cast<char>(0xA4 + i % 40);
      text += static_cast<char>(0x40 + i % 60);
    }
  }
  ~TalkBox() {
    ResetTextPrinters();
    FreeAllDrawPages();
  }
};

void BM_TalkBox18Pixel(benchmark::State& state) {
  TalkBox box;
  for (auto _ : state) {
    SetColour(printer18, 0xFFFF, 0, 16);
    SetBox(printer18, 50, 820, 589, 879);
    PrintWrapped(printer18, box.text.c_str());
    benchmark::DoNotOptimize(box.page.data());
  }
  state.SetItemsProcessed(state.iterations() * 90);  // characters
}
BENCHMARK(BM_TalkBox18Pixel)->Unit(benchmark::kMicrosecond);

}  // namespace
