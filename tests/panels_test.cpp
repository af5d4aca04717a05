// Panels, bars and frames; lines; the built-in and registered text, number
// fonts and number text; rectangle copies, cuts and stretches; dimmed and
// added pictures; story pictures in clip targets; the battle's draw list;
// and the whole-screen fades.
//
// Every drawing test paints a small destination inside a larger buffer whose
// guard pixels must survive, and compares the whole destination with a
// picture worked out from the drawing rules, channel by channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/bytes.h"
#include "gfx/blend_tables.h"
#include "gfx/builtin_font.h"
#include "gfx/image_formats.h"
#include "gfx/panels.h"
#include "gfx/picture_ops.h"
#include "gfx/screen.h"
#include "gfx/sprite.h"
#include "gfx/text.h"
#include "gfx/transitions.h"

namespace velqara {
namespace {

// ------------------------------------------------------------------ colours

constexpr u32 kLayouts[] = {kLayout555, kLayout565};

const char* LayoutName(u32 layout) { return layout == kLayout555 ? "555" : "565"; }

// A pixel by its channel values in the layout (5 or 6 bits).
struct Rgb {
  u32 r, g, b;
};

u32 GreenMax(u32 layout) { return layout == kLayout555 ? 31 : 63; }

u16 Pack(u32 layout, Rgb c) {
  return static_cast<u16>(layout == kLayout555 ? (c.r << 10 | c.g << 5 | c.b) : (c.r << 11 | c.g << 5 | c.b));
}

Rgb Unpack(u32 layout, u16 p) {
  if (layout == kLayout555) return {(p >> 10) & 31u, (p >> 5) & 31u, p & 31u};
  return {(p >> 11) & 31u, (p >> 5) & 63u, p & 31u};
}

// Applies f(a, b, channel maximum) to each channel pair.
template <typename F>
u16 Channelwise(u32 layout, u16 a, u16 b, const F& f) {
  const Rgb x = Unpack(layout, a), y = Unpack(layout, b);
  return Pack(layout, {f(x.r, y.r, 31u), f(x.g, y.g, GreenMax(layout)), f(x.b, y.b, 31u)});
}

u16 Mean(u32 layout, u16 d, u16 s) {
  return Channelwise(layout, d, s, [](u32 a, u32 b, u32) { return (a + b) >> 1; });
}
u16 Halved(u32 layout, u16 d) {
  return Channelwise(layout, d, d, [](u32 a, u32, u32) { return a >> 1; });
}
// ((level + 1) x s >> 6) + ((64 - level) x d >> 6) per channel.
u16 AlphaMix(u32 layout, u16 d, u16 s, u32 level) {
  return Channelwise(layout, d, s,
                     [level](u32 a, u32 b, u32) { return (((level + 1) * b) >> 6) + (((64 - level) * a) >> 6); });
}
u16 Saturated(u32 layout, u16 d, u16 s) {
  return Channelwise(layout, d, s, [](u32 a, u32 b, u32 max) { return std::min(a + b, max); });
}
// 0x00RRGGBB in the layout: five bits of each component, six of green in 565.
u16 From24(u32 layout, u32 rgb) {
  const u32 r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return Pack(layout, {r >> 3, layout == kLayout555 ? g >> 3 : g >> 2, b >> 3});
}
// Three 6-bit components: a 5-bit channel keeps the upper five bits.
u16 FromSix(u32 layout, u32 r6, u32 g6, u32 b6) {
  return Pack(layout, {r6 >> 1, layout == kLayout555 ? g6 >> 1 : g6, b6 >> 1});
}

// The destination before drawing: every pixel different, channels from low
// to full so that halving, mixing and saturation all show.
u16 Backdrop(u32 layout, i32 x, i32 y) {
  return Pack(layout, {static_cast<u32>(3 + 5 * x + 7 * y) & 31u,
                       static_cast<u32>(11 + 9 * x + 3 * y) & GreenMax(layout),
                       static_cast<u32>(29 + 2 * x + 13 * y) & 31u});
}

std::string Hex(u32 v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", v);
  return text;
}

// ------------------------------------------------------------------- canvas

// A width x height destination (pitch = width) inside a buffer with guard
// pixels before and after it.
class Canvas {
 public:
  static constexpr i32 kGuardPixels = 64;
  static constexpr u16 kGuard = 0xA5C3;

  Canvas(i32 width, i32 height)
      : w_(width), h_(height), buffer_(static_cast<std::size_t>(width * height + 2 * kGuardPixels), kGuard) {}

  i32 Width() const { return w_; }
  i32 Height() const { return h_; }
  i32 Pitch() const { return w_; }
  u16* Dest() { return buffer_.data() + kGuardPixels; }
  u16& At(i32 x, i32 y) { return Dest()[y * w_ + x]; }

  void PaintBackdrop(u32 layout) {
    for (i32 y = 0; y < h_; ++y)
      for (i32 x = 0; x < w_; ++x) At(x, y) = Backdrop(layout, x, y);
  }
  void Fill(u16 v) { std::fill_n(Dest(), w_ * h_, v); }
  std::vector<u16> Pixels() const {
    return std::vector<u16>(buffer_.begin() + kGuardPixels, buffer_.end() - kGuardPixels);
  }
  bool GuardsIntact() const {
    return std::all_of(buffer_.begin(), buffer_.begin() + kGuardPixels, [](u16 v) { return v == kGuard; }) &&
           std::all_of(buffer_.end() - kGuardPixels, buffer_.end(), [](u16 v) { return v == kGuard; });
  }
  // The sprite operations may write this destination and nothing else.
  void Activate() {
    u16* end = Dest() + w_ * h_;
    SetSpriteBlock(Dest(), end);
    SetSpriteBounds(reinterpret_cast<const u8*>(Dest()), reinterpret_cast<const u8*>(end));
  }

 private:
  i32 w_, h_;
  std::vector<u16> buffer_;
};

::testing::AssertionResult Matches(const Canvas& canvas, const std::vector<u16>& expected) {
  if (!canvas.GuardsIntact()) return ::testing::AssertionFailure() << "a guard pixel changed";
  const std::vector<u16> got = canvas.Pixels();
  std::string report;
  int bad = 0;
  for (i32 y = 0; y < canvas.Height(); ++y)
    for (i32 x = 0; x < canvas.Width(); ++x) {
      const std::size_t i = static_cast<std::size_t>(y * canvas.Width() + x);
      if (got[i] == expected[i]) continue;
      if (bad++ < 10)
        report += "  (" + std::to_string(x) + ", " + std::to_string(y) + "): got " + Hex(got[i]) + ", want " +
                  Hex(expected[i]) + "\n";
    }
  if (bad) return ::testing::AssertionFailure() << bad << " pixels differ:\n" << report;
  return ::testing::AssertionSuccess();
}

// ------------------------------------------------------------------ fixture

// Blend tables built for the layout in use, a clean sprite state afterwards.
class GfxTest : public ::testing::Test {
 protected:
  static u8* TableBlock() {
    static std::array<u8, kBlendBlockSize> block;
    return block.data();
  }
  // The add tables follow the layout, so they are rebuilt with it.
  static void UseLayout(u32 layout) {
    SetSpriteLayout(layout);
    BuildBlendTables(TableBlock(), TableBlock() + kScaleTableSize);
    SetShadowCount(4);
  }
  void SetUp() override { UseLayout(kLayout565); }
  void TearDown() override {
    SetSpriteBlock(nullptr, nullptr);
    SetSpriteBounds(nullptr, nullptr);
    SetSpriteLayout(kLayout565);
    RegisterTextFont({});
    for (u32 n = 0; n < 5; ++n) RegisterNumberFont(nullptr, n);
  }

  // A backdrop-painted canvas in `layout`, made the sprite destination.
  static Canvas Painted(u32 layout, i32 width, i32 height) {
    UseLayout(layout);
    Canvas c(width, height);
    c.PaintBackdrop(layout);
    return c;
  }
};

// =================================================================== panels

class PanelsShape : public GfxTest {};

// Shade letters of a shape drawn at (x, y): '.' untouched, 'h' the
// destination halved, F, H, Q, T a shade of the colour.
struct Shape {
  i32 x, y;
  std::vector<std::string> rows;
};

struct Shades {
  u16 f, h, q, t;
};

Shades ShadesOf(u32 layout, u32 r6, u32 g6, u32 b6) {
  const Rgb f = Unpack(layout, FromSix(layout, r6, g6, b6));
  const Rgb h{f.r / 2, f.g / 2, f.b / 2}, q{f.r / 4, f.g / 4, f.b / 4};
  return {Pack(layout, f), Pack(layout, h), Pack(layout, q), Pack(layout, {h.r + q.r, h.g + q.g, h.b + q.b})};
}

std::vector<u16> ShapeOver(const Canvas& before, u32 layout, const Shape& s, const Shades& sh, bool opaque) {
  std::vector<u16> px = before.Pixels();
  for (std::size_t row = 0; row < s.rows.size(); ++row)
    for (std::size_t col = 0; col < s.rows[row].size(); ++col) {
      const char c = s.rows[row][col];
      if (c == '.') continue;
      u16& d = px[(s.y + row) * before.Width() + s.x + col];
      if (c == 'h') {
        d = Halved(layout, d);
        continue;
      }
      const u16 shade = c == 'F' ? sh.f : c == 'H' ? sh.h : c == 'Q' ? sh.q : sh.t;
      d = opaque ? shade : Mean(layout, d, shade);
    }
  return px;
}

using PanelFn = void (*)(i32, i32, i32, i32, u16*, i32, u32, u32, u32, u32);

struct PanelCase {
  const char* name;
  PanelFn draw;
  u32 inverted;
  Shape shape;
};

TEST_F(PanelsShape, BordersAndInteriorsOfEveryPanelInBothLayouts) {
  const PanelCase cases[] = {
      {"panel", DrawPanel, 0,
       {3, 2, {"FFFFFFFF", "FFFFFFFF", "FFHHHHFF", "FFHHHHFF", "FFFFFFFF", "FFFFFFFF"}}},
      {"panel inverted", DrawPanel, 1,
       {3, 2, {"HHHHHHHH", "HHHHHHHH", "HHFFFFHH", "HHFFFFHH", "HHHHHHHH", "HHHHHHHH"}}},
      {"panel inverted by any non-zero", DrawPanel, 7, {1, 1, {"HHHHH", "HHHHH", "HHFHH", "HHHHH", "HHHHH"}}},
      {"thin", DrawPanelThin, 0, {4, 3, {"FFFFFFF", "FHHHHHF", "FHHHHHF", "FHHHHHF", "FFFFFFF"}}},
      {"thin inverted", DrawPanelThin, 1, {4, 3, {"HHHHHHH", "HFFFFFH", "HFFFFFH", "HFFFFFH", "HHHHHHH"}}},
      {"shadowed", DrawPanelShadowed, 0,
       {2, 1,
        {"hhhhhhhhhh", "hFFFFFFFFh", "hFFFFFFFFh", "hFFHHHHFFh", "hFFHHHHFFh", "hFFHHHHFFh", "hFFFFFFFFh",
         "hFFFFFFFFh", "hhhhhhhhhh"}}},
      // Tiny sizes: each pixel follows the band rule, so the bands cover all.
      {"panel 3 x 6", DrawPanel, 0, {1, 1, {"FFF", "FFF", "FFF", "FFF", "FFF", "FFF"}}},
      {"thin 2 x 2", DrawPanelThin, 0, {5, 5, {"FF", "FF"}}},
      {"shadowed 3 x 3", DrawPanelShadowed, 0, {5, 5, {"hhh", "hFh", "hhh"}}},
      {"shadowed 5 x 6", DrawPanelShadowed, 0, {5, 5, {"hhhhh", "hFFFh", "hFFFh", "hFFFh", "hFFFh", "hhhhh"}}},
  };
  for (const u32 layout : kLayouts) {
    for (const PanelCase& pc : cases) {
      SCOPED_TRACE(std::string(LayoutName(layout)) + " " + pc.name);
      Canvas canvas = Painted(layout, 24, 16);
      canvas.Activate();
      const Shape& s = pc.shape;
      const std::vector<u16> expected = ShapeOver(canvas, layout, s, ShadesOf(layout, 0x3F, 0x2B, 0x1A), false);
      pc.draw(s.x, s.y, static_cast<i32>(s.rows[0].size()), static_cast<i32>(s.rows.size()), canvas.Dest(),
              canvas.Pitch(), 0x3F, 0x2B, 0x1A, pc.inverted);
      EXPECT_TRUE(Matches(canvas, expected));
    }
  }
}

// The loading bar's four shades; row height - 2 of a 10-wide bar holds
// exactly F, H and eight Q, and nothing past the bar is touched.
TEST_F(PanelsShape, BevelBarMixedAndSolidBevelOpaque) {
  const Shape bar{2, 3, {"FFFFFFFFFH", "FFFFFFFFHQ", "FFTTTTTTQQ", "FFTTTTTTQQ", "FHQQQQQQQQ", "HQQQQQQQQQ"}};
  const Shape flat{6, 9, {"FFFFFFFFFH", "FFFFFFFFHQ", "FHQQQQQQQQ", "HQQQQQQQQQ"}};  // no middle rows
  for (const u32 layout : kLayouts) {
    for (const Shape* s : {&bar, &flat}) {
      for (const bool solid : {false, true}) {
        SCOPED_TRACE(std::string(LayoutName(layout)) + (solid ? " solid" : " bar") + " height " +
                     std::to_string(s->rows.size()));
        Canvas canvas = Painted(layout, 24, 16);
        canvas.Activate();
        const std::vector<u16> expected = ShapeOver(canvas, layout, *s, ShadesOf(layout, 0x3F, 0x2B, 0x1A), solid);
        const i32 w = static_cast<i32>(s->rows[0].size()), h = static_cast<i32>(s->rows.size());
        if (solid)
          DrawSolidBevel(s->x, s->y, w, h, canvas.Dest(), canvas.Pitch(), 0x3F, 0x2B, 0x1A, 0, 0, -1);
        else
          DrawBevelBar(s->x, s->y, w, h, canvas.Dest(), canvas.Pitch(), 0x3F, 0x2B, 0x1A);
        EXPECT_TRUE(Matches(canvas, expected));
      }
    }
  }
}

TEST_F(PanelsShape, TranslucentFrameBandsClampedAndInsideUntouched) {
  struct FrameCase {
    const char* name;
    i32 thickness;
    u32 level;
    Shape shape;  // 'F': mixed with the colour
  };
  const std::vector<std::string> full12(12, "FFFFFFFFFFFF");
  const FrameCase cases[] = {
      // Thickness 10 on 12 x 12 is clamped to 6: all 144 pixels are mixed.
      {"thick", 10, 40, {5, 2, full12}},
      {"thin, level taken & 63", 2, 64 + 17,
       {3, 4, {"FFFFFFFFFF", "FFFFFFFFFF", "FF......FF", "FF......FF", "FF......FF", "FF......FF", "FFFFFFFFFF",
               "FFFFFFFFFF"}}},
      // Width 7: twice 4 is not below it, so the sides are 3 wide and the
      // middle column stays; the height of 10 keeps bands of 4.
      {"odd width", 4, 63,
       {8, 3, {"FFFFFFF", "FFFFFFF", "FFFFFFF", "FFFFFFF", "FFF.FFF", "FFF.FFF", "FFFFFFF", "FFFFFFF", "FFFFFFF",
               "FFFFFFF"}}},
      {"thickness 1", 1, 0, {2, 2, {"FFFF", "F..F", "F..F", "FFFF"}}},
  };
  const u32 colour = 0x00C08040;
  for (const u32 layout : kLayouts) {
    for (const FrameCase& fc : cases) {
      SCOPED_TRACE(std::string(LayoutName(layout)) + " " + fc.name);
      Canvas canvas = Painted(layout, 24, 16);
      canvas.Activate();
      std::vector<u16> expected = canvas.Pixels();
      const Shape& s = fc.shape;
      for (std::size_t row = 0; row < s.rows.size(); ++row)
        for (std::size_t col = 0; col < s.rows[row].size(); ++col) {
          if (s.rows[row][col] != 'F') continue;
          u16& d = expected[(s.y + row) * 24 + s.x + col];
          d = AlphaMix(layout, d, From24(layout, colour), fc.level & 63);
        }
      DrawTranslucentFrame(s.x, s.y, static_cast<i32>(s.rows[0].size()), static_cast<i32>(s.rows.size()),
                           fc.thickness, colour, canvas.Dest(), canvas.Pitch(), fc.level);
      EXPECT_TRUE(Matches(canvas, expected));
    }
  }
}

// ==================================================================== lines

class PanelsLine : public GfxTest {};

struct LineCase {
  const char* name;
  i32 x1, y1, x2, y2;
  std::vector<std::pair<i32, i32>> points;  // in drawing order
};

// Points worked out from the 16.16 stepping: n = longer extent + 1, the
// accumulator gains floor(65536 / n) x (shorter extent + 1) per point and
// moves the shorter axis when it passes 65536.
const std::vector<LineCase>& LineCases() {
  static const std::vector<LineCase> cases = {
      {"horizontal", 2, 3, 9, 3, {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 3}, {8, 3}, {9, 3}}},
      {"horizontal leftward", 9, 5, 2, 5, {{9, 5}, {8, 5}, {7, 5}, {6, 5}, {5, 5}, {4, 5}, {3, 5}, {2, 5}}},
      {"vertical", 4, 1, 4, 12,
       {{4, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 5}, {4, 6}, {4, 7}, {4, 8}, {4, 9}, {4, 10}, {4, 11}, {4, 12}}},
      {"vertical upward", 6, 12, 6, 9, {{6, 12}, {6, 11}, {6, 10}, {6, 9}}},
      {"single point", 7, 7, 7, 7, {{7, 7}}},
      {"45 degrees down-right", 0, 0, 5, 5, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}},
      {"45 degrees down-left", 5, 0, 0, 5, {{5, 0}, {4, 1}, {3, 2}, {2, 3}, {1, 4}, {0, 5}}},
      {"45 degrees up-right", 0, 5, 5, 0, {{0, 5}, {1, 4}, {2, 3}, {3, 2}, {4, 1}, {5, 0}}},
      {"45 degrees up-left", 10, 10, 6, 6, {{10, 10}, {9, 9}, {8, 8}, {7, 7}, {6, 6}}},
      {"shallow down-right", 0, 0, 10, 3,
       {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {7, 2}, {8, 3}, {9, 3}, {10, 3}}},
      {"shallow up-left", 10, 3, 0, 0,
       {{10, 3}, {9, 3}, {8, 2}, {7, 2}, {6, 2}, {5, 1}, {4, 1}, {3, 1}, {2, 0}, {1, 0}, {0, 0}}},
      {"shallow up-right", 0, 3, 10, 0,
       {{0, 3}, {1, 3}, {2, 2}, {3, 2}, {4, 2}, {5, 1}, {6, 1}, {7, 1}, {8, 0}, {9, 0}, {10, 0}}},
      {"shallow down-left", 10, 0, 0, 3,
       {{10, 0}, {9, 0}, {8, 1}, {7, 1}, {6, 1}, {5, 2}, {4, 2}, {3, 2}, {2, 3}, {1, 3}, {0, 3}}},
      // The accumulator reaches exactly 65536 on the last point: no step.
      {"shallow, exact 65536", 0, 0, 7, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {7, 2}}},
      {"steep down-right", 1, 0, 4, 10,
       {{1, 0}, {1, 1}, {2, 2}, {2, 3}, {2, 4}, {3, 5}, {3, 6}, {3, 7}, {4, 8}, {4, 9}, {4, 10}}},
      {"steep up-left", 4, 10, 1, 0,
       {{4, 10}, {4, 9}, {3, 8}, {3, 7}, {3, 6}, {2, 5}, {2, 4}, {2, 3}, {1, 2}, {1, 1}, {1, 0}}},
      {"steep down-left", 4, 0, 1, 10,
       {{4, 0}, {4, 1}, {3, 2}, {3, 3}, {3, 4}, {2, 5}, {2, 6}, {2, 7}, {1, 8}, {1, 9}, {1, 10}}},
      {"steep up-right", 1, 10, 4, 0,
       {{1, 10}, {1, 9}, {2, 8}, {2, 7}, {2, 6}, {3, 5}, {3, 4}, {3, 3}, {4, 2}, {4, 1}, {4, 0}}},
  };
  return cases;
}

TEST_F(PanelsLine, SolidLinesSetExactlyTheSteppedPointsEndingAtTheEndPoint) {
  const i32 ox = 3, oy = 2;  // keeps every line inside the 24 x 16 destination
  for (const LineCase& lc : LineCases()) {
    SCOPED_TRACE(lc.name);
    ASSERT_EQ(lc.points.front(), std::make_pair(lc.x1, lc.y1));
    ASSERT_EQ(lc.points.back(), std::make_pair(lc.x2, lc.y2));
    Canvas canvas = Painted(kLayout565, 24, 16);
    canvas.Activate();
    std::vector<u16> expected = canvas.Pixels();
    for (const auto& [x, y] : lc.points) expected[(y + oy) * 24 + x + ox] = 0xF81F;
    DrawLineSolid(lc.x1 + ox, lc.y1 + oy, lc.x2 + ox, lc.y2 + oy, 0x00FF00FF, canvas.Dest(), canvas.Pitch());
    EXPECT_TRUE(Matches(canvas, expected));
  }
}

TEST_F(PanelsLine, AddLinesSaturateEachChannel) {
  const u32 colour = 0x00806040;
  for (const u32 layout : kLayouts) {
    for (const LineCase* lc : {&LineCases()[0], &LineCases()[9], &LineCases()[15]}) {
      SCOPED_TRACE(std::string(LayoutName(layout)) + " " + lc->name);
      Canvas canvas = Painted(layout, 24, 16);
      canvas.Activate();
      std::vector<u16> expected = canvas.Pixels();
      for (const auto& [x, y] : lc->points) {
        u16& d = expected[(y + 4) * 24 + x + 8];
        d = Saturated(layout, d, From24(layout, colour));
      }
      DrawLineAdd(lc->x1 + 8, lc->y1 + 4, lc->x2 + 8, lc->y2 + 4, colour, canvas.Dest(), canvas.Pitch());
      EXPECT_TRUE(Matches(canvas, expected));
    }
  }
  // Full channels stay full; nothing wraps into the next channel.
  UseLayout(kLayout565);
  Canvas canvas(24, 16);
  canvas.Fill(0xFFFF);
  canvas.Activate();
  DrawLineAdd(0, 0, 23, 0, 0x00FFFFFF, canvas.Dest(), canvas.Pitch());
  EXPECT_TRUE(Matches(canvas, std::vector<u16>(24 * 16, 0xFFFF)));
}

// ===================================================================== text

class Text : public GfxTest {};

// The glyph bits of a text, placed: the colour of each set bit and whether
// it came from a double-byte glyph.
class Ink {
 public:
  Ink(i32 w, i32 h) : w_(w), h_(h), colour_(static_cast<std::size_t>(w * h)), wide_(static_cast<std::size_t>(w * h)) {}

  // A built-in glyph: rows 0..14, 8 bits, most significant leftmost.
  void Single(i32 x, i32 y, u8 code, const std::function<u16(i32)>& rowColour) {
    for (i32 r = 0; r < 15; ++r)
      for (i32 b = 0; b < 8; ++b)
        if (kBuiltinFont[16 * code + r] & (0x80 >> b)) Set(x + b, y + r, rowColour(r), false);
  }
  // A registered glyph of 30 bytes: rows 0..13, 16 bits.
  void Double(i32 x, i32 y, const u8* glyph, u16 colour) {
    for (i32 r = 0; r < 14; ++r) {
      const u32 bits = static_cast<u32>(glyph[2 * r] << 8 | glyph[2 * r + 1]);
      for (i32 b = 0; b < 16; ++b)
        if (bits & (0x8000u >> b)) Set(x + b, y + r, colour, true);
    }
  }

  // The hard shadow: every set bit in its colour; a pixel right of or below
  // one gets 1; a pixel only below-right of one gets 1 (single-byte) or 0
  // (double-byte).
  std::vector<u16> Hard(const Canvas& before) const {
    std::vector<u16> px = before.Pixels();
    for (i32 y = 0; y < h_; ++y)
      for (i32 x = 0; x < w_; ++x) {
        u16& d = px[static_cast<std::size_t>(y * w_ + x)];
        if (const auto c = At(x, y)) d = *c;
        else if (At(x - 1, y) || At(x, y - 1)) d = 1;
        else if (At(x - 1, y - 1)) d = Wide(x - 1, y - 1) ? 0 : 1;
      }
    return px;
  }
  // The soft shadow: a pixel right of and/or below set bits is halved once
  // for each.
  std::vector<u16> Soft(const Canvas& before, u32 layout) const {
    std::vector<u16> px = before.Pixels();
    for (i32 y = 0; y < h_; ++y)
      for (i32 x = 0; x < w_; ++x) {
        u16& d = px[static_cast<std::size_t>(y * w_ + x)];
        if (const auto c = At(x, y)) {
          d = *c;
          continue;
        }
        if (At(x - 1, y)) d = Halved(layout, d);
        if (At(x, y - 1)) d = Halved(layout, d);
      }
    return px;
  }

 private:
  void Set(i32 x, i32 y, u16 c, bool wide) {
    colour_[static_cast<std::size_t>(y * w_ + x)] = c;
    wide_[static_cast<std::size_t>(y * w_ + x)] = wide;
  }
  std::optional<u16> At(i32 x, i32 y) const {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return std::nullopt;
    return colour_[static_cast<std::size_t>(y * w_ + x)];
  }
  bool Wide(i32 x, i32 y) const { return wide_[static_cast<std::size_t>(y * w_ + x)]; }

  i32 w_, h_;
  std::vector<std::optional<u16>> colour_;
  std::vector<bool> wide_;
};

constexpr i32 kTextW = 112, kTextH = 20;

// A 6-bit colour, or none for white (0xFFFF).
struct Six {
  u32 r6, g6, b6;
};

TEST_F(Text, DrawTextWhiteHardShadowEscapesAndControls) {
  struct Drawn {
    char c;
    std::optional<Six> colour;
  };
  struct TextCase {
    const char* name;
    std::string text;
    std::vector<Drawn> drawn;  // one character cell each, 8 pixels apart
  };
  const Six red{0x3F, 0, 0};
  const TextCase cases[] = {
      {"one letter", "A", {{'A', {}}}},
      {"full red escape, eight characters consumed", "/3F0000_AB", {{'A', red}, {'B', red}}},
      {"the game's light red", "/3F2020_Hi", {{'H', Six{0x3F, 0x20, 0x20}}, {'i', Six{0x3F, 0x20, 0x20}}}},
      {"escape mid-text", "A/00003F_B", {{'A', {}}, {'B', Six{0, 0, 0x3F}}}},
      {"escape components masked to 6 bits", "/40FF80_W", {{'W', Six{0, 0x3F, 0}}}},
      {"escape cut short by the end", "/3F20", {{'/', {}}, {'3', {}}, {'F', {}}, {'2', {}}, {'0', {}}}},
      {"lower-case digits", "/3f2020_",
       {{'/', {}}, {'3', {}}, {'f', {}}, {'2', {}}, {'0', {}}, {'2', {}}, {'0', {}}, {'_', {}}}},
      {"no underscore", "/3F2020X",
       {{'/', {}}, {'3', {}}, {'F', {}}, {'2', {}}, {'0', {}}, {'2', {}}, {'0', {}}, {'X', {}}}},
      {"control codes as spaces", "\x01\x08Z", {{' ', {}}, {' ', {}}, {'Z', {}}}},
      // The descender of '|' in row 15 is not drawn: row 15 gets only shadow.
      {"row 15 not drawn", "|g", {{'|', {}}, {'g', {}}}},
  };
  for (const u32 layout : kLayouts) {
    for (const TextCase& tc : cases) {
      SCOPED_TRACE(std::string(LayoutName(layout)) + " " + tc.name);
      Canvas canvas = Painted(layout, kTextW, kTextH);
      canvas.Activate();
      Ink ink(kTextW, kTextH);
      i32 x = 3;
      for (const Drawn& d : tc.drawn) {
        const u16 colour = d.colour ? FromSix(layout, d.colour->r6, d.colour->g6, d.colour->b6) : 0xFFFF;
        ink.Single(x, 2, static_cast<u8>(d.c), [colour](i32) { return colour; });
        x += 8;
      }
      const std::vector<u16> expected = ink.Hard(canvas);
      DrawText(3, 2, tc.text.c_str(), canvas.Dest(), canvas.Pitch());
      EXPECT_TRUE(Matches(canvas, expected));
    }
  }
}

std::vector<u8> TestFont();

// The shadow pixels of a lone bit, spelled out: '`' is a diagonal of single
// bits at (2, 1), (3, 2), (4, 3); glyph 5 401 of the test font has a lone bit
// at (0, 12).
TEST_F(Text, HardShadowOfALoneBitByHand) {
  const std::vector<u8> font = TestFont();
  RegisterTextFont(font);
  Canvas canvas(40, 20);
  canvas.Fill(0x0842);
  canvas.Activate();
  DrawText(1, 1, "`\xC9\x40", canvas.Dest(), canvas.Pitch());
  EXPECT_EQ(canvas.At(5, 4), 0xFFFF);  // the bit at (4, 3)
  EXPECT_EQ(canvas.At(6, 4), 1);       // right
  EXPECT_EQ(canvas.At(5, 5), 1);       // below
  EXPECT_EQ(canvas.At(6, 5), 1);       // below-right: 1 for a single-byte glyph
  EXPECT_EQ(canvas.At(4, 4), 1);       // below the bit at (3, 2)
  EXPECT_EQ(canvas.At(6, 3), 0x0842);  // right of nothing, below nothing
  EXPECT_EQ(canvas.At(9, 13), 0xFFFF);   // the lone bit of the double-byte glyph at x = 9
  EXPECT_EQ(canvas.At(10, 13), 1);
  EXPECT_EQ(canvas.At(9, 14), 1);
  EXPECT_EQ(canvas.At(10, 14), 0);       // below-right: 0 for a double-byte glyph
  EXPECT_EQ(canvas.At(8, 14), 0x0842);
  EXPECT_TRUE(canvas.GuardsIntact());
}

// A registered font of 5 402 glyphs (30 bytes each, two bytes a row), blank
// but for glyphs 0, 1 and 5 401. Glyph 0 is solid so that an index off by
// one shows; row 14 of glyph 1 is set but never drawn.
std::vector<u8> TestFont() {
  std::vector<u8> font(5402 * 30, 0);
  auto row = [&](u32 glyph, u32 r, u16 bits) {
    font[glyph * 30 + 2 * r] = static_cast<u8>(bits >> 8);
    font[glyph * 30 + 2 * r + 1] = static_cast<u8>(bits);
  };
  for (u32 r = 0; r < 15; ++r) row(0, r, 0xFFFF);
  row(1, 0, 0x8001);
  row(1, 3, 0x0FF0);
  row(1, 7, 0x1248);
  row(1, 13, 0xC003);
  row(1, 14, 0xFFFF);
  row(5401, 1, 0x00FF);
  row(5401, 12, 0x8000);
  return font;
}

TEST_F(Text, DoubleByteGlyphsFromTheRegisteredFont) {
  const std::vector<u8> font = TestFont();
  const u8* glyph1 = font.data() + 30;
  const u8* glyph5401 = font.data() + 5401 * 30;
  struct Piece {
    i32 x;          // offset from the text's start
    const u8* wide;  // a registered glyph, or none for the single-byte `c`
    char c;
    std::optional<Six> colour;  // none: white (0xFFFF)
  };
  struct DoubleCase {
    const char* name;
    std::string text;
    bool registered;
    std::vector<Piece> drawn;
  };
  const std::optional<Six> white, red = Six{0x3F, 0, 0};
  const DoubleCase cases[] = {
      {"glyph 1 then a letter", "\xA4\x41Z", true, {{0, glyph1, 0, white}, {16, nullptr, 'Z', white}}},
      {"second range", "\xC9\x40", true, {{0, glyph5401, 0, white}}},
      {"escape colours double-byte glyphs", "/3F0000_\xA4\x41\xC9\x40", true,
       {{0, glyph1, 0, red}, {16, glyph5401, 0, red}}},
      {"glyph past the registered array", "\xC9\x41Z", true, {{16, nullptr, 'Z', white}}},
      {"lead byte without a range", "\xFA\x40Z", true, {{16, nullptr, 'Z', white}}},
      {"invalid trail byte", "\xA4\x7FZ", true, {{16, nullptr, 'Z', white}}},
      {"no font registered", "\xA4\x41Z", false, {{16, nullptr, 'Z', white}}},
  };
  for (const u32 layout : kLayouts) {
    for (const DoubleCase& dc : cases) {
      SCOPED_TRACE(std::string(LayoutName(layout)) + " " + dc.name);
      RegisterTextFont(dc.registered ? ByteSpan(font) : ByteSpan());
      Canvas canvas = Painted(layout, kTextW, kTextH);
      canvas.Activate();
      Ink ink(kTextW, kTextH);
      for (const Piece& p : dc.drawn) {
        const u16 colour = p.colour ? FromSix(layout, p.colour->r6, p.colour->g6, p.colour->b6) : 0xFFFF;
        if (p.wide) ink.Double(4 + p.x, 3, p.wide, colour);
        else ink.Single(4 + p.x, 3, static_cast<u8>(p.c), [colour](i32) { return colour; });
      }
      const std::vector<u16> expected = ink.Hard(canvas);
      DrawText(4, 3, dc.text.c_str(), canvas.Dest(), canvas.Pitch());
      EXPECT_TRUE(Matches(canvas, expected));
    }
  }
}

TEST_F(Text, ColourTextSoftShadowDrawsControlGlyphs) {
  const std::vector<u8> font = TestFont();
  RegisterTextFont(font);
  for (const u32 layout : kLayouts) {
    SCOPED_TRACE(LayoutName(layout));
    Canvas canvas = Painted(layout, kTextW, kTextH);
    canvas.Activate();
    const u16 colour = FromSix(layout, 0x30, 0x21, 0x0F);
    Ink ink(kTextW, kTextH);
    // Glyph 8 fills rows 0..15; only rows 0..14 are drawn. No escapes here.
    const std::string text = "\x08Z\xA4\x41/3F0000_";
    ink.Single(2, 1, 0x08, [colour](i32) { return colour; });
    ink.Single(10, 1, 'Z', [colour](i32) { return colour; });
    ink.Double(18, 1, font.data() + 30, colour);
    i32 x = 34;
    for (const char c : std::string("/3F0000_")) {
      ink.Single(x, 1, static_cast<u8>(c), [colour](i32) { return colour; });
      x += 8;
    }
    const std::vector<u16> expected = ink.Soft(canvas, layout);
    DrawTextColour(2, 1, text.c_str(), canvas.Dest(), canvas.Pitch(), 0x30, 0x21, 0x0F);
    EXPECT_TRUE(Matches(canvas, expected));
  }
}

TEST_F(Text, GradientTextRampsOverFifteenRows) {
  // Red falls by 255 / 16 = 15 a row, green rises by 64 / 16 = 4, blue by
  // 224 / 16 = 14.
  const u32 top = 0x00FF2010, bottom = 0x000060F0;
  for (const u32 layout : kLayouts) {
    SCOPED_TRACE(LayoutName(layout));
    Canvas canvas = Painted(layout, kTextW, kTextH);
    canvas.Activate();
    auto ramp = [layout](i32 r) {
      const u32 red = 255 - 15 * static_cast<u32>(r), green = 32 + 4 * static_cast<u32>(r),
                blue = 16 + 14 * static_cast<u32>(r);
      return From24(layout, red << 16 | green << 8 | blue);
    };
    // '`' sets row 1, '|' rows 2..15: every drawn row but row 0 shows its
    // ramp entry. A control code is a space here.
    Ink ink(kTextW, kTextH);
    ink.Single(5, 2, '`', ramp);
    ink.Single(21, 2, '|', ramp);
    const std::vector<u16> expected = ink.Soft(canvas, layout);
    DrawTextGradient(5, 2, "`\x08|", canvas.Dest(), canvas.Pitch(), top, bottom);
    EXPECT_TRUE(Matches(canvas, expected));
  }
  // Top below bottom and equal components: the ramp rises, or stays.
  Canvas canvas = Painted(kLayout565, kTextW, kTextH);
  canvas.Activate();
  Ink ink(kTextW, kTextH);
  ink.Single(0, 0, '|', [](i32 r) { return From24(kLayout565, static_cast<u32>(15 * r) << 16 | 0x8040); });
  const std::vector<u16> expected = ink.Soft(canvas, kLayout565);
  DrawTextGradient(0, 0, "|", canvas.Dest(), canvas.Pitch(), 0x00008040, 0x00FF8040);
  EXPECT_TRUE(Matches(canvas, expected));
}

TEST_F(Text, SmallDigitsInTheBuiltInFont) {
  for (const u32 layout : kLayouts) {
    SCOPED_TRACE(LayoutName(layout));
    Canvas canvas = Painted(layout, kTextW, kTextH);
    canvas.Activate();
    const u16 colour = From24(layout, 0x0040C0E0);
    Ink ink(kTextW, kTextH);
    ink.Single(7, 3, '1', [colour](i32) { return colour; });
    ink.Single(15, 3, '0', [colour](i32) { return colour; });
    ink.Single(23, 3, '5', [colour](i32) { return colour; });
    const std::vector<u16> expected = ink.Soft(canvas, layout);
    DrawDigitsSmall(7, 3, 105, canvas.Dest(), canvas.Pitch(), 0x0040C0E0);
    EXPECT_TRUE(Matches(canvas, expected));
  }
}

TEST(TextBig5, GlyphNumbersAtTheEdgesOfEachRange) {
  struct Big5Case {
    u8 lead, trail;
    std::optional<u32> glyph;
  };
  const Big5Case cases[] = {
      // Frequent characters: (L - 0xA4) x 157 + t.
      {0xA4, 0x40, 0u},
      {0xA4, 0x7E, 62u},
      {0xA4, 0xA1, 63u},
      {0xA4, 0xFE, 156u},
      {0xA5, 0x40, 157u},
      {0xC5, 0xFE, 33 * 157 + 156u},
      {0xC6, 0x40, 34 * 157u},
      {0xC6, 0x7E, 5400u},  // the last of the 5 401
      // Less frequent: (L - 0xC9) x 157 + t + 5 401.
      {0xC9, 0x40, 5401u},
      {0xC9, 0x7E, 5463u},
      {0xC9, 0xA1, 5464u},
      {0xF9, 0xFE, 48 * 157 + 156 + 5401u},
      // Symbols: (L - 0xA1) x 157 + t + 13 094.
      {0xA1, 0x40, 13094u},
      {0xA1, 0x7E, 13156u},
      {0xA2, 0xA1, 13094 + 157 + 63u},
      {0xA3, 0xFE, 13094 + 2 * 157 + 156u},
      // From 0xC6 0xA1: (L - 0xC6) x 157 + t - 63 + 13 502.
      {0xC6, 0xA1, 13502u},
      {0xC6, 0xFE, 13502 + 93u},
      {0xC7, 0x40, 13502 + 157 - 63u},
      {0xC8, 0x7E, 13502 + 314 + 62 - 63u},
      {0xC8, 0xFE, 13502 + 314 + 156 - 63u},
      // No glyph: trail bytes outside 0x40..0x7E and 0xA1..0xFE ...
      {0xA4, 0x3F, std::nullopt},
      {0xA4, 0x7F, std::nullopt},
      {0xA4, 0xA0, std::nullopt},
      {0xA4, 0xFF, std::nullopt},
      {0xC9, 0x00, std::nullopt},
      // ... and lead bytes outside the ranges.
      {0xA0, 0x40, std::nullopt},
      {0xA0, 0xA1, std::nullopt},
      {0xFA, 0x40, std::nullopt},
      {0xFE, 0xFE, std::nullopt},
      {0x81, 0x40, std::nullopt},
  };
  for (const Big5Case& c : cases) {
    SCOPED_TRACE(Hex(c.lead) + " " + Hex(c.trail));
    EXPECT_EQ(Big5GlyphIndex(c.lead, c.trail), c.glyph);
  }
}

// ================================================================== numbers

class TextNumbers : public GfxTest {};

// Digit d: a compact sprite of d + 2 x 3 pixels in its own colour (index 1,
// one run), index 0 a transparent pixel in the middle of the bottom row.
std::vector<u8> DigitSprite(u32 d) {
  const u16 w = static_cast<u16>(d + 2), h = 3;
  std::vector<u8> s(kPaletteBytes, 0);
  StoreU16(&s[2], static_cast<u16>(0x0421 * (d + 1)));
  s.push_back(0xFE);  // the run marker
  s.push_back(static_cast<u8>(w));
  s.push_back(0);
  s.push_back(static_cast<u8>(h));
  s.push_back(0);
  s.insert(s.end(), {0xFE, static_cast<u8>(2 * w), 1});  // rows 0 and 1
  for (u16 c = 0; c < w; ++c) s.push_back(c == w / 2 ? 0 : 1);
  return s;
}

TEST_F(TextNumbers, DigitsPlacedByWidthAndSpacing) {
  std::vector<u8> table, data;
  for (u32 d = 0; d < 10; ++d) {
    table.resize(table.size() + 4);
    StoreU32(&table[table.size() - 4], static_cast<u32>(data.size()));
    const std::vector<u8> s = DigitSprite(d);
    data.insert(data.end(), s.begin(), s.end());
  }
  ImageSet digits;
  AdoptImageSet(digits, table, data, kLayout555, 0);  // 555: kept as stored
  RegisterNumberFont(&digits, 0);
  RegisterNumberFont(&digits, 5);  // ignored

  auto expect = [](Canvas& canvas, std::vector<std::pair<i32, u32>> placed, i32 y) {
    std::vector<u16> px = canvas.Pixels();
    for (const auto& [x, d] : placed) {
      const i32 w = static_cast<i32>(d) + 2;
      for (i32 r = 0; r < 3; ++r)
        for (i32 c = 0; c < w; ++c)
          if (r < 2 || c != w / 2)
            px[static_cast<std::size_t>((y + r) * canvas.Width() + x + c)] = static_cast<u16>(0x0421 * (d + 1));
    }
    return px;
  };
  {
    SCOPED_TRACE("105, spacing 3: widths 3, 2 and 7");
    Canvas canvas = Painted(kLayout565, 32, 8);
    canvas.Activate();
    const std::vector<u16> expected = expect(canvas, {{1, 1}, {7, 0}, {12, 5}}, 2);
    DrawNumber(1, 2, 105, canvas.Dest(), canvas.Pitch(), 0, 3);
    EXPECT_TRUE(Matches(canvas, expected));
  }
  {
    SCOPED_TRACE("0 draws one digit");
    Canvas canvas = Painted(kLayout565, 32, 8);
    canvas.Activate();
    const std::vector<u16> expected = expect(canvas, {{4, 0}}, 1);
    DrawNumber(4, 1, 0, canvas.Dest(), canvas.Pitch(), 0, 1);
    EXPECT_TRUE(Matches(canvas, expected));
  }
  {
    SCOPED_TRACE("negative spacing, 9 digits");
    Canvas canvas = Painted(kLayout565, 32, 8);
    canvas.Activate();
    const std::vector<u16> expected = expect(canvas, {{0, 9}, {10, 8}}, 0);
    DrawNumber(0, 0, 98, canvas.Dest(), canvas.Pitch(), 0, -1);
    EXPECT_TRUE(Matches(canvas, expected));
  }
  for (const u32 font : {5u, 6u, 1000u}) {
    SCOPED_TRACE("font " + std::to_string(font) + " draws nothing");
    Canvas canvas = Painted(kLayout565, 32, 8);
    canvas.Activate();
    const std::vector<u16> before = canvas.Pixels();
    DrawNumber(1, 2, 105, canvas.Dest(), canvas.Pitch(), font, 3);
    EXPECT_TRUE(Matches(canvas, before));
  }
}

TEST(TextFormat, NumberTextAndControlLength) {
  char buffer[16];
  struct Padded {
    u32 value, n;
    const char* text;
  };
  for (const Padded& p : {Padded{42, 5, "00042"}, Padded{0, 3, "000"}, Padded{7, 1, "7"},
                          Padded{123456, 3, "456"}, Padded{4294967295u, 10, "4294967295"}}) {
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    FormatZeroPadded(p.value, buffer, p.n);
    EXPECT_STREQ(buffer, p.text) << p.value << " in " << p.n;
  }
  struct Aligned {
    u32 value;
    const char* right;
    u32 count;
  };
  for (const Aligned& a : {Aligned{0, "         0", 1}, Aligned{1234, "      1234", 4},
                           Aligned{4294967295u, "4294967295", 10}}) {
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    FormatRightAligned(a.value, buffer);
    EXPECT_STREQ(buffer, a.right);
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    EXPECT_EQ(FormatLeftAligned(a.value, buffer), a.count);
    EXPECT_STREQ(buffer, std::to_string(a.value).c_str());
  }
  struct Length {
    const char* text;
    u32 n, length;
  };
  for (const Length& l : {Length{"AB\x01" "CD", 5, 2}, Length{"ABCDE", 3, 3}, Length{"\x1F", 1, 0},
                          Length{"A \xA4\x40\n", 5, 4}, Length{"\x7F\xFF\x1E", 3, 2}, Length{"ABC", 0, 0}}) {
    EXPECT_EQ(TextLengthUntilControl(l.text, l.n), l.length) << l.text;
  }
}

// ======================================================= copies and stretch

class PictureOps : public GfxTest {};

// A plain picture: u16 width, u16 height, then the pixels row by row.
std::vector<u8> PlainPicture(u16 width, u16 height, const std::vector<u16>& pixels) {
  std::vector<u8> out(4 + 2 * pixels.size());
  StoreU16(&out[0], width);
  StoreU16(&out[2], height);
  for (std::size_t i = 0; i < pixels.size(); ++i) StoreU16(&out[4 + 2 * i], pixels[i]);
  return out;
}

TEST_F(PictureOps, CopyRectWholeEightRowGroupsAndEvenWidths) {
  struct CopyCase {
    i32 width, height, copiedWidth, copiedHeight;
  };
  constexpr i32 kSourcePitch = 9;
  std::vector<u16> source(kSourcePitch * 500);
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<u16>(0x8000 + i);
  for (const CopyCase& cc : {CopyCase{7, 500, 6, 496}, CopyCase{8, 16, 8, 16}, CopyCase{6, 15, 6, 8},
                             CopyCase{3, 7, 0, 0}, CopyCase{1, 16, 0, 0}}) {
    SCOPED_TRACE(std::to_string(cc.width) + " x " + std::to_string(cc.height));
    Canvas canvas(10, 504);  // taller than the request: rows past 496 must stay
    canvas.Fill(0x1234);
    canvas.Activate();
    std::vector<u16> expected = canvas.Pixels();
    for (i32 r = 0; r < cc.copiedHeight; ++r)
      for (i32 c = 0; c < cc.copiedWidth; ++c)
        expected[static_cast<std::size_t>(r * 10 + c)] = source[static_cast<std::size_t>(r * kSourcePitch + c)];
    CopyRect(source, canvas.Dest(), cc.width, cc.height, kSourcePitch, 20);  // 10 pixels = 20 bytes
    EXPECT_TRUE(Matches(canvas, expected));
  }
}

TEST_F(PictureOps, CutPictureWritesHeaderAndRows) {
  Canvas canvas = Painted(kLayout565, 24, 16);
  const std::vector<u16> source = canvas.Pixels();
  std::vector<u8> out(4 + 4 * 3 * 2 + 6, 0xEE);
  ASSERT_TRUE(CutPicture(5, 3, 4, 3, out, source, 24));
  std::vector<u16> cut;
  for (i32 r = 0; r < 3; ++r)
    for (i32 c = 0; c < 4; ++c) cut.push_back(source[static_cast<std::size_t>((3 + r) * 24 + 5 + c)]);
  std::vector<u8> expected = PlainPicture(4, 3, cut);
  expected.resize(out.size(), 0xEE);  // nothing past the picture
  EXPECT_EQ(out, expected);
  // An output too small for the picture is left alone.
  std::vector<u8> small(4 + 4 * 3 * 2 - 1, 0xEE);
  EXPECT_FALSE(CutPicture(5, 3, 4, 3, small, source, 24));
  EXPECT_TRUE(std::all_of(small.begin(), small.end(), [](u8 b) { return b == 0xEE; }));
}

// Source positions along one axis, from the stepping rule with the
// fraction f = (source mod target) x (2^32 - 1) / target and an
// accumulator that starts at f.
struct ScaleCase {
  u16 sw, sh, tw, th;
  std::vector<u32> cols, rows;
};

const std::vector<ScaleCase>& ScaleCases() {
  static const std::vector<ScaleCase> cases = {
      {2, 2, 4, 4, {0, 0, 1, 1}, {0, 0, 1, 1}},  // twice up
      {4, 4, 2, 2, {0, 2}, {0, 2}},              // twice down
      {3, 3, 2, 2, {0, 1}, {0, 1}},              // 3 -> 2
      {3, 1, 5, 1, {0, 1, 1, 2, 2}, {0}},        // 3 -> 5: f = 2 576 980 377
      {5, 4, 3, 3, {0, 2, 3}, {0, 1, 2}},        // 4 -> 3: the accumulator stops at 2^32 - 1
  };
  return cases;
}

u16 SourcePixel(u32 col, u32 row) { return static_cast<u16>(0x1000 + 16 * row + col); }

TEST_F(PictureOps, ScalePlainPictureByTheSteppingRule) {
  for (const ScaleCase& sc : ScaleCases()) {
    SCOPED_TRACE(std::to_string(sc.sw) + "x" + std::to_string(sc.sh) + " -> " + std::to_string(sc.tw) + "x" +
                 std::to_string(sc.th));
    std::vector<u16> pixels;
    for (u32 r = 0; r < sc.sh; ++r)
      for (u32 c = 0; c < sc.sw; ++c) pixels.push_back(SourcePixel(c, r));
    std::vector<u16> want;
    for (const u32 r : sc.rows)
      for (const u32 c : sc.cols) want.push_back(SourcePixel(c, r));
    std::vector<u8> out(4 + 2 * want.size() + 2, 0xEE);
    ASSERT_TRUE(ScalePlainPicture(PlainPicture(sc.sw, sc.sh, pixels), out, sc.tw, sc.th));
    std::vector<u8> expected = PlainPicture(sc.tw, sc.th, want);
    expected.resize(out.size(), 0xEE);
    EXPECT_EQ(out, expected);
  }
}

TEST_F(PictureOps, StretchCopyIsOpaqueNearestNeighbour) {
  for (const ScaleCase& sc : ScaleCases()) {
    SCOPED_TRACE(std::to_string(sc.sw) + "x" + std::to_string(sc.sh) + " -> " + std::to_string(sc.tw) + "x" +
                 std::to_string(sc.th));
    const i32 pitch = sc.sw + 3;  // a source pitch wider than the block
    std::vector<u16> source(static_cast<std::size_t>(pitch * sc.sh), 0xDEAD);
    for (u32 r = 0; r < sc.sh; ++r)
      for (u32 c = 0; c < sc.sw; ++c) source[r * pitch + c] = SourcePixel(c, r);
    Canvas canvas = Painted(kLayout565, 24, 16);
    canvas.Activate();
    std::vector<u16> expected = canvas.Pixels();
    for (std::size_t r = 0; r < sc.rows.size(); ++r)
      for (std::size_t c = 0; c < sc.cols.size(); ++c)
        expected[(2 + r) * 24 + 3 + c] = SourcePixel(sc.cols[c], sc.rows[r]);
    StretchCopy(3, 2, source, sc.tw, sc.th, canvas.Dest(), canvas.Pitch(), sc.sw, sc.sh, pitch);
    EXPECT_TRUE(Matches(canvas, expected));
  }
}

TEST_F(PictureOps, StretchPictureHalfMixesAndSkipsZero) {
  for (const u32 layout : kLayouts) {
    SCOPED_TRACE(LayoutName(layout));
    Canvas canvas = Painted(layout, 24, 16);
    canvas.Activate();
    const std::vector<u16> src = {Pack(layout, {31, GreenMax(layout), 31}), 0, Pack(layout, {1, 2, 3}),
                                  Pack(layout, {16, 9, 0})};
    std::vector<u16> expected = canvas.Pixels();
    const u32 map[] = {0, 0, 1, 1};  // 2 -> 4 on both axes
    for (i32 r = 0; r < 4; ++r)
      for (i32 c = 0; c < 4; ++c) {
        const u16 s = src[map[r] * 2 + map[c]];
        u16& d = expected[static_cast<std::size_t>((5 + r) * 24 + 7 + c)];
        if (s != 0) d = Mean(layout, d, s);
      }
    StretchPictureHalf(7, 5, PlainPicture(2, 2, src), 4, 4, canvas.Dest(), canvas.Pitch());
    EXPECT_TRUE(Matches(canvas, expected));
  }
}

TEST_F(PictureOps, StretchSpriteThroughThePaletteKeyedKeepsColourZero) {
  // 3 x 2: row 0 indices 0, 1, 2 as single codes; row 1 a run of index 3,
  // whose colour is 0. Index 0 has a colour and is drawn.
  std::vector<u8> sprite(kPaletteBytes, 0);
  StoreU16(&sprite[0], 0x1111);
  StoreU16(&sprite[2], 0x2222);
  StoreU16(&sprite[4], 0x3333);
  sprite.insert(sprite.end(), {0xFE, 3, 0, 2, 0});  // marker, width, height
  sprite.insert(sprite.end(), {0, 1, 2, 0xFE, 3, 3});
  const u16 colours[2][3] = {{0x1111, 0x2222, 0x3333}, {0, 0, 0}};
  const u32 rows[] = {0, 0, 1, 1}, cols[] = {0, 0, 1, 1, 2, 2};  // 2 -> 4, 3 -> 6
  for (const bool keyed : {false, true}) {
    SCOPED_TRACE(keyed ? "keyed" : "opaque");
    Canvas canvas = Painted(kLayout565, 24, 16);
    canvas.Activate();
    std::vector<u16> expected = canvas.Pixels();
    for (i32 r = 0; r < 4; ++r)
      for (i32 c = 0; c < 6; ++c) {
        const u16 s = colours[rows[r]][cols[c]];
        if (!keyed || s != 0) expected[static_cast<std::size_t>((2 + r) * 24 + 9 + c)] = s;
      }
    if (keyed) StretchSpriteKeyed(9, 2, sprite, 6, 4, canvas.Dest(), canvas.Pitch());
    else StretchSprite(9, 2, sprite, 6, 4, canvas.Dest(), canvas.Pitch());
    EXPECT_TRUE(Matches(canvas, expected));
  }
  // Shrinking: 3 -> 2 columns takes source columns 0 and 1, 2 -> 1 row row 0.
  Canvas canvas = Painted(kLayout565, 24, 16);
  canvas.Activate();
  std::vector<u16> expected = canvas.Pixels();
  expected[24 + 1] = 0x1111;
  expected[24 + 2] = 0x2222;
  StretchSprite(1, 1, sprite, 2, 1, canvas.Dest(), canvas.Pitch());
  EXPECT_TRUE(Matches(canvas, expected));
}

TEST_F(PictureOps, DimmedAndAddedPictures) {
  for (const u32 layout : kLayouts) {
    const u32 gm = GreenMax(layout);
    const std::vector<u16> src = {Pack(layout, {31, gm, 17}), Pack(layout, {1, 2, 3}), 0,
                                  Pack(layout, {16, gm / 2, 31}), Pack(layout, {30, 5, 0}), Pack(layout, {7, 7, 7})};
    const std::vector<u8> picture = PlainPicture(3, 2, src);
    for (const u32 level : {0u, 20u, 40u, 63u}) {
      SCOPED_TRACE(std::string(LayoutName(layout)) + " level " + std::to_string(level));
      {
        Canvas canvas = Painted(layout, 24, 16);
        canvas.Activate();
        std::vector<u16> expected = canvas.Pixels();
        for (i32 i = 0; i < 6; ++i)
          expected[static_cast<std::size_t>((5 + i / 3) * 24 + 4 + i % 3)] =
              Channelwise(layout, src[i], src[i], [level](u32 s, u32, u32) { return (level + 1) * s / 64; });
        DrawPictureDimmed(4, 5, picture, canvas.Dest(), canvas.Pitch(), level);
        EXPECT_TRUE(Matches(canvas, expected)) << "dimmed";
      }
      {
        Canvas canvas = Painted(layout, 24, 16);
        canvas.Activate();
        std::vector<u16> expected = canvas.Pixels();
        for (i32 i = 0; i < 6; ++i) {
          if (src[i] == 0) continue;
          u16& d = expected[static_cast<std::size_t>((5 + i / 3) * 24 + 4 + i % 3)];
          d = Channelwise(layout, d, src[i],
                          [level](u32 dc, u32 s, u32 max) { return std::min(dc + (level + 1) * s / 64, max); });
        }
        DrawPictureAddLevel(4, 5, picture, canvas.Dest(), canvas.Pitch(), level);
        EXPECT_TRUE(Matches(canvas, expected)) << "added";
      }
    }
  }
}

// =========================================================== story pictures

class PictureOpsStory : public GfxTest {
 protected:
  static constexpr u32 kTarget = 2;
  void SetUp() override {
    GfxTest::SetUp();
    BuildOpacityTable();
  }
  void TearDown() override {
    DefineClipTarget(kTarget, nullptr, 0, 0);
    DefineClipTarget(7, nullptr, 0, 0);
    SelectClipTarget(kTarget);
    GfxTest::TearDown();
  }
  // The canvas is the clip target (its width is the pitch); a decoy target
  // is defined but not selected.
  static void Target(Canvas& canvas) {
    DefineClipTarget(kTarget, canvas.Dest(), static_cast<u32>(canvas.Width()), static_cast<u32>(canvas.Height()));
    static u16 decoy[4];
    DefineClipTarget(7, decoy, 2, 2);
    SelectClipTarget(kTarget);
  }
};

u16 StoryColour(u32 layout, u32 i) {
  return Pack(layout, {(i * 5 + 3) & 31u, (i * 11 + 7) & GreenMax(layout), (i * 3 + 1) & 31u});
}

// One pixel of a story picture: 'o' opaque, 'm' mixed at `level`, '.'
// skipped.
struct Cell {
  char kind;
  u8 level;
  u8 index;
};

// A story picture whose palette is already in pixels (as after loading),
// with the codes of `cells` (skips merged into codes of up to 192, across
// row ends too).
std::vector<u8> StoryPicture(u32 layout, u16 width, u16 height, const std::vector<Cell>& cells,
                             u16 xOffset = kHotSpotBias, u16 yOffset = kHotSpotBias, u8 coding = 1) {
  std::vector<u8> p(kStoryPictureHeaderBytes, 0);
  p[0] = 'N';
  p[1] = '@';
  for (u32 i = 0; i < 256; ++i) StoreU16(&p[2 + 2 * i], StoryColour(layout, i));
  p[770] = coding;
  StoreU16(&p[796], xOffset);
  StoreU16(&p[798], yOffset);
  StoreU16(&p[800], width);
  StoreU16(&p[802], height);
  for (std::size_t i = 0; i < cells.size();) {
    if (cells[i].kind == '.') {
      u32 n = 0;
      while (i < cells.size() && cells[i].kind == '.' && n < 192) ++n, ++i;
      p.push_back(static_cast<u8>(63 + n));
      continue;
    }
    p.push_back(cells[i].kind == 'o' ? 0x3F : cells[i].level);
    p.push_back(cells[i].index);
    ++i;
  }
  return p;
}

// Cells from rows of letters; pixel k (row-major) has palette index k + 1
// and, when mixed, level (7 k) % 63.
std::vector<Cell> CellsOf(const std::vector<std::string>& rows) {
  std::vector<Cell> cells;
  for (const std::string& row : rows)
    for (const char c : row) {
      const u32 k = static_cast<u32>(cells.size());
      cells.push_back({c, static_cast<u8>((7 * k) % 63), static_cast<u8>(k + 1)});
    }
  return cells;
}

// The target after drawing `cells` (w wide) with top-left at (x, y):
// `levelOf(code)` gives the mixing level of a code, 64 for opaque.
std::vector<u16> StoryOver(const Canvas& before, u32 layout, const std::vector<Cell>& cells, i32 w, i32 x, i32 y,
                           const std::function<u32(u8)>& levelOf) {
  std::vector<u16> px = before.Pixels();
  for (std::size_t k = 0; k < cells.size(); ++k) {
    const Cell& c = cells[k];
    const i32 tx = x + static_cast<i32>(k) % w, ty = y + static_cast<i32>(k) / w;
    if (c.kind == '.' || tx < 0 || ty < 0 || tx >= before.Width() || ty >= before.Height()) continue;
    u16& d = px[static_cast<std::size_t>(ty * before.Width() + tx)];
    const u32 level = levelOf(c.kind == 'o' ? 0x3F : c.level);
    d = level >= 64 ? StoryColour(layout, c.index) : AlphaMix(layout, d, StoryColour(layout, c.index), level);
  }
  return px;
}

u32 RunLevel(u8 code) { return code == 0x3F ? 64 : code; }

TEST_F(PictureOpsStory, SkipOpaqueAndMixedCodes) {
  // 4 x 3: a skip of 2 inside row 0, a skip of 5 from (0, 1) over row 1
  // into row 2; levels 0, 32 and 62 mixed.
  const std::vector<Cell> cells = {
      {'o', 0, 9},  {'.', 0, 0},  {'.', 0, 0},  {'m', 32, 10},
      {'.', 0, 0},  {'.', 0, 0},  {'.', 0, 0},  {'.', 0, 0},
      {'.', 0, 0},  {'o', 0, 11}, {'m', 0, 12}, {'m', 62, 13},
  };
  for (const u32 layout : kLayouts) {
    SCOPED_TRACE(LayoutName(layout));
    Canvas canvas = Painted(layout, 24, 16);
    canvas.Activate();
    Target(canvas);
    const std::vector<u8> picture = StoryPicture(layout, 4, 3, cells);
    ASSERT_EQ(picture.size(), kStoryPictureHeaderBytes + 2 + 1 + 2 + 1 + 2 + 2 + 2);  // one code per skip run
    const std::vector<u16> expected = StoryOver(canvas, layout, cells, 4, 5, 4, RunLevel);
    DrawRunPicture(5, 4, picture);
    EXPECT_TRUE(Matches(canvas, expected));
  }
}

TEST_F(PictureOpsStory, CodingZeroDrawsNothing) {
  Canvas canvas = Painted(kLayout565, 24, 16);
  canvas.Activate();
  Target(canvas);
  const std::vector<u16> before = canvas.Pixels();
  const std::vector<u8> picture = StoryPicture(kLayout565, 2, 1, {{'o', 0, 1}, {'o', 0, 2}}, kHotSpotBias,
                                               kHotSpotBias, 0);
  DrawRunPicture(3, 3, picture);
  DrawRunPictureFaded(3, 3, picture, 40);
  EXPECT_TRUE(Matches(canvas, before));
}

TEST_F(PictureOpsStory, ClippedAtAllFourEdgesOfTheTarget) {
  // 6 x 5 with skips inside rows and one (row 2 to row 3) across a row end.
  const std::vector<Cell> cells = CellsOf({"oom..o", "..omom", "m.o...", "...oom", "omomo."});
  struct Place {
    const char* name;
    i32 x, y;
  };
  const Place places[] = {
      {"inside", 2, 2},        {"left edge", -2, 3},     {"right edge", 20, 4},
      {"top edge", 5, -3},     {"bottom edge", 7, 13},   {"top-left corner", -4, -2},
      {"bottom-right", 21, 14}, {"top-right", 19, -4},    {"bottom-left", -5, 12},
      {"just outside left", -6, 0}, {"just outside right", 24, 0}, {"just outside top", 0, -5},
      {"just outside bottom", 0, 16}, {"far out", -100000, 100000},
  };
  for (const u32 layout : kLayouts) {
    const std::vector<u8> picture = StoryPicture(layout, 6, 5, cells);
    for (const Place& p : places) {
      SCOPED_TRACE(std::string(LayoutName(layout)) + " " + p.name);
      Canvas canvas = Painted(layout, 24, 16);
      canvas.Activate();
      Target(canvas);
      const std::vector<u16> expected = StoryOver(canvas, layout, cells, 6, p.x, p.y, RunLevel);
      DrawRunPicture(p.x, p.y, picture);
      EXPECT_TRUE(Matches(canvas, expected));
    }
  }
}

TEST_F(PictureOpsStory, PlacedByTheHotSpotAfterPreparingThePalette) {
  // The palette as stored: (red, green, blue) triples, converted on loading.
  std::vector<u8> picture(kStoryPictureHeaderBytes, 0);
  picture[2 + 3 * 1] = 0xF8;  // index 1: red
  picture[2 + 3 * 2 + 1] = 0xFC;  // index 2: green
  picture[2 + 3 * 3 + 0] = 0x10;  // index 3: a mixture
  picture[2 + 3 * 3 + 1] = 0x84;
  picture[2 + 3 * 3 + 2] = 0xF0;
  picture[770] = 1;
  StoreU16(&picture[796], 3);                    // 3 to the left
  StoreU16(&picture[798], kHotSpotBias + 4);     // 4 down
  StoreU16(&picture[800], 2);
  StoreU16(&picture[802], 2);
  picture.insert(picture.end(), {0x3F, 1, 0x3F, 2, 0x40, 0x3F, 3});
  for (const u32 layout : kLayouts) {
    SCOPED_TRACE(LayoutName(layout));
    std::vector<u8> prepared = picture;
    ASSERT_TRUE(PrepareStoryPicture(prepared, layout));
    Canvas canvas = Painted(layout, 24, 16);
    canvas.Activate();
    Target(canvas);
    std::vector<u16> expected = canvas.Pixels();
    const bool is555 = layout == kLayout555;
    expected[6 * 24 + 7] = is555 ? 0x7C00 : 0xF800;
    expected[6 * 24 + 8] = is555 ? 0x03E0 : 0x07E0;
    expected[7 * 24 + 8] = is555 ? static_cast<u16>(2 << 10 | 16 << 5 | 30) : static_cast<u16>(2 << 11 | 33 << 5 | 30);
    DrawRunPicture(10, 2, prepared);
    EXPECT_TRUE(Matches(canvas, expected));
  }
}

TEST_F(PictureOpsStory, FadedMixesEveryPixelAtItsOpacity) {
  const std::vector<Cell> cells = CellsOf({"om.m", "mmom"});
  for (const u32 layout : kLayouts) {
    const std::vector<u8> picture = StoryPicture(layout, 4, 2, cells);
    for (const u32 level : {63u, 62u, 40u, 64u + 40u, 1u, 0u}) {
      SCOPED_TRACE(std::string(LayoutName(layout)) + " level " + std::to_string(level));
      Canvas canvas = Painted(layout, 24, 16);
      canvas.Activate();
      Target(canvas);
      const u32 l = level & 63;
      // L x code / 64: opaque 0x3F at 63 gives 62.
      const std::vector<u16> expected =
          StoryOver(canvas, layout, cells, 4, 9, 6, [l](u8 code) { return l * code / 64; });
      DrawRunPictureFaded(9, 6, picture, level);
      EXPECT_TRUE(Matches(canvas, expected));
    }
  }
  EXPECT_EQ(Opacity(63, 0x3F), 62);
  EXPECT_EQ(Opacity(63, 32), 31);
  EXPECT_EQ(Opacity(40, 10), 6);
}

// ================================================================ draw list

TEST(PictureOpsDrawList, InsertKeepsKeysSortedWithTiesAfter) {
  using List = std::array<DrawRecord, kDrawListSize>;
  struct InsertCase {
    const char* name;
    std::vector<u32> keys;  // records 0.. ; the rest empty
    u32 newKey;
    i32 place;  // -1: nothing changes
  };
  std::vector<u32> rising(99);
  for (u32 i = 0; i < 99; ++i) rising[i] = 10 * i;
  const InsertCase cases[] = {
      {"empty list", {}, 0x80000005u, 0},
      {"tie goes after", {10, 20, 20, 30}, 20, 3},
      {"before the first greater", {10, 20, 20, 30}, 11, 1},
      {"front", {10, 20}, 9, 0},
      {"after the last key, before the empty records", {10, 20}, 25, 2},
      {"full list: record 98 drops out", rising, 15, 2},
      {"compared unsigned, bit 31 cleared after", {3, 0x7FFFFFFFu, 0x90000000u}, 0x80000001u, 2},
      {"no greater key", std::vector<u32>(99, 50), 60, -1},
      {"equal to every key", std::vector<u32>(99, 50), 50, -1},
      {"empty key into the empty list", {}, kEmptyDrawKey, -1},
  };
  for (const InsertCase& ic : cases) {
    SCOPED_TRACE(ic.name);
    List list;
    for (u32 i = 0; i < kDrawListSize; ++i)
      list[i] = {{i, i < ic.keys.size() ? ic.keys[i] : kEmptyDrawKey, 100 + i, 200 + i}};
    const DrawRecord added{{777, ic.newKey, 8, 9}};
    list[99] = added;
    const List before = list;
    InsertDrawRecord(list);
    for (i32 i = 0; i < 99; ++i) {
      DrawRecord want = before[static_cast<std::size_t>(i)];
      if (ic.place >= 0 && i == ic.place) want = {{777, ic.newKey & 0x7FFFFFFFu, 8, 9}};
      if (ic.place >= 0 && i > ic.place) want = before[static_cast<std::size_t>(i - 1)];
      for (int w = 0; w < 4; ++w)
        EXPECT_EQ(list[static_cast<std::size_t>(i)].word[w], want.word[w]) << "record " << i << " word " << w;
    }
  }
}

// ============================================================== transitions

// The whole virtual page. The fades are watched through probe pixels in two
// corners of the screen window: in 565, a full green darkened by level L
// reads 63 - L, and a picture of full green mixed over black by level M
// reads M (63 at 63).
class TransitionsFade : public GfxTest {
 protected:
  static constexpr u16 kOutside = 0x5AAA;

  void SetUp() override {
    GfxTest::SetUp();
    page_.assign(kPageWidth * kPageHeight, kOutside);
    SetSpriteBlock(page_.data(), page_.data() + page_.size());
    SetSpriteBounds(reinterpret_cast<const u8*>(page_.data()),
                    reinterpret_cast<const u8*>(page_.data() + page_.size()));
  }
  // Darkening and mixing stay inside the screen window.
  void ExpectOutsideUntouched() {
    EXPECT_EQ(page_[479 * kPageWidth + 3], kOutside) << "row 479";
    EXPECT_EQ(page_[480 * kPageWidth + 640], kOutside) << "right half";
    EXPECT_EQ(page_[700 * kPageWidth + 1279], kOutside) << "right half";
    EXPECT_EQ(page_[959 * kPageWidth + 640], kOutside) << "right half";
  }

  u16* Page() { return page_.data(); }
  u16& Window(u32 x, u32 y) { return page_[(480 + y) * kPageWidth + x]; }

  void Arm(u16 v = 0xFFFF) { Window(0, 0) = Window(639, 479) = v; }
  // The level of the last darkening (0: none), probes re-armed.
  i32 Darkened() {
    EXPECT_EQ(Window(0, 0), Window(639, 479));
    const i32 level = 63 - static_cast<i32>((Window(0, 0) >> 5) & 63);
    Arm();
    return level;
  }

  std::vector<u16> page_;
};

TEST_F(TransitionsFade, ClearScreenWindowClearsRows480To959OverTheWholeWidth) {
  for (std::size_t i = 0; i < page_.size(); ++i) page_[i] = static_cast<u16>(0x4000 | (i % 997));
  const std::vector<u16> before = page_;
  ClearScreenWindow(Page());
  const std::size_t half = 480 * kPageWidth;
  EXPECT_TRUE(std::equal(page_.begin(), page_.begin() + half, before.begin())) << "rows 0..479 changed";
  EXPECT_TRUE(std::all_of(page_.begin() + half, page_.end(), [](u16 v) { return v == 0; }))
      << "rows 480..959 not all 0";
}

TEST_F(TransitionsFade, DarkenScreenWindowScalesEveryChannel) {
  struct DarkCase {
    u32 layout, level;
    Rgb before, after;
  };
  const DarkCase cases[] = {
      {kLayout565, 0, {31, 63, 31}, {31, 63, 31}},  {kLayout565, 63, {31, 63, 31}, {0, 0, 0}},
      {kLayout565, 32, {31, 63, 17}, {15, 31, 8}},  {kLayout555, 32, {31, 31, 1}, {15, 15, 0}},
      {kLayout555, 40, {31, 20, 9}, {11, 7, 3}},    {kLayout565, 40, {31, 63, 9}, {11, 23, 3}},
      {kLayout555, 3, {31, 31, 31}, {29, 29, 29}},
  };
  for (const DarkCase& dc : cases) {
    SCOPED_TRACE(std::string(LayoutName(dc.layout)) + " level " + std::to_string(dc.level));
    UseLayout(dc.layout);
    const u16 before = Pack(dc.layout, dc.before);
    for (const auto& [x, y] : {std::pair<u32, u32>{0, 0}, {639, 0}, {0, 479}, {639, 479}, {320, 240}})
      Window(x, y) = before;
    DarkenScreenWindow(Page(), dc.level);
    for (const auto& [x, y] : {std::pair<u32, u32>{0, 0}, {639, 0}, {0, 479}, {639, 479}, {320, 240}})
      EXPECT_EQ(Window(x, y), Pack(dc.layout, dc.after)) << x << ", " << y;
  }
  // Passes compound: level 3 twice on white leaves 29, then 27.
  UseLayout(kLayout555);
  Window(17, 9) = 0x7FFF;
  DarkenScreenWindow(Page(), 3);
  EXPECT_EQ(Window(17, 9), Pack(kLayout555, {29, 29, 29}));
  DarkenScreenWindow(Page(), 3);
  EXPECT_EQ(Window(17, 9), Pack(kLayout555, {27, 27, 27}));
  ExpectOutsideUntouched();
}

TEST_F(TransitionsFade, FadeOutLevelSequences) {
  using Step = bool (*)(u16*, i32&);
  struct FadeCase {
    const char* name;
    Step step;
    std::vector<i32> levels;  // one per pass; the last pass darkens nothing and ends the fade
  };
  const FadeCase cases[] = {
      {"map change", StepMapChangeFade, {3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39, 0}},
      {"battle", StepBattleFade, {3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39, 0}},
      {"title", StepTitleFade, {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40, 0}},
  };
  for (const FadeCase& fc : cases) {
    SCOPED_TRACE(fc.name);
    Arm();
    i32 level = 0;
    std::vector<i32> seen;
    bool goingOn = true;
    while (goingOn && seen.size() < 100) {
      goingOn = fc.step(Page(), level);
      seen.push_back(Darkened());
    }
    EXPECT_EQ(seen, fc.levels);
  }
  ExpectOutsideUntouched();
}

TEST_F(TransitionsFade, ScriptFadesAndTheGameStartFadeIn) {
  {
    SCOPED_TRACE("script fade-in: from 50 down by 2, the world redrawn before each pass");
    Arm();
    i32 level = 50;
    std::vector<i32> seen, want;
    for (i32 l = 50; l > 0; l -= 2) want.push_back(l);
    bool done = false;
    while (!done && seen.size() < 100) {
      done = StepScriptFadeIn(Page(), level);
      seen.push_back(Darkened());
    }
    EXPECT_EQ(seen, want);
    EXPECT_EQ(level, 0);
  }
  {
    SCOPED_TRACE("script fade-out: 1, 2, ..., 49, then the window is cleared");
    Arm();
    i32 level = 1;
    std::vector<i32> seen, want;
    for (i32 l = 1; l < 49; ++l) want.push_back(l);
    for (i32 pass = 1; pass < 49; ++pass) {
      EXPECT_FALSE(StepScriptFadeOut(Page(), level)) << "pass " << pass;
      seen.push_back(Darkened());
    }
    EXPECT_EQ(seen, want);
    EXPECT_EQ(level, 49);
    ExpectOutsideUntouched();
    EXPECT_TRUE(StepScriptFadeOut(Page(), level));
    EXPECT_EQ(level, 0);
    EXPECT_EQ(Window(0, 0), 0);
    EXPECT_EQ(Window(639, 479), 0);
    EXPECT_EQ(page_[959 * kPageWidth + 1279], 0) << "the invisible right half is cleared too";
    EXPECT_EQ(page_[479 * kPageWidth + 3], kOutside) << "row 479";
    std::fill(page_.begin() + 480 * kPageWidth, page_.end(), kOutside);
  }
  {
    SCOPED_TRACE("game start: 60, 57, ..., 3, drawn and presented each time");
    std::vector<std::string> events;
    RunGameStartFadeIn(
        Page(),
        [&] {
          Arm();
          events.push_back("draw");
        },
        [&] { events.push_back(std::to_string(Darkened())); });
    std::vector<std::string> want;
    for (i32 l = 60; l >= 3; l -= 3) {
      want.push_back("draw");
      want.push_back(std::to_string(l));
    }
    EXPECT_EQ(events, want);
    EXPECT_EQ(want.size(), 40u);
  }
  ExpectOutsideUntouched();
}

TEST_F(TransitionsFade, FlashMixLevels) {
  const std::vector<u8> picture = PlainPicture(1, 1, {0x07E0});  // full green
  u8 level = 0, step = 0;
  auto run = [&](std::vector<u32> wantLevels) {
    std::vector<u32> seen, levels;
    bool done = false;
    while (!done && seen.size() < 30) {
      Window(0, 0) = 0;
      done = StepFlash(Page(), picture, level, step);
      seen.push_back((Window(0, 0) >> 5) & 63u);
      levels.push_back(level);
    }
    std::vector<u32> mixed;  // the mix uses the level's low 6 bits
    for (const u32 l : wantLevels) mixed.push_back(l & 63);
    EXPECT_EQ(levels, wantLevels);
    EXPECT_EQ(seen, mixed);
  };
  run({1, 3, 6, 10, 15, 21, 28, 36, 45, 55, 66});  // 66 mixes as 2, and ends the flash
  // The caller drops the picture and resets the level; the step carries on.
  level = 0;
  run({12, 25, 39, 54, 70});
  ExpectOutsideUntouched();
}

}  // namespace
}  // namespace velqara
