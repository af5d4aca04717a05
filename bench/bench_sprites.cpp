// Sprite drawing throughput, each beside a memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "gfx/blend_tables.h"
#include "gfx/sprite.h"

namespace {

using namespace velqara;

// The page pitch is counted in u16 pixels, not bytes.
constexpr int kW = 200, kH = 200;  // the sprite
constexpr int kPitch = 1280;

// The constructor sets the global sprite state: layout 2, the blend tables, four shadows, and
// bounds and block over `pixels`. Each new Page repoints these globals at its own buffers. The
// bounds stop 1600 bytes short of the page's end.
struct Page {
  std::vector<u16> pixels = std::vector<u16>(static_cast<std::size_t>(kPitch) * 960, 0x1234);
  std::vector<u8> tables = std::vector<u8>(kBlendBlockSize);
  Page() {
    SetSpriteLayout(2);
    BuildBlendTables(tables.data(), tables.data() + kScaleTableSize);
    SetShadowCount(4);
    const u8* begin = reinterpret_cast<const u8*>(pixels.data());
    SetSpriteBounds(begin, begin + pixels.size() * 2 - 1600);
    SetSpriteBlock(begin, begin + pixels.size() * 2);
  }
};

// A 200 x 200 palette sprite: `runLength` pixels per run (1: every pixel its
// own code), indices cycling through `firstIndex`..`lastIndex`.
std::vector<u8> MakeSprite(int runLength, int firstIndex, int lastIndex) {
  // The sprite is a 521-byte header followed by pixel data. The header holds 256 two-byte palette
  // entries, then x and y offsets (5000 each) at 512 and 514, the marker at 516, and width and
  // height at 517 and 519. put16 writes each 16-bit value low byte first.
  std::vector<u8> s(521);
  for (int i = 0; i < 256; ++i) {
    s[2 * i] = static_cast<u8>(i * 37);
    s[2 * i + 1] = static_cast<u8>(i * 11);
  }
  auto put16 = [&](std::size_t at, u16 v) {
    s[at] = static_cast<u8>(v);
    s[at + 1] = static_cast<u8>(v >> 8);
  };
  put16(512, 5000);
  put16(514, 5000);
  s[516] = 0x01;  // marker: index 1 is never drawn
  put16(517, kW);
  put16(519, kH);
  int index = firstIndex;
  // A run of n > 1 is three bytes: marker, count, index. For example, runLength 200 gives 40000 /
  // 200 = 200 runs, or 600 bytes. The count is a single byte, so runs must stay at or below 255.
  // With runLength 1 each pixel is one raw index byte, 40000 in all.
  for (int left = kW * kH; left > 0;) {
    const int n = std::min(runLength, left);
    if (runLength == 1) {
      s.push_back(static_cast<u8>(index));
    } else {
      s.push_back(0x01);
      s.push_back(static_cast<u8>(n));
      s.push_back(static_cast<u8>(index));
    }
    left -= n;
    // Indices wrap from lastIndex back to firstIndex: for 2..250, that is 249 values repeating. A
    // firstIndex of 2 or more keeps raw pixels from equalling the marker byte 0x01.
    index = index == lastIndex ? firstIndex : index + 1;
  }
  return s;
}

template <typename Draw>
void RunSprite(benchmark::State& state, const std::vector<u8>& sprite, Draw draw) {
  Page page;
  // The screen window starts 480 rows down the page. Drawing at (100, 100) covers page rows 580 to
  // 779 and columns 100 to 299.
  u16* screen = page.pixels.data() + 480 * kPitch;
  for (auto _ : state) {
    draw(100, 100, ByteSpan(sprite), screen);
    benchmark::ClobberMemory();
  }
  // Each iteration counts 200 x 200 = 40000 pixels at two bytes each.
  state.SetItemsProcessed(state.iterations() * kW * kH);  // pixels
  state.SetBytesProcessed(state.iterations() * kW * kH * 2);
}

void BM_SpriteOpaqueLongRuns(benchmark::State& state) {
  const auto s = MakeSprite(200, 2, 250);
  RunSprite(state, s, [](i32 x, i32 y, ByteSpan p, u16* d) { DrawPaletteSprite(x, y, p, d, kPitch); });
}
BENCHMARK(BM_SpriteOpaqueLongRuns);

void BM_SpriteOpaqueShortRuns(benchmark::State& state) {
  const auto s = MakeSprite(1, 2, 250);
  RunSprite(state, s, [](i32 x, i32 y, ByteSpan p, u16* d) { DrawPaletteSprite(x, y, p, d, kPitch); });
}
BENCHMARK(BM_SpriteOpaqueShortRuns);

void BM_SpriteShadowed(benchmark::State& state) {
  const auto s = MakeSprite(1, 240, 255);  // colours and all four shadow indices
  RunSprite(state, s, [](i32 x, i32 y, ByteSpan p, u16* d) { DrawPaletteSpriteShadowed(x, y, p, d, kPitch); });
}
BENCHMARK(BM_SpriteShadowed);

void BM_SpriteAdd(benchmark::State& state) {
  const auto s = MakeSprite(1, 2, 250);
  RunSprite(state, s, [](i32 x, i32 y, ByteSpan p, u16* d) { DrawPaletteSpriteAdd(x, y, p, d, kPitch); });
}
BENCHMARK(BM_SpriteAdd);

void BM_SpriteAlpha(benchmark::State& state) {
  const auto s = MakeSprite(1, 2, 250);
  RunSprite(state, s, [](i32 x, i32 y, ByteSpan p, u16* d) { DrawPaletteSpriteAlpha(x, y, p, d, kPitch, 40); });
}
BENCHMARK(BM_SpriteAlpha);

void BM_FadeRectScreenWindow(benchmark::State& state) {
  Page page;
  u16* screen = page.pixels.data() + 480 * kPitch;
  for (auto _ : state) {
    // Fades the whole 640 x 480 window, the same area the present benchmark copies.
    FadeRect(0, 0, 640, 480, screen, kPitch, 3);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 640 * 480);
  state.SetBytesProcessed(state.iterations() * 640 * 480 * 2);
}
BENCHMARK(BM_FadeRectScreenWindow);

// memcpy of the same bytes: a sprite's 200 x 200 pixels and the screen window.
void BM_MemcpySpriteBytes(benchmark::State& state) {
  // A contiguous copy of 80000 bytes, with no pitch and no decoding.
  std::vector<u8> a(kW * kH * 2, 1), b(kW * kH * 2);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
  state.SetBytesProcessed(state.iterations() * kW * kH * 2);
}
BENCHMARK(BM_MemcpySpriteBytes);

// The same bytes as rows of the sprite on the page: the ideal opaque blit.
void BM_MemcpySpriteRows(benchmark::State& state) {
  Page page;
  std::vector<u16> src(kW * kH, 7);
  u16* screen = page.pixels.data() + 480 * kPitch;
  for (auto _ : state) {
    // Each of the 200 rows copies 400 bytes at a stride of 1280 pixels, to the same spot a sprite
    // drawn at (100, 100) would cover.
    for (int r = 0; r < kH; ++r)
      std::memcpy(screen + (100 + r) * kPitch + 100, src.data() + r * kW, kW * 2);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
  state.SetBytesProcessed(state.iterations() * kW * kH * 2);
}
BENCHMARK(BM_MemcpySpriteRows);

void BM_MemcpyScreenBytes(benchmark::State& state) {
  // 640 x 480 x 2 = 614400 bytes, the screen window's size.
  std::vector<u8> a(640 * 480 * 2, 1), b(640 * 480 * 2);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 640 * 480);
  state.SetBytesProcessed(state.iterations() * 640 * 480 * 2);
}
BENCHMARK(BM_MemcpyScreenBytes);

}  // namespace
