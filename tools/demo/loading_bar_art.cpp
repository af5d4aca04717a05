// The loading bar's frame ("Misc\LdBar.tbl" and "Misc\LdBar.dat"): one
// compact picture, drawn by its top-left corner three pixels above and to
// the left of the bar, so that the bar (150 x 20 at most) fills its dark
// trough. A lacquered frame with a gilt bevel and jade studs at the corners.
#include <algorithm>
#include <cmath>

#include "demo/demo.h"

namespace velqara::demo {
namespace {

using content::Rgb;

enum Colour : u8 {
  kClear = 0,
  kInk,
  kGoldDark,
  kGold,
  kGoldLight,
  kGoldShine,
  kLacquer,
  kLacquerLight,
  kJadeDark,
  kJade,
  kJadeLight,
  kTrough0,  // the trough, dark at the top to a little lighter at the bottom
};
constexpr int kTroughShades = 6;

content::Palette555 BarPalette() {
  std::vector<Rgb> colours = {
      {0, 0, 0},       {18, 12, 10},   {120, 78, 30},  {186, 136, 58},  {232, 194, 112}, {255, 240, 186},
      {122, 26, 24},   {184, 58, 46},  {24, 84, 66},   {52, 150, 112},  {150, 222, 184},
  };
  for (int i = 0; i < kTroughShades; ++i) {
    const int k = i * 255 / (kTroughShades - 1);
    colours.push_back({static_cast<u8>(12 + k * 18 / 255), static_cast<u8>(14 + k * 20 / 255), static_cast<u8>(26 + k * 34 / 255)});
  }
  return content::PaletteFromRgb(colours);
}

}  // namespace

content::ImageSetFiles BuildLoadingBarFrame() {
  const int w = kLoadingBarFrameWidth, h = kLoadingBarFrameHeight;
  content::IndexedImage image(static_cast<u32>(w), static_cast<u32>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      u8 c;
      const int edge = std::min({x, y, w - 1 - x, h - 1 - y});
      if (edge == 0) {
        c = kInk;
      } else if (edge <= 2) {
        // The gilt bevel: lit from the upper left.
        const bool lit = (edge == x || edge == y) && !(edge == w - 1 - x || edge == h - 1 - y);
        c = edge == 1 ? (lit ? kGoldLight : kGoldDark) : (lit ? kGold : kGoldDark);
        if (lit && edge == 1 && (x + y) % 11 == 0) c = kGoldShine;
      } else {
        // The trough, with a line of shade under the bevel.
        const int row = y - 3;
        c = static_cast<u8>(kTrough0 + std::clamp(row * kTroughShades / 20, 0, kTroughShades - 1));
        if (y == 3 || x == 3) c = kInk;
      }
      image.at(static_cast<u32>(x), static_cast<u32>(y)) = c;
    }
  // Jade studs on lacquer at the four corners, lying over the bevel.
  for (auto [cx, cy] : {std::pair{2, 2}, {w - 3, 2}, {2, h - 3}, {w - 3, h - 3}})
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const int x = cx + dx, y = cy + dy, r = std::abs(dx) + std::abs(dy);
        if (x < 0 || y < 0 || x >= w || y >= h || r > 2) continue;
        u8 c = r == 2 ? kLacquer : (r == 1 ? (dx < 0 || dy < 0 ? kJadeLight : kJadeDark) : kJade);
        if (r == 2 && (dx < 0 || dy < 0)) c = kLacquerLight;
        image.at(static_cast<u32>(x), static_cast<u32>(y)) = c;
      }
  // Small gilt knots at the middle of the long sides.
  for (int x = w / 2 - 3; x <= w / 2 + 3; ++x) {
    image.at(static_cast<u32>(x), 0) = kGoldDark;
    image.at(static_cast<u32>(x), static_cast<u32>(h - 1)) = kGoldDark;
    if (std::abs(x - w / 2) <= 1) {
      image.at(static_cast<u32>(x), 1) = kGoldShine;
      image.at(static_cast<u32>(x), static_cast<u32>(h - 2)) = kGold;
    }
  }
  const content::SetPicture pictures[] = {{content::EncodeCompactSprite(image, BarPalette()), false}};
  return content::BuildImageSetPair(pictures);
}

}  // namespace velqara::demo
