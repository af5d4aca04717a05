// Tests for the content writers (tools/content) and the demo they build
// (tools/demo, velqara-tool): everything written is read back through the
// engine's own readers and drawing, so a writer that drifts from a reader
// fails here.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <array>
#include <cstdlib>
#include <deque>
#include <functional>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/battle_font.h"
#include "content/big5.h"
#include "content/images.h"
#include "content/map_files.h"
#include "core/bytes.h"
#include "core/numbered_file.h"
#include "core/random.h"
#include "demo/demo.h"
#include "demo/places.h"
#include "gfx/blend_tables.h"
#include "gfx/image_formats.h"
#include "gfx/screen.h"
#include "gfx/sprite.h"
#include "gfx/text.h"
#include "media/sound.h"
#include "shell/app.h"
#include "game/game_state.h"
#include "game/input.h"
#include "world/world_cursor.h"
#include "test_support.h"
#include "world/map.h"
#include "world/view.h"

namespace velqara {
namespace {

using content::Bytes;
using content::IndexedImage;
using content::Palette555;

// A palette whose every entry is its own colour, none with bit 15 (which
// the page's background colour carries, so no drawn pixel can match it).
Palette555 DistinctPalette() {
  Palette555 p{};
  // The 0x7FFF mask is what keeps bit 15 clear in every entry.
  for (u32 i = 0; i < 256; ++i) p[i] = static_cast<u16>((i * 0x0125u + 0x0421u) & 0x7FFF);
  return p;
}

// Deterministic pseudo-random bytes for the fixtures.
class Bytes32 {
 public:
  // The same seed always gives the same sequence, so the fixtures below are the same on every run.
  explicit Bytes32(u32 seed) : s_(seed) {}
  u8 Next() {
    // A linear congruential step; unsigned wrap-around gives the modulo 2^32 for free.
    s_ = s_ * 1664525u + 1013904223u;
    // Returns the top byte, because the low bits of such a generator repeat with short periods.
    return static_cast<u8>(s_ >> 24);
  }

 private:
  u32 s_;
};

// A small page the sprite operations may draw anywhere in.
class ContentDraw : public ::testing::Test {
 protected:
  static constexpr i32 kW = 96, kH = 96;
  static constexpr u16 kBackground = 0xFFFF;
  // Bounds take byte pointers, so the end is page_.size() * 2 bytes on. The block takes u16 pixel
  // pointers, so its end is page_.size() pixels on. Both cover the whole page.
  void SetUp() override {
    SetSpriteLayout(0);
    page_.assign(kW * kH, kBackground);
    const u8* p = reinterpret_cast<const u8*>(page_.data());
    SetSpriteBounds(p, p + page_.size() * 2);
    SetSpriteBlock(page_.data(), page_.data() + page_.size());
  }
  // Clears both ranges, so no later test keeps pointers into this fixture's page.
  void TearDown() override {
    SetSpriteBlock(nullptr, nullptr);
    SetSpriteBounds(nullptr, nullptr);
  }
  // Every page pixel: the picture's pixel where it lies (transparent ones
  // and the rest of the page left alone).
  void ExpectPicture(const IndexedImage& img, const std::function<u16(u8)>& colour, i32 left, i32 top,
                     const std::string& label) {
    // Counts every mismatching pixel, but only the first three are reported one by one; wrong is
    // only incremented on a mismatch, because of the &&.
    int wrong = 0;
    for (i32 y = 0; y < kH; ++y)
      for (i32 x = 0; x < kW; ++x) {
        u16 want = kBackground;
        // Page coordinates turned into picture coordinates. Pixels outside the picture, and index
        // 0 inside it, must still hold the background.
        const i32 ix = x - left, iy = y - top;
        if (ix >= 0 && iy >= 0 && ix < static_cast<i32>(img.width) && iy < static_cast<i32>(img.height)) {
          const u8 index = img.at(static_cast<u32>(ix), static_cast<u32>(iy));
          if (index != 0) want = colour(index);
        }
        if (page_[static_cast<std::size_t>(y * kW + x)] != want && ++wrong <= 3)
          ADD_FAILURE() << label << ": pixel (" << x << ", " << y << ") is " << page_[static_cast<std::size_t>(y * kW + x)]
                        << ", want " << want;
      }
    EXPECT_EQ(wrong, 0) << label;
  }
  std::vector<u16> page_;
};

// Fills the picture row by row, calling f once per pixel in that order.
IndexedImage Image(u32 w, u32 h, const std::function<u8(u32 x, u32 y)>& f) {
  IndexedImage img(w, h);
  for (u32 y = 0; y < h; ++y)
    for (u32 x = 0; x < w; ++x) img.at(x, y) = f(x, y);
  return img;
}

struct PictureCase {
  const char* label;
  IndexedImage image;
};

std::vector<PictureCase> PictureCases() {
  std::vector<PictureCase> cases;
  // r is captured by reference by the "mixed" lambda, so that picture depends on Image's row-major
  // call order.
  Bytes32 r(7);
  // Scattered indices, transparent holes and runs, some running on into
  // the next row.
  cases.push_back({"mixed", Image(13, 7, [&](u32 x, u32 y) -> u8 {
                     if (y == 2 || (y == 3 && x < 5)) return 0;       // a transparent stretch over a row's end
                     if ((y == 4 && x > 8) || (y == 5 && x < 6)) return 42;  // a run over a row's end
                     return static_cast<u8>(r.Next() % 6);
                   })});
  // One index everywhere: runs that each cover several rows.
  cases.push_back({"one index", Image(3, 200, [](u32, u32) -> u8 { return 9; })});
  // Index 1..255 once each, nothing transparent: the only free marker is 0.
  cases.push_back({"255 indices", Image(17, 15, [](u32 x, u32 y) -> u8 { return static_cast<u8>(1 + y * 17 + x); })});
  // Every index, 0 included: the marker must be a used index.
  cases.push_back({"256 indices", Image(16, 16, [](u32 x, u32 y) -> u8 { return static_cast<u8>(y * 16 + x); })});
  // A single pixel.
  cases.push_back({"1 x 1", Image(1, 1, [](u32, u32) -> u8 { return 200; })});
  return cases;
}

TEST_F(ContentDraw, PaletteSpritesDrawBackAsTheirSourceAtTheHotSpot) {
  const Palette555 pal = DistinctPalette();
  const auto colour = [&](u8 i) { return pal[i]; };
  struct Hot {
    i32 x, y;
  } hots[] = {{0, 0}, {5, 3}, {-4, -2}, {13, 7}, {-9, 6}};
  const i32 refX = 30, refY = 26;
  for (const PictureCase& c : PictureCases()) {
    for (const Hot& h : hots) {
      const Bytes sprite = content::EncodePaletteSprite(c.image, pal, h.x, h.y);
      std::fill(page_.begin(), page_.end(), kBackground);
      DrawPaletteSprite(refX, refY, sprite, page_.data(), kW);
      // The picture's top-left lands at the reference point minus the hot spot; hot (5, 3) puts it
      // at (25, 23), hot (-9, 6) at (39, 20). Only page pixels are checked, so rows of the 200-row
      // picture below the page go unchecked.
      ExpectPicture(c.image, colour, refX - h.x, refY - h.y,
                    std::string(c.label) + " hot (" + std::to_string(h.x) + ", " + std::to_string(h.y) + ")");
    }
    // The compact form, placed by its top-left pixel.
    const Bytes compact = content::EncodeCompactSprite(c.image, pal);
    std::fill(page_.begin(), page_.end(), kBackground);
    DrawPaletteSpriteAt(4, 3, compact, page_.data(), kW);
    ExpectPicture(c.image, colour, 4, 3, std::string(c.label) + " compact");
  }
}

// Each case is a list of pixel indices and the marker expected for it. The expected values show
// the rule: the highest index not in the list, and when all 256 occur, the least used one.
TEST(ContentSprite, MarkerIsAnUnusedIndexWhenThereIsOne) {
  struct Case {
    const char* label;
    std::vector<u8> indices;
    u8 marker;
  };
  std::vector<u8> all(256), allBut0(255), allBut77;
  std::iota(all.begin(), all.end(), 0);
  std::iota(allBut0.begin(), allBut0.end(), 1);
  for (u32 i = 0; i < 256; ++i)
    if (i != 77) allBut77.push_back(static_cast<u8>(i));
  std::vector<u8> rare7 = all;  // every index, 7 the rarest
  for (u32 i = 0; i < 256; ++i)
    if (i != 7) rare7.push_back(static_cast<u8>(i));
  // "top used" has 255 taken, so 254 is chosen; in rare7 every index appears twice except 7, which
  // appears once.
  const Case cases[] = {
      {"nothing", {}, 255},
      {"few", {1, 2, 3, 0}, 255},
      {"top used", {255, 0, 1}, 254},
      {"all but 77", allBut77, 77},
      {"no transparency", allBut0, 0},
      {"every index", rare7, 7},
  };
  for (const Case& c : cases) EXPECT_EQ(content::ChooseRunMarker(c.indices), c.marker) << c.label;
}

TEST(ContentSprite, StreamRunsFromThreeAndAcrossRows) {
  struct Case {
    const char* label;
    std::vector<u8> indices;
    u8 marker;
    std::vector<u8> stream;
  };
  const std::vector<u8> long300(300, 6);
  // A run is written as marker, count, index. Two repeats stay literal, and three become a run:
  // {4, 4, 4} turns into {255, 3, 4}. 300 sixes split into 255 and 45. The marker index is always
  // written as a run, even alone, so {7} becomes {7, 1, 7}.
  const Case cases[] = {
      {"short repeats stay literal", {4, 4, 0, 0, 9}, 255, {4, 4, 0, 0, 9}},
      {"three make a run", {4, 4, 4, 0, 0, 0, 9}, 255, {255, 3, 4, 255, 3, 0, 9}},
      {"runs hold 255", long300, 255, {255, 255, 6, 255, 45, 6}},
      {"the marker index is always a run", {7, 3, 7, 7}, 7, {7, 1, 7, 3, 7, 2, 7}},
      {"marker 0 with no transparency", {0}, 0, {0, 1, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(content::EncodeIndexStream(c.indices, c.marker), c.stream) << c.label;
  // A 4 x 5 picture of one index is one run: rows do not end runs.
  const IndexedImage block(4, 5, 11);
  const Bytes sprite = content::EncodePaletteSprite(block, DistinctPalette(), 0, 0);
  ASSERT_EQ(sprite.size(), kSpriteHeaderBytes + 3);
  // The last three bytes must be the marker from header byte 516, the count 20 (4 x 5 pixels) and
  // index 11.
  EXPECT_EQ(Bytes(sprite.end() - 3, sprite.end()), (Bytes{sprite[516], 20, 11}));
}

TEST(ContentSprite, HeaderFieldsAndRefusals) {
  const IndexedImage img(300, 2, 1);
  // Hot x -7 is stored as 5007 and hot y 4999 as 4999: a non-negative hot spot is stored as is,
  // and a negative one as 5000 plus its size. HotSpotShift reads them back as 7 and -4999.
  const Bytes s = content::EncodePaletteSprite(img, DistinctPalette(), -7, 4999);
  const auto h = ReadSpriteHeader(s, false);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->width, 300);
  EXPECT_EQ(h->height, 2);
  EXPECT_EQ(h->xOffset, 5007);  // the picture starts 7 pixels right of the point
  EXPECT_EQ(h->yOffset, 4999);
  EXPECT_EQ(HotSpotShift(h->xOffset), 7);
  EXPECT_EQ(HotSpotShift(h->yOffset), -4999);
  // 5000 is refused as a hot spot, and so is -60536, which would be stored as 65536.
  EXPECT_THROW(content::EncodePaletteSprite(img, DistinctPalette(), 5000, 0), std::invalid_argument);
  EXPECT_THROW(content::EncodePaletteSprite(img, DistinctPalette(), 0, -60536), std::invalid_argument);
  IndexedImage bad(3, 3);
  bad.pixels.pop_back();
  // A picture whose pixel count is not width times height is refused.
  EXPECT_THROW(content::EncodePaletteSprite(bad, DistinctPalette(), 0, 0), std::invalid_argument);
  // The compact form refuses a width of 70000.
  EXPECT_THROW(content::EncodeCompactSprite(IndexedImage(70000, 1), DistinctPalette()), std::invalid_argument);
}

// ------------------------------------------------------------- battle font

// Glyphs written by their Big5 code are the ones the battle's text drawing
// finds: each drawn white where it has ink in rows 0..13, nowhere else in
// its 16 x 15 box (row 14, full of ink here, is never drawn).
TEST_F(ContentDraw, BattleFontGlyphsLandWhereTheTextDrawingReadsThem) {
  struct Placed {
    const char* text;
    u8 lead, trail;
    u32 slot;  // worked out by hand from the four ranges
  };
  // The file has 157 places per lead byte: trails 0x40..0x7E (63) and 0xA1..0xFE (94). So 0xC5E9
  // is lead 33 past 0xA4, and its trail 0xE9 is 0xE9 - 0xA1 + 63 = 0xE9 - 0x62 within it.
  const Placed cases[] = {
      {"\xA4\x40" /* 一 */, 0xA4, 0x40, 0},
      {"\xC5\xE9" /* 體 */, 0xC5, 0xE9, 33 * 157 + 0xE9 - 0x62},
      {"\xC9\x40", 0xC9, 0x40, 5401},
      {"\xA1\x41" /* ， */, 0xA1, 0x41, 13095},
      {"\xC8\xD3", 0xC8, 0xD3, 13866},  // the file's last glyph
  };
  std::vector<content::BattleGlyph> glyphs;
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    content::BattleGlyph g{cases[k].lead, cases[k].trail, {}};
    for (u32 y = 0; y < 15; ++y)
      for (u32 x = 0; x < 16; ++x) g.ink[y * 16 + x] = y == 14 || x == k || (x * 7 + y * 3 + k) % 5 == 0 || (x == 15 && y == 0);
    glyphs.push_back(g);
  }
  const Bytes font = content::BuildBattleFont(glyphs);
  // 13867 places of 30 bytes each, with 0xC8D3 at place 13866 the last; 30 bytes is 15 rows of 2
  // bytes for 16 pixels.
  ASSERT_EQ(font.size(), 416010u);
  RegisterTextFont(font);
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Placed& c = cases[k];
    EXPECT_EQ(content::BattleFontSlot(c.lead, c.trail), c.slot) << c.text;
    // Row 0's rightmost pixel is the low bit of its second byte.
    EXPECT_EQ(font[c.slot * 30 + 1] & 1, 1) << c.text;
    // The page is filled with a value that is not white, so every white pixel found was drawn by
    // DrawText.
    std::fill(page_.begin(), page_.end(), u16{0x1234});
    DrawText(8, 6, c.text, page_.data(), kW);
    int wrong = 0;
    for (u32 y = 0; y < 15; ++y)
      for (u32 x = 0; x < 16; ++x) {
        const bool white = page_[(6 + y) * kW + 8 + x] == 0xFFFF;
        // A pixel must be white exactly when the glyph has ink there and it lies above row 14.
        if (white != (y < 14 && glyphs[k].ink[y * 16 + x] != 0) && ++wrong <= 3)
          ADD_FAILURE() << c.text << ": glyph pixel (" << x << ", " << y << ") white " << white;
      }
  }
  // Resets the registered font to an empty one at the end of the test.
  RegisterTextFont({});
}

TEST(ContentBattleFont, CodesWithoutAPlaceAndSharedPlacesAreRefused) {
  EXPECT_EQ(content::BattleFontSlot(0xC8, 0xD4), std::nullopt);  // past the file's end
  EXPECT_EQ(content::BattleFontSlot(0xFA, 0x40), std::nullopt);  // no range
  EXPECT_EQ(content::BattleFontSlot(0xA4, 0x7F), std::nullopt);  // no trail byte
  // A3E1 and C6C2 both fall on place 13535.
  EXPECT_EQ(content::BattleFontSlot(0xA3, 0xE1), content::BattleFontSlot(0xC6, 0xC2));
  const content::BattleGlyph clash[] = {{0xA3, 0xE1, {}}, {0xC6, 0xC2, {}}};
  EXPECT_THROW(content::BuildBattleFont(clash), std::invalid_argument);
  const content::BattleGlyph outside[] = {{0xC8, 0xD4, {}}};
  EXPECT_THROW(content::BuildBattleFont(outside), std::invalid_argument);
  // No glyphs still gives a file of full size, all zero.
  EXPECT_EQ(content::BuildBattleFont({}), Bytes(416010, 0));
}

// ------------------------------------------------------------- image sets

class ContentImageSet : public ContentDraw {};

TEST_F(ContentImageSet, BothPackagingsLoadPrepareAndDrawEveryPicture) {
  // Two sprites around a plain picture, loaded for a 565 display: each
  // entry's colours must be converted exactly once.
  const Palette555 pal = DistinctPalette();
  // Index 0 (transparent) where x + y is a multiple of 3, 10 + x + y elsewhere; b uses only 200
  // and 251, below the four shadow entries.
  const IndexedImage a = Image(6, 4, [](u32 x, u32 y) -> u8 { return static_cast<u8>((x + y) % 3 == 0 ? 0 : 10 + x + y); });
  const IndexedImage b = Image(5, 5, [](u32 x, u32 y) -> u8 { return static_cast<u8>(x == y ? 200 : 251); });
  const std::vector<u16> plain = {0x7C00, 0x03E0, 0x001F, 0x7FFF, 0x0001, 0x4210};
  std::vector<content::SetPicture> pictures = {
      {content::EncodePaletteSprite(a, pal, 2, 1), false},
      {content::EncodePlainPicture(3, 2, plain), true},
      {content::EncodePaletteSprite(b, pal, -3, 0), false},
  };
  // The same three pictures, packed once as a table with a data file and once as a single file,
  // must load to the same set.
  const content::ImageSetFiles pair = content::BuildImageSetPair(pictures);
  const Bytes single = content::BuildImageSetSingle(pictures);
  SetSpriteLayout(2);
  for (bool isSingle : {false, true}) {
    ImageSet set;
    if (isSingle) AdoptImageSetSingle(set, single, kLayout565, 4);
    else AdoptImageSet(set, pair.table, pair.data, kLayout565, 4);
    const std::string label = isSingle ? "single file" : "table and data";
    ASSERT_EQ(set.Count(), 3u) << label;
    bool isPlain = true;
    // Entries 252..255 are shadows once loaded with 4 of them: b's 251 is the last colour.
    const auto colour = [&](u8 i) { return Convert555To565(pal[i]); };
    std::fill(page_.begin(), page_.end(), kBackground);
    DrawPaletteSprite(20, 20, set.Picture(0, &isPlain), page_.data(), kW);
    EXPECT_FALSE(isPlain) << label;
    // Hot (2, 1) drawn at (20, 20) puts a's top-left at (18, 19); b's hot (-3, 0) puts it at (23,
    // 20).
    ExpectPicture(a, colour, 18, 19, label + " first sprite");
    std::fill(page_.begin(), page_.end(), kBackground);
    DrawPaletteSprite(20, 20, set.Picture(2, &isPlain), page_.data(), kW);
    EXPECT_FALSE(isPlain) << label;
    ExpectPicture(b, colour, 23, 20, label + " second sprite");
    std::fill(page_.begin(), page_.end(), kBackground);
    DrawPlainPicture(7, 9, set.Picture(1, &isPlain), page_.data(), kW);
    EXPECT_TRUE(isPlain) << label;
    // The plain picture is 3 pixels wide in row-major order, so pixel k lies at (7 + k % 3, 9 + k
    // / 3).
    for (u32 k = 0; k < plain.size(); ++k)
      EXPECT_EQ(page_[(9 + k / 3) * kW + 7 + k % 3], Convert555To565(plain[k])) << label << " plain pixel " << k;
  }
}

// ------------------------------------------------------------------- .map

TEST(ContentMapStream, RoundTripsThroughTheDecoder) {
  struct Case {
    const char* label;
    std::vector<u8> data;
    std::optional<u8> escape;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}, std::nullopt});
  {
    Bytes32 r(3);
    std::vector<u8> d(5000);
    // Bytes are 0x3C or odd, so no other even value occurs and a free escape exists. Two draws are
    // made per byte whenever the first is not below 40.
    for (u8& b : d) b = r.Next() < 40 ? 0x3C : static_cast<u8>(r.Next() | 1);  // odd values and 0x3C
    cases.push_back({"some values never used", d, std::nullopt});
  }
  {
    // Every value, equally often, with runs of all lengths: the escape is
    // used by the data and its bytes go out as runs.
    std::vector<u8> d;
    for (u32 len = 1; len <= 300; len += 7)
      for (u32 v = 0; v < 256; v += 5) d.insert(d.end(), len % 9 + (v % 3), static_cast<u8>(v));
    for (u32 v = 0; v < 256; ++v) d.push_back(static_cast<u8>(v));
    cases.push_back({"every value", d, std::nullopt});
  }
  cases.push_back({"a cell buffer of zeros", std::vector<u8>(kCellDataBytes, 0), std::nullopt});
  cases.push_back({"a cell buffer full of the escape's value", std::vector<u8>(kCellDataBytes, 0xA5), u8{0xA5}});
  {
    std::vector<u8> d(kCellDataBytes);
    // Runs of i / 4096 are broken by 0xE1 at every seventh byte, so the given escape keeps
    // interrupting runs.
    for (std::size_t i = 0; i < d.size(); ++i) d[i] = static_cast<u8>(i % 7 == 0 ? 0xE1 : i / 4096);
    cases.push_back({"a cell buffer with the escape between runs", d, u8{0xE1}});
  }
  for (const Case& c : cases) {
    const Bytes stream = content::EncodeMapStream(c.data, c.escape);
    ASSERT_GE(stream.size(), 5u) << c.label;
    // The stream starts with the escape byte and a 32-bit length that counts these five header
    // bytes too.
    EXPECT_EQ(LoadU32(&stream[1]), stream.size()) << c.label << ": the length counts the header";
    if (c.escape) {
      EXPECT_EQ(stream[0], *c.escape) << c.label;
    }
    // The buffer is 16 bytes longer and pre-filled with 0xEE, so decoding must report exactly the
    // data's size and match it byte for byte.
    std::vector<u8> out(c.data.size() + 16, 0xEE);
    EXPECT_EQ(DecodeMapStream(stream, out), c.data.size()) << c.label;
    EXPECT_TRUE(std::equal(c.data.begin(), c.data.end(), out.begin())) << c.label;
  }
}

TEST(ContentMapStream, EscapeIsAByteTheDataLeavesUnused) {
  std::vector<u8> d;
  for (u32 v = 0; v < 256; ++v)
    if (v != 0x3C && v != 0x90) d.insert(d.end(), 3, static_cast<u8>(v));
  // Both 0x3C and 0x90 are unused, and the lower one is chosen.
  EXPECT_EQ(content::ChooseMapEscape(d), 0x3C);
  const Bytes stream = content::EncodeMapStream(d);
  EXPECT_EQ(stream[0], 0x3C);
  // Nothing is doubled: with a free escape, literals cost one byte each.
  EXPECT_EQ(stream.size(), 5 + d.size());
  d.push_back(0x3C);
  d.push_back(0x90);
  d.push_back(0x90);
  // Now 0x3C occurs once and 0x90 twice, so the least used byte is chosen.
  EXPECT_EQ(content::ChooseMapEscape(d), 0x3C);  // the least used of all
}

TEST(ContentMapStream, CellsBuiltWithMapCellsLoadAsTheEngineSeesThem) {
  content::MapCells cells;
  cells.SetSize(512, 511);
  cells.Set(0, 0, 0, 1);
  // The top cell, set with the largest tile number and kTileAdded, reads back below as 0x7FFF.
  cells.Set(1, 511, 510, 0x3FFF | content::kTileAdded);
  cells.Set(3, 100, 200, 77);
  cells.SetCollision(5, 6, 1);
  cells.SetEvent(5, 6, 0x42);
  cells.SetCollision(5, 6, 3);  // keeps the event
  // Column 512 is past a width of 512, and layer 5 is refused.
  EXPECT_THROW(cells.Set(0, 512, 0, 1), std::out_of_range);
  EXPECT_THROW(cells.Set(5, 0, 0, 1), std::out_of_range);
  // Map 7's header, cells and an empty animation file are written into a scratch data directory,
  // and LoadMap(7) reads them back from there.
  testing::ScratchDataDir dir("content-cells");
  content::MapHeader h;
  h.tileSet = 3;
  dir.Write("map/wrd00007.mi", content::EncodeMapHeader(h));
  dir.Write("map/wrd00007.map", content::EncodeMapStream(cells.bytes()));
  dir.Write("map/wrd00007.ani", {});
  LoadMap(7);
  ASSERT_TRUE(currentMap);
  EXPECT_EQ(currentMap->cellsWidth, 512);
  EXPECT_EQ(currentMap->cellsHeight, 511);
  EXPECT_EQ(LayerAt(0, 0, 0), 1);
  EXPECT_EQ(LayerAt(1, 511, 510), 0x7FFF);
  EXPECT_EQ(LayerAt(3, 100, 200), 77);
  EXPECT_EQ(CollisionAt(5, 6), 3);
  EXPECT_EQ(EventCodeAt(5, 6), 0x42);
  // Collision 3 blocks path finding; the neighbouring cell, with no collision set, does not.
  EXPECT_FALSE(IsWalkableForPath(5, 6));
  EXPECT_TRUE(IsWalkableForPath(6, 6));
  // Map state and view are global, so they are reset before the next test.
  ResetMapState();
  viewX = viewY = 0;
}

// ------------------------------------------------------------- .mi, .ani

TEST(ContentMapHeader, EveryFieldReadsBack) {
  content::MapHeader h;
  h.header0 = 0xA1B2C3D4;
  h.tileSet = 110;
  h.header8 = 0x11223344;
  h.musicNumber = 7;
  h.header13 = 0x99;
  content::SetMapName(h, "青石村");
  // Each entry point gets its own x and y, so a swapped or shifted entry fails the loop below.
  for (u32 i = 0; i < kEntryPoints; ++i) h.entries[i] = {i * 3 + 1, 1000 - i};
  h.scrollMinX = 15000;
  h.scrollMinY = 15100;
  h.scrollMaxX = 17000;
  h.scrollMaxY = 0xFFFFFFF0;
  const Bytes mi = content::EncodeMapHeader(h);
  ASSERT_EQ(mi.size(), kMiHeaderBytes);
  auto m = std::make_unique<MapRecord>();
  ASSERT_TRUE(ParseMapHeader(mi, *m));
  EXPECT_EQ(m->header0, h.header0);
  EXPECT_EQ(m->tileSet, 110u);
  EXPECT_EQ(m->header8, h.header8);
  // header8 is stored little-endian from byte 8 as 44 33 22 11, so bytes 9 and 10 read as 0x2233
  // and byte 11 as 0x11.
  EXPECT_EQ(m->header9, 0x2233);  // bytes 9 and 10 of header8
  EXPECT_EQ(m->header11, 0x11);
  EXPECT_EQ(m->musicNumber, 7);
  EXPECT_EQ(m->header13, 0x99);
  const std::array<u8, 18> big5 = {0xAB, 0x43, 0xA5, 0xDB, 0xA7, 0xF8};  // 青石村
  EXPECT_EQ(m->name, big5);
  // The length counts characters of two bytes each, not bytes.
  EXPECT_EQ(m->nameLength, 3);
  for (u32 i = 0; i < kEntryPoints; ++i) {
    EXPECT_EQ(m->entries[i].x, i * 3 + 1);
    EXPECT_EQ(m->entries[i].y, 1000 - i);
  }
  EXPECT_EQ(m->scrollMinX, 15000u);
  EXPECT_EQ(m->scrollMinY, 15100u);
  EXPECT_EQ(m->scrollMaxX, 17000u);
  EXPECT_EQ(m->scrollMaxY, 0xFFFFFFF0u);
}

TEST(ContentMapHeader, AnyHeaderWritesBackByteForByte) {
  Bytes32 r(11);
  Bytes mi(kMiHeaderBytes);
  // Any random header must parse and come back byte for byte through HeaderOf, so even fields the
  // engine does not name are kept.
  for (u8& b : mi) b = r.Next();
  auto m = std::make_unique<MapRecord>();
  ASSERT_TRUE(ParseMapHeader(mi, *m));
  EXPECT_EQ(content::EncodeMapHeader(content::HeaderOf(*m)), mi);
}

TEST(ContentMapHeader, NamesUpToEighteenBytes) {
  struct Case {
    const char* utf8;
    // "ABC" is 3 bytes, and 3 / 2 gives 1; nine two-byte characters fill all 18 bytes, and a tenth
    // is refused.
    int nameLength;  // -1: refused
  } cases[] = {
      {"", 0},
      {"青石村", 3},
      {"一二三四五六七八九", 9},  // 18 bytes: no terminator
      {"一二三四五六七八九十", -1},
      {"ABC", 1},  // plain ASCII counts bytes / 2
      {"\xF0\x9F\x98\x80", -1},  // no Big5 form
  };
  for (const auto& c : cases) {
    content::MapHeader h;
    if (c.nameLength < 0) {
      EXPECT_THROW(content::SetMapName(h, c.utf8), std::invalid_argument) << c.utf8;
      continue;
    }
    content::SetMapName(h, c.utf8);
    auto m = std::make_unique<MapRecord>();
    ASSERT_TRUE(ParseMapHeader(content::EncodeMapHeader(h), *m));
    EXPECT_EQ(m->nameLength, c.nameLength) << c.utf8;
    std::string name(m->name.begin(), m->name.end());
    // Cuts the name at its first NUL; an 18-byte name has none, and npos then keeps the whole
    // field.
    name = name.substr(0, name.find('\0'));
    EXPECT_EQ(content::Big5ToUtf8(name), std::string(c.utf8));
  }
}

TEST(ContentTileAnims, RecordsReadBackWithTheirCountsAndSpeeds) {
  // Fields are anim0, first tile, last tile, frame time in ms and starting frame. 250..257 counted
  // on low bytes is (1 - 250 + 1) mod 256 = 8, and 40..295 is 256 frames, which wraps to 0 in a
  // byte.
  const std::vector<content::TileAnimRecord> records = {
      {0, 1, 4, 83, 0},                  // 12 a second
      {5, 250, 257, 83, 6},              // past a multiple of 256: counted on the low bytes
      {0xDEADBEEF, 30, 30, kStillFrameMs, 0},  // still
      {0, 40, 295, 83, 255},             // 256 frames, the most a byte can count
  };
  const Bytes ani = content::EncodeTileAnims(records);
  ASSERT_EQ(ani.size(), records.size() * kAniRecordBytes);
  auto m = std::make_unique<MapRecord>();
  ParseTileAnims(ani, *m, 500);
  ASSERT_EQ(m->animCount, records.size());
  const u8 counts[] = {4, 8, 1, 0};  // 256 frames count as 0 in a byte
  for (std::size_t i = 0; i < records.size(); ++i) {
    const TileAnim& a = m->anims[i];
    EXPECT_EQ(a.anim0, records[i].anim0) << i;
    EXPECT_EQ(a.firstTile, records[i].firstTile) << i;
    EXPECT_EQ(a.lastTile, records[i].lastTile) << i;
    EXPECT_EQ(a.frameMs, records[i].frameMs) << i;
    EXPECT_EQ(a.frame, records[i].frame) << i;
    EXPECT_EQ(a.frameCount, counts[i]) << i;
    EXPECT_EQ(content::RecordOf(a).frameMs, records[i].frameMs) << i;
  }
}

TEST(ContentTileAnims, RefusesWhatTheReaderCannotHold) {
  // One more record than kMaxTileAnims is refused, and exactly kMaxTileAnims is accepted.
  const std::vector<content::TileAnimRecord> tooMany(kMaxTileAnims + 1, content::TileAnimRecord{0, 1, 2, 83, 0});
  EXPECT_THROW(content::EncodeTileAnims(tooMany), std::invalid_argument);
  EXPECT_NO_THROW(content::EncodeTileAnims(std::vector<content::TileAnimRecord>(kMaxTileAnims, content::TileAnimRecord{0, 1, 2, 83, 0})));
  // 5 down to 4 runs backwards; 1..258 is 258 frames; 1..4 has four frames, numbered 0..3, so
  // frame 4 is past its last.
  const content::TileAnimRecord bad[] = {
      {0, 5, 4, 83, 0},    // backwards
      {0, 1, 258, 83, 0},  // 258 frames
      {0, 1, 4, 83, 4},    // starts past its last frame
  };
  for (const auto& r : bad) EXPECT_THROW(content::EncodeTileAnims(std::vector{r}), std::invalid_argument) << r.lastTile;
}

// ------------------------------------------------------- TGA, lists, text

TEST(ContentTga, DecodesToTheSourcePixelsTopRowFirst) {
  const u32 w = 3, h = 2;
  const std::vector<content::Rgb> pixels = {
      {255, 0, 0}, {0, 255, 0}, {0, 0, 255},     // top row
      {10, 20, 30}, {1, 2, 3}, {200, 100, 50},   // bottom row: (10, 20, 30) is the key
  };
  const Bytes tga = content::EncodeTga(w, h, pixels);
  // An 18-byte header, then 3 bytes a pixel.
  ASSERT_EQ(tga.size(), 18 + w * h * 3);
  for (u32 layout : {kLayout555, kLayout565}) {
    std::vector<u8> out(4 + w * h * 2);
    // The key is passed as 30, 20, 10, and it matches the pixel stored as r 10, g 20, b 30. out
    // holds a 16-bit width and height, then one 16-bit pixel each.
    ASSERT_TRUE(DecodeTga(tga, out, 30, 20, 10, layout));
    EXPECT_EQ(LoadU16(&out[0]), w);
    EXPECT_EQ(LoadU16(&out[2]), h);
    for (u32 i = 0; i < w * h; ++i) {
      const content::Rgb& p = pixels[i];
      u16 want = PackRgb(layout, p.r, p.g, p.b);
      if (i == 3) want = 0;                // the key colour
      else if (want == 0) want = 1;        // too dark to pack: kept visible
      EXPECT_EQ(LoadU16(&out[4 + 2 * i]), want) << "layout " << layout << " pixel " << i;
    }
  }
}

TEST(ContentAnimationList, ReadsBackLineByLine) {
  const std::vector<u8> values = {0, 7, 255, 42, 100};
  const std::string text = content::EncodeAnimationList(values);
  const ByteSpan bytes(reinterpret_cast<const u8*>(text.data()), text.size());
  EXPECT_EQ(ParseAnimationList(bytes, 5), values);
  std::vector<u8> longer = values;
  longer.insert(longer.end(), {0, 0});
  // Asking for two lines more than were written pads the list with zeros.
  EXPECT_EQ(ParseAnimationList(bytes, 7), longer);
}

TEST(ContentBig5, ConvertsBothWays) {
  EXPECT_EQ(content::Utf8ToBig5("青石村"), std::string("\xAB\x43\xA5\xDB\xA7\xF8"));
  EXPECT_EQ(content::Big5ToUtf8("\xAB\x43\xA5\xDB\xA7\xF8"), std::string("青石村"));
  EXPECT_EQ(content::Utf8ToBig5("abc"), std::string("abc"));
  // Invalid UTF-8 gives an empty result, not a partial string.
  EXPECT_FALSE(content::Utf8ToBig5("\xFF"));
  EXPECT_FALSE(content::Big5ToUtf8("\xAB"));  // a lead byte alone
  // The lossy form puts one replacement sequence in place of the stray 0xFF, and keeps the
  // characters around it.
  EXPECT_EQ(content::Big5ToUtf8Lossy("\xAB\x43\xFF\xA5\xDB"), std::string("青\xEF\xBF\xBD石"));
}

// -------------------------------------------------------------- the demo

class ContentDemo : public ::testing::Test {
 protected:
  // The demo data directory is built once for the whole suite and dropped after its last test.
  static void SetUpTestSuite() {
    dir_ = std::make_unique<testing::DemoDataDir>();
  }
  static void TearDownTestSuite() { dir_.reset(); }
  // Each test starts with the village loaded at its entry, drawn in layout 2 with four shadow
  // entries, onto a 1280 x 960 page that the globals point at.
  void SetUp() override {
    SetSpriteLayout(2);
    BuildBlendTables(tables_.data(), tables_.data() + kScaleTableSize);
    SetShadowCount(4);
    u8* p = reinterpret_cast<u8*>(page_.data());
    SetSpriteBounds(p, p + 2456000);
    SetSpriteBlock(p, p + page_.size() * 2);
    pagePixels = page_.data();
    pixelLayoutFlag = 2;
    newGameFlag = 1;
    targetEntry = demo::kVillageEntry;
    LoadMap(demo::kVillageMap);
  }
  // Clears every global SetUp set, so tests that follow see no village and no page.
  void TearDown() override {
    ResetMapState();
    pagePixels = nullptr;
    pixelLayoutFlag = 0;
    targetEntry = 0;
    viewX = viewY = 0;
    SetSpriteBlock(nullptr, nullptr);
    SetSpriteBounds(nullptr, nullptr);
  }

  static std::unique_ptr<testing::DemoDataDir> dir_;
  std::vector<u8> tables_ = std::vector<u8>(kBlendBlockSize);
  std::vector<u16> page_ = std::vector<u16>(1280 * 960, 0);
};
std::unique_ptr<testing::DemoDataDir> ContentDemo::dir_;

TEST_F(ContentDemo, TheVillageLoadsWithItsHeaderTilesAndWater) {
  ASSERT_TRUE(currentMap);
  const MapRecord& m = *currentMap;
  EXPECT_EQ(m.tileSet, demo::kVillageTileSet);
  EXPECT_EQ(m.musicNumber, demo::kVillageMusic);
  EXPECT_EQ(std::string(m.name.begin(), m.name.begin() + 6), "\xAB\x43\xA5\xDB\xA7\xF8");  // 青石村
  EXPECT_EQ(m.nameLength, 3);
  EXPECT_EQ(m.cellsWidth, 512);
  EXPECT_EQ(m.cellsHeight, 511);
  ASSERT_TRUE(m.tiles.ready);
  const EntryPoint entry = m.entries[demo::kVillageEntry];
  EXPECT_EQ(CollisionAt(entry.x, entry.y), 0);
  const MapPixel p = CellToPixel(entry.x, entry.y);
  // The entry's pixel must keep these margins from each scroll bound.
  EXPECT_LT(m.scrollMinX + 336, p.x) << "the entry is shown centred";
  EXPECT_LT(p.x + 304, m.scrollMaxX);
  EXPECT_LT(m.scrollMinY + 296, p.y);
  EXPECT_LT(p.y + 184, m.scrollMaxY);
  // The water: 4 frames a variant at 12 a second.
  ASSERT_GE(m.animCount, 1);
  // Indexed by tile number, and cells name tiles from 1, so tile n is picture n - 1.
  std::vector<bool> animatedTile(m.tiles.Count() + 1, false);
  for (u32 i = 0; i < m.animCount; ++i) {
    EXPECT_EQ(m.anims[i].frameCount, 4) << i;
    EXPECT_EQ(m.anims[i].frameMs, 1000u / 12) << i;
    ASSERT_LE(m.anims[i].lastTile, m.tiles.Count());
    for (u32 t = m.anims[i].firstTile; t <= m.anims[i].lastTile; ++t) {
      animatedTile[t] = true;
      // Each frame its own picture: the water moves.
      if (t > m.anims[i].firstTile) {
        const ByteSpan data(m.tiles.data);
        const auto whole = [&](u32 k) { return data.subspan(*m.tiles.Entry(k), *m.tiles.Entry(k + 1) - *m.tiles.Entry(k)); };
        // Tile t is picture t - 1, so this compares the pictures of tiles t - 1 and t, which must
        // differ.
        const ByteSpan a = whole(t - 2), b = whole(t - 1);
        EXPECT_FALSE(std::equal(a.begin(), a.end(), b.begin(), b.end())) << "tile " << t;
      }
    }
  }
  // Every tile a cell names is a sprite of the set; every cell of open
  // water blocks, and so does every cell under something standing.
  u32 water = 0, standing = 0;
  for (u32 y = 0; y < kMapHeight; ++y)
    for (u32 x = 0; x < kMapWidth; ++x) {
      for (u32 layer = 0; layer < 4; ++layer) {
        // The mask drops the flag bits above the tile number.
        const u32 n = LayerAt(layer, x, y) & 0x3FFF;
        if (n == 0) continue;
        ASSERT_LE(n, m.tiles.Count()) << x << "," << y << " layer " << layer;
        bool plain = true;
        ASSERT_TRUE(ReadSpriteHeader(m.tiles.Picture(n - 1, &plain), false)) << n;
        EXPECT_FALSE(plain) << n;
      }
      const u32 ground = LayerAt(0, x, y) & 0x3FFF;
      // Open water is an animated ground tile with nothing on layer 1.
      if (ground != 0 && animatedTile[ground] && LayerAt(1, x, y) == 0) {
        ++water;
        EXPECT_NE(CollisionAt(x, y), 0) << "open water at " << x << "," << y;
      }
      if (LayerAt(3, x, y) != 0) {
        ++standing;
        EXPECT_NE(CollisionAt(x, y), 0) << "something stands at " << x << "," << y;
      }
    }
  EXPECT_GT(water, 500u);
  EXPECT_GT(standing, 50u);
}

TEST_F(ContentDemo, FromTheSquareMuchOfTheVillageIsWalkable) {
  const EntryPoint entry = currentMap->entries[demo::kVillageEntry];
  std::vector<bool> seen(kMapWidth * kMapHeight, false);
  // A breadth-first walk from the entry, over cells path finding accepts.
  std::deque<std::pair<u32, u32>> todo = {{entry.x, entry.y}};
  seen[entry.y * kMapWidth + entry.x] = true;
  u32 reached = 0;
  while (!todo.empty()) {
    const auto [x, y] = todo.front();
    todo.pop_front();
    ++reached;
    const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& s : steps) {
      const u32 nx = x + static_cast<u32>(s[0]), ny = y + static_cast<u32>(s[1]);
      // Thanks to ||, seen is only indexed once IsWalkableForPath has accepted the cell.
      if (!IsWalkableForPath(nx, ny) || seen[ny * kMapWidth + nx]) continue;
      seen[ny * kMapWidth + nx] = true;
      todo.push_back({nx, ny});
    }
  }
  // Every cell the walk reached must have a pixel inside the scroll bounds.
  EXPECT_GT(reached, 600u);
  // Nobody walks to where the view cannot follow.
  for (u32 y = 0; y < kMapHeight; ++y)
    for (u32 x = 0; x < kMapWidth; ++x) {
      if (!seen[y * kMapWidth + x]) continue;
      const MapPixel p = CellToPixel(x, y);
      ASSERT_TRUE(p.x >= currentMap->scrollMinX && p.x <= currentMap->scrollMaxX && p.y >= currentMap->scrollMinY &&
                  p.y <= currentMap->scrollMaxY)
          << x << "," << y;
    }
}

TEST_F(ContentDemo, EveryViewTheScrollBoundsAllowIsCoveredWithTiles) {
  // The view at the entry and pushed against each bound and corner: every
  // pixel between the black bands is drawn by some tile.
  const EntryPoint e = currentMap->entries[demo::kVillageEntry];
  // The entry, and cells 60 away in each of the eight directions, push the fitted view against the
  // bounds and corners.
  const std::pair<u32, u32> targets[] = {{e.x, e.y},           {e.x - 60, e.y - 60}, {e.x + 60, e.y + 60},
                                         {e.x + 60, e.y - 60}, {e.x - 60, e.y + 60}, {e.x, e.y - 60},
                                         {e.x, e.y + 60},      {e.x - 60, e.y},      {e.x + 60, e.y}};
  constexpr u16 kUntouched = 0xF81F;
  for (const auto& [tx, ty] : targets) {
    FitView(tx, ty);
    // FitView's result is copied into the globals DrawWorld reads, with no partial-cell scroll.
    viewX = currentMap->viewCellX;
    viewY = currentMap->viewCellY;
    scrollX = scrollY = 0;
    std::fill(page_.begin(), page_.end(), kUntouched);
    DrawWorld();
    u32 untouched = 0;
    for (u32 y = 64; y < 416; ++y)
      for (u32 x = 64; x < 512; ++x) untouched += page_[(480 + y) * 1280 + x] == kUntouched;
    EXPECT_EQ(untouched, 0u) << "view toward " << tx << "," << ty;
  }
}


TEST_F(ContentDemo, TheWorldCursorLoadsWithEveryShapeDrawnFromTheMouse) {
  ASSERT_EQ(LoadWorldCursor(), 1);
  const WorldCursor& c = worldCursor;
  const std::array<u8, 9> frames = {2, 3, 3, 4, 2, 3, 2, 2, 2};
  EXPECT_EQ(c.shapeFrames, frames);
  // The image count must equal the frame counts added up, 23.
  EXPECT_EQ(c.images.Count(), std::accumulate(frames.begin(), frames.end(), 0u));
  // The shape is saved here and restored at the end, since SetCursorShape changes it for the whole
  // program.
  const u8 savedShape = cursorShape;
  std::vector<u16> page(64 * 64);
  u8* p = reinterpret_cast<u8*>(page.data());
  // From here the sprite ranges point at this test's 64 x 64 page; TearDown clears them.
  SetSpriteBounds(p, p + page.size() * 2);
  SetSpriteBlock(page.data(), page.data() + page.size());
  constexpr u16 kEmpty = 0xFFFF;  // bit 15: no stored colour can match
  for (u8 shape = 0; shape < 9; ++shape) {
    SetCursorShape(shape);
    for (u16 f = 0; f < frames[shape]; ++f) {
      worldCursor.frame = f;
      const std::string label = "shape " + std::to_string(shape) + " frame " + std::to_string(f);
      const ByteSpan picture = c.images.Picture(WorldCursorPicture());
      ASSERT_FALSE(picture.empty()) << label;
      // The top palette entries are empty: no pixel of any colour uses them.
      for (u32 i = 252; i < 256; ++i) EXPECT_EQ(LoadU16(&picture[2 * i]), 0) << label << " entry " << i;
      std::fill(page.begin(), page.end(), kEmpty);
      DrawPaletteSprite(16, 16, picture, page.data(), 64);
      // The picture hangs right of and below the mouse, about 32 x 32, its
      // top-left pixel (the pointer's tip, outlined) under the mouse.
      u32 drawn = 0;
      for (u32 y = 0; y < 64; ++y)
        for (u32 x = 0; x < 64; ++x) {
          const u16 px = page[y * 64 + x];
          if (px == kEmpty) continue;
          ++drawn;
          EXPECT_TRUE(x >= 16 && y >= 16 && x < 48 && y < 48) << label << " at " << x << "," << y;
          EXPECT_NE(px, 0) << label << ": a pixel without a colour at " << x << "," << y;
        }
      EXPECT_GT(drawn, 120u) << label;
      const u16 tip = page[16 * 64 + 16];
      ASSERT_NE(tip, kEmpty) << label;
      // In 565, red is the top 5 bits, green the middle 6 and blue the low 5; each must be in the
      // bottom part of its range.
      EXPECT_TRUE((tip >> 11) < 4 && (tip >> 5 & 63) < 8 && (tip & 31) < 4) << label << ": the tip is not dark (565)";
    }
  }
  // The spares are the pointer again, byte for byte.
  const auto bytesOf = [&](u32 k) {
    const u32 at = *c.images.Entry(k);
    // The last picture runs to the end of the data, and every other one to the next entry's start.
    const u32 end = k + 1 < c.images.Count() ? *c.images.Entry(k + 1) : static_cast<u32>(c.images.data.size());
    return std::vector<u8>(c.images.data.begin() + at, c.images.data.begin() + end);
  };
  const u32 spare = c.images.Count() - 4;
  // The last four pictures must repeat pictures 0, 1, 0, 1.
  for (u32 k = 0; k < 4; ++k) EXPECT_EQ(bytesOf(spare + k), bytesOf(k % 2)) << "spare picture " << k;
  SetCursorShape(savedShape);
  ResetWorldCursor();
}

// The samples of a demo sound as floats of full scale, frame by frame.
struct DemoSound {
  SoundHeader header;
  std::vector<std::vector<float>> channels;
};
// Returns nothing unless the file reads, its header is usable, and it holds 16-bit samples on at
// least one channel.
std::optional<DemoSound> ReadDemoSound(const std::string& name) {
  const auto bytes = ReadDataFile(name);
  if (!bytes) return std::nullopt;
  const auto h = ReadSoundHeader(*bytes);
  if (!h || !SoundHeaderUsable(*h, bytes->size()) || h->bitsPerSample != 16 || h->channels == 0) return std::nullopt;
  DemoSound s{*h, std::vector<std::vector<float>>(h->channels)};
  const std::size_t frames = h->dataSize / h->blockAlign;
  for (std::size_t f = 0; f < frames; ++f)
    for (u16 c = 0; c < h->channels; ++c)
      s.channels[c].push_back(static_cast<i16>(LoadU16(&(*bytes)[kSoundHeaderSize + (f * h->channels + c) * 2])) / 32768.0f);
  return s;
}

float PeakOf(const std::vector<float>& v) {
  float p = 0;
  // The largest absolute sample; 0 for no samples.
  for (float x : v) p = std::max(p, std::fabs(x));
  return p;
}

// Every effect the bank loads and every track the demo's maps, the title
// and the battles ask for: 22050 Hz 16-bit sound the game loads, peaking
// near -6 dBFS; the effects mono, short, starting and ending in silence;
// the music 16 to 30 seconds, its end running into its start as smoothly as
// its samples run into each other anywhere else.
TEST_F(ContentDemo, TheSoundsLoadPeakNearHalfScaleAndTheMusicLoopsWithoutASeam) {
  ASSERT_EQ(Sounds().effectFileNames.size(), demo::kSoundEffectCount);
  for (u32 slot = 0; slot < kEffectSlots; ++slot) {
    const char* name = Sounds().effectFileNames[slot];
    ASSERT_NE(name, nullptr) << slot;
    const auto s = ReadDemoSound(name);
    ASSERT_TRUE(s) << name;
    EXPECT_EQ(s->header.channels, 1) << name;
    EXPECT_EQ(s->header.samplesPerSecond, 22050u) << name;
    const float seconds = static_cast<float>(s->channels[0].size()) / 22050.0f;
    EXPECT_GE(seconds, 0.1f - 0.001f) << name;
    // Slot 9 may run up to 3 s, and every other effect up to 1.5 s.
    EXPECT_LE(seconds, slot == 9 ? 3.0f : 1.5f) << name;
    // Within 0.5 dB of -6 dBFS means a peak between about 0.473 and 0.531.
    EXPECT_NEAR(20.0f * std::log10(PeakOf(s->channels[0])), -6.0f, 0.5f) << name;
    EXPECT_LT(std::fabs(s->channels[0].front()), 0.01f) << name << " starts with a click";
    EXPECT_LT(std::fabs(s->channels[0].back()), 0.01f) << name << " ends with a click";
  }
  EXPECT_NE(demo::kVillageMusic, demo::kForestMusic) << "a map change changes the music";
  std::vector<u32> tracks = {demo::kTitleMusic, demo::kVillageMusic, demo::kForestMusic, demo::kHallMusic, demo::kFortMusic};
  tracks.insert(tracks.end(), demo::kBattleMusic.begin(), demo::kBattleMusic.end());
  for (u32 track : tracks) {
    const std::string name = MusicTrackFileName(track);
    const auto s = ReadDemoSound(name);
    ASSERT_TRUE(s) << name;
    EXPECT_EQ(s->header.samplesPerSecond, 22050u) << name;
    float peak = 0;
    for (const auto& ch : s->channels) {
      const float seconds = static_cast<float>(ch.size()) / 22050.0f;
      EXPECT_TRUE(seconds >= 16.0f && seconds <= 30.0f) << name << ": " << seconds << " s";
      peak = std::max(peak, PeakOf(ch));
      // The step from the last sample to the first against the steps
      // between neighbours: at most the 99th percentile of them.
      std::vector<float> steps;
      for (std::size_t i = 1; i < ch.size(); ++i) steps.push_back(std::fabs(ch[i] - ch[i - 1]));
      // nth_element only puts the 99th-percentile step at its index, which is all the next line
      // reads.
      std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() * 99 / 100), steps.end());
      const float usual = steps[steps.size() * 99 / 100];
      // Going from the last sample to the first must be no bigger a step than 99 in 100 of the
      // track's own steps.
      EXPECT_LE(std::fabs(ch.back() - ch.front()), usual) << name << ": the loop's seam clicks";
    }
    // The peak is taken over all channels together.
    EXPECT_NEAR(20.0f * std::log10(peak), -6.0f, 0.5f) << name;
  }
}

// The small picture buttons: the shop's controls (files 6..10, 18 x 18)
// and the title's tablets (files 1..3, 120 x 50, the size the title hits
// them by), each a set of pictures drawn from the top-left, as many as its
// animation list's three states count; under the mouse (state 2) a button
// looks different from at rest. The title's tablets hold the place where
// the engine lays its band, so the band never hangs over the background.
TEST_F(ContentDemo, ButtonsHaveAPictureForEveryFrameOfEveryState) {
  struct Kind {
    std::vector<u32> files;
    i32 width, height;
    bool band;
  };
  const Kind kinds[] = {{{demo::kShopButtonFiles.begin(), demo::kShopButtonFiles.end()}, 18, 18, false},
                        {{demo::kTitleButtonFiles.begin(), demo::kTitleButtonFiles.end()}, 120, 50, true}};
  for (const Kind& kind : kinds)
    for (u32 n : kind.files) {
      char btd[24], ani[24];
      std::snprintf(btd, sizeof btd, "ui\\btd%05u", n);
      std::snprintf(ani, sizeof ani, "ui\\ani%05u", n);
      ImageSet set;
      ASSERT_TRUE(LoadImageSetSingle(set, btd, 2, 0)) << btd;
      const auto list = ReadAnimationList(ani, 8);
      ASSERT_TRUE(list && list->size() >= 4) << ani;
      const u32 normal = (*list)[1], pressed = (*list)[2], hot = (*list)[3];
      EXPECT_GT(normal, 0u) << ani;
      EXPECT_GT(hot, 0u) << ani;
      ASSERT_EQ(set.Count(), normal + pressed + hot) << btd;
      for (u32 k = 0; k < set.Count(); ++k) {
        const auto h = ReadSpriteHeader(set.Picture(k), false);
        ASSERT_TRUE(h) << btd << " picture " << k;
        EXPECT_EQ(h->width, kind.width) << btd << " picture " << k;
        EXPECT_EQ(h->height, kind.height) << btd << " picture " << k;
        EXPECT_EQ(h->xOffset, 0) << btd << " picture " << k;
        EXPECT_EQ(h->yOffset, 0) << btd << " picture " << k;
      }
      // At rest and glowing, as the button draws them, 4 pixels in.
      const i32 pitch = kind.width + 8, rows = kind.height + 8;
      auto draw = [&](u32 k) {
        std::vector<u16> page(static_cast<std::size_t>(pitch * rows), 0xFFFF);
        u8* p = reinterpret_cast<u8*>(page.data());
        SetSpriteBounds(p, p + page.size() * 2);
        SetSpriteBlock(page.data(), page.data() + page.size());
        DrawPaletteSprite(4, 4, set.Picture(k), page.data(), pitch);
        return page;
      };
      const auto rest = draw(0), glowing = draw(normal + pressed);
      // The picture at rest must cover more than half its box.
      EXPECT_GT(std::count_if(rest.begin(), rest.end(), [](u16 px) { return px != 0xFFFF; }), kind.width * kind.height / 2) << btd;
      EXPECT_NE(rest, glowing) << btd;
      // For the title tablets, both states must draw every pixel of the rectangle x 32..111, y
      // 16..35.
      if (kind.band)
        for (const auto& page : {rest, glowing})
          for (i32 y = 16; y < 36; ++y)
            for (i32 x = 32; x < 112; ++x)
              ASSERT_NE(page[static_cast<std::size_t>((y + 4) * pitch + x + 4)], 0xFFFF) << btd << " leaves the band's place at " << x << "," << y;
    }
}

#ifdef VELQARA_TOOL
using testing::RunTool;
using testing::ToolRun;

TEST_F(ContentDemo, ToolDumpsTheVillageFilesWithTheEngineNames) {
  const std::string mapDir = (dir_->root() / "map").string();
  // Three files in one run give an array, one object a file, in argument order.
  const ToolRun r = RunTool("dump " + mapDir + "/wrd00110.mi " + mapDir + "/wrd00110.ani " + mapDir + "/wrd00110.map");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  ASSERT_TRUE(j.is_array());
  ASSERT_EQ(j.size(), 3u);
  const MapRecord& m = *currentMap;
  EXPECT_EQ(j[0]["kind"], "mi");
  EXPECT_EQ(j[0]["name"], "青石村");
  EXPECT_EQ(j[0]["nameLength"], 3);
  EXPECT_EQ(j[0]["tileSet"], m.tileSet);
  EXPECT_EQ(j[0]["musicNumber"], m.musicNumber);
  EXPECT_EQ(j[0]["entries"].size(), kEntryPoints);
  EXPECT_EQ(j[0]["entries"][demo::kVillageEntry]["x"], m.entries[demo::kVillageEntry].x);
  EXPECT_EQ(j[0]["scrollMaxY"], m.scrollMaxY);
  EXPECT_EQ(j[1]["animCount"], m.animCount);
  EXPECT_EQ(j[1]["anims"][0]["firstTile"], m.anims[0].firstTile);
  EXPECT_EQ(j[1]["anims"][0]["frameCount"], 4);
  EXPECT_EQ(j[2]["cellsWidth"], 512);
  EXPECT_EQ(j[2]["cellsHeight"], 511);
  EXPECT_EQ(j[2]["decodedBytes"], kCellDataBytes);
  // One file gives one object; --as reads any name as the kind named.
  testing::ScratchDataDir scratch("content-dump-copy");
  const std::string copy = (scratch.root() / "header.bin").string();
  // The copy's name gives the kind no hint, so only --as, here in capitals, decides how it is
  // read.
  std::filesystem::copy_file(mapDir + "/wrd00110.mi", copy, std::filesystem::copy_options::overwrite_existing);
  const ToolRun one = RunTool("dump --as MI " + copy);
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(nlohmann::json::parse(one.out)["tileSet"], 110);
}

TEST(ContentTool, BadArgumentsExitWithTwoAndDamagedFilesWithOne) {
  testing::ScratchDataDir dir("content-tool");
  dir.Write("short.mi", Bytes(100, 0));
  dir.Write("tiny.map", Bytes(3, 0));
  dir.Write("data.xyz", Bytes(500, 0));
  dir.Write("one.bin", Bytes(1, 0));
  // A count of 10 with 2-byte count and 4-byte entries needs 2 + 10 x 4 = 42 bytes, and these 4
  // are too few.
  dir.Write("ten.set", Bytes{10, 0, 0, 0});  // a count of 10 and no table
  const std::string root = dir.root().string();
  struct Case {
    std::string args;
    std::string message;  // a piece of what stderr says
    // Usage mistakes exit with 2 and damaged files with 1; either way nothing goes to stdout.
    int status = 2;       // 1 for a damaged file
  } cases[] = {
      {"", "no command"},
      {"frobnicate", "unknown command"},
      {"make-demo", "one argument"},
      {"make-demo " + root + "/short.mi", "not a directory"},
      {"dump", "no files"},
      {"dump --as", "needs a kind"},
      {"dump --as png " + root + "/short.mi", "unknown kind"},
      {"dump --bogus " + root + "/short.mi", "unknown option"},
      {"dump " + root + "/missing.mi", "cannot read"},
      {"dump " + root + "/data.xyz", "--as"},
      {"dump " + root, "cannot tell"},
      {"dump --as mi " + root, "is a directory"},
      {"dump " + root + "/short.mi", "448 bytes", 1},
      {"dump " + root + "/tiny.map", "5-byte header", 1},
      {"dump --table " + root + "/short.mi " + root + "/short.mi", "goes with --as imageset"},
      {"dump --as imageset --table " + root + "/missing " + root + "/short.mi", "cannot read"},
      {"dump --as imageset --table " + root + "/tiny.map " + root + "/short.mi", "4-byte entries", 1},
      {"dump --as imageset --table " + root + "/short.mi " + root + "/short.mi " + root + "/short.mi", "one FILE"},
      {"dump --as imageset " + root + "/one.bin", "2-byte count", 1},
      {"dump --as imageset " + root + "/ten.set", "needs 42 bytes", 1},
      {"dump --lines 4 " + root + "/short.mi", "goes with --as ani-list"},
      {"dump --as ani-list --lines x " + root + "/short.mi", "takes a number"},
      {"dump --as ani-list --lines", "needs a number"},
  };
  for (const Case& c : cases) {
    const ToolRun r = RunTool(c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    EXPECT_TRUE(r.out.empty()) << c.args;
  }
  // Each help form exits with 0 and prints usage to stdout.
  for (const std::string help : {"--help", "dump --help", "make-demo --help"}) {
    const ToolRun r = RunTool(help);
    EXPECT_EQ(r.status, 0) << help;
    EXPECT_NE(r.out.find("Usage"), std::string::npos) << help;
  }
}
TEST(ContentTool, DumpsImageSetsInBothPackagings) {
  testing::ScratchDataDir dir("content-tool-sets");
  const IndexedImage a = Image(6, 4, [](u32 x, u32 y) -> u8 { return static_cast<u8>(1 + x + y); });
  const IndexedImage b = Image(9, 3, [](u32 x, u32) -> u8 { return static_cast<u8>(x < 3 ? 0 : 7); });
  // Two bytes then 0x40 padding up to kPaletteRecordBytes: the dump lists it as a record, with no
  // width.
  Bytes record = {'N', '@'};
  record.resize(kPaletteRecordBytes, 0x40);
  const std::vector<content::SetPicture> pictures = {
      {content::EncodePaletteSprite(a, DistinctPalette(), 2, -3), false},
      {content::EncodePlainPicture(3, 2, std::vector<u16>(6, 0x1234)), true},
      {record, false},
      {content::EncodePaletteSprite(b, DistinctPalette(), 0, 0, u8{200}), false},
  };
  const content::ImageSetFiles pair = content::BuildImageSetPair(pictures);
  dir.Write("Ztab", pair.table);
  dir.Write("Zdat", pair.data);
  dir.Write("Curd", content::BuildImageSetSingle(pictures));
  const std::string root = dir.root().string();
  struct Case {
    std::string args, packaging;
    // The single file starts with a 2-byte count and four 4-byte entries, so its first picture is
    // at 18.
    u32 firstOffset;  // where the first picture lies: the single file's start its count and table
  } cases[] = {
      {"--as imageset --table " + root + "/Ztab " + root + "/Zdat", "pair", 0},
      {"--as IMAGESET " + root + "/Curd", "single", 2 + 4 * 4},
  };
  for (const Case& c : cases) {
    const ToolRun r = RunTool("dump " + c.args);
    ASSERT_EQ(r.status, 0) << c.args << ": " << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["kind"], "imageset") << c.args;
    EXPECT_EQ(j["packaging"], c.packaging) << c.args;
    ASSERT_EQ(j["count"], 4) << c.args;
    const auto& e = j["entries"];
    ASSERT_EQ(e.size(), 4u) << c.args;
    u32 at = c.firstOffset;
    for (u32 k = 0; k < 4; ++k) {
      EXPECT_EQ(e[k]["index"], k) << c.args;
      EXPECT_EQ(e[k]["offset"], at) << c.args << " entry " << k;
      // Pictures lie back to back, so each offset is the previous one plus that picture's size.
      at += static_cast<u32>(pictures[k].bytes.size());
    }
    // Hot y -3 is stored as 5003, and a uses no index at or above 255, so its marker is 255.
    EXPECT_EQ(e[0], nlohmann::json::parse(R"({"index":0,"type":"sprite","offset":)" + std::to_string(c.firstOffset) +
                                          R"(,"width":6,"height":4,"xOffset":2,"yOffset":5003,"marker":255})"))
        << c.args;
    EXPECT_EQ(e[1]["type"], "plain") << c.args;
    EXPECT_EQ(e[1]["width"], 3) << c.args;
    EXPECT_EQ(e[1]["height"], 2) << c.args;
    EXPECT_EQ(e[2]["type"], "record") << c.args;
    EXPECT_FALSE(e[2].contains("width")) << c.args;
    EXPECT_EQ(e[3]["marker"], 200) << c.args;
    EXPECT_EQ(e[3]["width"], 9) << c.args;
  }
  // A table entry past the data: listed, marked truncated.
  Bytes table = pair.table;
  // A little-endian offset of 0xFFFF, past the end of the data: a fifth entry listed as truncated.
  table.insert(table.end(), {0xFF, 0xFF, 0x00, 0x00});
  dir.Write("Ztab2", table);
  const ToolRun r = RunTool("dump --as imageset --table " + root + "/Ztab2 " + root + "/Zdat");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  ASSERT_EQ(j["count"], 5);
  EXPECT_EQ(j["entries"][4]["offset"], 0xFFFF);
  EXPECT_EQ(j["entries"][4]["truncated"], true);
}

TEST(ContentTool, DumpsAnimationListsLineByLine) {
  testing::ScratchDataDir dir("content-tool-ani");
  const std::string text = "; comment\n3\n  12 frames\n;\n255\n7";
  dir.Write("CAni", Bytes(text.begin(), text.end()));
  const std::string file = (dir.root() / "CAni").string();
  struct Case {
    std::string options;
    u32 lines;
    std::vector<int> values;  // comment lines give none, lines past the end 0
  } cases[] = {
      {"", 18, {3, 12, 255, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"--lines 3 ", 3, {3, 12}},
      {"--lines 0 ", 0, {}},
  };
  for (const Case& c : cases) {
    const ToolRun r = RunTool("dump --as ani-list " + c.options + file);
    ASSERT_EQ(r.status, 0) << c.options << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["kind"], "ani-list") << c.options;
    EXPECT_EQ(j["lines"], c.lines) << c.options;
    EXPECT_EQ(j["values"], nlohmann::json(c.values)) << c.options;
  }
}

TEST_F(ContentDemo, ToolDumpsTheWorldCursorFiles) {
  const ToolRun r = RunTool("dump --as imageset " + (dir_->root() / demo::kCursorImagesPath).string());
  ASSERT_EQ(r.status, 0) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["count"], 23);
  for (const auto& e : j["entries"]) {
    EXPECT_EQ(e["type"], "sprite");
    EXPECT_EQ(e["width"], 32);
    EXPECT_EQ(e["height"], 32);
    EXPECT_EQ(e["xOffset"], 0);
    EXPECT_EQ(e["yOffset"], 0);
  }
  const ToolRun ani = RunTool("dump --as ani-list " + (dir_->root() / demo::kCursorAnimationsPath).string());
  ASSERT_EQ(ani.status, 0) << ani.err;
  const auto values = nlohmann::json::parse(ani.out)["values"];
  ASSERT_EQ(values.size(), 16u);  // 18 lines, 2 of them comments
  EXPECT_EQ(values[0], 2);
  EXPECT_EQ(values[3], 4);
  EXPECT_EQ(values[9], 0);
}
#endif

}  // namespace
}  // namespace velqara
