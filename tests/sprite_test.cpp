// The sprite operations: palette sprites (index streams, hot spots, bounds,
// the pixel rules of every variant), plain pictures, rectangles, gradients,
// fades and the byte fills and copies.
#include "gfx/sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "gfx/blend_tables.h"
#include "gfx/image_formats.h"

namespace velqara {
namespace {

// ------------------------------------------------------------------ helpers

// A pixel by its channel values (5 or 6 bits), not by 8-bit components.
struct Rgb {
  // Raw channel values, unscaled; Pack places them without masking, so a value wider than its
  // field would spill into the next field.
  u32 r, g, b;
};

// Red sits at bit 10 in 555 and at bit 11 in 565, and green takes 5 or 6 bits above blue. For
// example, {31, 63, 31} packs to 0xFFFF in 565 and {31, 31, 31} packs to 0x7FFF in 555.
u16 Pack(u32 layout, Rgb c) {
  return static_cast<u16>(layout == kLayout555 ? (c.r << 10 | c.g << 5 | c.b) : (c.r << 11 | c.g << 5 | c.b));
}

// Any layout other than 555 is named 565.
const char* LayoutName(u32 layout) { return layout == kLayout555 ? "555" : "565"; }

// Prints at least four hex digits after 0x; the 16-byte buffer also fits the eight digits of a
// full u32.
std::string Hex(u32 v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", v);
  return text;
}

// The palette every sprite starts with: distinct colours, entry 0 included,
// so that a transparent pixel drawn as palette[0] shows.
constexpr u16 PaletteColour(u32 index) { return static_cast<u16>(0x1000 + index * 0x0101); }

// Writes palette sprites: the 256-entry palette, the header, then the codes.
class SpriteBytes {
 public:
  // Writes the palette, then the x and y offsets, the marker, the width and the height, which is
  // nine header bytes after the palette; codes are appended afterwards. The marker is the byte
  // that opens a run of marker, count and index.
  static SpriteBytes HotSpot(u16 xOffset, u16 yOffset, u8 marker, u16 width, u16 height) {
    SpriteBytes s(marker);
    s.PutU16(xOffset);
    s.PutU16(yOffset);
    s.bytes_.push_back(marker);
    s.PutU16(width);
    s.PutU16(height);
    return s;
  }
  // The compact form: no offsets, placed by its top-left pixel.
  static SpriteBytes Compact(u8 marker, u16 width, u16 height) {
    // Like HotSpot but without offsets: marker, width and height, five bytes after the palette.
    SpriteBytes s(marker);
    s.bytes_.push_back(marker);
    s.PutU16(width);
    s.PutU16(height);
    return s;
  }

  // Overwrites one palette entry; the palette sits at the start of the bytes, so this may be
  // called after codes have been appended.
  SpriteBytes& Colour(u8 index, u16 pixel) {
    StoreU16(&bytes_[2 * index], pixel);
    return *this;
  }
  // Raw stream bytes.
  SpriteBytes& Codes(std::initializer_list<u8> codes) {
    bytes_.insert(bytes_.end(), codes);
    return *this;
  }
  // Appends `count` pixels of palette `index`, opened by this sprite's own marker.
  SpriteBytes& Run(u8 count, u8 index) { return Codes({marker_, count, index}); }

  // A view of the current bytes; take it after the last append, since growing the vector can move
  // them.
  ByteSpan Span() const { return bytes_; }
  // Mutable access, for appending raw streams and for cutting the bytes short.
  std::vector<u8>& Bytes() { return bytes_; }

 private:
  // Fills all 256 entries with PaletteColour, so every index has a known colour unless Colour
  // replaces it.
  explicit SpriteBytes(u8 marker) : bytes_(kPaletteBytes), marker_(marker) {
    for (u32 i = 0; i < 256; ++i) StoreU16(&bytes_[2 * i], PaletteColour(i));
  }
  // Low byte first.
  void PutU16(u16 v) {
    bytes_.push_back(static_cast<u8>(v));
    bytes_.push_back(static_cast<u8>(v >> 8));
  }

  std::vector<u8> bytes_;
  // Kept so that Run writes the same marker the header declared.
  u8 marker_;
};

// A plain picture: u16 width, u16 height, then the pixels row by row.
std::vector<u8> PlainPicture(u16 width, u16 height, const std::vector<u16>& pixels) {
  // Four header bytes, then two per pixel; the pixel count need not match width * height, which
  // the truncation and lying-size cases rely on.
  std::vector<u8> out(4 + 2 * pixels.size());
  StoreU16(&out[0], width);
  StoreU16(&out[2], height);
  for (std::size_t i = 0; i < pixels.size(); ++i) StoreU16(&out[4 + 2 * i], pixels[i]);
  return out;
}

// ------------------------------------------------------------------ fixture

// A 64 x 32 page inside a larger buffer, with guard pixels on both sides.
// Bounds and block are the page; the blend tables live in one block for the
// whole run (the sprite state keeps pointers into it after a test).
class SpriteTest : public ::testing::Test {
 protected:
  // Pixels per page row; a page offset is y * 64 + x.
  static constexpr i32 kPitch = 64;
  static constexpr i32 kRows = 32;
  static constexpr i32 kPixels = kPitch * kRows;
  // Pixels of kGuard before and after the page; any write to them shows as damage in
  // ExpectGuardsIntact.
  static constexpr i32 kGuardPixels = 96;
  static constexpr u16 kGuard = 0xA5C3;
  static constexpr u16 kBackground = 0x18C3;

  // A function-level static, so the tables outlive every fixture and the pointers the sprite state
  // keeps stay valid.
  static u8* TableBlock() {
    static std::array<u8, kBlendBlockSize> block;
    return block.data();
  }

  void SetUp() override {
    // Guards and page start as kGuard, then the page alone is overwritten with the background.
    buffer_.assign(kPixels + 2 * kGuardPixels, kGuard);
    Fill(kBackground);
    UseLayout(kLayout565);
    // Bounds and block both span exactly the page, by byte address; At(kPixels) is one past its
    // end.
    SetSpriteBounds(At(0), At(kPixels));
    SetSpriteBlock(At(0), At(kPixels));
  }
  void TearDown() override {
    // The guards are checked again at teardown, which catches writes in tests that never call
    // ExpectPage.
    ExpectGuardsIntact();
    UseLayout(kLayout565);
    // Clearing block and bounds leaves no pointer into buffer_, which is freed with the fixture.
    SetSpriteBlock(nullptr, nullptr);
    SetSpriteBounds(nullptr, nullptr);
  }

  // The tables follow the layout (green saturates at 31 or 63), so they are
  // rebuilt with it, as start-up does.
  static void UseLayout(u32 layout) {
    SetSpriteLayout(layout);
    // The scale table sits at the start of the block, and the other tables follow right after it.
    BuildBlendTables(TableBlock(), TableBlock() + kScaleTableSize);
    SetShadowCount(4);
  }

  u16* Page() { return buffer_.data() + kGuardPixels; }
  // The byte address of page pixel `index` (may lie in the guards).
  const u8* At(i32 index) { return reinterpret_cast<const u8*>(Page() + index); }

  // Writes only the page; the guards keep their pattern.
  void Fill(u16 v) { std::fill_n(Page(), kPixels, v); }
  std::vector<u16> Blank(u16 v = kBackground) const { return std::vector<u16>(kPixels, v); }

  // Writes `rows` into an expected page at (x, y): '.' leaves the pixel, any
  // other character is looked up in `legend`. Rows run on linearly, as the
  // operations draw them (no sideways clipping).
  static void Paint(std::vector<u16>& page, i32 x, i32 y, const std::vector<std::string>& rows,
                    const std::map<char, u16>& legend) {
    for (std::size_t r = 0; r < rows.size(); ++r)
      for (std::size_t c = 0; c < rows[r].size(); ++c) {
        if (rows[r][c] == '.') continue;
        // Computed in 64 bits as (y + r) * 64 + x + c, so "abc" at (62, 4) puts 'c' at 320, the
        // first pixel of row 5. at() throws for a pixel off the page, so a wrong expectation fails
        // instead of writing elsewhere.
        const i64 at = (static_cast<i64>(y) + static_cast<i64>(r)) * kPitch + x + static_cast<i64>(c);
        page.at(static_cast<std::size_t>(at)) = legend.at(rows[r][c]);
      }
  }
  // Uses the same linear layout as Paint, with one colour over w by h pixels.
  static void PaintBox(std::vector<u16>& page, i32 x, i32 y, i32 w, i32 h, u16 v) {
    for (i32 r = 0; r < h; ++r)
      for (i32 c = 0; c < w; ++c) page.at(static_cast<std::size_t>((y + r) * kPitch + x + c)) = v;
  }

  void ExpectGuardsIntact() {
    int damaged = 0;
    for (i32 i = 0; i < kGuardPixels; ++i) {
      // Index i checks the leading guard, and kGuardPixels + kPixels + i checks the trailing one.
      if (buffer_[static_cast<std::size_t>(i)] != kGuard) ++damaged;
      if (buffer_[static_cast<std::size_t>(kGuardPixels + kPixels + i)] != kGuard) ++damaged;
    }
    EXPECT_EQ(damaged, 0) << "guard pixels written";
  }
  // The whole page against `want` (the first differences named), then the guards.
  void ExpectPage(const std::vector<u16>& want) {
    int wrong = 0;
    for (i32 i = 0; i < kPixels; ++i) {
      const u16 got = Page()[i];
      // Post-increment: every mismatch is counted, but only the first six are reported with their
      // coordinates.
      if (got != want[static_cast<std::size_t>(i)] && wrong++ < 6)
        ADD_FAILURE() << "pixel (" << i % kPitch << ", " << i / kPitch << ") is " << Hex(got) << ", expected "
                      << Hex(want[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(wrong, 0) << "pixels differ";
    ExpectGuardsIntact();
  }

  // The page with its guards, kGuardPixels + kPixels + kGuardPixels pixels.
  std::vector<u16> buffer_;
};

using SpriteStream = SpriteTest;
using SpriteBounds = SpriteTest;
using SpriteRules = SpriteTest;
using SpritePlainPicture = SpriteTest;
using SpriteRect = SpriteTest;
using SpriteBytesOps = SpriteTest;
using SpriteSafety = SpriteTest;

// Letters a to f stand for palette entries 1 to 6, as every SpriteBytes starts them.
const std::map<char, u16> kLegend = {{'a', PaletteColour(1)}, {'b', PaletteColour(2)}, {'c', PaletteColour(3)},
                                     {'d', PaletteColour(4)}, {'e', PaletteColour(5)}, {'f', PaletteColour(6)}};

// ---------------------------------------------------------------- hot spots

TEST_F(SpriteStream, HotSpotOffsetsPlaceThePicture) {
  // Offsets below 5000 move the edge left (up) of the reference point; from
  // 5000 on they move it right (down) by v - 5000.
  struct Case {
    u16 xOffset, yOffset;
    i32 x, y;
    i32 left, top;
  };
  // Worked: offsets (3, 2) at (7, 4) put the top-left at (4, 2); (5001, 5001) at (10, 2) put it at
  // (11, 3); (5000, 5000) leaves the reference point as the top-left.
  const Case cases[] = {
      {4999, 5000, 4999 + 3, 2, 3, 2},  {5000, 4999, 10, 4999 + 5, 10, 5},
      {5001, 5001, 10, 2, 11, 3},       {5000, 5000, 0, 0, 0, 0},
      {0, 0, 7, 4, 7, 4},               {3, 2, 7, 4, 4, 2},
      {5020, 5009, 1, 1, 21, 10},       {4999, 4999, 4999 + 60, 4999 + 29, 60, 29},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "offsets " << c.xOffset << "," << c.yOffset << " at " << c.x << "," << c.y);
    Fill(kBackground);
    // Marker 200 is above every index used, so codes 1 to 6 are six single pixels filling the 3 x
    // 2 picture.
    auto sprite = SpriteBytes::HotSpot(c.xOffset, c.yOffset, 200, 3, 2).Codes({1, 2, 3, 4, 5, 6});
    DrawPaletteSprite(c.x, c.y, sprite.Span(), Page(), kPitch);
    auto want = Blank();
    Paint(want, c.left, c.top, {"abc", "def"}, kLegend);
    ExpectPage(want);
  }
}

TEST_F(SpriteStream, CompactSpritesArePlacedByTopLeft) {
  // Three single pixels fill the first row, and the run of three of index 4 fills the second.
  auto sprite = SpriteBytes::Compact(200, 3, 2).Codes({1, 2, 3}).Run(3, 4);
  DrawPaletteSpriteAt(5, 6, sprite.Span(), Page(), kPitch);
  auto want = Blank();
  Paint(want, 5, 6, {"abc", "ddd"}, kLegend);
  ExpectPage(want);
}

// ------------------------------------------------------------- index stream

TEST_F(SpriteStream, IndexStreamDecoding) {
  // A 4 x 3 sprite drawn at (2, 1); rows have no ends, so runs carry on.
  struct Case {
    const char* name;
    u8 marker;
    std::vector<u8> stream;
    std::vector<std::string> rows;
  };
  // With marker 0, the codes 1, then 0 2 3, then 0 1 0 give 'a', two 'c' and one transparent
  // pixel, since a run of index 0 draws nothing. With marker 3, the leading 3 2 3 is a run of two
  // 'c', so index 3 cannot be drawn as a single pixel. In the last case the run of 255 stops after
  // the picture's 12 pixels, and the bytes 2 2 2 after it are never drawn.
  const Case cases[] = {
      {"single pixels and transparent zeros", 200, {1, 2, 3, 4, 0, 1, 0, 2, 5, 0, 0, 3}, {"abcd", ".a.b", "e..c"}},
      {"run continues on the next row", 200, {200, 6, 1, 2, 200, 5, 3}, {"aaaa", "aabc", "cccc"}},
      {"run longer than a whole row", 200, {200, 9, 1, 0, 200, 2, 0}, {"aaaa", "aaaa", "a..."}},
      {"transparent run crosses a row", 200, {1, 200, 6, 0, 2, 200, 4, 3}, {"a...", "...b", "cccc"}},
      {"run of count 0 draws nothing",
       200,
       {200, 0, 1, 2, 3, 4, 5, 200, 0, 0, 1, 200, 7, 2},
       {"bcde", "abbb", "bbbb"}},
      {"marker 0 makes every 0 byte a run",
       0,
       {1, 0, 2, 3, 0, 1, 0, 2, 0, 0, 4, 4, 0, 2, 1, 0, 4, 5},
       {"acc.", "bdaa", "eeee"}},
      {"marker equal to a colour index", 3, {3, 2, 3, 1, 2, 3, 8, 2}, {"ccab", "bbbb", "bbbb"}},
      {"a run past the last row ends the picture", 200, {200, 255, 1, 2, 2, 2}, {"aaaa", "aaaa", "aaaa"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fill(kBackground);
    // Offsets of 5000 leave (2, 1) as the top-left; the stream is appended raw after the header.
    auto sprite = SpriteBytes::HotSpot(5000, 5000, c.marker, 4, 3);
    sprite.Bytes().insert(sprite.Bytes().end(), c.stream.begin(), c.stream.end());
    DrawPaletteSprite(2, 1, sprite.Span(), Page(), kPitch);
    auto want = Blank();
    Paint(want, 2, 1, c.rows, kLegend);
    ExpectPage(want);
  }
}

// ------------------------------------------------------------------- bounds

// The lower and upper bounds for palette sprites and plain pictures alike:
// the first pixel must lie in [lower, upper); each later row is drawn only
// while its first pixel lies below upper.
TEST_F(SpriteBounds, FirstPixelAndRowStartsAgainstTheBounds) {
  struct Case {
    const char* name;
    i32 lower, upper;  // page pixel indices
    i32 x, y;
    i32 rowsDrawn;
  };
  // Lower 256 is the first pixel of row 4, and upper 645 is (5, 10). At (5, 7) rows start at 453,
  // 517, 581 and 645, so three are drawn; at (4, 7) the fourth row starts at 644 and is drawn. At
  // (63, 9) the row starts at 639, below 640, and runs on to 642.
  const Case cases[] = {
      {"one pixel below the lower bound: nothing, though most would show", 256, kPixels, 63, 3, 0},
      {"start on the lower bound", 256, kPixels, 0, 4, 4},
      {"start one past the lower bound", 256, kPixels, 1, 4, 4},
      {"start exactly at the upper bound", 0, 645, 5, 10, 0},
      {"start past the upper bound", 0, 645, 6, 10, 0},
      {"cut at the row starting at the upper bound", 0, 645, 5, 7, 3},
      {"row starting just below the upper bound is drawn whole", 0, 645, 4, 7, 4},
      {"only the first row starts below the upper bound", 0, 645, 4, 10, 1},
      {"a row may run past the upper bound", 0, 640, 63, 9, 1},
  };
  // Sixteen distinct colours. The plain picture holds PaletteColour(i + 1) directly and the sprite
  // draws the same colours through indices 1 to 16, so one expected page serves both.
  std::vector<u16> pixels(16);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = PaletteColour(static_cast<u32>(i + 1));
  const auto plain = PlainPicture(4, 4, pixels);
  auto sprite = SpriteBytes::HotSpot(5000, 5000, 200, 4, 4);
  for (u8 i = 1; i <= 16; ++i) sprite.Codes({i});
  const std::vector<std::string> rows = {"abcd", "efgh", "ijkl", "mnop"};
  std::map<char, u16> legend;
  for (u32 i = 0; i < 16; ++i) legend[static_cast<char>('a' + i)] = PaletteColour(i + 1);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetSpriteBounds(At(c.lower), At(c.upper));
    auto want = Blank();
    // Only the first rowsDrawn rows appear.
    Paint(want, c.x, c.y, std::vector<std::string>(rows.begin(), rows.begin() + c.rowsDrawn), legend);
    {
      SCOPED_TRACE("palette sprite");
      Fill(kBackground);
      DrawPaletteSprite(c.x, c.y, sprite.Span(), Page(), kPitch);
      ExpectPage(want);
    }
    {
      SCOPED_TRACE("plain picture");
      Fill(kBackground);
      DrawPlainPicture(c.x, c.y, plain, Page(), kPitch);
      ExpectPage(want);
    }
  }
}

TEST_F(SpriteBounds, HotSpotCanMoveTheStartBelowTheLowerBound) {
  SetSpriteBounds(At(256), At(kPixels));
  // xOffset 1 moves the left edge one pixel left of the reference point; the run of 32 fills all 8
  // x 4 pixels.
  auto sprite = SpriteBytes::HotSpot(1, 5000, 200, 8, 4).Run(32, 1);
  DrawPaletteSprite(0, 4, sprite.Span(), Page(), kPitch);  // left edge at -1 of row 4
  ExpectPage(Blank());
  // At x = 1 the start is 256, on the lower bound, and the whole picture shows.
  DrawPaletteSprite(1, 4, sprite.Span(), Page(), kPitch);
  auto want = Blank();
  PaintBox(want, 0, 4, 8, 4, PaletteColour(1));
  ExpectPage(want);
}

// -------------------------------------------------------------- pixel rules

enum class Rule { Plain, PlainAt, Half, HalfAt, Add, AddAt, AddLevel, Alpha, Shadowed };

// A name for each rule, for the failure trace.
const char* RuleName(Rule r) {
  switch (r) {
    case Rule::Plain: return "DrawPaletteSprite";
    case Rule::PlainAt: return "DrawPaletteSpriteAt";
    case Rule::Half: return "DrawPaletteSpriteHalf";
    case Rule::HalfAt: return "DrawPaletteSpriteHalfAt";
    case Rule::Add: return "DrawPaletteSpriteAdd";
    case Rule::AddAt: return "DrawPaletteSpriteAddAt";
    case Rule::AddLevel: return "DrawPaletteSpriteAddLevel";
    case Rule::Alpha: return "DrawPaletteSpriteAlpha";
    case Rule::Shadowed: return "DrawPaletteSpriteShadowed";
  }
  return "?";
}

// The At variants take compact sprites and place them by their top-left.
bool IsCompact(Rule r) { return r == Rule::PlainAt || r == Rule::HalfAt || r == Rule::AddAt; }

// s is the palette colour, d the page colour before drawing, and want the pixel after. Worked 565
// alpha at level 20, red: 21 * 7 >> 6 = 2, plus 44 * 25 >> 6 = 17, gives 19.
struct RuleCase {
  Rule rule;
  // Passed to AddLevel and Alpha; the other rules do not take it.
  u32 level;
  // The palette index the sprite draws with; 252 to 255 pick the darkening cases of Shadowed.
  u8 index;
  Rgb s, d, want;
};

// Expected values worked by hand, per channel:
//   half (s + d) >> 1; add min(s + d, max);
//   add-level min(d + ((L + 1) * s >> 6), max);
//   alpha ((L + 1) * s >> 6) + ((64 - L) * d >> 6), L = level & 63;
//   shadow 253: d * 56 >> 6, 254: d * 48 >> 6, 255: d >> 1, 252: d.
const RuleCase k565Cases[] = {
    {Rule::Plain, 0, 7, {10, 20, 3}, {5, 41, 30}, {10, 20, 3}},
    {Rule::PlainAt, 0, 7, {10, 20, 3}, {5, 41, 30}, {10, 20, 3}},
    {Rule::Half, 0, 7, {10, 20, 3}, {5, 41, 30}, {7, 30, 16}},
    {Rule::Half, 0, 7, {31, 63, 31}, {0, 0, 0}, {15, 31, 15}},
    {Rule::Half, 0, 7, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}},  // no low bit slips into a neighbour
    {Rule::Half, 0, 7, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}},
    {Rule::HalfAt, 0, 7, {10, 20, 3}, {5, 41, 30}, {7, 30, 16}},
    {Rule::Add, 0, 7, {31, 63, 31}, {31, 63, 31}, {31, 63, 31}},
    {Rule::Add, 0, 7, {10, 20, 3}, {0, 0, 0}, {10, 20, 3}},
    {Rule::Add, 0, 7, {20, 40, 3}, {20, 10, 30}, {31, 50, 31}},
    {Rule::Add, 0, 7, {5, 60, 10}, {10, 10, 10}, {15, 63, 20}},
    {Rule::Add, 0, 7, {31, 0, 0}, {31, 0, 0}, {31, 0, 0}},
    {Rule::Add, 0, 7, {0, 63, 0}, {0, 1, 0}, {0, 63, 0}},
    {Rule::AddAt, 0, 7, {5, 60, 10}, {10, 10, 10}, {15, 63, 20}},
    {Rule::AddLevel, 0, 7, {31, 63, 31}, {10, 20, 30}, {10, 20, 30}},
    {Rule::AddLevel, 31, 7, {31, 63, 31}, {0, 0, 0}, {15, 31, 15}},
    {Rule::AddLevel, 31, 7, {20, 50, 7}, {3, 5, 30}, {13, 30, 31}},
    {Rule::AddLevel, 31, 7, {31, 63, 31}, {20, 40, 10}, {31, 63, 25}},
    {Rule::AddLevel, 63, 7, {31, 63, 31}, {31, 63, 31}, {31, 63, 31}},
    {Rule::AddLevel, 63, 7, {10, 20, 5}, {1, 2, 3}, {11, 22, 8}},
    {Rule::AddLevel, 200, 7, {10, 20, 5}, {1, 2, 3}, {11, 22, 8}},  // above 63 counts as 63
    {Rule::Alpha, 0, 7, {31, 63, 31}, {10, 20, 30}, {10, 20, 30}},
    {Rule::Alpha, 31, 7, {31, 63, 31}, {10, 20, 30}, {20, 41, 30}},
    {Rule::Alpha, 63, 7, {31, 63, 31}, {10, 20, 30}, {31, 63, 31}},
    {Rule::Alpha, 64, 7, {31, 63, 31}, {10, 20, 30}, {10, 20, 30}},
    {Rule::Alpha, 95, 7, {31, 63, 31}, {10, 20, 30}, {20, 41, 30}},
    {Rule::Alpha, 20, 7, {7, 50, 12}, {25, 3, 0}, {19, 18, 3}},
    {Rule::Alpha, 31, 7, {0, 0, 0}, {31, 63, 31}, {15, 32, 15}},
    {Rule::Shadowed, 0, 7, {3, 4, 5}, {21, 41, 17}, {3, 4, 5}},
    {Rule::Shadowed, 0, 252, {3, 4, 5}, {21, 41, 17}, {21, 41, 17}},
    {Rule::Shadowed, 0, 253, {3, 4, 5}, {21, 41, 17}, {18, 35, 14}},
    {Rule::Shadowed, 0, 254, {3, 4, 5}, {21, 41, 17}, {15, 30, 12}},
    {Rule::Shadowed, 0, 255, {3, 4, 5}, {21, 41, 17}, {10, 20, 8}},
};

// In 555, green has 5 bits and saturates at 31: AddLevel 31 with source green 25 and destination
// green 20 gives 20 + (32 * 25 >> 6) = 32, which is held at 31.
const RuleCase k555Cases[] = {
    {Rule::Plain, 0, 7, {10, 20, 3}, {5, 11, 30}, {10, 20, 3}},
    {Rule::PlainAt, 0, 7, {10, 20, 3}, {5, 11, 30}, {10, 20, 3}},
    {Rule::Half, 0, 7, {10, 20, 3}, {5, 11, 30}, {7, 15, 16}},
    {Rule::Half, 0, 7, {31, 31, 31}, {0, 0, 0}, {15, 15, 15}},
    {Rule::Half, 0, 7, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}},
    {Rule::Half, 0, 7, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}},
    {Rule::HalfAt, 0, 7, {10, 20, 3}, {5, 11, 30}, {7, 15, 16}},
    {Rule::Add, 0, 7, {31, 31, 31}, {31, 31, 31}, {31, 31, 31}},
    {Rule::Add, 0, 7, {10, 20, 3}, {0, 0, 0}, {10, 20, 3}},
    {Rule::Add, 0, 7, {20, 10, 3}, {20, 10, 30}, {31, 20, 31}},
    {Rule::Add, 0, 7, {5, 30, 10}, {10, 10, 10}, {15, 31, 20}},
    {Rule::Add, 0, 7, {0, 31, 0}, {0, 1, 0}, {0, 31, 0}},
    {Rule::AddAt, 0, 7, {5, 30, 10}, {10, 10, 10}, {15, 31, 20}},
    {Rule::AddLevel, 0, 7, {31, 31, 31}, {10, 20, 30}, {10, 20, 30}},
    {Rule::AddLevel, 31, 7, {31, 31, 31}, {0, 0, 0}, {15, 15, 15}},
    {Rule::AddLevel, 31, 7, {20, 25, 7}, {3, 20, 30}, {13, 31, 31}},  // green saturates at 31
    {Rule::AddLevel, 63, 7, {31, 31, 31}, {31, 31, 31}, {31, 31, 31}},
    {Rule::AddLevel, 63, 7, {10, 20, 5}, {1, 2, 3}, {11, 22, 8}},
    {Rule::AddLevel, 200, 7, {10, 20, 5}, {1, 2, 3}, {11, 22, 8}},
    {Rule::Alpha, 0, 7, {31, 31, 31}, {10, 20, 30}, {10, 20, 30}},
    {Rule::Alpha, 31, 7, {31, 31, 31}, {10, 20, 30}, {20, 25, 30}},
    {Rule::Alpha, 63, 7, {31, 31, 31}, {10, 20, 30}, {31, 31, 31}},
    {Rule::Alpha, 64, 7, {31, 31, 31}, {10, 20, 30}, {10, 20, 30}},
    {Rule::Alpha, 20, 7, {7, 25, 12}, {25, 3, 0}, {19, 10, 3}},
    {Rule::Alpha, 31, 7, {0, 0, 0}, {31, 31, 31}, {15, 15, 15}},
    {Rule::Shadowed, 0, 7, {3, 4, 5}, {21, 27, 17}, {3, 4, 5}},
    {Rule::Shadowed, 0, 252, {3, 4, 5}, {21, 27, 17}, {21, 27, 17}},
    {Rule::Shadowed, 0, 253, {3, 4, 5}, {21, 27, 17}, {18, 23, 14}},
    {Rule::Shadowed, 0, 254, {3, 4, 5}, {21, 27, 17}, {15, 20, 12}},
    {Rule::Shadowed, 0, 255, {3, 4, 5}, {21, 27, 17}, {10, 13, 8}},
};

// One layout's cases as a pointer range, so both layouts run through the same loop.
struct LayoutCases {
  u32 layout;
  const RuleCase* begin;
  const RuleCase* end;
};
// 555 runs first, then 565; each pass rebuilds the tables for its layout.
const LayoutCases kRuleTables[] = {{kLayout555, std::begin(k555Cases), std::end(k555Cases)},
                                   {kLayout565, std::begin(k565Cases), std::end(k565Cases)}};

// The rule, level, index and both colours, so a failing case can be found in its table.
std::string Describe(const RuleCase& c) {
  return std::string(RuleName(c.rule)) + " level " + std::to_string(c.level) + " index " +
         std::to_string(c.index) + " s(" + std::to_string(c.s.r) + "," + std::to_string(c.s.g) + "," +
         std::to_string(c.s.b) + ") d(" + std::to_string(c.d.r) + "," + std::to_string(c.d.g) + "," +
         std::to_string(c.d.b) + ")";
}

// Every rule on a 2 x 2 sprite: one single pixel code, then a run of three
// that carries into the second row, so both the pixel and the run paths are
// checked. The sprite's top-left lands at (9, 5) in both placements.
TEST_F(SpriteRules, ChannelArithmeticOfEveryRule) {
  constexpr i32 kLeft = 9, kTop = 5;
  for (const LayoutCases& table : kRuleTables) {
    SCOPED_TRACE(LayoutName(table.layout));
    UseLayout(table.layout);
    for (const RuleCase* c = table.begin; c != table.end; ++c) {
      SCOPED_TRACE(Describe(*c));
      const u16 s = Pack(table.layout, c->s);
      const u16 d = Pack(table.layout, c->d);
      // Marker 1 is never the index drawn (7 or 252 to 255), so an index code never opens a run by
      // accident.
      auto sprite = IsCompact(c->rule) ? SpriteBytes::Compact(1, 2, 2) : SpriteBytes::HotSpot(5002, 3, 1, 2, 2);
      // Palette entry `index` becomes s. One single-pixel code and a run of three then cover the 2
      // x 2 picture, with the run carrying from the first row into the second.
      sprite.Colour(c->index, s).Codes({c->index}).Run(3, c->index);
      // The hot spot moves the picture 2 right and 3 up of the reference point.
      const i32 x = IsCompact(c->rule) ? kLeft : kLeft - 2;
      const i32 y = IsCompact(c->rule) ? kTop : kTop + 3;
      // The whole page holds d, so the rule reads d under every sprite pixel and the rest of the
      // page is expected unchanged.
      Fill(d);
      const ByteSpan span = sprite.Span();
      switch (c->rule) {
        case Rule::Plain: DrawPaletteSprite(x, y, span, Page(), kPitch); break;
        case Rule::PlainAt: DrawPaletteSpriteAt(x, y, span, Page(), kPitch); break;
        case Rule::Half: DrawPaletteSpriteHalf(x, y, span, Page(), kPitch); break;
        case Rule::HalfAt: DrawPaletteSpriteHalfAt(x, y, span, Page(), kPitch); break;
        case Rule::Add: DrawPaletteSpriteAdd(x, y, span, Page(), kPitch); break;
        case Rule::AddAt: DrawPaletteSpriteAddAt(x, y, span, Page(), kPitch); break;
        case Rule::AddLevel: DrawPaletteSpriteAddLevel(x, y, span, Page(), kPitch, c->level); break;
        case Rule::Alpha: DrawPaletteSpriteAlpha(x, y, span, Page(), kPitch, c->level); break;
        case Rule::Shadowed: DrawPaletteSpriteShadowed(x, y, span, Page(), kPitch); break;
      }
      auto want = Blank(d);
      PaintBox(want, kLeft, kTop, 2, 2, Pack(table.layout, c->want));
      ExpectPage(want);
    }
  }
}

// ------------------------------------------------------------ plain pictures

TEST_F(SpritePlainPicture, OpaqueCopyTopLeft) {
  // Six distinct pixels; at x = 62 the third pixel of each row lands on the first pixel of the
  // next page row.
  const auto picture = PlainPicture(3, 2, {0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666});
  DrawPlainPicture(62, 4, picture, Page(), kPitch);  // rows run on into the next page row
  auto want = Blank();
  Paint(want, 62, 4, {"abc", "def"},
        {{'a', 0x1111}, {'b', 0x2222}, {'c', 0x3333}, {'d', 0x4444}, {'e', 0x5555}, {'f', 0x6666}});
  ExpectPage(want);
}

TEST_F(SpritePlainPicture, TruncatedPictureDrawsOnlyItsCompleteRows) {
  // A plain picture draws only the rows its stored pixels fill whole: 10 pixels of width 4 give 2
  // rows, 12 give 3 even with height 100, and 3 give none.
  struct Case {
    const char* name;
    u16 height;
    std::size_t pixelsStored;
    i32 rowsDrawn;
  };
  const Case cases[] = {
      {"two and a half rows of four", 4, 10, 2},
      {"height larger than the rows held", 100, 12, 3},
      {"less than one row", 3, 3, 0},
      {"height 0", 0, 12, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fill(kBackground);
    const auto picture = PlainPicture(4, c.height, std::vector<u16>(c.pixelsStored, 0x2345));
    DrawPlainPicture(3, 2, picture, Page(), kPitch);
    auto want = Blank();
    PaintBox(want, 3, 2, 4, c.rowsDrawn, 0x2345);
    ExpectPage(want);
  }
}

TEST_F(SpritePlainPicture, AlphaMixesLikeTheAlphaSprite) {
  // The alpha cases of the sprite table, as a 2 x 2 plain picture.
  for (const LayoutCases& table : kRuleTables) {
    SCOPED_TRACE(LayoutName(table.layout));
    UseLayout(table.layout);
    for (const RuleCase* c = table.begin; c != table.end; ++c) {
      // Only the alpha cases are used, with their colours and levels and all four pixels set to s.
      if (c->rule != Rule::Alpha) continue;
      SCOPED_TRACE(Describe(*c));
      const u16 s = Pack(table.layout, c->s);
      Fill(Pack(table.layout, c->d));
      DrawPlainPictureAlpha(7, 3, PlainPicture(2, 2, {s, s, s, s}), Page(), kPitch, c->level);
      auto want = Blank(Pack(table.layout, c->d));
      PaintBox(want, 7, 3, 2, 2, Pack(table.layout, c->want));
      ExpectPage(want);
    }
  }
}

TEST_F(SpritePlainPicture, AlphaFollowsTheBounds) {
  const auto picture = PlainPicture(2, 3, std::vector<u16>(6, 0xFFFF));
  // The lower bound is row 4's first pixel (256) and the upper bound is (5, 10) at 645. In the
  // last call, rows start at 517, 581 and 645, so two are drawn.
  SetSpriteBounds(At(256), At(645));
  DrawPlainPictureAlpha(63, 3, picture, Page(), kPitch, 63);  // one pixel below the lower bound
  ExpectPage(Blank());
  DrawPlainPictureAlpha(5, 10, picture, Page(), kPitch, 63);  // starts at the upper bound
  ExpectPage(Blank());
  DrawPlainPictureAlpha(5, 8, picture, Page(), kPitch, 63);  // third row starts at the upper bound
  auto want = Blank();
  PaintBox(want, 5, 8, 2, 2, 0xFFFF);
  ExpectPage(want);
}

// --------------------------------------------------------------- rectangles

struct PackCase {
  u32 layout;
  // A 24-bit colour, red in the high byte.
  u32 rgb;
  u16 pixel;
};
// Components keep their top 5 or 6 bits. 0xFF8040 in 565 becomes 31, 32, 8, so 0xFC08; 0x070307
// drops to 0, while 0x080408 becomes 1, 1, 1 = 0x0821.
const PackCase kPackCases[] = {
    {kLayout565, 0xFF8040, 0xFC08}, {kLayout565, 0x123456, 0x11AA}, {kLayout565, 0xFFFFFF, 0xFFFF},
    {kLayout565, 0x000000, 0x0000}, {kLayout565, 0x070307, 0x0000}, {kLayout565, 0x080408, 0x0821},
    {kLayout555, 0xFF8040, 0x7E08}, {kLayout555, 0x123456, 0x08CA}, {kLayout555, 0xFFFFFF, 0x7FFF},
    {kLayout555, 0x070707, 0x0000}, {kLayout555, 0x080808, 0x0421}, {kLayout555, 0x000400, 0x0000},
};

TEST_F(SpriteRect, PackColour24FillsBothHalves) {
  for (const PackCase& c : kPackCases) {
    SCOPED_TRACE(testing::Message() << LayoutName(c.layout) << " " << Hex(c.rgb));
    UseLayout(c.layout);
    // The packed pixel appears in both 16-bit halves of the result.
    EXPECT_EQ(PackColour24(c.rgb), static_cast<u32>(c.pixel) << 16 | c.pixel);
  }
}

TEST_F(SpriteRect, FillRectPacksTheColourForTheLayout) {
  for (const PackCase& c : kPackCases) {
    SCOPED_TRACE(testing::Message() << LayoutName(c.layout) << " " << Hex(c.rgb));
    UseLayout(c.layout);
    Fill(kBackground);
    // x 3, y 2, width 5, height 3.
    FillRect(3, 2, 5, 3, c.rgb, Page(), kPitch);
    auto want = Blank();
    PaintBox(want, 3, 2, 5, 3, c.pixel);
    ExpectPage(want);
  }
}

TEST_F(SpriteRect, FillRectEmptyAndAtTheBlockEdge) {
  // A zero or negative width or height draws nothing.
  FillRect(3, 2, 0, 3, 0xFFFFFF, Page(), kPitch);
  FillRect(3, 2, 5, 0, 0xFFFFFF, Page(), kPitch);
  FillRect(3, 2, -5, 3, 0xFFFFFF, Page(), kPitch);
  ExpectPage(Blank());
  // Rows past the block's end are cut at it.
  FillRect(60, 30, 10, 5, 0xFFFFFF, Page(), kPitch);
  auto want = Blank();
  // Row 30 runs from column 60 for ten pixels into row 31. Row 31's run starts at 31 * 64 + 60 and
  // is cut at the page's end, 2048, and rows 32 to 34 lie wholly past it.
  std::fill(want.begin() + 30 * kPitch + 60, want.begin() + 30 * kPitch + 70, u16{0xFFFF});
  std::fill(want.begin() + 31 * kPitch + 60, want.end(), u16{0xFFFF});
  ExpectPage(want);
}

TEST_F(SpriteRect, GradientRows) {
  // Components held as value * 1024, step |bottom - top| / height; a row shows
  // value >> 12 (6 bits), one more bit dropped for a 5-bit channel.
  // 0xFF0080 -> 0x00FF40 over 4 rows:
  //   red   261120 down by 65280: 63 47 31 15 -> 31 23 15 7
  //   green 0 up by 65280:        0 15 31 47  (555: 0 7 15 23)
  //   blue  131072 down by 16384: 32 28 24 20 -> 16 14 12 10
  struct Case {
    u32 layout;
    u32 top, bottom;
    i32 height;
    std::vector<u16> rows;
  };
  const Case cases[] = {
      {kLayout565, 0xFF0080, 0x00FF40, 4, {0xF810, 0xB9EE, 0x7BEC, 0x3DEA}},
      {kLayout555, 0xFF0080, 0x00FF40, 4, {0x7C10, 0x5CEE, 0x3DEC, 0x1EEA}},
      // Equal colours: one colour throughout.
      {kLayout565, 0x123456, 0x123456, 3, {0x11AA, 0x11AA, 0x11AA}},
      {kLayout555, 0x123456, 0x123456, 3, {0x08CA, 0x08CA, 0x08CA}},
      // Blue 0 -> 255 over 3 rows: step 87040; 0, 87040 >> 12 = 21, 174080 >> 12 = 42.
      {kLayout565, 0x000000, 0x0000FF, 3, {0x0000, 0x000A, 0x0015}},
      {kLayout565, 0x123456, 0xFFFFFF, 0, {}},
      {kLayout565, 0x123456, 0xFFFFFF, -2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << LayoutName(c.layout) << " " << Hex(c.top) << " -> " << Hex(c.bottom)
                                    << " height " << c.height);
    UseLayout(c.layout);
    Fill(kBackground);
    FillGradientRect(2, 1, 5, c.height, c.top, c.bottom, Page(), kPitch);
    auto want = Blank();
    // Row r of the expectation covers x 2 to 6 at y = 1 + r; heights 0 and -2 expect nothing
    // drawn.
    for (std::size_t r = 0; r < c.rows.size(); ++r) PaintBox(want, 2, 1 + static_cast<i32>(r), 5, 1, c.rows[r]);
    ExpectPage(want);
  }
}

TEST_F(SpriteRect, FadeScalesEveryChannel) {
  // Each channel becomes (64 - level) * c >> 6.
  struct Case {
    u32 layout;
    u32 level;
    Rgb before, after;
  };
  // Level 1 on red 21 gives 63 * 21 >> 6 = 20; level 32 gives 10; level 1000 gives black, as 63
  // does.
  const Case cases[] = {
      {kLayout565, 0, {21, 41, 17}, {21, 41, 17}},  {kLayout565, 1, {21, 41, 17}, {20, 40, 16}},
      {kLayout565, 32, {21, 41, 17}, {10, 20, 8}},  {kLayout565, 63, {31, 63, 31}, {0, 0, 0}},
      {kLayout565, 1000, {31, 63, 31}, {0, 0, 0}},  {kLayout555, 0, {21, 27, 17}, {21, 27, 17}},
      {kLayout555, 1, {21, 27, 17}, {20, 26, 16}},  {kLayout555, 32, {21, 27, 17}, {10, 13, 8}},
      {kLayout555, 63, {31, 31, 31}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << LayoutName(c.layout) << " level " << c.level);
    UseLayout(c.layout);
    Fill(Pack(c.layout, c.before));
    FadeRect(1, 2, 3, 2, Page(), kPitch, c.level);
    auto want = Blank(Pack(c.layout, c.before));
    PaintBox(want, 1, 2, 3, 2, Pack(c.layout, c.after));
    ExpectPage(want);
  }
}

TEST_F(SpriteRect, FadeTwiceCompoundsTheRounding) {
  // White at level 3: 61 * 31 >> 6 = 29, then 61 * 29 >> 6 = 27 (green 60, then 57).
  struct Case {
    u32 layout;
    Rgb white, once, twice;
  };
  const Case cases[] = {{kLayout565, {31, 63, 31}, {29, 60, 29}, {27, 57, 27}},
                        {kLayout555, {31, 31, 31}, {29, 29, 29}, {27, 27, 27}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(LayoutName(c.layout));
    UseLayout(c.layout);
    Fill(Pack(c.layout, c.white));
    FadeRect(0, 0, 4, 1, Page(), kPitch, 3);
    // The first fade alone, checked on its first pixel.
    EXPECT_EQ(Hex(Page()[0]), Hex(Pack(c.layout, c.once)));
    FadeRect(0, 0, 4, 1, Page(), kPitch, 3);
    auto want = Blank(Pack(c.layout, c.white));
    PaintBox(want, 0, 0, 4, 1, Pack(c.layout, c.twice));
    ExpectPage(want);
  }
}

// ------------------------------------------------------------ byte helpers

// Counts 0..9 from an odd address: whole words of the pattern, then its low
// half, then its low byte.
TEST_F(SpriteBytesOps, FillBytesWordsThenHalfThenByte) {
  const std::vector<u8> expected[] = {
      {},
      {0x11},
      {0x11, 0x22},
      {0x11, 0x22, 0x11},
      {0x11, 0x22, 0x33, 0x44},
      {0x11, 0x22, 0x33, 0x44, 0x11},
      {0x11, 0x22, 0x33, 0x44, 0x11, 0x22},
      {0x11, 0x22, 0x33, 0x44, 0x11, 0x22, 0x11},
      {0x11, 0x22, 0x33, 0x44, 0x11, 0x22, 0x33, 0x44},
      {0x11, 0x22, 0x33, 0x44, 0x11, 0x22, 0x33, 0x44, 0x11},
  };
  for (u32 count = 0; count < 10; ++count) {
    SCOPED_TRACE(count);
    std::array<u8, 16> buffer;
    buffer.fill(0xEE);
    // The fill starts one byte into the buffer; the bytes before it and after the counted range
    // must keep 0xEE.
    FillBytes(buffer.data() + 1, count, 0x44332211u);
    std::vector<u8> want(16, 0xEE);
    std::copy(expected[count].begin(), expected[count].end(), want.begin() + 1);
    EXPECT_EQ(std::vector<u8>(buffer.begin(), buffer.end()), want);
  }
}

TEST_F(SpriteBytesOps, CopyBytesCopiesExactlyTheCount) {
  const u8 source[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  for (u32 count = 0; count < 10; ++count) {
    SCOPED_TRACE(count);
    std::array<u8, 16> buffer;
    buffer.fill(0xEE);
    // Source comes first and destination second; the odd destination and the 0xEE border show that
    // exactly `count` bytes land.
    CopyBytes(source, buffer.data() + 1, count);
    std::vector<u8> want(16, 0xEE);
    std::copy(source, source + count, want.begin() + 1);
    EXPECT_EQ(std::vector<u8>(buffer.begin(), buffer.end()), want);
  }
}

// ------------------------------------------------------------------- safety

TEST_F(SpriteSafety, NothingIsDrawnWithoutABlock) {
  // With no block set, every operation below, the fills included, must leave the page alone even
  // though the bounds still cover it.
  SetSpriteBlock(nullptr, nullptr);
  auto sprite = SpriteBytes::HotSpot(5000, 5000, 200, 4, 2).Run(8, 1);
  auto compact = SpriteBytes::Compact(200, 4, 2).Run(8, 1);
  DrawPaletteSprite(1, 1, sprite.Span(), Page(), kPitch);
  DrawPaletteSpriteAt(1, 1, compact.Span(), Page(), kPitch);
  DrawPaletteSpriteAlpha(1, 1, sprite.Span(), Page(), kPitch, 31);
  DrawPaletteSpriteShadowed(1, 1, sprite.Span(), Page(), kPitch);
  DrawPlainPicture(1, 1, PlainPicture(2, 2, {1, 2, 3, 4}), Page(), kPitch);
  FillRect(1, 1, 4, 4, 0xFFFFFF, Page(), kPitch);
  FillGradientRect(1, 1, 4, 4, 0xFFFFFF, 0, Page(), kPitch);
  FadeRect(1, 1, 4, 4, Page(), kPitch, 32);
  ExpectPage(Blank());
}

// The block is smaller than the page here and the bounds are the whole
// buffer, so only the block can stop a picture.
TEST_F(SpriteSafety, LyingSizesStayInsideTheBlock) {
  // The block spans rows 8 to 23, pixels 512 to 1536.
  constexpr i32 kBlockFirst = 8 * kPitch, kBlockEnd = 24 * kPitch;
  struct Case {
    const char* name;
    u16 width, height;
    i32 x, y;
    i32 rowsDrawn;
  };
  // A row is drawn only if it lies wholly inside the block, and drawing stops at the first row
  // that does not. 16 wide at (3, 20) fits rows 20 to 23 only; 5000 wide from 512 would pass 1536;
  // a start in row 7 is before 512; 100 wide at (0, 22) ends at 1508, but the next row would end
  // at 1572.
  const Case cases[] = {
      {"height far past the block", 16, 60000, 3, 20, 4},
      {"width past the block", 5000, 1, 0, 8, 0},
      {"first row outside the block", 4, 4, 0, 7, 0},
      {"wide row running on, the next one would leave", 100, 3, 0, 22, 1},
  };
  // Forty runs of 255 pixels of index 1 make 10200 pixels, more than any case can draw inside the
  // block.
  auto runs = [](u16 w, u16 h) {
    auto s = SpriteBytes::HotSpot(5000, 5000, 200, w, h);
    for (int i = 0; i < 40; ++i) s.Run(255, 1);
    return s;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The bounds cover the whole buffer, guards included, so they never limit the drawing here.
    SetSpriteBounds(reinterpret_cast<const u8*>(buffer_.data()),
                    reinterpret_cast<const u8*>(buffer_.data() + buffer_.size()));
    SetSpriteBlock(At(kBlockFirst), At(kBlockEnd));
    Fill(kBackground);
    auto sprite = runs(c.width, c.height);
    DrawPaletteSprite(c.x, c.y, sprite.Span(), Page(), kPitch);
    auto want = Blank();
    PaintBox(want, c.x, c.y, c.width, c.rowsDrawn, PaletteColour(1));
    ExpectPage(want);

    // The same sizes as a plain picture with all its pixels.
    Fill(kBackground);
    // Capped at 20000 pixels so the 16 x 60000 case does not build a huge picture; the cap still
    // fills more rows than the block holds.
    const std::size_t stored = std::min<std::size_t>(static_cast<std::size_t>(c.width) * c.height, 20000);
    DrawPlainPicture(c.x, c.y, PlainPicture(c.width, c.height, std::vector<u16>(stored, PaletteColour(1))), Page(),
                     kPitch);
    ExpectPage(want);
  }
}

TEST_F(SpriteSafety, StreamCutShortDrawsUpToItsEnd) {
  struct Case {
    const char* name;
    std::vector<u8> stream;
    std::vector<std::string> rows;
  };
  // A stream that ends mid-row draws what it holds; a run that lacks its count or index draws
  // nothing of itself; an empty stream draws nothing.
  const Case cases[] = {
      {"pixels end inside the second row", {1, 2, 3, 4, 5}, {"abcd", "e"}},
      {"run code missing its index", {1, 2, 200, 3}, {"ab"}},
      {"run code missing count and index", {1, 2, 200}, {"ab"}},
      {"no stream at all", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fill(kBackground);
    auto sprite = SpriteBytes::HotSpot(5000, 5000, 200, 4, 3);
    sprite.Bytes().insert(sprite.Bytes().end(), c.stream.begin(), c.stream.end());
    DrawPaletteSprite(2, 1, sprite.Span(), Page(), kPitch);
    auto want = Blank();
    Paint(want, 2, 1, c.rows, kLegend);
    ExpectPage(want);
  }
}

TEST_F(SpriteSafety, HeaderShorterThanTheFormatDrawsNothing) {
  // Each picture draws when whole; cut inside its header it draws nothing.
  auto sprite = SpriteBytes::HotSpot(5000, 5000, 1, 1, 1);
  auto compact = SpriteBytes::Compact(1, 1, 1);
  sprite.Codes({2});
  compact.Codes({2});
  const std::vector<u8> plain = PlainPicture(1, 1, {0x2222});

  DrawPaletteSprite(0, 0, sprite.Span(), Page(), kPitch);
  DrawPaletteSpriteAt(1, 0, compact.Span(), Page(), kPitch);
  DrawPlainPicture(2, 0, plain, Page(), kPitch);
  auto want = Blank();
  Paint(want, 0, 0, {"bbc"}, {{'b', PaletteColour(2)}, {'c', 0x2222}});
  ExpectPage(want);

  Fill(kBackground);
  // Lengths 0 and 511 cut inside the palette, 516 cuts inside the header fields, and
  // kSpriteHeaderBytes - 1 is one byte short of the header.
  for (std::size_t n : {std::size_t{0}, std::size_t{511}, std::size_t{516}, kSpriteHeaderBytes - 1}) {
    SCOPED_TRACE(n);
    // min keeps first() within the span if a length exceeds it.
    DrawPaletteSprite(0, 0, sprite.Span().first(std::min(n, sprite.Span().size())), Page(), kPitch);
  }
  for (std::size_t n : {std::size_t{0}, std::size_t{512}, kCompactSpriteHeaderBytes - 1})
    DrawPaletteSpriteAt(1, 0, compact.Span().first(n), Page(), kPitch);
  // Lengths of 0, 1 and 3 bytes all fall short of the 4-byte plain header.
  for (std::size_t n : {0, 1, 3}) DrawPlainPicture(2, 0, ByteSpan(plain).first(n), Page(), kPitch);
  // No cut picture may draw anything.
  ExpectPage(Blank());
}

}  // namespace
}  // namespace velqara
