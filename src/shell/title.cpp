#include "shell/title.h"

#include "core/clock.h"
#include "gfx/pixel_layout.h"
#include "gfx/screen.h"
#include "shell/app.h"
#include "shell/input.h"
#include "shell/modes.h"

namespace velqara {
namespace {

void PlaceholderFrame() {
  if (pagePixels == nullptr) return;
  u16* window = pagePixels + kScreenWindowOffset / 2;
  const u32 t = TimeGetTime();
  // A diagonal gradient from deep blue to warm orange.
  for (u32 y = 0; y < kScreenHeight; ++y) {
    u16* row = window + y * (kPagePitch / 2);
    for (u32 x = 0; x < kScreenWidth; ++x) {
      const u32 k = (x + y) * 255 / (kScreenWidth + kScreenHeight - 2);
      row[x] = static_cast<u16>(PackColour(32 + k * 3 / 4, 24 + k / 2, 96 - k * 80 / 255));
    }
  }
  // A band that sweeps down once every four seconds.
  const u32 band = (t / 16) % kScreenHeight;
  for (u32 y = band; y < band + 8 && y < kScreenHeight; ++y) {
    u16* row = window + y * (kPagePitch / 2);
    for (u32 x = 0; x < kScreenWidth; ++x) row[x] = static_cast<u16>(PackColour(240, 220, 160));
  }
  // A cross-hair marker under the mouse, drawn inside the screen window.
  const u16 white = static_cast<u16>(PackColour(255, 255, 255));
  const u16 red = static_cast<u16>(PackColour(220, 30, 30));
  for (i32 d = -12; d <= 12; ++d) {
    for (i32 w = -1; w <= 1; ++w) {
      const u16 c = (w == 0) ? red : white;
      const i32 hx = cursorPointX + d, hy = cursorPointY + w;
      const i32 vx = cursorPointX + w, vy = cursorPointY + d;
      if (hx >= 0 && hx < 640 && hy >= 0 && hy < 480) window[hy * 1280 + hx] = c;
      if (vx >= 0 && vx < 640 && vy >= 0 && vy < 480) window[vy * 1280 + vx] = c;
    }
  }
}

}  // namespace

void TitleInit() {
  static const bool named = (RegisterModeName(&PlaceholderFrame, "Placeholder"), true);
  (void)named;
  frameCallback = &PlaceholderFrame;
  PlaceholderFrame();
}

void ReleaseTitleMenu() {}

}  // namespace velqara
