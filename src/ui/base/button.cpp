#include "ui/base/button.h"

#include <cstdint>
#include <optional>

#include "core/clock.h"
#include "core/debug.h"
#include "core/numbered_file.h"
#include "gfx/blend_tables.h"
#include "gfx/draw_page.h"
#include "gfx/pixel_layout.h"
#include "gfx/sprite.h"
#include "ui/data/fonts.h"

namespace velqara {
namespace {

constexpr u32 kFrameMs = 120;
constexpr u32 kAnimationLines = 8;
constexpr i32 kWindowPitch = 1280;

// The label band of a picture button and the label inside it.
constexpr i32 kBandX = 32, kBandY = 16, kBandWidth = 80, kBandHeight = 20;
constexpr i32 kLabelX = 34, kLabelY = 17;
// A list button's numbers after its label.
constexpr i32 kValue1X = 130, kValue2X = 180;

// Highlight of a hot list button, 0x00RRGGBB.
constexpr u32 kHighlight = 0x9C45E7;  // (156, 69, 231)

struct Rgb {
  u32 r, g, b;
};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kRed{255, 32, 32};
constexpr Rgb kPink{250, 200, 250};
constexpr Rgb kGrey{200, 200, 220};
constexpr Rgb kYellow{255, 255, 16};

u16 Pixel(Rgb c) { return static_cast<u16>(PackColour(c.r, c.g, c.b)); }

// Picture buttons know states 0, 1 and 2; anything else behaves as 0.
u16 PictureState(const Button& b) {
  return b.state == kButtonAlternate || b.state == kButtonHot ? b.state : kButtonNormal;
}

// The frames of the button's current state; a count of 0 counts as 1.
u32 StateFrameCount(const Button& b) {
  const u32 n = b.stateFrames[1u + PictureState(b)];
  return n == 0 ? 1 : n;
}

// The printers draw into the current draw page. A button's texts go where
// its pictures go, into the screen window `window`, whichever page is
// current: the window's top-left in the current page's coordinates, or none
// when the window does not lie in that page.
struct Origin {
  i32 x, y;
};
std::optional<Origin> WindowOrigin(const u16* window) {
  const CurrentDrawPage& page = CurrentPage();
  if (window == nullptr || page.pixels == nullptr || page.pitch == 0) return std::nullopt;
  const auto at = reinterpret_cast<std::uintptr_t>(window);
  const auto base = reinterpret_cast<std::uintptr_t>(page.pixels);
  if (at < base) return std::nullopt;
  const std::uintptr_t offset = at - base;
  if (offset / page.pitch >= page.height || offset % page.pitch >= page.width) return std::nullopt;
  return Origin{static_cast<i32>(offset % page.pitch / 2), static_cast<i32>(offset / page.pitch)};
}

void DrawPictureButton(Button& b, i32 x, i32 y, u16* window) {
  const u16 state = PictureState(b);
  u32 index = b.frame;
  if (state == kButtonAlternate) index += b.stateFrames[1];
  if (state == kButtonHot) index += b.stateFrames[1] + b.stateFrames[2];
  b.picture = static_cast<u16>(index);
  // A missing file, or an index past the set, draws no picture.
  if (b.pictures.ready) {
    const ByteSpan picture = b.pictures.Picture(index);
    if (!picture.empty()) DrawPaletteSprite(x, y, picture, window, kWindowPitch);
  }

  // The band pulses about once a second: blue, red under the mouse.
  const u32 phase = TimeGetTime() / 2 % 512;
  const u32 g = phase < 256 ? phase : 511 - phase;
  const u32 colour = state == kButtonHot ? g << 16 : g;
  FillGradientRect(x + kBandX, y + kBandY, kBandWidth, kBandHeight, 0, colour, window, kWindowPitch);

  const auto origin = WindowOrigin(window);
  if (!origin || b.label[0] == 0) return;
  const Rgb ink = state == kButtonHot ? kPink : state == kButtonAlternate ? kRed : kWhite;
  SetColour(printer18, Pixel(ink), 0, 16);
  b.label.back() = 0;
  PrintText(printer18, origin->x + x + kLabelX, origin->y + y + kLabelY, b.label.data());
}

void DrawListButton(Button& b, i32 x, i32 y, u16* window) {
  if (b.visible == 0 || (b.availability != kButtonEnabled && b.availability != kButtonGreyed)) return;
  if (b.state != kButtonNormal && b.state != kButtonHot) return;
  const bool greyed = b.availability == kButtonGreyed;
  Rgb ink = greyed ? kGrey : kWhite;
  if (b.state == kButtonHot) {
    if (greyed)
      FillRect(x - 20, y - 2, b.width, b.height, kHighlight, window, kWindowPitch);
    else
      FillRect(x - 2, y - 2, b.width + 4, b.height + 4, kHighlight, window, kWindowPitch);
    ink = greyed ? kGrey : kYellow;
  }
  const auto origin = WindowOrigin(window);
  if (!origin) return;
  const i32 px = origin->x + x, py = origin->y + y;
  SetColour(printer16, Pixel(ink), 0, 16);
  b.label.back() = 0;
  PrintText(printer16, px, py, b.label.data());
  if (b.value1 != 0) PrintAt(printer16, px + kValue1X, py, "%u", b.value1);
  if (b.value2 != 0) PrintAt(printer16, px + kValue2X, py, "%u", b.value2);
}

}  // namespace

void ResetButton(Button& button) {
  button.lastTick = button.nowTick = TimeGetTime();
  button.availability = kButtonHidden;
  button.picture = 0;
  button.frame = 0;
  button.state = kButtonNormal;
  button.visible = 0;
  button.value1 = button.value2 = 0;
}

bool LoadButtonImages(Button& button, u32 n) {
  if (!LoadImageSetSingle(button.pictures, NumberedFileName("ui\\", "btd", n), CurrentSpriteLayoutCode(), 0)) {
    DebugPrint("Open BUTTON Image Data File Error !");
    return false;
  }
  return true;
}

bool LoadButtonAnimation(Button& button, u32 n) {
  const auto values = ReadAnimationList(NumberedFileName("ui\\", "ani", n), kAnimationLines);
  if (!values) {
    DebugPrint("Open Animation File Error !");
    return false;
  }
  SetButtonStateFrames(button, *values);
  return true;
}

void SetButtonStateFrames(Button& button, std::span<const u8> values) {
  for (std::size_t i = 0; i < button.stateFrames.size(); ++i)
    button.stateFrames[i] = i < values.size() ? values[i] : 0;
}

void AnimateButton(Button& button) {
  if (button.kind != kPictureButton) return;
  button.nowTick = ClockReading(button.lastTick, TimeGetTime());
  if (button.nowTick - button.lastTick < kFrameMs) return;
  button.lastTick = button.nowTick;
  // A frame that reaches or has passed its state's count (the state may
  // have changed under it) starts the state again.
  if (++button.frame >= StateFrameCount(button)) button.frame = 0;
}

void DrawButton(Button& button, i32 x, i32 y, u16* pagePixels) {
  if (pagePixels == nullptr) return;
  if (button.kind == kPictureButton)
    DrawPictureButton(button, x, y, pagePixels);
  else if (button.kind == kListButton)
    DrawListButton(button, x, y, pagePixels);
}

i32 HitTestButtons(Button* const* buttons, u32 count, i32 mx, i32 my) {
  if (buttons == nullptr) return -1;
  const u32 x = static_cast<u16>(mx), y = static_cast<u16>(my);
  i32 hit = -1;
  for (u32 k = 0; k < count; ++k) {
    Button* b = buttons[k];
    if (b == nullptr) continue;
    const bool inside = hit < 0 && b->x <= x && x <= static_cast<u32>(b->x) + b->width && b->y <= y &&
                        y <= static_cast<u32>(b->y) + b->height;
    if (inside) {
      b->state = kButtonHot;
      hit = static_cast<i32>(k);
    } else {
      b->state = kButtonNormal;
    }
  }
  return hit;
}

void FreeButton(Button& button) { button.pictures.Clear(); }

}  // namespace velqara
