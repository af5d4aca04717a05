/*
 * Draws panels, bevelled bars, translucent frames and lines onto a caller's 16-bit pixel block.
 * Each shape is a function giving a shade code per (column, row); DrawShape walks the rows through
 * ForSpan, which hands over only the visible part of each row, and a mixing function combines the
 * shade's colour with the destination pixel. The shade colours are derived once per call from one
 * base colour by halving and quartering its channels. Lines instead plot single points through
 * PixelInBlock, skipping those outside the block.
 */
#include "gfx/panels.h"

#include <cstdlib>

#include "gfx/sprite.h"
#include "gfx/sprite_detail.h"

namespace velqara {

using namespace spritedetail;

namespace {

struct Shades {
  u16 f, h, q, t;
};

Shades MakeShades(u16 f, const Channels& c) {
  Shades s;
  s.f = f;
  // Halving shifts the whole pixel and masks off bits that crossed into a neighbouring channel;
  // the quarter is taken channel by channel instead.
  s.h = static_cast<u16>((f >> 1) & c.halfMask);
  u32 q = 0;
  for (int k = 0; k < 3; ++k) q |= (((f & c.mask[k]) >> c.shift[k]) >> 2) << c.shift[k];
  s.q = static_cast<u16>(q);
  s.t = static_cast<u16>(s.h + s.q);  // no channel can overflow: c/2 + c/4 <= c
  return s;
}

// Shade codes of one pixel of a shape.
enum Shade : u8 { kNone, kF, kH, kQ, kT, kHalve };

// Draws a shape whose shade at (col, row) `shadeAt` tells; `mix` blends the
// shade into the destination.
template <typename ShadeAt, typename Mix>
void DrawShape(i32 x, i32 y, i32 width, i32 height, u16* dest, i32 pitch, const ShadeAt& shadeAt,
               const Mix& mix) {
  // Only pixels whose shade is not kNone are touched; `first` is the shape column where the
  // visible part begins, so the shape stays anchored at (x, y) when clipped.
  if (width <= 0 || height <= 0) return;
  for (i32 row = 0; row < height; ++row) {
    ForSpan(dest, pitch, x, y + row, width, [&](u16* p, u32 first, u32 n) {
      for (u32 i = 0; i < n; ++i) {
        const Shade s = shadeAt(static_cast<i32>(first + i), row);
        if (s != kNone) p[i] = mix(p[i], s);
      }
    });
  }
}

// The border and interior shades of a panel: F and H, or H and F inverted.
struct PanelShades {
  u16 edge, inside;
  PanelShades(u32 r6, u32 g6, u32 b6, u32 inverted, const Channels& c) {
    const Shades s = MakeShades(Colour6(r6, g6, b6), c);
    edge = inverted ? s.h : s.f;
    inside = inverted ? s.f : s.h;
  }
};

void Panel(i32 x, i32 y, i32 w, i32 h, u16* dest, i32 pitch, u32 r6, u32 g6, u32 b6, u32 inverted,
           i32 border) {
  const Channels c;
  const PanelShades p(r6, g6, b6, inverted, c);
  DrawShape(
      x, y, w, h, dest, pitch,
      [&](i32 col, i32 row) {
        // With w = 10 and border 2, columns 0, 1, 8 and 9, and the matching rows, are border.
        const bool band = row < border || row >= h - border || col < border || col >= w - border;
        return band ? kF : kH;
      },
      [&](u16 d, Shade sh) { return HalfMix(d, sh == kF ? p.edge : p.inside, c); });
}

Shade BevelShade(i32 col, i32 row, i32 w, i32 h) {
  // Rows are tested from the top, so in a bar only 2 rows high, row 1 takes the row-1 pattern
  // rather than the bottom-row one. Top rows and left columns are mostly F, right and bottom edges
  // Q, the interior T, with H where they meet.
  if (row == 0) return col < w - 1 ? kF : kH;
  if (row == 1) return col < w - 2 ? kF : (col == w - 2 ? kH : kQ);
  if (row == h - 1) return col < 1 ? kH : kQ;
  if (row == h - 2) return col < 1 ? kF : (col == 1 ? kH : kQ);
  return col < 2 ? kF : (col < w - 2 ? kT : kQ);
}

u16 ShadeColour(const Shades& s, Shade sh) {
  switch (sh) {
    case kF: return s.f;
    case kH: return s.h;
    case kQ: return s.q;
    // kT and any unlisted code give T.
    default: return s.t;
  }
}

// Points of a line with the 16.16 stepping of the shorter axis.
template <typename Plot>
void StepLine(i32 x1, i32 y1, i32 x2, i32 y2, const Plot& plot) {
  const i64 dx = static_cast<i64>(x2) - x1, dy = static_cast<i64>(y2) - y1;
  const i64 adx = std::llabs(dx), ady = std::llabs(dy);
  const bool xMajor = adx >= ady;
  // n counts both end points and gain is the minor-axis share per point. For (0,0) to (3,1): n =
  // 4, gain = 16384 x 2 = 32768; the accumulator passes 65536 only at the third point, giving
  // (0,0), (1,0), (2,1), (3,1).
  const i64 n = (xMajor ? adx : ady) + 1;
  const i64 minorExtent = xMajor ? ady : adx;
  const i64 gain = (65536 / n) * (minorExtent + 1);
  const i32 sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  i64 x = x1, y = y1, acc = 0;
  for (i64 i = 0; i < n; ++i) {
    if (i > 0) {
      if (xMajor) x += sx;
      else y += sy;
    }
    acc += gain;
    // The test is strictly greater, so reaching exactly 65536 does not step yet.
    if (acc > 65536) {
      acc -= 65536;
      if (xMajor) y += sy;
      else x += sx;
    }
    plot(static_cast<i32>(x), static_cast<i32>(y));
  }
}

}  // namespace

u16 Colour6(u32 r6, u32 g6, u32 b6) {
  r6 &= 63;
  g6 &= 63;
  b6 &= 63;
  // Layout code 0 is 555 and keeps the top 5 bits of each component; otherwise green keeps all 6.
  // (63, 63, 63) gives 0x7FFF or 0xFFFF.
  if (CurrentSpriteLayoutCode() == 0) return static_cast<u16>((r6 >> 1) << 10 | (g6 >> 1) << 5 | (b6 >> 1));
  return static_cast<u16>((r6 >> 1) << 11 | g6 << 5 | (b6 >> 1));
}

void DrawPanel(i32 x, i32 y, i32 w, i32 h, u16* dest, i32 pitch, u32 r6, u32 g6, u32 b6, u32 inverted) {
  Panel(x, y, w, h, dest, pitch, r6, g6, b6, inverted, 2);
}

void DrawPanelThin(i32 x, i32 y, i32 w, i32 h, u16* dest, i32 pitch, u32 r6, u32 g6, u32 b6,
                   u32 inverted) {
  Panel(x, y, w, h, dest, pitch, r6, g6, b6, inverted, 1);
}

void DrawPanelShadowed(i32 x, i32 y, i32 w, i32 h, u16* dest, i32 pitch, u32 r6, u32 g6, u32 b6,
                       u32 inverted) {
  const Channels c;
  const PanelShades p(r6, g6, b6, inverted, c);
  DrawShape(
      x, y, w, h, dest, pitch,
      [&](i32 col, i32 row) {
        // The outer ring halves whatever lies beneath, then two rows and columns of F, then H
        // inside.
        if (row == 0 || row == h - 1 || col == 0 || col == w - 1) return kHalve;
        if (row <= 2 || row >= h - 3 || col <= 2 || col >= w - 3) return kF;
        return kH;
      },
      [&](u16 d, Shade sh) {
        if (sh == kHalve) return static_cast<u16>((d >> 1) & c.halfMask);
        return HalfMix(d, sh == kF ? p.edge : p.inside, c);
      });
}

void DrawBevelBar(i32 x, i32 y, i32 w, i32 h, u16* dest, i32 pitch, u32 r6, u32 g6, u32 b6) {
  const Channels c;
  const Shades s = MakeShades(Colour6(r6, g6, b6), c);
  DrawShape(
      x, y, w, h, dest, pitch, [&](i32 col, i32 row) { return BevelShade(col, row, w, h); },
      [&](u16 d, Shade sh) { return HalfMix(d, ShadeColour(s, sh), c); });
}

// The last three parameters are ignored.
void DrawSolidBevel(i32 x, i32 y, i32 w, i32 h, u16* dest, i32 pitch, u32 r6, u32 g6, u32 b6, i32,
                    i32, i32) {
  const Channels c;
  const Shades s = MakeShades(Colour6(r6, g6, b6), c);
  DrawShape(
      x, y, w, h, dest, pitch, [&](i32 col, i32 row) { return BevelShade(col, row, w, h); },
      [&](u16, Shade sh) { return ShadeColour(s, sh); });
}

void DrawTranslucentFrame(i32 x, i32 y, i32 w, i32 h, i32 thickness, u32 rgb, u16* dest, i32 pitch,
                          u32 level) {
  if (ScaleTable() == nullptr) return;
  // Thickness is clamped to half the size, compared in 64 bits so a huge thickness cannot
  // overflow: w = 5 with thickness 3 gives 2 columns per side.
  const i32 across = 2 * static_cast<i64>(thickness) >= w ? w / 2 : thickness;
  const i32 down = 2 * static_cast<i64>(thickness) >= h ? h / 2 : thickness;
  const u32 l = level & 63;
  // The colour is scaled by l and each destination pixel by 63 - l, and the two scaled pixels are
  // added.
  const u16 colourPart = ScaledPixels(l)[static_cast<u16>(PackColour24(rgb))];
  const ScaledRow destPart = ScaledPixels(63 - l);
  DrawShape(
      x, y, w, h, dest, pitch,
      [&](i32 col, i32 row) {
        const bool band = row < down || row >= h - down || col < across || col >= w - across;
        return band ? kF : kNone;
      },
      [&](u16 d, Shade) { return static_cast<u16>(colourPart + destPart[d]); });
}

void DrawLineSolid(i32 x1, i32 y1, i32 x2, i32 y2, u32 rgb, u16* dest, i32 pitch) {
  if (dest == nullptr) return;
  const u16 colour = static_cast<u16>(PackColour24(rgb));
  StepLine(x1, y1, x2, y2, [&](i32 x, i32 y) {
    // Points outside the block are skipped one by one, so a line may leave and re-enter the block.
    if (u16* p = PixelInBlock(dest, pitch, x, y)) *p = colour;
  });
}

void DrawLineAdd(i32 x1, i32 y1, i32 x2, i32 y2, u32 rgb, u16* dest, i32 pitch) {
  if (dest == nullptr) return;
  const Channels c;
  const u16 colour = static_cast<u16>(PackColour24(rgb));
  StepLine(x1, y1, x2, y2, [&](i32 x, i32 y) {
    if (u16* p = PixelInBlock(dest, pitch, x, y)) *p = AddSaturated(*p, colour, c);
  });
}

}  // namespace velqara
