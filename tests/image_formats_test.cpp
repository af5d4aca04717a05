// Tests for the picture formats of the data files (src/gfx/image_formats):
// the one-time preparation of image sets in both packagings, loose sprites
// and palette records, the headers, the TGA decoder, the interface bitmap
// conversions, the animation lists, and loading sets from the data directory.
//
// Fixtures are built byte by byte by the helpers below and sized exactly, so
// that AddressSanitizer reports any read or write past a block.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.h"
#include "core/data_path.h"
#include "core/types.h"
#include "gfx/blend_tables.h"
#include "gfx/image_formats.h"
#include "test_support.h"

namespace velqara {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<u8>;
using Palette = std::array<u16, 256>;

// ---------------------------------------------------------------------------
// Byte builders

using velqara::testing::PutU16;
using velqara::testing::PutU32;
using velqara::testing::PutU8;
void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
u16 GetU16(const Bytes& b, std::size_t at) { return static_cast<u16>(b.at(at) | b.at(at + 1) << 8); }

// The expected conversions, written out here rather than taken from the code.
u16 To565(u16 p) { return static_cast<u16>((p & 0x001F) | ((p & 0x7FE0) << 1)); }
u16 To555(u16 p) { return static_cast<u16>(((p >> 1) & 0x7FE0) | (p & 0x001F)); }
u16 Pack(u32 layout, u32 r, u32 g, u32 b) {
  return layout == 0 ? static_cast<u16>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3))
                     : static_cast<u16>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

// A palette whose entries all differ from their 565 form, entry 0 and the
// four shadow entries included; a few entries carry bit 15 and the low green
// bit, which the conversion must drop and move.
Palette StoredPalette(u16 seed = 0) {
  Palette p{};
  for (u32 i = 0; i < 256; ++i) p[i] = static_cast<u16>(((i * 0x0421u + 0x1234u + seed) & 0x7FFF) | 0x0020);
  p[1] = 0xFFFF;
  p[2] = 0x8020;
  p[3] = 0x0020;
  return p;
}

// Palette sprite: palette, x and y offsets, run marker, width, height, stream.
Bytes PaletteSprite(const Palette& pal, u16 xOffset, u16 yOffset, u8 marker, u16 width, u16 height,
                    const Bytes& stream) {
  Bytes b;
  for (u16 v : pal) PutU16(b, v);
  PutU16(b, xOffset);
  PutU16(b, yOffset);
  PutU8(b, marker);
  PutU16(b, width);
  PutU16(b, height);
  Append(b, stream);
  return b;
}

// Compact palette sprite: palette, run marker, width, height, stream.
Bytes CompactSprite(const Palette& pal, u8 marker, u16 width, u16 height, const Bytes& stream) {
  Bytes b;
  for (u16 v : pal) PutU16(b, v);
  PutU8(b, marker);
  PutU16(b, width);
  PutU16(b, height);
  Append(b, stream);
  return b;
}

// Plain picture: width, height, then the given pixels (which may be fewer or
// more than width x height, for truncated pictures).
Bytes PlainPicture(u16 width, u16 height, const std::vector<u16>& pixels) {
  Bytes b;
  PutU16(b, width);
  PutU16(b, height);
  for (u16 v : pixels) PutU16(b, v);
  return b;
}
std::vector<u16> PixelRamp(std::size_t n, u16 seed) {
  std::vector<u16> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<u16>(0x8000 | (seed + i * 0x0863));
  return v;
}

struct Rgb {
  u8 r, g, b;
};
Rgb RecordColour(u32 i) { return {static_cast<u8>(i), static_cast<u8>(255 - i), static_cast<u8>(i * 7 + 3)}; }

// Palette record: the magic (normally "N@") and 256 (red, green, blue) triples.
Bytes PaletteRecord(u8 magic0 = 'N', u8 magic1 = '@') {
  Bytes b{magic0, magic1};
  for (u32 i = 0; i < 256; ++i) {
    const Rgb c = RecordColour(i);
    b.insert(b.end(), {c.r, c.g, c.b});
  }
  return b;
}

// Pictures laid one after the other in a data block; `entries` gets each
// picture's table entry (bit 31 for plain pictures), offsets from `base`.
struct Piece {
  Bytes bytes;
  bool plain = false;
};
Bytes LayOut(const std::vector<Piece>& pieces, std::size_t base, std::vector<u32>& entries) {
  Bytes data;
  for (const Piece& p : pieces) {
    const u32 at = static_cast<u32>(base + data.size());
    entries.push_back(p.plain ? (at | kPlainPictureBit) : at);
    Append(data, p.bytes);
  }
  return data;
}
Bytes Table(const std::vector<u32>& entries) {
  Bytes t;
  for (u32 e : entries) PutU32(t, e);
  return t;
}
// Single-file set: u16 count, the entries, the pictures.
Bytes SingleFileSet(const std::vector<Piece>& pieces, std::optional<u16> countOverride = {}) {
  std::vector<u32> entries;
  const Bytes data = LayOut(pieces, 2 + 4 * pieces.size(), entries);
  Bytes file;
  PutU16(file, countOverride.value_or(static_cast<u16>(pieces.size())));
  Append(file, Table(entries));
  Append(file, data);
  return file;
}

// TGA: 18-byte header (width at 12, height at 14), then (blue, green, red)
// triples as given (bottom row first).
Bytes Tga(u16 width, u16 height, const std::vector<Rgb>& storedPixels) {
  Bytes b(18, 0);
  b[2] = 2;  // uncompressed true colour
  b[12] = static_cast<u8>(width);
  b[13] = static_cast<u8>(width >> 8);
  b[14] = static_cast<u8>(height);
  b[15] = static_cast<u8>(height >> 8);
  b[16] = 24;
  for (const Rgb& c : storedPixels) b.insert(b.end(), {c.b, c.g, c.r});
  return b;
}

// The current sprite layout, put back when the test ends.
class LayoutGuard {
 public:
  LayoutGuard() : saved_(CurrentSpriteLayoutCode()) {}
  ~LayoutGuard() { SetSpriteLayout(saved_); }

 private:
  u32 saved_;
};

// ---------------------------------------------------------------------------
// Preparation of image sets

// One set holding every kind of picture, prepared for each layout and shadow
// count: what changes and what must not.
TEST(ImageFormatPrepare, EachKindOfPictureForEveryLayoutAndShadowCount) {
  const Palette spritePal = StoredPalette(0);
  const Palette compactPal = StoredPalette(0x155);
  const Bytes sprite = PaletteSprite(spritePal, 5003, 12, 0xF0, 3, 2, {1, 0xF0, 4, 252, 255, 2});
  const Bytes compact = CompactSprite(compactPal, 0xFE, 2, 1, {7, 253});
  const std::vector<u16> plainPixels = PixelRamp(6, 0x0421);
  const Bytes plain = PlainPicture(3, 2, plainPixels);
  const Bytes record = PaletteRecord();

  struct Case {
    u32 layout, shadow;
  };
  for (const Case c : {Case{0, 0}, Case{0, 4}, Case{2, 0}, Case{2, 4}}) {
    SCOPED_TRACE(::testing::Message() << "layout " << c.layout << " shadow " << c.shadow);
    std::vector<u32> entries;
    const Bytes stored =
        LayOut({{sprite}, {plain, true}, {record}, {compact}, {plain, true}}, 0, entries);
    Bytes data = stored;
    const Bytes table = Table(entries);
    PrepareImageSet(table, data, static_cast<u32>(table.size()), c.layout, c.shadow);

    auto checkSprite = [&](std::size_t at, const Palette& pal, std::size_t size) {
      for (u32 i = 0; i < 256; ++i) {
        u16 want = pal[i];
        if (c.layout == 2 && i != 0) want = To565(want);
        if (c.shadow == 4 && i >= 252) want = 0;
        ASSERT_EQ(GetU16(data, at + 2 * i), want) << "palette entry " << i;
      }
      // Header and index stream as stored.
      EXPECT_TRUE(std::equal(data.begin() + at + 512, data.begin() + at + size, stored.begin() + at + 512));
    };
    auto checkPlain = [&](std::size_t at) {
      EXPECT_EQ(GetU16(data, at), 3);
      EXPECT_EQ(GetU16(data, at + 2), 2);
      for (std::size_t i = 0; i < plainPixels.size(); ++i)
        EXPECT_EQ(GetU16(data, at + 4 + 2 * i), c.layout == 2 ? To565(plainPixels[i]) : plainPixels[i])
            << "pixel " << i;
    };

    checkSprite(entries[0], spritePal, sprite.size());
    checkPlain(entries[1] & 0x7FFFFFFF);
    const std::size_t rec = entries[2];
    EXPECT_EQ(data[rec], 'N');
    EXPECT_EQ(data[rec + 1], '@');
    for (u32 i = 0; i < 256; ++i) {
      const Rgb col = RecordColour(i);
      ASSERT_EQ(GetU16(data, rec + 2 + 2 * i), Pack(c.layout, col.r, col.g, col.b)) << "record pixel " << i;
    }
    checkSprite(entries[3], compactPal, compact.size());
    checkPlain(entries[4] & 0x7FFFFFFF);
  }
}

// Shadow counts between 1 and 256 clear that many entries at the palette's
// end, and only there; other counts clear nothing.
TEST(ImageFormatPrepare, ShadowCountClearsTheLastEntriesOfSpritesOnly) {
  const Palette pal = StoredPalette();
  struct Case {
    u32 shadow;
    u32 firstCleared;  // 256: none
  };
  for (const Case c : {Case{0, 256}, Case{1, 255}, Case{4, 252}, Case{256, 0}, Case{257, 256}}) {
    SCOPED_TRACE(::testing::Message() << "shadow " << c.shadow);
    std::vector<u32> entries;
    Bytes data = LayOut({{PaletteSprite(pal, 0, 0, 0xF0, 1, 1, {9})}}, 0, entries);
    PrepareImageSet(Table(entries), data, 4, 0, c.shadow);
    for (u32 i = 0; i < 256; ++i)
      ASSERT_EQ(GetU16(data, 2 * i), i >= c.firstCleared ? 0 : pal[i]) << "entry " << i;
  }
}

// Entry 0x80000000 is a plain picture at offset 0, while entry 0 is a
// palette sprite at offset 0: the same bytes prepared two ways.
TEST(ImageFormatPrepare, EntryWithOnlyBit31NamesPlainPictureAtOffsetZero) {
  // Bytes that read as a plain picture of 2 x 1 and, padded, as a sprite.
  Bytes stored = PlainPicture(2, 1, {0x7FFF, 0x0421});
  stored.resize(530, 0x11);

  Bytes asPlain = stored;
  PrepareImageSet(Table({0x80000000u}), asPlain, 4, 2, 4);
  EXPECT_EQ(GetU16(asPlain, 0), 2);  // header kept
  EXPECT_EQ(GetU16(asPlain, 2), 1);
  EXPECT_EQ(GetU16(asPlain, 4), To565(0x7FFF));
  EXPECT_EQ(GetU16(asPlain, 6), To565(0x0421));
  EXPECT_TRUE(std::equal(asPlain.begin() + 8, asPlain.end(), stored.begin() + 8));

  Bytes asSprite = stored;
  PrepareImageSet(Table({0u}), asSprite, 4, 2, 4);
  EXPECT_EQ(GetU16(asSprite, 0), 2);  // entry 0 keeps its value
  EXPECT_EQ(GetU16(asSprite, 4), To565(0x7FFF));
  EXPECT_EQ(GetU16(asSprite, 8), To565(0x1111));  // past the plain picture's pixels
  EXPECT_EQ(GetU16(asSprite, 510), 0);            // shadow entry 255
}

// Entries pointing outside the block or at pictures cut short by its end:
// nothing outside the block is touched (every block is sized exactly), and
// only what lies inside it is converted.
TEST(ImageFormatPrepare, EntriesOutsideTheBlockOrAtTruncatedPicturesAreSafe) {
  const Palette pal = StoredPalette();
  const Bytes good = PaletteSprite(pal, 0, 0, 0xF0, 1, 1, {5});
  const std::vector<u16> tailPixels = PixelRamp(5, 0x1111);

  Bytes shortRecord = PaletteRecord();  // "N@" but one byte short
  shortRecord.pop_back();
  Bytes shortSprite = PaletteSprite(pal, 0, 0, 0xF0, 1, 1, {});
  shortSprite.resize(511);  // palette one byte short
  Bytes partialPlain = PlainPicture(4, 4, tailPixels);  // 16 pixels claimed, 5 stored
  partialPlain.push_back(0x5A);                          // and an odd byte
  struct Tail {
    const char* what;
    Bytes bytes;
    bool plain;
    std::size_t convertedPixels;  // plain pixels converted for 565
  };
  const Tail tails[] = {
      {"record cut short (neither converted nor taken for a sprite)", shortRecord, false, 0},
      {"sprite palette cut short", shortSprite, false, 0},
      {"plain pixels cut short", partialPlain, true, 5},
      {"plain header cut short", Bytes{4, 0, 4}, true, 0},
      {"magic only", Bytes{'N', '@'}, false, 0},
      {"one byte", Bytes{'N'}, false, 0},
  };
  for (const Tail& t : tails)
    for (u32 layout : {0u, 2u}) {
      SCOPED_TRACE(::testing::Message() << t.what << ", layout " << layout);
      Bytes stored = good;
      const u32 tailAt = static_cast<u32>(stored.size());
      Append(stored, t.bytes);
      const u32 size = static_cast<u32>(stored.size());
      const std::vector<u32> entries = {
          size,                     // sprite just past the end
          size - 1,                 // sprite with one byte left
          0xFFFFFFFFu,              // plain, far outside
          kPlainPictureBit | size,  // plain just past the end
          0x7FFFFFFFu,              // sprite, far outside
          t.plain ? (kPlainPictureBit | tailAt) : tailAt,
          0,  // a good sprite after all that
      };
      Bytes data = stored;
      const Bytes table = Table(entries);
      PrepareImageSet(table, data, static_cast<u32>(table.size()), layout, 4);

      Bytes want = stored;
      for (u32 i = 1; i < 256; ++i) {
        u16 v = layout == 2 ? To565(pal[i]) : pal[i];
        if (i >= 252) v = 0;
        want[2 * i] = static_cast<u8>(v);
        want[2 * i + 1] = static_cast<u8>(v >> 8);
      }
      if (layout == 2) {
        for (std::size_t i = 0; i < t.convertedPixels; ++i) {
          const u16 v = To565(tailPixels[i]);
          want[tailAt + 4 + 2 * i] = static_cast<u8>(v);
          want[tailAt + 5 + 2 * i] = static_cast<u8>(v >> 8);
        }
      }
      EXPECT_EQ(data, want);
    }
}

// Only the entries inside the given table size count; a size that is not a
// multiple of four uses its whole entries.
TEST(ImageFormatPrepare, TableSizeLimitsTheEntries) {
  const std::vector<u16> px = {0x7FFF};
  struct Case {
    u32 tableBytes;
    int converted;  // how many of the three pictures
  };
  for (const Case c : {Case{0, 0}, Case{3, 0}, Case{4, 1}, Case{11, 2}, Case{12, 3}, Case{400, 3}}) {
    SCOPED_TRACE(::testing::Message() << "table bytes " << c.tableBytes);
    std::vector<u32> entries;
    Bytes data = LayOut({{PlainPicture(1, 1, px), true}, {PlainPicture(1, 1, px), true},
                         {PlainPicture(1, 1, px), true}},
                        0, entries);
    PrepareImageSet(Table(entries), data, c.tableBytes, 2, 0);
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(GetU16(data, 6 * k + 4), k < c.converted ? To565(0x7FFF) : 0x7FFF) << "picture " << k;
  }
}

// ---------------------------------------------------------------------------
// Single-file packaging

TEST(ImageFormatSingleFile, TableFollowsTheCountAndOffsetsCountFromTheFileStart) {
  const Palette pal = StoredPalette();
  const std::vector<u16> px = PixelRamp(4, 0x0300);
  const Bytes sprite = PaletteSprite(pal, 4999, 5001, 0xF0, 2, 2, {1, 2, 3, 4});
  const Bytes file = SingleFileSet({{PlainPicture(2, 2, px), true}, {sprite}});
  ASSERT_EQ(file.size(), 2 + 8 + 12 + sprite.size());

  // Prepared directly with the file from byte 2 as the table, 4 x count bytes.
  Bytes direct = file;
  PrepareImageSet(ByteSpan(direct).subspan(2), direct, 8, 2, 4);
  for (std::size_t i = 0; i < px.size(); ++i) EXPECT_EQ(GetU16(direct, 10 + 4 + 2 * i), To565(px[i]));
  EXPECT_EQ(GetU16(direct, 22), pal[0]);
  EXPECT_EQ(GetU16(direct, 22 + 2), To565(pal[1]));
  EXPECT_EQ(GetU16(direct, 22 + 2 * 252), 0);

  // Adopted as a set: the same preparation, and the pictures found by entry.
  ImageSet set;
  AdoptImageSetSingle(set, file, 2, 4);
  EXPECT_TRUE(set.ready);
  EXPECT_TRUE(set.single);
  EXPECT_EQ(set.data, direct);
  ASSERT_EQ(set.Count(), 2u);
  bool plain = false;
  ByteSpan p = set.Picture(0, &plain);
  EXPECT_TRUE(plain);
  EXPECT_EQ(p.data(), set.data.data() + 10);
  EXPECT_EQ(p.size(), set.data.size() - 10);
  p = set.Picture(1, &plain);
  EXPECT_FALSE(plain);
  EXPECT_EQ(p.data(), set.data.data() + 22);
  EXPECT_TRUE(set.Picture(2).empty());
}

// The count decides how many entries are prepared, whether it is smaller or
// larger than what the file holds; a larger one never reads past the file.
TEST(ImageFormatSingleFile, CountSmallerOrLargerThanTheFile) {
  const std::vector<u16> px = {0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF};
  const std::vector<Piece> pieces = {{PlainPicture(2, 2, px), true}, {PlainPicture(2, 2, px), true}};

  {  // count 1 of 2 entries written: the second picture stays as stored
    ImageSet set;
    AdoptImageSetSingle(set, SingleFileSet(pieces, 1), 2, 0);
    EXPECT_EQ(set.Count(), 1u);
    EXPECT_EQ(GetU16(set.data, 10 + 4), To565(0x7FFF));
    EXPECT_EQ(GetU16(set.data, 22 + 4), 0x7FFF);
  }
  {  // count 0xFFFF: entries beyond the second come from the pictures' bytes
     // (here offsets far outside the file) and the count is capped to what
     // the file can hold.
    ImageSet set;
    const Bytes file = SingleFileSet(pieces, 0xFFFF);
    AdoptImageSetSingle(set, file, 2, 4);
    EXPECT_EQ(set.Count(), (file.size() - 2) / 4);
    EXPECT_EQ(GetU16(set.data, 10 + 4), To565(0x7FFF));
    EXPECT_EQ(GetU16(set.data, 22 + 4), To565(0x7FFF));
    EXPECT_FALSE(set.Entry(set.Count()).has_value());
  }
  for (std::size_t size : {0u, 1u, 2u, 5u}) {  // too short for a count or an entry
    SCOPED_TRACE(::testing::Message() << "file of " << size << " bytes");
    ImageSet set;
    AdoptImageSetSingle(set, Bytes(size, 0xFF), 2, 4);
    EXPECT_EQ(set.Count(), 0u);
    EXPECT_TRUE(set.Picture(0).empty());
  }
}

// ---------------------------------------------------------------------------
// Loose sprites and palette records

TEST(ImageFormatSprite, PrepareSpriteConvertsEveryEntryFor565ThenClearsShadows) {
  const Palette pal = StoredPalette();
  const Bytes stored = PaletteSprite(pal, 0, 0, 0xF0, 1, 1, {1});
  struct Case {
    u32 layout, shadow;
  };
  for (const Case c : {Case{0, 0}, Case{0, 4}, Case{2, 0}, Case{2, 4}, Case{2, 256}, Case{2, 300}}) {
    SCOPED_TRACE(::testing::Message() << "layout " << c.layout << " shadow " << c.shadow);
    Bytes s = stored;
    PrepareSprite(s, c.layout, c.shadow);
    const u32 firstCleared = c.shadow >= 1 && c.shadow <= 256 ? 256 - c.shadow : 256;
    for (u32 i = 0; i < 256; ++i) {
      const u16 want = i >= firstCleared ? 0 : c.layout == 2 ? To565(pal[i]) : pal[i];
      ASSERT_EQ(GetU16(s, 2 * i), want) << "entry " << i;
    }
    EXPECT_TRUE(std::equal(s.begin() + 512, s.end(), stored.begin() + 512));
  }
  // Shorter than a palette: left alone.
  Bytes shortSprite(511, 0x77);
  PrepareSprite(shortSprite, 2, 4);
  EXPECT_EQ(shortSprite, Bytes(511, 0x77));
}

TEST(ImageFormatPaletteRecord, PackingForBothLayouts) {
  struct Case {
    Rgb colour;
    u16 as555, as565;
  };
  const Case cases[] = {
      {{0, 0, 0}, 0x0000, 0x0000},       {{255, 255, 255}, 0x7FFF, 0xFFFF},
      {{0xF8, 0, 0}, 0x7C00, 0xF800},    {{0, 0xF8, 0}, 0x03E0, 0x07C0},
      {{0, 0xFC, 0}, 0x03E0, 0x07E0},    {{0, 0, 0xF8}, 0x001F, 0x001F},
      {{0, 4, 0}, 0x0000, 0x0020},       {{7, 7, 7}, 0x0000, 0x0020},
      {{8, 8, 8}, 0x0421, 0x0841},       {{0x12, 0x34, 0x56}, 0x08CA, 0x11AA},
  };
  for (u32 layout : {0u, 2u}) {
    Bytes rec = {'N', '@'};
    for (const Case& c : cases) rec.insert(rec.end(), {c.colour.r, c.colour.g, c.colour.b});
    rec.resize(kPaletteRecordBytes, 0);
    ASSERT_TRUE(ConvertPaletteRecord(rec, layout));
    EXPECT_EQ(rec[0], 'N');
    EXPECT_EQ(rec[1], '@');
    for (std::size_t i = 0; i < std::size(cases); ++i)
      EXPECT_EQ(GetU16(rec, 2 + 2 * i), layout == 0 ? cases[i].as555 : cases[i].as565)
          << "layout " << layout << " colour " << i;
  }
  Bytes shortRecord = PaletteRecord();
  shortRecord.pop_back();
  const Bytes before = shortRecord;
  EXPECT_FALSE(ConvertPaletteRecord(shortRecord, 2));
  EXPECT_EQ(shortRecord, before);
}

// The story pictures' records: converted for the current sprite layout, the
// magic neither checked nor changed.
TEST(ImageFormatPaletteRecord, ConvertPictureRecordsUsesTheCurrentLayout) {
  LayoutGuard guard;
  const Bytes other(30, 0x3C);  // bytes between and after the records
  for (u32 layout : {0u, 2u}) {
    SCOPED_TRACE(::testing::Message() << "layout " << layout);
    SetSpriteLayout(layout);
    auto checkRecord = [&](const Bytes& data, std::size_t at, u8 m0, u8 m1) {
      EXPECT_EQ(data[at], m0);
      EXPECT_EQ(data[at + 1], m1);
      for (u32 i = 0; i < 256; ++i) {
        const Rgb c = RecordColour(i);
        ASSERT_EQ(GetU16(data, at + 2 + 2 * i), Pack(layout, c.r, c.g, c.b)) << "pixel " << i;
      }
    };

    // With a table: record at 0 without magic, record at 800 with it; an
    // entry past the end and one whose record is cut short are skipped.
    Bytes stored = PaletteRecord('x', 'y');
    Append(stored, other);
    Append(stored, PaletteRecord());
    Append(stored, other);
    const u32 size = static_cast<u32>(stored.size());
    Bytes data = stored;
    const Bytes table = Table({0, 800, size, size - 40, 0x80000000u});
    ConvertPictureRecords(table, data, static_cast<u32>(table.size()));
    checkRecord(data, 0, 'x', 'y');
    checkRecord(data, 800, 'N', '@');
    EXPECT_TRUE(std::equal(data.begin() + 770, data.begin() + 800, stored.begin() + 770));
    EXPECT_TRUE(std::equal(data.end() - 30, data.end(), stored.end() - 30));

    // Empty table and size 0: the one record at the start of the data.
    Bytes single = PaletteRecord('?', '!');
    Append(single, other);
    ConvertPictureRecords({}, single, 0);
    checkRecord(single, 0, '?', '!');
    EXPECT_TRUE(std::equal(single.end() - 30, single.end(), other.begin()));

    // A table of size 0 that is not empty converts nothing.
    Bytes untouched = PaletteRecord();
    ConvertPictureRecords(Table({0}), untouched, 0);
    EXPECT_EQ(untouched, PaletteRecord());
  }
}

// ---------------------------------------------------------------------------
// Headers

TEST(ImageFormatHeaders, SpritePlainAndStoryHeaderFields) {
  const Palette pal = StoredPalette();
  const Bytes full = PaletteSprite(pal, 0x1234, 0x5678, 0xAB, 0x0102, 0x0304, {});
  auto h = ReadSpriteHeader(full, false);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->xOffset, 0x1234);
  EXPECT_EQ(h->yOffset, 0x5678);
  EXPECT_EQ(h->marker, 0xAB);
  EXPECT_EQ(h->width, 0x0102);
  EXPECT_EQ(h->height, 0x0304);
  EXPECT_EQ(h->streamStart, 521u);
  EXPECT_FALSE(ReadSpriteHeader(ByteSpan(full).first(520), false));

  const Bytes compact = CompactSprite(pal, 0xCD, 0x0506, 0x0708, {});
  h = ReadSpriteHeader(compact, true);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->xOffset, 0);
  EXPECT_EQ(h->yOffset, 0);
  EXPECT_EQ(h->marker, 0xCD);
  EXPECT_EQ(h->width, 0x0506);
  EXPECT_EQ(h->height, 0x0708);
  EXPECT_EQ(h->streamStart, 517u);
  EXPECT_FALSE(ReadSpriteHeader(ByteSpan(compact).first(516), true));

  const auto ph = ReadPlainPictureHeader(PlainPicture(0x0102, 0x0304, {}));
  ASSERT_TRUE(ph);
  EXPECT_EQ(ph->width, 0x0102);
  EXPECT_EQ(ph->height, 0x0304);
  EXPECT_FALSE(ReadPlainPictureHeader(Bytes{1, 2, 3}));

  Bytes story = PaletteRecord();
  story.resize(kStoryPictureHeaderBytes, 0);
  story[770] = 1;
  auto put = [&](std::size_t at, u16 v) {
    story[at] = static_cast<u8>(v);
    story[at + 1] = static_cast<u8>(v >> 8);
  };
  put(796, 5003);
  put(798, 20);
  put(800, 640);
  put(802, 0x0102);
  const auto sh = ReadStoryPictureHeader(story);
  ASSERT_TRUE(sh);
  EXPECT_EQ(sh->coding, 1);
  EXPECT_EQ(sh->xOffset, 5003);
  EXPECT_EQ(sh->yOffset, 20);
  EXPECT_EQ(sh->width, 640);
  EXPECT_EQ(sh->height, 0x0102);
  EXPECT_FALSE(ReadStoryPictureHeader(ByteSpan(story).first(803)));

  // Preparing a story picture converts its palette and nothing after it.
  Bytes prepared = story;
  ASSERT_TRUE(PrepareStoryPicture(prepared, 0));
  const Rgb c5 = RecordColour(5);
  EXPECT_EQ(GetU16(prepared, 2 + 10), Pack(0, c5.r, c5.g, c5.b));
  EXPECT_TRUE(std::equal(prepared.begin() + 770, prepared.end(), story.begin() + 770));
}

TEST(ImageFormatHotSpot, OffsetsBelowTheBiasGoLeftOrUpTheOthersRightOrDown) {
  struct Case {
    u16 v;
    i32 shift;
  };
  for (const Case c : {Case{0, 0}, Case{1, -1}, Case{4999, -4999}, Case{5000, 0}, Case{5001, 1},
                       Case{65535, 60535}})
    EXPECT_EQ(HotSpotShift(c.v), c.shift) << c.v;
}

// ---------------------------------------------------------------------------
// TGA pictures

struct TgaOut {
  bool ok;
  Bytes out;
};
TgaOut Decode(const Bytes& file, std::size_t outSize, u32 layout, Rgb key = {0, 0, 0}) {
  TgaOut r{false, Bytes(outSize, 0xCD)};
  r.ok = DecodeTga(file, r.out, key.b, key.g, key.r, layout);
  return r;
}

// Stored bottom row first: the stored last row becomes output row 0, and
// each row keeps its left-to-right order.
TEST(ImageFormatTga, RowsAreFlippedColumnsAreNot) {
  const std::vector<Rgb> stored = {
      {0x10, 0x20, 0x30}, {0x40, 0x50, 0x60}, {0x70, 0x80, 0x90},  // stored row 0 (bottom)
      {0xA0, 0xB0, 0xC0}, {0xD0, 0xE0, 0xF0}, {0xF8, 0xFC, 0xF8},  // stored row 1 (top)
  };
  const Bytes file = Tga(3, 2, stored);
  for (u32 layout : {0u, 2u}) {
    SCOPED_TRACE(::testing::Message() << "layout " << layout);
    const TgaOut r = Decode(file, 4 + 12, layout);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(GetU16(r.out, 0), 3);
    EXPECT_EQ(GetU16(r.out, 2), 2);
    for (int row = 0; row < 2; ++row)
      for (int col = 0; col < 3; ++col) {
        const Rgb c = stored[(1 - row) * 3 + col];
        EXPECT_EQ(GetU16(r.out, 4 + 2 * (row * 3 + col)), Pack(layout, c.r, c.g, c.b)) << row << "," << col;
      }
  }
}

// The key becomes 0; any other colour that would pack to 0 becomes 1.
TEST(ImageFormatTga, KeyIsTransparentAndDarkColoursStayVisible) {
  struct Case {
    Rgb key;
    Rgb pixel;
    u16 as555, as565;
  };
  const Rgb black{0, 0, 0};
  const Rgb magenta{0xFF, 0x00, 0xFF};
  const Case cases[] = {
      {black, {0, 0, 0}, 0, 0},
      {black, {1, 1, 1}, 1, 1},
      {black, {7, 3, 7}, 1, 1},
      {black, {7, 7, 7}, 1, 0x0020},        // 565 keeps the green bit
      {black, {0, 4, 0}, 1, 0x0020},
      {black, {8, 0, 0}, 0x0400, 0x0800},
      {black, {0xFF, 0x00, 0xFF}, 0x7C1F, 0xF81F},
      {magenta, {0xFF, 0x00, 0xFF}, 0, 0},
      {magenta, {0, 0, 0}, 1, 1},           // black is an ordinary colour here
      {magenta, {0xFF, 0x01, 0xFF}, 0x7C1F, 0xF81F},
      // The key compares blue, green and red in their own places.
      {{0x30, 0x20, 0x10}, {0x30, 0x20, 0x10}, 0, 0},
      {{0x30, 0x20, 0x10}, {0x10, 0x20, 0x30}, Pack(0, 0x10, 0x20, 0x30), Pack(2, 0x10, 0x20, 0x30)},
  };
  for (u32 layout : {0u, 2u})
    for (const Case& c : cases) {
      const TgaOut r = Decode(Tga(1, 1, {c.pixel}), 6, layout, c.key);
      ASSERT_TRUE(r.ok);
      EXPECT_EQ(GetU16(r.out, 4), layout == 0 ? c.as555 : c.as565)
          << "layout " << layout << " pixel " << int(c.pixel.r) << "," << int(c.pixel.g) << ","
          << int(c.pixel.b) << " key " << int(c.key.r) << "," << int(c.key.g) << "," << int(c.key.b);
    }
}

// Only width and height are read from the header: an identifier length or
// colour-map fields do not move the pixels from offset 18.
TEST(ImageFormatTga, OtherHeaderFieldsAreIgnored) {
  Bytes file = Tga(2, 1, {{0xF8, 0, 0}, {0, 0, 0xF8}});
  file[0] = 7;   // identifier length
  file[1] = 1;   // colour map type
  file[5] = 16;  // colour map length
  file[16] = 32;
  const TgaOut r = Decode(file, 8, 0);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(GetU16(r.out, 4), 0x7C00);
  EXPECT_EQ(GetU16(r.out, 6), 0x001F);
}

TEST(ImageFormatTga, RefusesShortFilesAndSmallOutputsLeavingTheOutputUntouched) {
  std::vector<Rgb> pixels(6, Rgb{0x80, 0x80, 0x80});
  const Bytes file = Tga(3, 2, pixels);
  struct Case {
    const char* what;
    Bytes file;
    std::size_t outSize;
    bool ok;
  };
  Bytes withTail = file;
  withTail.push_back(0);
  const Case cases[] = {
      {"exact file and output", file, 16, true},
      {"trailing bytes after the pixels", withTail, 16, true},
      {"larger output", file, 100, true},
      {"output one byte short", file, 15, false},
      {"output of the header only", file, 4, false},
      {"no output", file, 0, false},
      {"pixels one byte short", Bytes(file.begin(), file.end() - 1), 16, false},
      {"header only", Bytes(file.begin(), file.begin() + 18), 16, false},
      {"header cut short", Bytes(file.begin(), file.begin() + 17), 16, false},
      {"empty file", Bytes{}, 16, false},
      {"no pixels", Tga(0, 500, {}), 4, true},
      {"huge size", Tga(0xFFFF, 0xFFFF, pixels), 65536, false},
  };
  for (u32 layout : {0u, 2u})
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.what << ", layout " << layout);
      const TgaOut r = Decode(c.file, c.outSize, layout);
      EXPECT_EQ(r.ok, c.ok);
      if (!c.ok) {
        EXPECT_EQ(r.out, Bytes(c.outSize, 0xCD));
      } else if (c.outSize > 4 + 12) {
        // Nothing past the picture is written.
        const std::size_t used = 4 + 2 * std::size_t{GetU16(r.out, 0)} * GetU16(r.out, 2);
        EXPECT_EQ(Bytes(r.out.begin() + used, r.out.end()), Bytes(c.outSize - used, 0xCD));
      }
    }
}

// ---------------------------------------------------------------------------
// Interface bitmaps

TEST(ImageFormatUiBitmap, EveryPixelOfTheBitmapIsConvertedAndNothingAfterIt) {
  struct Case {
    u16 widthBytes, height;
    std::size_t storedPixels;  // pixels present after the header
    std::size_t converted;
  };
  const Case cases[] = {
      {6, 2, 7, 6},   // one pixel after the bitmap stays
      {3, 1, 2, 1},   // odd byte width: width x height / 2 pixels
      {8, 4, 5, 5},   // block cut short: as far as it holds
      {0, 9, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.widthBytes << " x " << c.height);
    const std::vector<u16> px = PixelRamp(c.storedPixels, 0x07E1);
    Bytes b = PlainPicture(c.widthBytes, c.height, px);
    b.push_back(0xEE);  // odd byte at the end of the block
    ConvertUiBitmapTo555(b);
    EXPECT_EQ(GetU16(b, 0), c.widthBytes);
    EXPECT_EQ(GetU16(b, 2), c.height);
    for (std::size_t i = 0; i < px.size(); ++i)
      EXPECT_EQ(GetU16(b, 4 + 2 * i), i < c.converted ? To555(px[i]) : px[i]) << "pixel " << i;
    EXPECT_EQ(b.back(), 0xEE);
  }
}

// A run bitmap built from rows of (opaque pixels, skip bytes) segments.
struct Segment {
  std::vector<u16> opaque;
  u8 skipBytes;
};
Bytes RunBitmap(u16 widthBytes, const std::vector<std::vector<Segment>>& rows,
                std::vector<std::size_t>* opaqueAt = nullptr) {
  Bytes b;
  PutU16(b, widthBytes);
  PutU16(b, static_cast<u16>(rows.size()));
  for (const auto& row : rows)
    for (const Segment& s : row) {
      PutU8(b, static_cast<u8>(2 * s.opaque.size()));
      for (u16 p : s.opaque) {
        if (opaqueAt) opaqueAt->push_back(b.size());
        PutU16(b, p);
      }
      PutU8(b, s.skipBytes);
    }
  return b;
}

TEST(ImageFormatUiBitmap, RunBitmapConvertsOnlyOpaqueSegmentPixels) {
  // 4 pixels (8 bytes) a row; segment and skip lengths are even bytes that
  // would change if taken for pixels.
  std::vector<std::size_t> opaqueAt;
  const Bytes stored = RunBitmap(8,
                                 {
                                     {{{0xFFFF, 0x07E0}, 2}, {{0xF81F}, 0}},
                                     {{{}, 4}, {{0x0841, 0x1234}, 0}},
                                     {{{}, 8}},
                                     {{{0xABCD, 0x8001, 0x7FFE, 0x0020}, 0}},
                                 },
                                 &opaqueAt);
  Bytes trailer = stored;
  trailer.insert(trailer.end(), {0x04, 0xFF, 0xFF});  // bytes after the bitmap
  Bytes b = trailer;
  ConvertUiRunBitmapTo555(b);
  Bytes want = trailer;
  for (std::size_t at : opaqueAt) {
    const u16 v = To555(GetU16(trailer, at));
    want[at] = static_cast<u8>(v);
    want[at + 1] = static_cast<u8>(v >> 8);
  }
  EXPECT_EQ(b, want);
}

// Malformed run bitmaps: the walk stops at the first segment that leaves its
// row or the block; what came before is converted, nothing after it.
TEST(ImageFormatUiBitmap, RunBitmapStopsAtTheFirstSegmentLeavingItsRowOrTheBlock) {
  struct Case {
    const char* what;
    Bytes bitmap;
    std::size_t firstPixels;  // opaque pixel positions converted, from opaqueAt
  };
  std::vector<Case> cases;
  std::vector<std::size_t> at;
  {
    // Row 1's opaque part is wider than the row.
    Bytes b = RunBitmap(4, {{{{0x7FFF, 0x7FFF}, 0}}, {{{0x7FFF, 0x7FFF, 0x7FFF}, 0}}}, &at);
    cases.push_back({"opaque past the row", b, 2});
  }
  {
    // Row 0's skip runs past the row: row 1 is not reached.
    at.clear();
    Bytes b = RunBitmap(4, {{{{0x7FFF}, 4}}, {{{0x7FFF, 0x7FFF}, 0}}}, &at);
    cases.push_back({"skip past the row", b, 1});
  }
  {
    // The block ends inside a segment's pixels.
    at.clear();
    Bytes b = RunBitmap(8, {{{{0x7FFF}, 0}, {{0x7FFF, 0x7FFF, 0x7FFF}, 0}}}, &at);
    b.resize(b.size() - 3);
    cases.push_back({"pixels cut short", b, 1});
  }
  {
    // The block ends before a skip byte, and the header claims more rows.
    at.clear();
    Bytes b = RunBitmap(4, {{{{0x7FFF, 0x7FFF}, 0}}}, &at);
    b[2] = 50;
    b.pop_back();
    cases.push_back({"skip byte missing", b, 2});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes b = c.bitmap;
    ConvertUiRunBitmapTo555(b);
    // Positions of opaque pixels in order: the first `firstPixels` converted.
    std::size_t seen = 0;
    for (std::size_t i = 4; i + 1 < b.size(); ++i) {
      if (GetU16(c.bitmap, i) != 0x7FFF) continue;
      EXPECT_EQ(GetU16(b, i), seen < c.firstPixels ? To555(0x7FFF) : 0x7FFF) << "pixel at " << i;
      ++seen;
      ++i;
    }
    // Bytes other than those pixels are untouched.
    std::size_t changed = 0;
    for (std::size_t i = 0; i < b.size(); ++i) changed += b[i] != c.bitmap[i];
    EXPECT_EQ(changed, c.firstPixels);  // 0x7FFF -> 0x3FFF changes the high byte only
  }
  // Blocks too short for the header.
  for (std::size_t n : {0u, 3u}) {
    Bytes b(n, 0xFF);
    ConvertUiRunBitmapTo555(b);
    ConvertUiBitmapTo555(b);
    EXPECT_EQ(b, Bytes(n, 0xFF));
  }
}

// ---------------------------------------------------------------------------
// Animation lists

TEST(ImageFormatAnimationList, ParsesLinesAsTheLoaderReadsThem) {
  struct Case {
    const char* what;
    std::string text;
    u32 lines;
    std::vector<u8> want;
  };
  const std::string pad509(509, ' ');
  const std::string pad508(508, ' ');
  const std::vector<Case> cases = {
      {"plain lines", "1\n2\n3\n", 3, {1, 2, 3}},
      {"fewer lines wanted than present", "1\n2\n3\n", 2, {1, 2}},
      {"no lines wanted", "1\n", 0, {}},
      {"comments count but give no value", ";x\n5\n;6\n7\n", 4, {5, 7}},
      {"a comment uses up a line", "; 9\n5\n", 1, {}},
      {"only a line that begins with ';' is a comment", " ;5\n6\n", 2, {0, 6}},
      {"leading blanks and tabs", "  \t 7\n\t8\n", 2, {7, 8}},
      {"token ends at a blank", "12 34\n", 1, {12}},
      {"token ends at a tab", "12\t34\n", 1, {12}},
      {"token ends at char 26", "12\x1a" "34\n", 1, {12}},
      {"token ends at the end of the text", "12", 1, {12}},
      {"empty line", "\n4\n", 2, {0, 4}},
      {"missing lines at the end give 0", "4\n", 3, {4, 0, 0}},
      {"empty text", "", 2, {0, 0}},
      {"CRLF lines", "1\r\n2\r\n;c\r\n3\r\n", 4, {1, 2, 3}},
      {"negative numbers and large ones as bytes", "-1\n-128\n300\n+5\n", 4, {255, 128, 44, 5}},
      {"a line longer than 511 characters is read twice", pad509 + "42" + "7\n9\n", 3, {42, 7, 9}},
      {"511 characters then the line feed", pad508 + "123\n5\n", 3, {123, 0, 5}},
      {"a long comment's rest is an ordinary line", ";" + std::string(520, 'x') + "\n3\n", 3, {0, 3}},
  };
  for (const Case& c : cases) {
    const Bytes text(c.text.begin(), c.text.end());
    EXPECT_EQ(ParseAnimationList(text, c.lines), c.want) << c.what;
  }
}

// ---------------------------------------------------------------------------
// Loading from the data directory

class ImageFormatLoad : public ::testing::Test {
 protected:
  void Write(const fs::path& relative, const Bytes& bytes) { dir_.Write(relative, bytes); }
  void Remove(const fs::path& relative) { dir_.Remove(relative); }

  // A pair of a plain picture and a sprite.
  void WritePair(const fs::path& table, const fs::path& data) {
    std::vector<u32> entries;
    const Bytes d = LayOut({{PlainPicture(1, 1, {0x7FFF}), true}, {sprite_}}, 0, entries);
    Write(data, d);
    Write(table, Table(entries));
  }

  velqara::testing::ScratchDataDir dir_{"imgfmt"};
  Palette pal_ = StoredPalette();
  Bytes sprite_ = PaletteSprite(pal_, 5000, 4999, 0xF0, 1, 1, {1});
};

TEST_F(ImageFormatLoad, PairIsReadAndPreparedOnce) {
  WritePair("Chr/cwt00012", "Chr/cwd00012");
  ImageSet set;
  ASSERT_EQ(LoadImageSetPair(set, "Chr\\cwd00012", "Chr\\cwt00012", 2, 4), ImageSetLoad::Ok);
  EXPECT_TRUE(set.ready);
  EXPECT_FALSE(set.single);
  ASSERT_EQ(set.Count(), 2u);
  EXPECT_EQ(set.Entry(0), 0x80000000u);
  EXPECT_EQ(set.Entry(1), 6u);

  bool plain = false;
  ByteSpan p = set.Picture(0, &plain);
  EXPECT_TRUE(plain);
  EXPECT_EQ(p.data(), set.data.data());
  EXPECT_EQ(p.size(), set.data.size());
  EXPECT_EQ(LoadU16(p.data() + 4), To565(0x7FFF));

  p = set.Picture(1, &plain);
  EXPECT_FALSE(plain);
  ASSERT_EQ(p.size(), sprite_.size());
  EXPECT_EQ(LoadU16(p.data()), pal_[0]);
  EXPECT_EQ(LoadU16(p.data() + 2), To565(pal_[1]));
  EXPECT_EQ(LoadU16(p.data() + 2 * 253), 0);
  EXPECT_TRUE(set.Picture(2).empty());

  // Names as the game builds them: a doubled separator and any case.
  ImageSet doubled;
  EXPECT_EQ(LoadImageSetPair(doubled, "chr\\\\CWD00012", "CHR\\\\cwt00012", 0, 0), ImageSetLoad::Ok);
  EXPECT_EQ(LoadU16(doubled.Picture(0).data() + 4), 0x7FFF);
}

TEST_F(ImageFormatLoad, MissingPartLeavesTheSetEmptyAndNotReady) {
  WritePair("Misc/Bomb.tab", "Misc/Bomb.dat");
  WritePair("Misc/Blood.tab", "Misc/Blood.dat");
  Remove("Misc/Blood.tab");
  WritePair("Misc/Show.tab", "Misc/Show.dat");
  Remove("Misc/Show.dat");

  struct Case {
    const char* data;
    const char* table;
    ImageSetLoad want;
  };
  for (const Case c : {Case{"Misc\\Blood.dat", "Misc\\Blood.tab", ImageSetLoad::NoTable},
                       Case{"Misc\\Show.dat", "Misc\\Show.tab", ImageSetLoad::NoData},
                       Case{"Misc\\None.dat", "Misc\\None.tab", ImageSetLoad::NoData}}) {
    SCOPED_TRACE(c.data);
    // A set loaded before: the reload drops its blocks whatever happens.
    ImageSet set;
    ASSERT_EQ(LoadImageSetPair(set, "Misc\\Bomb.dat", "Misc\\Bomb.tab", 2, 4), ImageSetLoad::Ok);
    ASSERT_FALSE(set.Picture(1).empty());
    EXPECT_EQ(LoadImageSetPair(set, c.data, c.table, 2, 4), c.want);
    EXPECT_FALSE(set.ready);
    EXPECT_TRUE(set.table.empty());
    EXPECT_TRUE(set.data.empty());
    EXPECT_EQ(set.Count(), 0u);
    EXPECT_TRUE(set.Picture(0).empty());
  }
}

TEST_F(ImageFormatLoad, ReloadReplacesTheOldBlocks) {
  WritePair("puzzle/Ztab0001", "puzzle/Zdat0001");
  Write("puzzle/Ztab0002", Table({0x80000000u}));
  Write("puzzle/Zdat0002", PlainPicture(2, 1, {0x0421, 0x0842}));
  ImageSet set;
  ASSERT_EQ(LoadImageSetPair(set, "puzzle\\Zdat0001", "puzzle\\Ztab0001", 2, 0), ImageSetLoad::Ok);
  ASSERT_EQ(set.Count(), 2u);
  ASSERT_EQ(LoadImageSetPair(set, "puzzle\\Zdat0002", "puzzle\\Ztab0002", 2, 0), ImageSetLoad::Ok);
  EXPECT_EQ(set.Count(), 1u);
  EXPECT_EQ(set.data.size(), 8u);
  EXPECT_EQ(GetU16(set.data, 4), To565(0x0421));
  EXPECT_EQ(GetU16(set.data, 6), To565(0x0842));
}

TEST_F(ImageFormatLoad, SingleFileSet) {
  Write("Misc/Curd00003", SingleFileSet({{sprite_}, {PlainPicture(1, 1, {0x7FFF}), true}}));
  ImageSet set;
  ASSERT_TRUE(LoadImageSetSingle(set, "Misc\\Curd00003", 2, 0));
  EXPECT_TRUE(set.ready);
  EXPECT_TRUE(set.single);
  ASSERT_EQ(set.Count(), 2u);
  bool plain = true;
  ByteSpan p = set.Picture(0, &plain);
  EXPECT_FALSE(plain);
  EXPECT_EQ(p.data(), set.data.data() + 10);
  EXPECT_EQ(LoadU16(p.data() + 2), To565(pal_[1]));
  EXPECT_EQ(LoadU16(p.data() + 2 * 255), To565(pal_[255]));  // no shadow entries here
  p = set.Picture(1, &plain);
  EXPECT_TRUE(plain);
  EXPECT_EQ(LoadU16(p.data() + 4), To565(0x7FFF));

  EXPECT_FALSE(LoadImageSetSingle(set, "ui\\btd00001", 2, 0));
  EXPECT_FALSE(set.ready);
  EXPECT_TRUE(set.data.empty());
  EXPECT_EQ(set.Count(), 0u);
}

TEST_F(ImageFormatLoad, AnimationListFromAFile) {
  const std::string text = "; cursor\r\n3\r\n  4\r\n200\r\n";
  Write("Misc/CAni01", Bytes(text.begin(), text.end()));
  EXPECT_EQ(ReadAnimationList("Misc\\CAni01", 6), (std::vector<u8>{3, 4, 200, 0, 0}));
  EXPECT_FALSE(ReadAnimationList("Misc\\CAni02", 6).has_value());
}

// Picture() answers only for a ready set and an offset inside the block.
TEST(ImageFormatSet, PictureNeedsAReadySetAndAnEntryInsideTheBlock) {
  ImageSet set;
  std::vector<u32> entries;
  Bytes data = LayOut({{PlainPicture(1, 1, {1}), true}}, 0, entries);
  entries.push_back(static_cast<u32>(data.size()));        // just past the end
  entries.push_back(kPlainPictureBit | 3);                 // inside, odd offset
  AdoptImageSet(set, Table(entries), data, 0, 0);
  ASSERT_TRUE(set.ready);
  EXPECT_EQ(set.Picture(0).size(), 6u);
  EXPECT_TRUE(set.Picture(1).empty());
  bool plain = false;
  EXPECT_EQ(set.Picture(2, &plain).size(), 3u);
  EXPECT_TRUE(plain);

  set.ready = false;
  EXPECT_TRUE(set.Picture(0).empty());
  set.Clear();
  EXPECT_EQ(set.Count(), 0u);
  EXPECT_FALSE(set.Entry(0).has_value());
}

}  // namespace
}  // namespace velqara
