// Tests for the map (src/world/map): the cell/pixel conversions, the
// run-length cell stream, the .mi header, the tile animations, the view
// fitting, the whole map load from a data directory (debug lines, path
// costs, view origin, tile set), the cell queries and edits, and the stage
// names.
//
// The map files are built byte by byte by the writers below; every expected
// value is worked out by hand from the file layout, not taken from the code.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/bytes.h"
#include "core/clock.h"
#include "core/data_path.h"
#include "core/debug.h"
#include "core/types.h"
#include "game/game_state.h"
#include "test_support.h"
#include "world/map.h"
#include "world/save_state.h"
#include "world/view.h"

namespace velqara {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<u8>;

// Worked size: one layer is 511 × 512 = 261632 words, or 523264 bytes (kLayer); five layers make
// 2616320 bytes, and the four bytes of the width and height words at the front bring it to
// 2616324.
constexpr std::size_t kCells = 2616324;  // 4 + 5 layers of 511 x 512 u16
constexpr std::size_t kLayer = 523264;
// The path cost these tests expect for a cell whose collision byte is nonzero; a walkable cell
// costs 1.
constexpr u16 kBlockedCost = 10000;

// ---------------------------------------------------------------------------
// Byte writers

using velqara::testing::PutU16;
using velqara::testing::PutU32;
// Copies the characters of a string into a byte vector, the form the stage-name parser takes.
Bytes Text(std::string_view s) { return Bytes(s.begin(), s.end()); }
// Builds an 18-byte name field: longer text is cut at 18 bytes and shorter text leaves zeros after
// it, so parsed names can be compared whole, padding included.
std::array<u8, 18> Field18(std::string_view s) {
  std::array<u8, 18> a{};
  std::copy_n(s.begin(), std::min<std::size_t>(s.size(), 18), a.begin());
  return a;
}

// A .mi header: 448 bytes.
struct MiHeader {
  // Each field is written little-endian in declaration order, so header0 fills bytes 0..3 and
  // tileSet bytes 4..7.
  u32 header0 = 0;
  u32 tileSet = 0;
  u32 header8 = 0;  // bytes 8..11
  u8 music = 0;
  u8 header13 = 0;
  std::string name;  // bytes 14..31, zero padded
  // The 50 entry points fill bytes 32..431, eight bytes each; the load picks one of them by
  // targetEntry and uses only its low 16 bits as a cell.
  std::array<std::pair<u32, u32>, 50> entries{};
  // The scroll bounds fill bytes 432..447 and are read back as scrollMinX, scrollMinY, scrollMaxX
  // and scrollMaxY.
  u32 minX = 0, minY = 0, maxX = 0, maxY = 0;

  // Layout sum: 4 + 4 + 4 + 1 + 1 + 18 = 32 bytes of fixed fields, then 50 × 8 = 400 bytes of
  // entries, then 16 bytes of bounds, for 448 in all.
  Bytes Build() const {
    Bytes b;
    PutU32(b, header0);
    PutU32(b, tileSet);
    PutU32(b, header8);
    b.push_back(music);
    b.push_back(header13);
    // The name always takes exactly 18 bytes, so the entries start at byte 32 whatever the length
    // of the name.
    const auto n = Field18(name);
    b.insert(b.end(), n.begin(), n.end());
    for (const auto& [x, y] : entries) {
      PutU32(b, x);
      PutU32(b, y);
    }
    for (u32 v : {minX, minY, maxX, maxY}) PutU32(b, v);
    return b;
  }
};

// One 14-byte .ani record.
Bytes AniRecord(u32 anim0, u32 firstTile, u32 lastTile, u8 speed, u8 startFrame) {
  // anim0, first tile, last tile, speed and start frame give 4 + 4 + 4 + 1 + 1 = 14 bytes; the
  // parser counts records as the file size over 14.
  Bytes b;
  PutU32(b, anim0);
  PutU32(b, firstTile);
  PutU32(b, lastTile);
  b.push_back(speed);
  b.push_back(startFrame);
  return b;
}
// Joins the parts in order; the tests use it to chain several .ani records into one file.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

// A .map stream: escape byte, u32 total length, body.
class Stream {
 public:
  // The escape byte is written first in the stream and marks a run triple wherever it appears in
  // the body.
  explicit Stream(u8 escape) : escape_(escape) {}
  // Appends bytes exactly as given, escape bytes included, which is how Run and Esc build their
  // parts.
  Stream& Lit(std::initializer_list<u8> bytes) {
    body_.insert(body_.end(), bytes);
    return *this;
  }
  // A run triple: the decoder writes `value` `count` times, so a count of 0 writes nothing.
  Stream& Run(u8 count, u8 value) { return Lit({escape_, count, value}); }
  // A lone escape, used to test a run triple cut short at the end of the stream.
  Stream& Esc() { return Lit({escape_}); }
  // The header length counts the whole stream unless given.
  Bytes Build() const { return Build(static_cast<u32>(5 + body_.size())); }
  // Lets a test put any value in the length field, so a header that disagrees with the real file
  // size can be checked.
  Bytes Build(u32 length) const {
    Bytes b{escape_};
    PutU32(b, length);
    b.insert(b.end(), body_.begin(), body_.end());
    return b;
  }

 private:
  u8 escape_;
  Bytes body_;
};

// Encodes a whole cell buffer: runs of four or more and every escape byte
// become (escape, count, value), the rest stays literal.
Bytes EncodeCells(const Bytes& cells, u8 escape) {
  // Run length encoding for the decode tests: a run of four or more, or any escape byte, becomes a
  // triple; shorter runs stay literal because a triple would take three bytes anyway.
  Bytes body;
  for (std::size_t i = 0; i < cells.size();) {
    std::size_t run = 1;
    while (i + run < cells.size() && cells[i + run] == cells[i] && run < 255) ++run;
    // An escape byte must go out as a triple even when it stands alone, or the decoder would read
    // it as the start of a run; e.g. one 0xC3 becomes {0xC3, 1, 0xC3}.
    if (run >= 4 || cells[i] == escape) {
      body.insert(body.end(), {escape, static_cast<u8>(run), cells[i]});
      i += run;
    } else {
      body.push_back(cells[i++]);
    }
  }
  // The length counts the five header bytes plus the body; cells {7, 7, 7, 7, 1} with escape 0xC3
  // give the body {0xC3, 4, 7, 1} and a length of 9.
  Bytes b{escape};
  PutU32(b, static_cast<u32>(5 + body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// Byte offset of a cell's word: e.g. layer 4, cell (3, 4) is 4 + 4 × 523264 + (4 × 512 + 3) × 2 =
// 4 + 2093056 + 4102 = 2097162.
std::size_t CellByte(u32 layer, u32 x, u32 y) { return 4 + layer * kLayer + (y * 512 + x) * 2; }
// Stores the word low byte first, the order the layers are read in.
void SetWord(Bytes& cells, u32 layer, u32 x, u32 y, u16 v) {
  cells[CellByte(layer, x, y)] = static_cast<u8>(v);
  cells[CellByte(layer, x, y) + 1] = static_cast<u8>(v >> 8);
}
u16 Word(const Bytes& cells, u32 layer, u32 x, u32 y) {
  return static_cast<u16>(cells[CellByte(layer, x, y)] | cells[CellByte(layer, x, y) + 1] << 8);
}

// ---------------------------------------------------------------------------
// Shared fixture: a scratch data directory, the virtual clock at 5000 and
// the globals the load reads and writes, all put back afterwards.

class MapFixture : public ::testing::Test {
 protected:
  // The clock state and the globals are saved before the resets below, so TearDown can put back
  // what another test or the program had; the virtual clock at 5000 is the tick the map timers and
  // animations start from.
  void SetUp() override {
    wasVirtual_ = VirtualClockActive();
    savedNow_ = TimeGetTime();
    UseVirtualClock(5000);
    savedScript_ = scriptNumber;
    savedLeader_ = {savedLeaderCellX, savedLeaderCellY};
    savedView_ = {viewX, viewY};
    savedScroll_ = {scrollX, scrollY};
    ResetMapState();
    ResetGameState();
    scriptNumber = 0;
    ClearDebugLines();
  }
  // Resets first and then restores the saved globals, so a value a test leaves behind does not
  // survive it.
  void TearDown() override {
    ResetMapState();
    ResetGameState();
    scriptNumber = savedScript_;
    std::tie(savedLeaderCellX, savedLeaderCellY) = savedLeader_;
    std::tie(viewX, viewY) = savedView_;
    std::tie(scrollX, scrollY) = savedScroll_;
    // Puts the clock back in the mode it had, real or virtual at its old reading.
    if (wasVirtual_)
      UseVirtualClock(savedNow_);
    else
      UseRealClock();
  }

  // Paths are relative to the scratch data directory, which the load reads from.
  void Write(const fs::path& relative, const Bytes& bytes) { dir_.Write(relative, bytes); }
  void Remove(const fs::path& relative) { dir_.Remove(relative); }
  // E.g. map 110 and "mi" give "map/wrd00110.mi".
  static std::string MapPath(u32 n, const char* ext) {
    char name[32];
    std::snprintf(name, sizeof name, "map/wrd%05u.%s", n, ext);
    return name;
  }
  // E.g. stem "Zdat" and set 3 give "puzzle/Zdat0003".
  static std::string TilePath(const char* stem, u32 n) {
    char name[32];
    std::snprintf(name, sizeof name, "puzzle/%s%04u", stem, n);
    return name;
  }
  // A tile set of `pictures` 1 x 1 plain pictures.
  void WriteTileSet(u32 n, u32 pictures) {
    // Each picture is 6 bytes of data, width 1, height 1 and one pixel word, so two pictures give
    // 12 bytes and table entries for offsets 0 and 6, each with the high bit set.
    Bytes table, data;
    for (u32 i = 0; i < pictures; ++i) {
      PutU32(table, 0x80000000u | static_cast<u32>(data.size()));
      PutU16(data, 1);
      PutU16(data, 1);
      // The pixel value differs for each picture, so two sets of different sizes never hold the
      // same bytes.
      PutU16(data, static_cast<u16>(0x0421 * (i + 1)));
    }
    Write(TilePath("Zdat", n), data);
    Write(TilePath("Ztab", n), table);
  }
  // The three map files are written together; the cells are run-length encoded with the given
  // escape byte, 0xC3 unless a test picks another.
  void WriteMap(u32 n, const MiHeader& mi, const Bytes& ani, const Bytes& cells, u8 escape = 0xC3) {
    Write(MapPath(n, "mi"), mi.Build());
    Write(MapPath(n, "ani"), ani);
    Write(MapPath(n, "map"), EncodeCells(cells, escape));
  }
  // A map record holding zeroed cells and a zeroed path grid, without a load.
  static void MakeEmptyMap() {
    // The record and the path grid are built without a load, so tests can write cells directly;
    // the grid has 512 rows while the layers have 511.
    currentMap = std::make_unique<MapRecord>();
    currentMap->cells.assign(kCells, 0);
    pathCost.assign(512 * 512, 0);
  }

  // Declared before root_, since members are initialised in declaration order and root_ refers
  // into dir_.
  velqara::testing::ScratchDataDir dir_{"map"};
  const fs::path& root_ = dir_.root();

 private:
  // The state SetUp saves and TearDown restores.
  bool wasVirtual_ = false;
  u32 savedNow_ = 0;
  u32 savedScript_ = 0;
  std::pair<u16, u16> savedLeader_, savedView_;
  std::pair<i32, i32> savedScroll_;
};

using MapTileAnims = MapFixture;
using MapView = MapFixture;
using MapLoad = MapFixture;
using MapCells = MapFixture;
using MapStageNames = MapFixture;

// ---------------------------------------------------------------------------
// Coordinates

TEST(MapCoordinates, EveryCellRoundTripsThroughItsDiamond) {
  // Cell (x, y)'s map pixel is the left corner of its diamond (64 x 32);
  // points inside the diamond map back to the cell, the corners to the right,
  // top and bottom belong to the neighbours.
  struct Offset {
    // Offsets from a cell's pixel that must still map back to that cell.
    i32 dx, dy;
  };
  // The left corner, the centre, one pixel short of the right corner, and points 15 pixels above
  // and below the centre.
  constexpr Offset inside[] = {{0, 0}, {32, 0}, {63, 0}, {32, -15}, {32, 15}};
  // Counts every failure but reports only the first, so one wrong formula does not flood the
  // output with a quarter of a million messages.
  u32 bad = 0;
  // Every cell of the 511 rows of 512 cells is checked.
  for (u32 y = 0; y < 511; ++y) {
    for (u32 x = 0; x < 512; ++x) {
      const MapPixel p = CellToPixel(x, y);
      // E.g. cell (256, 255) must be at ((256 + 255) × 32, (255 + 1024 − 256) × 16) = (16352,
      // 16368).
      if (p.x != (x + y) * 32 || p.y != (y + 1024 - x) * 16) {
        if (bad++ == 0) ADD_FAILURE() << "CellToPixel(" << x << ", " << y << ") = " << p.x << ", " << p.y;
        continue;
      }
      for (const Offset o : inside) {
        const MapCell c = PixelToCell(p.x + o.dx, p.y + o.dy);
        if (c.x != x || c.y != y) {
          if (bad++ == 0)
            ADD_FAILURE() << "cell " << x << "," << y << " offset " << o.dx << "," << o.dy << " -> " << c.x
                          << "," << c.y;
        }
      }
      // One diamond width to the right lands on the cell one further along both axes.
      const MapCell right = PixelToCell(p.x + 64, p.y);
      if (right.x != static_cast<u16>(x + 1) || right.y != static_cast<u16>(y + 1)) {
        if (bad++ == 0) ADD_FAILURE() << "right corner of " << x << "," << y;
      }
    }
  }
  EXPECT_EQ(bad, 0u);
}

// Hand-worked values at the corners and middle of the map.
TEST(MapCoordinates, LiteralValues) {
  struct ToPixel {
    u32 x, y, px, py;
  };
  // E.g. (511, 0): 511 × 32 = 16352 across and (0 + 1024 − 511) × 16 = 8208 down.
  for (const ToPixel c : {ToPixel{0, 0, 0, 16384}, ToPixel{511, 0, 16352, 8208}, ToPixel{0, 510, 16320, 24544},
                          ToPixel{511, 510, 32672, 16368}, ToPixel{256, 255, 16352, 16368}}) {
    const MapPixel p = CellToPixel(c.x, c.y);
    EXPECT_EQ(p.x, c.px) << c.x << "," << c.y;
    EXPECT_EQ(p.y, c.py) << c.x << "," << c.y;
  }
  struct ToCell {
    u32 px, py;
    u16 x, y;
  };
  // Unsigned arithmetic: pixel (0, 0), the "not on the map" pixel, and a
  // pixel just above cell (0, 0) give wrapped rows.
  for (const ToCell c : {ToCell{0, 0, 512, 65024}, ToCell{0, 16384, 0, 0}, ToCell{16384, 16384, 256, 256},
                         ToCell{16352 + 63, 8208, 511, 0}, ToCell{31, 16384 - 16, 0, 65535},
                         ToCell{15488, 15632, 265, 218}}) {
    // E.g. pixel (16384, 16384) is the left corner of the cell with x + y = 16384 / 32 = 512 and y
    // − x = 16384 / 16 − 1024 = 0, which is (256, 256).
    const MapCell m = PixelToCell(c.px, c.py);
    EXPECT_EQ(m.x, c.x) << c.px << "," << c.py;
    EXPECT_EQ(m.y, c.y) << c.px << "," << c.py;
  }
}

// ---------------------------------------------------------------------------
// The cell stream

TEST(MapDecode, SmallStreams) {
  // An escape byte that none of the literal bytes in these cases uses.
  constexpr u8 E = 0xF0;
  struct Case {
    const char* what;
    Bytes stream;
    std::size_t outSize;
    Bytes want;
  };
  // Worked cases: with the length set to 7, five header bytes leave two body bytes, so {1, 2};
  // with length 8 and the body {1, 0xF0, 3, 9} the escape falls inside the length but its value 9
  // lies past it and is still read, giving {1, 9, 9, 9}; a length of 5 or less leaves no body at
  // all.
  const Case cases[] = {
      {"literal bytes", Stream(E).Lit({1, 2, 3}).Build(), 16, {1, 2, 3}},
      {"a run", Stream(E).Run(4, 7).Build(), 16, {7, 7, 7, 7}},
      {"literals around a run", Stream(E).Lit({1}).Run(3, 9).Lit({2}).Build(), 16, {1, 9, 9, 9, 2}},
      {"a count-0 run outputs nothing", Stream(E).Lit({1}).Run(0, 9).Lit({2}).Build(), 16, {1, 2}},
      {"the escape value comes from a run", Stream(E).Run(2, E).Build(), 16, {E, E}},
      {"a run of 255", Stream(E).Run(255, 5).Build(), 300, Bytes(255, 5)},
      {"header length 5", Stream(E).Lit({1, 2, 3}).Build(5), 16, {}},
      {"header length below the header", Stream(E).Lit({1, 2, 3}).Build(0), 16, {}},
      {"header length 4", Stream(E).Lit({1, 2, 3}).Build(4), 16, {}},
      {"a length shorter than the file stops there", Stream(E).Lit({1, 2, 3, 4}).Build(7), 16, {1, 2}},
      {"an escape inside the length reads its pair past it", Stream(E).Lit({1}).Run(3, 9).Build(8), 16, {1, 9, 9, 9}},
      {"a length beyond the file stops at its end", Stream(E).Lit({1, 2}).Build(1000), 16, {1, 2}},
      {"an escape at the very end", Stream(E).Lit({1}).Esc().Build(), 16, {1}},
      {"an escape with a count and no value", Stream(E).Lit({1}).Esc().Lit({3}).Build(), 16, {1}},
      {"a file shorter than the header", Bytes{E, 9, 0, 0, 0}, 16, {}},
      {"a file of four bytes", Bytes{E, 9, 0, 0}, 16, {}},
      {"literals past a small output", Stream(E).Lit({1, 2, 3}).Build(), 2, {1, 2}},
      {"a run past a small output", Stream(E).Lit({1}).Run(5, 7).Lit({2}).Build(), 3, {1, 7, 7}},
      {"nothing fits an empty output", Stream(E).Lit({1}).Run(5, 7).Build(), 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Sized exactly, so that a write past it is caught by the sanitizer; the
    // bytes after the written part keep their fill.
    Bytes out(c.outSize, 0xEE);
    // The result is the number of bytes written, which must match the expected output exactly.
    const u32 n = DecodeMapStream(c.stream, out);
    ASSERT_EQ(n, c.want.size());
    EXPECT_TRUE(std::equal(c.want.begin(), c.want.end(), out.begin()));
    // The bytes past the count keep the 0xEE fill, so the decoder wrote nothing beyond what it
    // reported.
    EXPECT_TRUE(std::all_of(out.begin() + n, out.end(), [](u8 b) { return b == 0xEE; }));
  }
}

// 10260 runs of 255 fill 2616300 bytes, leaving kCells − 2616300 = 24 places for the cases below
// to fill or overflow.
TEST(MapDecode, StreamOverflowingTheCellsIsCutAtTheEnd) {
  // 10260 runs of 255 fill 2616300 bytes; 24 more reach the end exactly.
  auto filled = [] {
    Stream s(0xFE);
    for (int i = 0; i < 10260; ++i) s.Run(255, 0x11);
    return s;
  };
  struct Case {
    const char* what;
    Stream stream;
    u8 last;    // the byte at the very end
    u8 before;  // the byte at 2616322
  };
  // Worked: exact adds 23 + 1 = 24 bytes; literalPast fills all 24 with its run and drops 0x33 and
  // 0x34; runPast and longRunPast have one place left after 23 bytes, so only one 0x44 is written.
  Stream exact = filled(), literalPast = filled(), runPast = filled(), longRunPast = filled();
  exact.Run(23, 0x22).Lit({0x55});
  literalPast.Run(24, 0x22).Lit({0x33, 0x34});
  runPast.Run(23, 0x22).Run(2, 0x44).Lit({0x35});
  longRunPast.Run(23, 0x22).Run(255, 0x44).Run(255, 0x45);
  const Case cases[] = {
      {"fits exactly", exact, 0x55, 0x22},
      {"literals past the end", literalPast, 0x22, 0x22},
      {"a run of 2 with one place left", runPast, 0x44, 0x22},
      {"a long run with one place left", longRunPast, 0x44, 0x22},
  };
  // Sized to the whole cell buffer, so the count returned is capped at kCells even when the stream
  // carries more.
  Bytes out(kCells);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::fill(out.begin(), out.end(), 0);
    EXPECT_EQ(DecodeMapStream(c.stream.Build(), out), kCells);
    EXPECT_EQ(out[kCells - 1], c.last);
    EXPECT_EQ(out[kCells - 2], c.before);
    // kCells − 24 is the first byte of the 0x22 run and kCells − 25 the last byte of the 0x11
    // runs.
    EXPECT_EQ(out[kCells - 24], 0x22);
    EXPECT_EQ(out[kCells - 25], 0x11);
    EXPECT_EQ(out[0], 0x11);
  }
}

TEST(MapDecode, WholeCellBufferRoundTrips) {
  Bytes cells(kCells, 0);
  // The first two words of the buffer are the width and the height.
  cells[0] = 0x34;  // cellsWidth
  cells[2] = 0x12;  // cellsHeight
  // 5000 words scattered over all five layers with x = i × 37 mod 512 and y = i × 101 mod 511; for
  // i = 0 the value is 0x00C3, so escape bytes appear as data.
  for (u32 i = 0; i < 5000; ++i) {
    const u32 x = (i * 37) % 512, y = (i * 101) % 511;
    SetWord(cells, i % 5, x, y, static_cast<u16>(i * 0x9E37 + 0xC3));
  }
  // The escape byte twice in the last word, so the encoder's final triple ends the stream.
  SetWord(cells, 4, 511, 510, 0xC3C3);  // the escape byte at the very end
  const Bytes stream = EncodeCells(cells, 0xC3);
  // Filled with 0xAA, so any byte the decoder did not write fails the comparison.
  Bytes out(kCells, 0xAA);
  EXPECT_EQ(DecodeMapStream(stream, out), kCells);
  EXPECT_TRUE(out == cells);
}

// ---------------------------------------------------------------------------
// Header

TEST(MapHeader, FieldsComeFromTheirOffsets) {
  // Every field gets a distinct value, so a read from the wrong offset shows.
  MiHeader hdr;
  hdr.header0 = 0x04030201;
  hdr.tileSet = 0x00000103;
  hdr.header8 = 0x44332211;
  hdr.music = 0x55;
  hdr.header13 = 0x66;
  hdr.name = "\xA4\x40\xA4\x41\xA4\x42";
  // Entry i gets distinct x and y values, both with nonzero high 16 bits, so any truncation on
  // parse shows.
  for (u32 i = 0; i < 50; ++i) hdr.entries[i] = {0x00010000u * i + i, 0xFFFF0000u + 2 * i + 1};
  hdr.minX = 1000;
  hdr.minY = 9000;
  hdr.maxX = 30000;
  hdr.maxY = 24000;
  const Bytes mi = hdr.Build();
  // The 448 bytes of the layout worked out in Build.
  ASSERT_EQ(mi.size(), 448u);

  MapRecord m;
  ASSERT_TRUE(ParseMapHeader(mi, m));
  EXPECT_EQ(m.header0, 0x04030201u);
  EXPECT_EQ(m.tileSet, 0x103u);
  // Bytes 8..11 hold 0x11, 0x22, 0x33, 0x44 in that order, so bytes 9..10 read back as 0x3322 and
  // byte 11 as 0x44.
  EXPECT_EQ(m.header8, 0x44332211u);
  EXPECT_EQ(m.header9, 0x3322u);  // bytes 9..10
  EXPECT_EQ(m.header11, 0x44u);
  EXPECT_EQ(m.musicNumber, 0x55u);
  EXPECT_EQ(m.header13, 0x66u);
  EXPECT_EQ(m.name, Field18("\xA4\x40\xA4\x41\xA4\x42"));
  // Six name bytes before the first zero make 3.
  EXPECT_EQ(m.nameLength, 3u);
  for (u32 i : {0u, 1u, 25u, 49u}) {
    EXPECT_EQ(m.entries[i].x, 0x00010000u * i + i) << i;
    EXPECT_EQ(m.entries[i].y, 0xFFFF0000u + 2 * i + 1) << i;
  }
  EXPECT_EQ(m.scrollMinX, 1000u);
  EXPECT_EQ(m.scrollMinY, 9000u);
  EXPECT_EQ(m.scrollMaxX, 30000u);
  EXPECT_EQ(m.scrollMaxY, 24000u);

  // Longer files are fine; a file shorter than 448 bytes changes nothing.
  Bytes longer = mi;
  // Extra bytes past 448 are ignored.
  longer.resize(600, 0x77);
  MapRecord l;
  EXPECT_TRUE(ParseMapHeader(longer, l));
  EXPECT_EQ(l.scrollMaxY, 24000u);
  MiHeader other;
  other.tileSet = 9;
  Bytes shortMi = other.Build();
  shortMi.pop_back();
  // One byte short: the parse reports failure and the record keeps the values of the earlier
  // parse, tileSet 0x103 rather than 9.
  EXPECT_FALSE(ParseMapHeader(shortMi, m));
  EXPECT_EQ(m.tileSet, 0x103u);
  EXPECT_EQ(m.scrollMaxY, 24000u);
  EXPECT_EQ(m.nameLength, 3u);
}

TEST(MapHeader, NameLengthCountsBytesUpToTheFirstZero) {
  struct Case {
    std::string name;
    u8 want;
  };
  // The length is the bytes before the first zero, halved and rounded down: 18 bytes give 9, 17
  // give 8, a zero after four bytes gives 2, and a lone byte gives 0.
  const Case cases[] = {
      {std::string(18, '\xA5'), 9},
      {std::string(17, '\xA5'), 8},
      {"\xA4\x40\xA4\x41", 2},
      {std::string("\xA4\x40\xA4\x41\0\xA4\x42\xA4\x43", 9), 2},
      {std::string("\0\xA4\x40", 3), 0},
      {"\xA4", 0},
      {"\xA4\x40\xA4", 1},
      {"", 0},
  };
  for (const Case& c : cases) {
    MiHeader hdr;
    hdr.name = c.name;
    MapRecord m;
    // Preset to a value no case expects, so the parser must write 0 where 0 is wanted.
    m.nameLength = 0xEE;
    ASSERT_TRUE(ParseMapHeader(hdr.Build(), m));
    EXPECT_EQ(m.nameLength, c.want) << "name of " << c.name.size() << " bytes";
  }
}

// ---------------------------------------------------------------------------
// Tile animations

TEST_F(MapTileAnims, RecordsAreParsed) {
  struct Case {
    u32 first, last;
    u8 speed, start;
    u8 frameCount;
    u32 frameMs;
  };
  // frameCount comes from the low bytes of the two tile numbers only.
  const Case cases[] = {
      {10, 13, 1, 0, 4, 83},           {0x1FE, 0x201, 0xFF, 2, 4, 83},
      {0x10A, 0x0D, 1, 0, 4, 83},      {7, 7, 1, 0, 1, 83},
      {20, 25, 0, 3, 6, kStillFrameMs}, {0x00, 0xFF, 1, 0, 0, 83},
  };
  // The frame counts fit low(last) − low(first) + 1 taken in a byte: 0x1FE to 0x201 gives 0x01 −
  // 0xFE + 1 = 4, and 0x00 to 0xFF gives 256, which wraps to 0; speed 0 gives kStillFrameMs rather
  // than 83.
  Bytes ani;
  for (u32 i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    ani = Concat({ani, AniRecord(0xA0000000u + i, c.first, c.last, c.speed, c.start)});
  }
  MapRecord m;
  // The third argument is the tick stored in each record's lastTick and nowTick.
  ParseTileAnims(ani, m, 1234);
  ASSERT_EQ(m.animCount, std::size(cases));
  for (u32 i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const TileAnim& a = m.anims[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(a.anim0, 0xA0000000u + i);
    EXPECT_EQ(a.firstTile, c.first);
    EXPECT_EQ(a.lastTile, c.last);
    EXPECT_EQ(a.frameCount, c.frameCount);
    EXPECT_EQ(a.frameMs, c.frameMs);
    EXPECT_EQ(a.frame, c.start);
    EXPECT_EQ(a.lastTick, 1234u);
    EXPECT_EQ(a.nowTick, 1234u);
  }
}

TEST_F(MapTileAnims, RecordCountIsSizeOverFourteenAtMostTwentyTwo) {
  struct Case {
    std::size_t records;
    std::size_t extra;  // trailing bytes of a partial record
    u8 want;
  };
  // 13 trailing bytes never make a record; 23 or 40 records are cut to 22.
  for (const Case c : {Case{0, 0, 0}, Case{0, 13, 0}, Case{1, 13, 1}, Case{2, 0, 2}, Case{22, 0, 22},
                       Case{22, 13, 22}, Case{23, 0, 22}, Case{40, 5, 22}}) {
    Bytes ani;
    for (std::size_t i = 0; i < c.records; ++i)
      ani = Concat({ani, AniRecord(0, 100 + 10 * static_cast<u32>(i), 101 + 10 * static_cast<u32>(i), 1, 0)});
    ani.resize(ani.size() + c.extra, 0x5A);
    auto m = std::make_unique<MapRecord>();
    ParseTileAnims(ani, *m, 0);
    EXPECT_EQ(m->animCount, c.want) << ani.size() << " bytes";
    // The 23rd record is not used: its tiles are not animated.
    currentMap = std::move(m);
    bool animated = true;
    // The 23rd record covers tiles 320 and 321, so tile 320 comes back as itself.
    EXPECT_EQ(AnimatedTile(100 + 10 * 22, &animated), 100u + 10 * 22);
    EXPECT_FALSE(animated);
    if (c.want == 22) {
      // The 22nd record covers 310 and 311 from frame 0, so tile 311 shows 310.
      EXPECT_EQ(AnimatedTile(100 + 10 * 21 + 1, &animated), 100u + 10 * 21);
      EXPECT_TRUE(animated);
    }
  }
}

TEST_F(MapTileAnims, StepsOneFrameEvery83Ms) {
  // Loaded at 5000 through the map load, with a 27-byte file: one record.
  Bytes ani = AniRecord(7, 10, 13, 1, 0);
  // 27 bytes hold one whole record, since 27 / 14 is 1.
  ani.resize(27, 0x99);
  Write(MapPath(1, "ani"), ani);
  // Only the .ani file exists; the load still builds the map and starts the animation at the
  // clock's 5000.
  LoadMap(1);
  ASSERT_EQ(currentMap->animCount, 1u);

  struct Step {
    u32 advance;  // ms before the call
    u32 want;     // the image every tile of the range shows
  };
  // Trace: 82 ms is not enough, the 83rd steps to 11; 83 more to 12; 82 + 1 to 13; 83 more wraps
  // past the last tile back to 10; 40 ms after a step does nothing, 43 more make 83 and step to
  // 12.
  const Step steps[] = {{0, 10},  {82, 10}, {1, 11},  {83, 12}, {82, 12},
                        {1, 13},  {83, 10}, {83, 11}, {40, 11}, {43, 12}};
  u32 t = 5000;
  for (const Step s : steps) {
    AdvanceVirtualClock(s.advance);
    t += s.advance;
    AdvanceTileAnims();
    bool animated = false;
    EXPECT_EQ(AnimatedTile(11, &animated), s.want) << "at " << t;
    EXPECT_TRUE(animated);
    // Every tile of the range 10..13 shows the same image.
    EXPECT_EQ(AnimatedTile(10), s.want) << "at " << t;
    EXPECT_EQ(AnimatedTile(13), s.want) << "at " << t;
  }
  bool animated = true;
  // Tiles just outside the range are neither changed nor marked animated.
  EXPECT_EQ(AnimatedTile(9, &animated), 9u);
  EXPECT_FALSE(animated);
  EXPECT_EQ(AnimatedTile(14, &animated), 14u);
  EXPECT_FALSE(animated);
}

TEST_F(MapTileAnims, OneFramePerCallHoweverLongThePause) {
  MakeEmptyMap();
  // Start frame 2 of the range 10..13 shows tile 12.
  ParseTileAnims(AniRecord(0, 10, 13, 1, 2), *currentMap, 5000);
  EXPECT_EQ(AnimatedTile(11), 12u);  // starting frame 2
  AdvanceVirtualClock(3600000);
  AdvanceTileAnims();
  EXPECT_EQ(AnimatedTile(11), 13u);
  // The timer restarts from the reading: no catching up.
  AdvanceTileAnims();
  AdvanceTileAnims();
  EXPECT_EQ(AnimatedTile(11), 13u);
  // The timer restarted at the reading that stepped, so 82 ms later is still too early and 83 ms
  // steps, wrapping from 13 to 10.
  AdvanceVirtualClock(82);
  AdvanceTileAnims();
  EXPECT_EQ(AnimatedTile(11), 13u);
  AdvanceVirtualClock(1);
  AdvanceTileAnims();
  EXPECT_EQ(AnimatedTile(11), 10u);
}

TEST_F(MapTileAnims, ReadingBelowTheStoredTimeCountsAsNoTime) {
  MakeEmptyMap();
  ParseTileAnims(AniRecord(0, 10, 13, 1, 0), *currentMap, 1000);
  struct Step {
    u32 clock;
    u32 want;
  };
  // Trace: readings 500 and 0 are below 1000 and count as no time; 1082 is 82 ms on, 999 is below
  // again, 1083 steps to 11 and becomes the stored tick; 1100 and 1165 are under 83 ms from it,
  // 1166 steps to 12.
  for (const Step s : {Step{500, 10}, Step{0, 10}, Step{1082, 10}, Step{999, 10}, Step{1083, 11}, Step{1100, 11},
                       Step{1165, 11}, Step{1166, 12}}) {
    UseVirtualClock(s.clock);
    AdvanceTileAnims();
    EXPECT_EQ(AnimatedTile(11), s.want) << "clock " << s.clock;
  }
  // Low readings did not move the stored tick; only the steps did.
  EXPECT_EQ(currentMap->anims[0].lastTick, 1166u);
}

TEST_F(MapTileAnims, SpeedZeroNeverAdvances) {
  struct Case {
    u32 loadedAt;
    u32 readings[3];
  };
  // Each load tick is paired with readings that wrap or reach the top of the u32 range, so no
  // elapsed value makes a still record step.
  for (const Case c : {Case{5000, {5083, 3605000, 0x7FFFFFFF}}, Case{0, {83, 0xFFFFFFFE, 0xFFFFFFFF}},
                       Case{0x80000000u, {0x80000053u, 0xFFFFFFFF, 0x7FFFFFFF}}}) {
    MakeEmptyMap();
    ParseTileAnims(Concat({AniRecord(0, 20, 25, 0, 3), AniRecord(0, 30, 31, 1, 0)}), *currentMap, c.loadedAt);
    ASSERT_EQ(currentMap->anims[0].frameMs, kStillFrameMs);
    for (u32 r : c.readings) {
      UseVirtualClock(r);
      AdvanceTileAnims();
      AdvanceTileAnims();
      // Start frame 3 of the range 20..25 shows 23 every time.
      EXPECT_EQ(AnimatedTile(21), 23u) << "loaded at " << c.loadedAt << ", clock " << r;
    }
    // The animated record next to it has moved meanwhile.
    EXPECT_NE(currentMap->anims[1].lastTick, c.loadedAt);
  }
}

TEST_F(MapTileAnims, FirstAnimationInTableOrderWins) {
  MakeEmptyMap();
  // Three overlapping ranges: 10..13 from frame 1, 12..20 from frame 5, and 5..30 from frame 2.
  ParseTileAnims(Concat({AniRecord(0, 10, 13, 1, 1), AniRecord(0, 12, 20, 1, 5), AniRecord(0, 5, 30, 1, 2)}),
                 *currentMap, 5000);
  struct Case {
    u32 tile, want;
    bool animated;
  };
  // Tile 12 is in the first two ranges and the first wins, giving 10 + 1 = 11; tile 14 falls to
  // the second, 12 + 5 = 17; tiles 5 and 21 fall to the third, 5 + 2 = 7.
  for (const Case c : {Case{4, 4, false}, Case{5, 7, true}, Case{9, 7, true}, Case{10, 11, true},
                       Case{12, 11, true}, Case{13, 11, true}, Case{14, 17, true}, Case{20, 17, true},
                       Case{21, 7, true}, Case{30, 7, true}, Case{31, 31, false}}) {
    // Preset to the opposite of the expected answer, so the flag must be written.
    bool animated = !c.animated;
    EXPECT_EQ(AnimatedTile(c.tile, &animated), c.want) << c.tile;
    EXPECT_EQ(animated, c.animated) << c.tile;
  }
  // Without a map every tile is itself.
  currentMap.reset();
  bool animated = true;
  EXPECT_EQ(AnimatedTile(12, &animated), 12u);
  EXPECT_FALSE(animated);
}

// ---------------------------------------------------------------------------
// View fitting

TEST_F(MapView, FitViewAtEachEdge) {
  struct Bounds {
    u32 minX, minY, maxX, maxY;
  };
  const Bounds wide{1000, 9000, 30000, 24000};
  // Worked for the left limit: cell (16, 16) is at pixel x (16 + 16) × 32 = 1024, and 1024 − 336 =
  // 688.
  const Bounds tight{688, 16088, 30704, 24248};  // cells (16,16), (480,470), (20,500) on the limits
  const Bounds lowMin{100, 9000, 30000, 24000};
  const Bounds zero{0, 0, 0, 0};
  struct Case {
    const char* what;
    Bounds b;
    u32 x, y;
    u32 pixelX, pixelY;
    u16 cellX, cellY;
  };
  // In the cases, 'on the left limit' gives 1024 − 864 = 160, while one cell left, 992 − 336 = 656
  // is below 688 and the view x is held at 688 − 512 = 176; in 'right', pixel 30400 is past the
  // bound and the view x is 30000 − 1232 = 28768.
  const Case cases[] = {
      {"middle", wide, 256, 255, 15488, 15632, 265, 218},
      {"left", wide, 16, 16, 488, 15648, 30, 65520},
      {"left, another px", wide, 10, 10, 488, 15648, 30, 65520},
      {"right", wide, 480, 470, 28768, 15488, 477, 421},
      {"right corner cell", wide, 511, 510, 28768, 15632, 473, 426},
      {"top", wide, 500, 50, 16736, 8568, 505, 17},
      {"top, another cell", wide, 300, 20, 9376, 11168, 309, 65519},
      {"bottom", wide, 20, 500, 15776, 23064, 37, 455},
      {"near bottom, inside", wide, 100, 500, 18336, 22048, 109, 463},
      // px - 336 wraps for px < 336: the cell counts as inside.
      {"px below 336", wide, 0, 0, 0xFFFFFCA0, 15648, 9, 65499},
      {"scrollMinX below 512", lowMin, 5, 6, 0xFFFFFE64, 15664, 16, 65507},
      {"zero bounds", zero, 0, 0, 0xFFFFFB30, 0xFFFFFC58, 522, 64975},
      {"on the left limit", tight, 16, 16, 160, 15648, 25, 65515},
      {"past the left limit", tight, 15, 16, 176, 15664, 25, 65516},
      {"past the top limit", tight, 17, 16, 192, 15656, 25, 65516},
      {"on the right limit", tight, 480, 470, 29536, 15656, 484, 438},
      {"past the right limit", tight, 481, 470, 29472, 15656, 483, 437},
      {"on the bottom limit", tight, 20, 500, 15776, 23328, 29, 463},
      {"past the bottom limit", tight, 20, 501, 15808, 23312, 30, 463},
  };
  // One record is reused for every case; only the bounds and the view fields change.
  currentMap = std::make_unique<MapRecord>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MapRecord& m = *currentMap;
    m.scrollMinX = c.b.minX;
    m.scrollMinY = c.b.minY;
    m.scrollMaxX = c.b.maxX;
    m.scrollMaxY = c.b.maxY;
    // Preset so the test shows the cell fields are written.
    m.viewCellX = m.viewCellY = 0xDEAD;
    FitView(c.x, c.y);
    EXPECT_EQ(m.viewPixelX, c.pixelX);
    EXPECT_EQ(m.viewPixelY, c.pixelY);
    EXPECT_EQ(m.viewCellX, c.cellX);
    EXPECT_EQ(m.viewCellY, c.cellY);
  }
}

// ---------------------------------------------------------------------------
// The whole load

TEST_F(MapLoad, EmptyDataDirectoryStillLoads) {
  // No file in the data directory exists, yet a map record is still built.
  LoadMap(110);
  // One line per missing file, in the order the load tries them; only the image data line ends in
  // a newline.
  const std::vector<std::string> want = {
      "Open Map *.mi file Error !",      "Open Map *.ani file Error !",       "Open Map *.map file Error !",
      "Open Map Image Data file Error !\n", "Open Map Image Table file Error !",
  };
  EXPECT_EQ(DebugLines(), want);
  ASSERT_TRUE(currentMap);
  const MapRecord& m = *currentMap;
  ASSERT_EQ(m.cells.size(), kCells);
  EXPECT_TRUE(std::all_of(m.cells.begin(), m.cells.end(), [](u8 b) { return b == 0; }));
  EXPECT_EQ(m.cellsWidth, 0u);
  EXPECT_EQ(m.cellsHeight, 0u);
  EXPECT_EQ(m.animCount, 0u);
  EXPECT_FALSE(m.tiles.ready);
  EXPECT_EQ(m.mapTimerLast, 5000u);
  EXPECT_EQ(m.mapTimerNow, 5000u);
  // Entry 0 is (0, 0) and every bound 0.
  EXPECT_EQ(m.viewPixelX, 0xFFFFFB30u);
  EXPECT_EQ(m.viewPixelY, 0xFFFFFC58u);
  EXPECT_EQ(viewX, 522u);
  EXPECT_EQ(viewY, 64975u);
  ASSERT_EQ(pathCost.size(), 512u * 512u);
  // With all-zero cells the first 128 entries are still blocked, the rest of the 511 map rows cost
  // 1, and the 512th row, past the layers, stays 0.
  EXPECT_TRUE(std::all_of(pathCost.begin(), pathCost.begin() + 128, [](u16 c) { return c == kBlockedCost; }));
  EXPECT_TRUE(std::all_of(pathCost.begin() + 128, pathCost.begin() + 511 * 512, [](u16 c) { return c == 1; }));
  EXPECT_TRUE(std::all_of(pathCost.begin() + 511 * 512, pathCost.end(), [](u16 c) { return c == 0; }));
  EXPECT_EQ(CollisionAt(3, 3), 0u);
  EXPECT_TRUE(IsWalkableForPath(3, 3));
  EXPECT_EQ(AnimatedTile(5), 5u);
}

TEST_F(MapLoad, EachMissingFileWritesItsLine) {
  struct Case {
    std::string missing;
    const char* line;
  };
  const Case cases[] = {
      {MapPath(7, "mi"), "Open Map *.mi file Error !"},
      {MapPath(7, "ani"), "Open Map *.ani file Error !"},
      {MapPath(7, "map"), "Open Map *.map file Error !"},
      {TilePath("Zdat", 0), "Open Map Image Data file Error !\n"},
      {TilePath("Ztab", 0), "Open Map Image Table file Error !"},
      {"", nullptr},
  };
  Bytes cells(kCells, 0);
  // One blocked cell, so the cell stream has content in every case.
  SetWord(cells, 4, 1, 1, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    ResetMapState();
    // A default header names tile set 0, so the tile files are Zdat0000 and Ztab0000.
    WriteMap(7, MiHeader{}, AniRecord(0, 1, 2, 1, 0), cells);  // tile set 0
    WriteTileSet(0, 1);
    if (!c.missing.empty()) Remove(c.missing);
    ClearDebugLines();
    LoadMap(7);
    if (c.line)
      EXPECT_EQ(DebugLines(), std::vector<std::string>{c.line});
    else
      EXPECT_TRUE(DebugLines().empty());
    // Only a missing tile file leaves the tile set not ready; the other files do not touch it.
    EXPECT_EQ(currentMap->tiles.ready, c.line == nullptr || c.missing.find("puzzle") == std::string::npos);
  }
}

class MapLoadFull : public MapFixture {
 protected:
  void SetUp() override {
    MapFixture::SetUp();
    header_.header0 = 0x11;
    header_.tileSet = 3;
    header_.header8 = 0x44332211;
    header_.music = 12;
    header_.name = "\xA4\x40\xA4\x41";
    // Junk in the high 16 bits of every entry shows that only the low 16 bits are used as the
    // cell.
    for (u32 i = 0; i < 50; ++i) header_.entries[i] = {0xABCD0000u | (i * 10), 0x00070000u | (i * 10 + 5)};
    header_.entries[2] = {0xABCD0000u | 256, 0xFFFF0000u | 255};  // low 16 bits: (256, 255)
    header_.entries[49] = {500, 50};
    header_.minX = 1000;
    header_.minY = 9000;
    header_.maxX = 30000;
    header_.maxY = 24000;

    cells_.assign(kCells, 0);
    cells_[0] = 0x00;
    // 0x0200 = 512 in the first word.
    cells_[1] = 0x02;  // cellsWidth 512
    cells_[2] = 0xFF;
    // 0x01FF = 511 in the second word.
    cells_[3] = 0x01;  // cellsHeight 511
    SetWord(cells_, 0, 3, 4, 0xC123);
    SetWord(cells_, 3, 3, 4, 0x7777);
    // The logic word's low byte is the collision byte and its high byte the event code, as the
    // queries show.
    SetWord(cells_, 4, 3, 4, 0x0500);     // event 5, walkable
    SetWord(cells_, 4, 200, 100, 0x0003);  // blocked, no event
    SetWord(cells_, 4, 511, 510, 0x02FF);  // blocked, event 2
    // Collision byte 0xC3 is nonzero, so this cell is blocked; it also puts escape bytes in the
    // stream as data.
    SetWord(cells_, 4, 0, 1, 0xC3C3);      // the escape byte as cell data
    // The first cell of row 0 past the 128 entries the load blocks.
    SetWord(cells_, 4, 128, 0, 0x0100);    // row 0 past the 128 blocked entries
  }

  MiHeader header_;
  Bytes cells_;
};

TEST_F(MapLoadFull, EndToEnd) {
  WriteMap(110, header_, Concat({AniRecord(1, 10, 13, 1, 0), AniRecord(2, 40, 41, 0, 1)}), cells_);
  WriteTileSet(3, 2);
  // A new game, so the view comes from entry 2 rather than from a saved cell.
  newGameFlag = 1;
  targetEntry = 2;
  // Nonzero scroll values, so the reset to 0 shows.
  scrollX = -5;
  scrollY = -7;
  UseVirtualClock(7777);
  LoadMap(110);
  EXPECT_TRUE(DebugLines().empty());
  ASSERT_TRUE(currentMap);
  const MapRecord& m = *currentMap;

  EXPECT_EQ(m.tileSet, 3u);
  EXPECT_EQ(m.musicNumber, 12u);
  EXPECT_EQ(m.header9, 0x3322u);
  EXPECT_EQ(m.name, Field18("\xA4\x40\xA4\x41"));
  // Four name bytes before the zero make 2.
  EXPECT_EQ(m.nameLength, 2u);
  // The record keeps all 32 bits of the entry; only the view uses the low half.
  EXPECT_EQ(m.entries[2].x, 0xABCD0100u);
  EXPECT_EQ(m.headerFile, header_.Build());
  EXPECT_EQ(m.mapTimerLast, 7777u);
  EXPECT_EQ(m.mapTimerNow, 7777u);

  ASSERT_EQ(m.animCount, 2u);
  EXPECT_EQ(m.anims[0].lastTick, 7777u);
  EXPECT_EQ(m.anims[1].frameMs, kStillFrameMs);
  // The second record has speed 0 and start frame 1 over 40..41, so tile 41 shows 41.
  EXPECT_EQ(AnimatedTile(41), 41u);

  EXPECT_TRUE(m.cells == cells_);
  EXPECT_EQ(m.cellsWidth, 512u);
  EXPECT_EQ(m.cellsHeight, 511u);

  EXPECT_TRUE(m.tiles.ready);
  EXPECT_EQ(m.tiles.Count(), 2u);
  // Two pictures of 6 bytes each.
  EXPECT_EQ(m.tiles.data.size(), 12u);

  // Entry 2 through its low 16 bits: cell (256, 255) in the middle.
  EXPECT_EQ(m.viewPixelX, 15488u);
  EXPECT_EQ(m.viewPixelY, 15632u);
  EXPECT_EQ(viewX, 265u);
  EXPECT_EQ(viewY, 218u);
  EXPECT_EQ(scrollX, 0);
  EXPECT_EQ(scrollY, 0);

  // Path costs from the collision byte alone; row 0's first 128 blocked.
  struct Cost {
    u32 x, y;
    u16 cost;
  };
  // Cell (0, 1) holds 0xC3C3 and is blocked; (0, 0) and (127, 0) are blocked by the 128-entry
  // rule; (511, 511) is in the 512th row and stays 0.
  for (const Cost c : {Cost{3, 4, 1}, Cost{200, 100, kBlockedCost}, Cost{511, 510, kBlockedCost},
                       Cost{0, 1, kBlockedCost}, Cost{0, 0, kBlockedCost}, Cost{127, 0, kBlockedCost},
                       Cost{128, 0, 1}, Cost{129, 0, 1}, Cost{0, 2, 1}, Cost{511, 511, 0}})
    EXPECT_EQ(pathCost[c.y * 512 + c.x], c.cost) << c.x << "," << c.y;
  std::size_t blocked = std::count(pathCost.begin(), pathCost.end(), kBlockedCost);
  // The 128 entries of row 0 plus the three blocked cells at (200, 100), (511, 510) and (0, 1).
  EXPECT_EQ(blocked, 128u + 3u);
}

TEST_F(MapLoadFull, ViewTargetAndScroll) {
  WriteMap(110, header_, {}, cells_);
  WriteTileSet(3, 1);
  struct Case {
    const char* what;
    u32 newGame;
    u8 entry;
    u16 savedX, savedY;
    u32 script;
    u16 viewX, viewY;
    i32 scrollX, scrollY;
  };
  // A new game takes the entry's cell, a loaded game the saved leader cell; script 1 sets the
  // scroll to (160, 100) and any other script to 0, and the loaded cell (16, 16) gives the 'left'
  // FitView values.
  const Case cases[] = {
      {"new game, entry 2", 1, 2, 0, 0, 0, 265, 218, 0, 0},
      {"new game, last entry", 1, 49, 16, 16, 0, 505, 17, 0, 0},
      {"opening script", 1, 2, 0, 0, 1, 265, 218, 160, 100},
      {"another script", 1, 2, 0, 0, 2, 265, 218, 0, 0},
      {"loaded game: the saved cell", 0, 2, 16, 16, 0, 30, 65520, 0, 0},
      {"loaded game in the opening", 0, 49, 480, 470, 1, 477, 421, 160, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    newGameFlag = c.newGame;
    targetEntry = c.entry;
    savedLeaderCellX = c.savedX;
    savedLeaderCellY = c.savedY;
    scriptNumber = c.script;
    // A value no case expects, so each load must write the scroll.
    scrollX = -9;
    scrollY = -9;
    LoadMap(110);
    EXPECT_EQ(viewX, c.viewX);
    EXPECT_EQ(viewY, c.viewY);
    EXPECT_EQ(currentMap->viewCellX, c.viewX);
    EXPECT_EQ(currentMap->viewCellY, c.viewY);
    EXPECT_EQ(scrollX, c.scrollX);
    EXPECT_EQ(scrollY, c.scrollY);
  }
}

TEST_F(MapLoadFull, MissingTileSetPartKeepsThePreviousPair) {
  // Map 1 uses set 3 of one picture and map 2 uses set 4 of two, so which pair is loaded shows in
  // the count.
  WriteMap(1, header_, {}, cells_);  // tile set 3: one picture
  WriteTileSet(3, 1);
  MiHeader second = header_;
  second.tileSet = 4;
  WriteMap(2, second, {}, cells_);
  WriteTileSet(4, 2);
  struct Case {
    const char* missing;
    const char* line;
  };
  for (const Case c : {Case{"Ztab", "Open Map Image Table file Error !"},
                       Case{"Zdat", "Open Map Image Data file Error !\n"}}) {
    SCOPED_TRACE(c.missing);
    ResetMapState();
    // Written again each round, since the round before removed one of its files.
    WriteTileSet(4, 2);
    LoadMap(1);
    ASSERT_TRUE(currentMap->tiles.ready);
    const Bytes firstTable = currentMap->tiles.table;
    const Bytes firstData = currentMap->tiles.data;
    Remove(TilePath(c.missing, 4));
    ClearDebugLines();
    LoadMap(2);
    EXPECT_EQ(DebugLines(), std::vector<std::string>{c.line});
    EXPECT_EQ(currentMap->tileSet, 4u);
    EXPECT_TRUE(currentMap->tiles.ready);
    EXPECT_EQ(currentMap->tiles.table, firstTable);
    EXPECT_EQ(currentMap->tiles.data, firstData);
    // The header now names set 4, but the tiles are still set 3's single picture.
    EXPECT_EQ(currentMap->tiles.Count(), 1u);
  }
  // Both parts present again: the new pair replaces the old.
  WriteTileSet(4, 2);
  LoadMap(2);
  EXPECT_EQ(currentMap->tiles.Count(), 2u);
  EXPECT_EQ(currentMap->tiles.data.size(), 12u);
}

TEST_F(MapLoadFull, ReloadReplacesCellsAndCosts) {
  WriteMap(1, header_, AniRecord(0, 10, 13, 1, 0), cells_);
  Bytes other(kCells, 0);
  // Cell (3, 4) was walkable in map 1 and is blocked here.
  SetWord(other, 4, 3, 4, 0x0009);  // walkable before, blocked now
  SetWord(other, 1, 7, 7, 0x1234);
  MiHeader second = header_;
  second.tileSet = 9;
  second.music = 40;
  // Encoded with escape 0x00, so the load must take the escape from the stream's own first byte.
  WriteMap(2, second, Concat({AniRecord(0, 50, 52, 1, 0), AniRecord(0, 60, 61, 1, 0)}), other, 0x00);
  LoadMap(1);
  // Map 1's blocked cell, checked before the reload clears it.
  ASSERT_EQ(CollisionAt(200, 100), 3u);
  LoadMap(2);
  const MapRecord& m = *currentMap;
  EXPECT_TRUE(m.cells == other);
  // The first bytes of map 2's cells are zero.
  EXPECT_EQ(m.cellsWidth, 0u);
  EXPECT_EQ(m.musicNumber, 40u);
  EXPECT_EQ(m.animCount, 2u);
  // Map 2's ranges are 50..52 and 60..61, so tile 11 is not animated any more.
  EXPECT_EQ(AnimatedTile(11), 11u);
  EXPECT_EQ(CollisionAt(200, 100), 0u);
  EXPECT_EQ(pathCost[100 * 512 + 200], 1u);
  EXPECT_EQ(pathCost[4 * 512 + 3], kBlockedCost);
  EXPECT_EQ(pathCost[510 * 512 + 511], 1u);

  // A stream that fills only the first bytes: nothing of map 2 is left.
  WriteMap(3, second, {}, {});
  // The stream writes 0x10, 0x00 and six 0x01 bytes, so the width word is 0x0010 and the height
  // word 0x0101, and every byte after them is zero.
  Write(MapPath(3, "map"), Stream(0xC3).Lit({0x10, 0x00}).Run(6, 0x01).Build());
  LoadMap(3);
  Bytes start(kCells, 0);
  start[0] = 0x10;
  std::fill_n(start.begin() + 2, 6, 0x01);
  EXPECT_TRUE(m.cells == start);
  EXPECT_EQ(m.cellsWidth, 0x10u);
  EXPECT_EQ(m.cellsHeight, 0x0101u);
  EXPECT_EQ(LayerAt(1, 7, 7), 0u);
  EXPECT_EQ(pathCost[4 * 512 + 3], 1u);
}

TEST_F(MapLoadFull, MissingOrShortFilesKeepWhatWasThere) {
  WriteMap(1, header_, AniRecord(0, 10, 13, 1, 0), cells_);
  WriteTileSet(3, 1);
  MiHeader second = header_;
  second.tileSet = 3;
  second.music = 99;
  second.minX = 5;
  Bytes shortMi = second.Build();
  // One byte short of 448, so the header fields are not parsed.
  shortMi.resize(447);
  Write(MapPath(2, "mi"), shortMi);  // map 2: a short header, nothing else
  Write(MapPath(3, "ani"), AniRecord(0, 70, 71, 1, 0));  // map 3: animations only

  LoadMap(1);
  // Edits made during play are gone after the next load.
  SetCollision((4 * 512 + 3) * 2, 1);
  SetTileImage((4 * 512 + 3) * 2, 1);
  ASSERT_EQ(CollisionAt(3, 4), 1u);

  ClearDebugLines();
  LoadMap(2);
  // The short header is found, so there is no .mi line.
  EXPECT_EQ(DebugLines(), (std::vector<std::string>{"Open Map *.ani file Error !", "Open Map *.map file Error !"}));
  const MapRecord& m = *currentMap;
  // The raw bytes are kept even though the fields are not, so music and bounds stay map 1's.
  EXPECT_EQ(m.headerFile, shortMi);
  EXPECT_EQ(m.musicNumber, 12u);
  EXPECT_EQ(m.scrollMinX, 1000u);
  EXPECT_EQ(m.nameLength, 2u);
  EXPECT_EQ(m.animCount, 0u);  // a missing .ani leaves no animations
  EXPECT_EQ(AnimatedTile(11), 11u);
  // The previous stream is decoded again.
  EXPECT_TRUE(m.cells == cells_);
  EXPECT_EQ(EventCodeAt(3, 4), 5u);
  EXPECT_EQ(LayerAt(0, 3, 4), 0xC123u);
  EXPECT_EQ(pathCost[4 * 512 + 3], 1u);
  EXPECT_TRUE(m.tiles.ready);

  ClearDebugLines();
  // Only the .ani file of map 3 exists; the header and cells stay as before while the animations
  // change.
  LoadMap(3);
  EXPECT_EQ(DebugLines(), (std::vector<std::string>{"Open Map *.mi file Error !", "Open Map *.map file Error !"}));
  EXPECT_EQ(m.musicNumber, 12u);
  EXPECT_EQ(m.animCount, 1u);
  EXPECT_EQ(m.anims[0].firstTile, 70u);
  EXPECT_TRUE(m.cells == cells_);
}

// ---------------------------------------------------------------------------
// Cell queries and edits

TEST_F(MapCells, QueriesReadTheLogicLayer) {
  // No map yet: every query answers 0.
  EXPECT_EQ(CollisionAt(3, 4), 0u);
  EXPECT_EQ(EventCodeAt(3, 4), 0u);
  EXPECT_EQ(LayerAt(0, 3, 4), 0u);

  // From here on the queries have a map to read.
  MakeEmptyMap();
  Bytes& cells = currentMap->cells;
  SetWord(cells, 4, 3, 4, 0x0500);
  SetWord(cells, 3, 3, 4, 0x1111);  // other layers do not count
  SetWord(cells, 4, 4, 3, 0x0001);
  SetWord(cells, 4, 511, 510, 0x02FF);
  // All bits set: collision 0xFF and event 0xFF.
  SetWord(cells, 4, 0, 0, 0xFFFF);
  SetWord(cells, 0, 6, 6, 0x0042);
  struct Case {
    u32 x, y;
    u8 collision, event;
    bool walkable;
  };
  // A cell is walkable when its collision byte is 0 and it lies inside 512 columns and 511 rows;
  // (510, 510) is inside, x 512, y 511 and wrapped values are not, and answer 0.
  for (const Case c : {Case{3, 4, 0, 5, true}, Case{4, 3, 1, 0, false}, Case{511, 510, 0xFF, 2, false},
                       Case{0, 0, 0xFF, 0xFF, false}, Case{6, 6, 0, 0, true}, Case{510, 510, 0, 0, true},
                       Case{512, 0, 0, 0, false}, Case{0, 511, 0, 0, false}, Case{512, 511, 0, 0, false},
                       Case{600, 600, 0, 0, false}, Case{0xFFFFFFFF, 3, 0, 0, false},
                       Case{3, 0xFFFFFFFF, 0, 0, false}}) {
    EXPECT_EQ(CollisionAt(c.x, c.y), c.collision) << c.x << "," << c.y;
    EXPECT_EQ(EventCodeAt(c.x, c.y), c.event) << c.x << "," << c.y;
    EXPECT_EQ(IsWalkableForPath(c.x, c.y), c.walkable) << c.x << "," << c.y;
  }
  EXPECT_EQ(LayerAt(3, 3, 4), 0x1111u);
  EXPECT_EQ(LayerAt(0, 6, 6), 0x42u);
  // There is no layer 5, so the answer is 0.
  EXPECT_EQ(LayerAt(5, 3, 4), 0u);
  EXPECT_EQ(LayerAt(0, 512, 0), 0u);
}

TEST_F(MapCells, SetCollisionErasesTheEventAndSetsTheCost) {
  MakeEmptyMap();
  Bytes& cells = currentMap->cells;
  SetWord(cells, 4, 3, 4, 0x0500);
  SetWord(cells, 4, 511, 510, 0x02FF);
  SetWord(cells, 0, 3, 4, 0x4321);
  SetWord(cells, 3, 3, 4, 0x1234);
  struct Case {
    u32 x, y;
    u8 code;
    u16 cost;
  };
  // The code is written as the whole logic word, so the event byte goes to 0; any nonzero code, 3
  // or 0x80, makes the cell blocked.
  for (const Case c : {Case{3, 4, 3, kBlockedCost}, Case{3, 4, 0, 1}, Case{511, 510, 0, 1},
                       Case{511, 510, 0x80, kBlockedCost}, Case{0, 0, 0, 1}}) {
    SetCollision((c.y * 512 + c.x) * 2, c.code);
    EXPECT_EQ(Word(cells, 4, c.x, c.y), c.code) << c.x << "," << c.y;
    EXPECT_EQ(CollisionAt(c.x, c.y), c.code);
    EXPECT_EQ(EventCodeAt(c.x, c.y), 0u);
    EXPECT_EQ(IsWalkableForPath(c.x, c.y), c.code == 0);
    EXPECT_EQ(pathCost[c.y * 512 + c.x], c.cost);
  }
  EXPECT_EQ(Word(cells, 0, 3, 4), 0x4321u);
  EXPECT_EQ(Word(cells, 3, 3, 4), 0x1234u);
  // The neighbours on either side are untouched.
  EXPECT_EQ(Word(cells, 4, 4, 4), 0u);
  EXPECT_EQ(Word(cells, 4, 2, 4), 0u);

  // Odd or out-of-range offsets change nothing.
  const Bytes before = cells;
  const std::vector<u16> costs = pathCost;
  // 7 and 523263 are odd; 523264 is kLayer, one past the last word, and the rest lie beyond it.
  for (u32 offset : {7u, 523263u, 523264u, 523266u, 0xFFFFFFFEu}) {
    SetCollision(offset, 9);
    SetTileImage(offset, 9);
  }
  EXPECT_TRUE(cells == before);
  EXPECT_TRUE(pathCost == costs);
}

TEST_F(MapCells, SetTileImageKeepsTheStyleBits) {
  MakeEmptyMap();
  Bytes& cells = currentMap->cells;
  struct Case {
    u32 x, y;
    u16 before, image, after;
  };
  // The top two bits of the layer 0 word stay and the low 14 come from the image: 0xC123 keeps
  // 0xC000 and takes 0x0456, and 0xBFFF keeps 0x8000 and takes 0x4001 & 0x3FFF = 0x0001.
  const Case cases[] = {
      {3, 4, 0xC123, 0x0456, 0xC456}, {3, 4, 0x4000, 0xFFFF, 0x7FFF}, {3, 4, 0x8001, 0x0000, 0x8000},
      {3, 4, 0x3FFF, 0x0005, 0x0005}, {0, 0, 0x0000, 0x3FFF, 0x3FFF}, {511, 510, 0xBFFF, 0x4001, 0x8001},
  };
  for (const Case& c : cases) {
    SetWord(cells, 0, c.x, c.y, c.before);
    SetWord(cells, 1, c.x, c.y, 0x5555);
    SetWord(cells, 4, c.x, c.y, 0x0203);
    SetTileImage((c.y * 512 + c.x) * 2, c.image);
    EXPECT_EQ(Word(cells, 0, c.x, c.y), c.after) << std::hex << c.before << " " << c.image;
    EXPECT_EQ(Word(cells, 1, c.x, c.y), 0x5555u);
    EXPECT_EQ(Word(cells, 4, c.x, c.y), 0x0203u);
  }
  // Offset 0 is cell (0, 0) inside the layer, past the four bytes of width and height.
  EXPECT_EQ(cells[0], 0u);  // the width and height words stay
  EXPECT_EQ(cells[1], 0u);
}

// ---------------------------------------------------------------------------
// Stage names

std::string StageLine(u32 chars, u32 number, std::string_view name) {
  // One digit of name length, four digits of map number and a space; e.g. StageLine(9, 110, "AB")
  // is "90110 AB".
  char head[8];
  std::snprintf(head, sizeof head, "%u%04u ", chars, number);
  return head + std::string(name);
}

// 105 lines: record i has i % 10 Big5 characters and map number 100 + i.
std::string FullList(std::string_view eol = "\r\n") {
  // Nine two-byte characters make 18 bytes, so substr(0, 18) never cuts a name here.
  std::string text;
  for (u32 i = 0; i < 105; ++i) {
    std::string name;
    // The second byte runs from 0x40 up to 0x7B, so no name byte is zero.
    for (u32 k = 0; k < i % 10; ++k) name += {'\xA5', static_cast<char>(0x40 + (i + k) % 60)};
    text += StageLine(i % 10, 100 + i, name.substr(0, 18)) + std::string(eol);
  }
  return text;
}

void ExpectFullList(const char* what) {
  for (u32 i = 0; i < 105; ++i) {
    std::string name;
    for (u32 k = 0; k < i % 10; ++k) name += {'\xA5', static_cast<char>(0x40 + (i + k) % 60)};
    // Each record holds the length digit, the number and the zero-padded name.
    EXPECT_EQ(stageNames[i].nameChars, i % 10) << what << " record " << i;
    EXPECT_EQ(stageNames[i].mapNumber, 100 + i) << what << " record " << i;
    EXPECT_EQ(stageNames[i].stageName, Field18(name.substr(0, 18))) << what << " record " << i;
  }
}

TEST_F(MapStageNames, FullListInBothLineEnds) {
  ParseStageNames(Text(FullList()));
  ExpectFullList("CR LF");
  ParseStageNames(Text(FullList("\n")));
  ExpectFullList("LF");
  // A 106th line is not read.
  ParseStageNames(Text(FullList() + StageLine(5, 9999, "XXXX") + "\r\n"));
  ExpectFullList("106 lines");
}

TEST_F(MapStageNames, LineEdgeCases) {
  struct Case {
    const char* what;
    std::string line;
    u8 chars;
    u16 number;
    std::string name;
  };
  // Worked: "301" is length 3 and number "01", which is 1; "3" alone is length 3 and number 0.
  const Case cases[] = {
      {"a name of 18 bytes", StageLine(9, 110, "ABCDEFGHIJKLMNOPQR"), 9, 110, "ABCDEFGHIJKLMNOPQR"},
      {"a longer name is cut", StageLine(9, 110, "ABCDEFGHIJKLMNOPQRSTUV"), 9, 110, "ABCDEFGHIJKLMNOPQR"},
      {"a Big5 name", StageLine(2, 7, "\xA4\x40\xA4\x41"), 2, 7, "\xA4\x40\xA4\x41"},
      {"no name", "30110 ", 3, 110, ""},
      {"no separator", "30110", 3, 110, ""},
      {"a short number", "301", 3, 1, ""},
      {"the length digit alone", "3", 3, 0, ""},
      {"an empty line", "", 0, 0, ""},
  };
  // A full line after each case, to show the parser starts it cleanly at the line end whatever
  // came before.
  const std::string next = StageLine(2, 42, "AB");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParseStageNames(Text(c.line + "\r\n" + next + "\r\n"));
    EXPECT_EQ(stageNames[0].nameChars, c.chars);
    EXPECT_EQ(stageNames[0].mapNumber, c.number);
    EXPECT_EQ(stageNames[0].stageName, Field18(c.name));
    // The following line is read in full.
    EXPECT_EQ(stageNames[1].nameChars, 2u);
    EXPECT_EQ(stageNames[1].mapNumber, 42u);
    EXPECT_EQ(stageNames[1].stageName, Field18("AB"));
    // Only two lines were given, so the third record stays zero.
    EXPECT_EQ(stageNames[2].mapNumber, 0u);
  }
}

TEST_F(MapStageNames, FewerLinesLeaveTheRestZero) {
  ParseStageNames(Text(FullList()));
  // The earlier full list is cleared: records past the three given lines go to zero.
  ParseStageNames(Text(StageLine(1, 1, "AB") + "\r\n" + StageLine(2, 2, "CDEF") + "\r\n" + StageLine(3, 3, "G")));
  EXPECT_EQ(stageNames[0].mapNumber, 1u);
  EXPECT_EQ(stageNames[1].stageName, Field18("CDEF"));
  EXPECT_EQ(stageNames[2].stageName, Field18("G"));
  for (u32 i = 3; i < 105; ++i) {
    EXPECT_EQ(stageNames[i].nameChars, 0u) << i;
    EXPECT_EQ(stageNames[i].mapNumber, 0u) << i;
    EXPECT_EQ(stageNames[i].stageName, Field18("")) << i;
  }
  // Empty input clears every record.
  ParseStageNames({});
  EXPECT_EQ(stageNames[0].mapNumber, 0u);
}

TEST_F(MapStageNames, LoadedFromTheDataDirectory) {
  // The scratch data directory holds no stage list yet, so the load fails.
  EXPECT_FALSE(LoadStageNames());
  ParseStageNames(Text(StageLine(1, 77, "AB") + "\r\n"));
  EXPECT_FALSE(LoadStageNames());
  EXPECT_EQ(stageNames[0].mapNumber, 77u);  // a failed load changes nothing

  // The file the load reads, under the data directory.
  Write("Map/stageName.lst", Text(FullList()));
  EXPECT_TRUE(LoadStageNames());
  ExpectFullList("file");
}

}  // namespace
}  // namespace velqara
