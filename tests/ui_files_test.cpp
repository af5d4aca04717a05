// Tests for the interface's file services: finding a file in the data
// directory or on the game disc, whole files, indexed files, LZO files,
// interface pictures, the icon table and button images; and for their
// writers in tools/content.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "content/ui_files.h"
#include "core/data_path.h"
#include "core/debug.h"
#include "gfx/image_formats.h"
#include "gfx/pixel_layout.h"
#include "test_support.h"
#include "ui/base/file_services.h"

namespace velqara {
namespace {

namespace fs = std::filesystem;
using testing::PutU16;
using testing::PutU32;
using testing::ScratchDataDir;

// Builds the whole text of a failed-check report as it appears in the debug log: the file, the
// line and the failed condition, each on its own line after a blank line. Tests compare the entire
// logged line, so the line breaks must match exactly.
std::string Report(const char* file, int line, const char* condition) {
  return std::string("Error occurred!\n\nFile: ") + file + "\nLine: " + std::to_string(line) + "\nFailed: " +
         condition + "\n";
}

// A scratch data directory and a scratch disc ("Qrn" with its marker) next
// to it; the disc search is forgotten before and after.
class UiFiles : public ::testing::Test {
 protected:
  // Each test starts with no remembered disc search, an empty debug log and the default pixel
  // layout, so a result cached by an earlier test cannot leak in.
  void SetUp() override {
    ResetFileServices();
    ClearDebugLines();
    ResetPixelLayout();
  }
  // The disc override is dropped before the services are reset, so the next search starts without
  // this fixture's scratch disc, which goes away with the fixture.
  void TearDown() override {
    datapath::SetDiscDirectory(std::nullopt);
    ResetFileServices();
    ResetPixelLayout();
  }
  // Makes the disc and points the disc search at it.
  fs::path MakeDisc() {
    // Files on the disc live under "Qrn", while the marker sits at the disc's root.
    const fs::path qrn = disc.root() / "Qrn";
    disc.Write("QRN.cd", {});  // the marker at the disc's root, the files in "Qrn"
    // The services are reset after the disc directory is set, so any search result remembered
    // before the disc existed is forgotten.
    datapath::SetDiscDirectory(disc.root());
    ResetFileServices();
    return qrn;
  }

  // The disc's folder is made first so that `data` is the data directory.
  ScratchDataDir disc{"ui-disc"};
  ScratchDataDir data{"ui-files"};
};

// ---------------------------------------------------------------------------
// LocateDataFile

TEST_F(UiFiles, LocateLooksInTheDataDirectoryBeforeTheDisc) {
  const fs::path qrn = MakeDisc();
  // The data copy is spelled in a different case from the requested name, and its content (1)
  // differs from the disc copy's (2). Reading 1 back shows that the data directory won and that
  // names match regardless of case.
  data.Write("forms/form00.BIN", {1});
  disc.Write("Qrn/Forms/Form00.bin", {2});
  disc.Write("Qrn/Forms/Form01.bin", {3});

  std::string path;
  // Index 0 formats to "Form00.bin". A file found in the data directory keeps the relative
  // backslash name as its path.
  ASSERT_TRUE(LocateDataFile(path, "Forms\\Form%02d.bin", 0));
  EXPECT_EQ(path, "Forms\\Form00.bin");
  EXPECT_EQ(*LoadWholeFile(path), std::vector<u8>{1});

  // Form01 exists only on the disc, so the path becomes the absolute disc path.
  ASSERT_TRUE(LocateDataFile(path, "Forms\\Form%02d.bin", 1));
  EXPECT_EQ(fs::path(path), fs::absolute(qrn / "Forms" / "Form01.bin"));
  EXPECT_EQ(*LoadWholeFile(path), std::vector<u8>{3});
  // A successful lookup writes nothing to the debug log.
  EXPECT_TRUE(DebugLines().empty());

  // Missing in both places: the disc path was tried last and stays.
  EXPECT_FALSE(LocateDataFile(path, "Forms\\Form%02d.bin", 2));
  EXPECT_EQ(fs::path(path), fs::absolute(qrn / "Forms" / "Form02.bin"));
  // The failure message quotes the last path tried, here the disc path.
  EXPECT_TRUE(DebugHasLine("Failed to open " + path + "!\n"));
}

TEST_F(UiFiles, LocateWithoutADiscKeepsTheNameAndSkipsFolders) {
  // The disc directory points at a folder that does not exist, so the search has no scratch disc
  // to find.
  datapath::SetDiscDirectory(data.root() / "no-disc-here");
  ResetFileServices();
  fs::create_directories(data.root() / "Forms" / "Cursor.rle");  // a folder does not open as a file
  datapath::ForgetListings();
  std::string path;
  // The only thing named Cursor.rle is a folder, so the lookup fails.
  EXPECT_FALSE(LocateDataFile(path, "Forms\\%s", "Cursor.rle"));
  // With a real disc mounted on this machine the name would be a disc path.
  if (!datapath::FindGameDisc()) {
    EXPECT_EQ(path, "Forms\\Cursor.rle");
    EXPECT_TRUE(DebugHasLine("Failed to open Forms\\Cursor.rle!\n"));
  }
  // Names leaving the data directory are never opened.
  EXPECT_FALSE(LocateDataFile(path, "..\\%s", "etc"));
}

// ---------------------------------------------------------------------------
// LoadWholeFile

TEST_F(UiFiles, WholeFileReportsAFileThatDoesNotOpen) {
  data.Write("Languages/Lang.str", {'a', 'b', 0});
  // A mixed-case name with backslashes still finds "Languages/Lang.str" on disk.
  EXPECT_EQ(*LoadWholeFile("languages\\LANG.STR"), (std::vector<u8>{'a', 'b', 0}));
  data.Write("empty", {});
  // An empty file loads as an empty vector, not as a failure.
  EXPECT_EQ(LoadWholeFile("empty")->size(), 0u);

  EXPECT_FALSE(LoadWholeFile("Languages\\Missing.str"));
  // A file that cannot be opened is reported with the file, line and condition shown here.
  EXPECT_TRUE(DebugHasLine(Report("Interface\\Base\\Utili", 39, "hFile != INVALID_HANDLE_VALUE")));
}

// ---------------------------------------------------------------------------
// Indexed files

std::vector<u8> Indexed(u16 count, std::vector<u32> offsets, std::size_t total) {
  // Lays out a u16 entry count, then one u32 start offset per entry, then filler bytes whose value
  // is their own position (mod 256) up to `total`. With 3 offsets the header takes 2 + 12 = 14
  // bytes, so an offset of 14 starts right after the table.
  std::vector<u8> b;
  PutU16(b, count);
  for (u32 o : offsets) PutU32(b, o);
  while (b.size() < total) b.push_back(static_cast<u8>(b.size()));
  return b;
}

TEST_F(UiFiles, IndexedEntriesAndTheLastRunningToTheEnd) {
  // Three entries: 14..20, 20..20 (empty), 20..end (30).
  const auto file = Indexed(3, {14, 20, 20}, 30);
  struct Case {
    u32 index;
    bool found;
    std::size_t start, size;
  } cases[] = {{0, true, 14, 6}, {1, true, 20, 0}, {2, true, 20, 10}, {3, false, 0, 0}, {70000, false, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    const auto e = FindIndexedEntry(file, c.index);
    ASSERT_EQ(e.has_value(), c.found);
    if (!c.found) continue;
    EXPECT_EQ(e->data(), file.data() + c.start);
    EXPECT_EQ(e->size(), c.size);
  }
}

TEST_F(UiFiles, IndexedEntriesThatLieAreRefused) {
  struct Case {
    const char* what;
    std::vector<u8> file;
    u32 index;
  } cases[] = {
      {"start past the end", Indexed(2, {10, 99}, 20), 1},
      {"end past the end", Indexed(2, {10, 99}, 20), 0},
      {"end before start", Indexed(2, {15, 12}, 20), 0},
      {"table cut short", Indexed(3, {14, 16}, 10), 1},
      {"table cut inside an offset", std::vector<u8>{2, 0, 6, 0, 0}, 0},
      {"no count", std::vector<u8>{1}, 0},
      {"no entries", std::vector<u8>{0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(FindIndexedEntry(c.file, c.index));
  }
}

TEST_F(UiFiles, LoadIndexedEntryReadsThroughTheDataDirectory) {
  const std::vector<content::Bytes> entries = {{1, 2, 3}, {}, {9, 8, 7, 6}};
  // The middle entry is empty; the round trip must keep it as an entry of size zero.
  data.Write("Forms/0000.bin", content::BuildIndexedFile(entries));
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(*LoadIndexedEntry("Forms\\0000.bin", i), entries[i]) << i;
  EXPECT_EQ(content::SplitIndexedFile(*LoadWholeFile("Forms\\0000.bin")), entries);

  EXPECT_FALSE(LoadIndexedEntry("Forms\\0000.bin", 3));
  // An index past the count is reported with the file's name rather than as a failed open.
  EXPECT_TRUE(DebugHasLine("Bad entry 3 in Forms\\0000.bin!\n"));
  EXPECT_FALSE(LoadIndexedEntry("Forms\\0001.bin", 0));
  // A missing indexed file is reported as a failed check, not with the "Failed to open" line.
  EXPECT_TRUE(DebugHasLine(Report("Interface\\Base\\Utili", 168, "infile != NULL")));
}

// ---------------------------------------------------------------------------
// LZO files

std::vector<u8> Sample(std::size_t n) {
  std::vector<u8> v(n);
  // The pattern repeats every 13 bytes, so it compresses, and it drifts by one every 200 bytes, so
  // it is not a single repeat. For example, i = 0..3 gives 0, 7, 1, 8, and i = 200 gives 200·7 %
  // 13 + 1 = 9. Values wrap at 256 through the u8 cast.
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<u8>((i * 7) % 13 + (i / 200));
  return v;
}

// The packed file begins with two u32 sizes: the packed length at offset 0 and the unpacked length
// at offset 4. This overwrites one of them in place.
void SetStatedSize(std::vector<u8>& file, std::size_t at, u32 v) { StoreU32(file.data() + at, v); }

TEST_F(UiFiles, LzoRoundTripsWithBothCompressors) {
  for (bool best : {false, true}) {
    // The sizes cover an empty input, a single byte, and 70000, which is beyond what a 16-bit
    // length can hold.
    for (std::size_t n : {0u, 1u, 5000u, 70000u}) {
      SCOPED_TRACE(::testing::Message() << "best " << best << " size " << n);
      const auto data = Sample(n);
      const auto file = content::PackLzo(data, best);
      const auto r = UnpackLzo(file);
      EXPECT_EQ(r.status, LzoStatus::Ok);
      EXPECT_FALSE(r.truncated);
      EXPECT_EQ(r.bytes, data);
    }
  }
}

TEST_F(UiFiles, LzoFileWhoseStatedSizesLie) {
  const auto data = Sample(3000);
  const auto good = content::PackLzo(data);
  u32 packed = LoadU32(good.data());

  // Unpacked size stated too small: never more than the stated size.
  auto small = good;
  // With a stated size of 1000 for 3000 real bytes, unpacking stops at the stated size, flags
  // `truncated`, and still returns a correct prefix.
  SetStatedSize(small, 4, 1000);
  auto r = UnpackLzo(small);
  EXPECT_EQ(r.status, LzoStatus::Ok);
  EXPECT_TRUE(r.truncated);
  ASSERT_LE(r.bytes.size(), 1000u);
  EXPECT_TRUE(std::equal(r.bytes.begin(), r.bytes.end(), data.begin()));

  // Stated too large (even absurdly): the length the stream really holds.
  for (u32 stated : {3001u, 0xFFFFFFFFu}) {
    auto large = good;
    SetStatedSize(large, 4, stated);
    r = UnpackLzo(large);
    EXPECT_EQ(r.status, LzoStatus::Ok);
    EXPECT_EQ(r.bytes, data);
  }

  // Packed size past the end of the file: nothing is unpacked.
  auto longer = good;
  // A stated packed length one byte past the file's end is refused before any unpacking.
  SetStatedSize(longer, 0, packed + 1);
  EXPECT_EQ(UnpackLzo(longer).status, LzoStatus::Short);
  SetStatedSize(longer, 0, 0xFFFFFFFFu);
  EXPECT_EQ(UnpackLzo(longer).status, LzoStatus::Short);
  // Seven bytes cannot hold the two 4-byte sizes.
  EXPECT_EQ(UnpackLzo(std::vector<u8>(good.begin(), good.begin() + 7)).status, LzoStatus::Short);

  // Packed size short of the stream: the stream ends early.
  auto shorter = good;
  // Half the stream ends before its end marker, which counts as damage, and nothing partial is
  // returned.
  SetStatedSize(shorter, 0, packed / 2);
  r = UnpackLzo(shorter);
  EXPECT_EQ(r.status, LzoStatus::Damaged);
  EXPECT_TRUE(r.bytes.empty());

  // Bytes after the end of the stream are left alone.
  auto trailing = good;
  trailing.push_back(0xAA);
  // The extra byte is counted in the packed length, yet unpacking stops at the stream's own end.
  SetStatedSize(trailing, 0, packed + 1);
  EXPECT_EQ(UnpackLzo(trailing).bytes, data);
}

TEST_F(UiFiles, LoadLzoFileAnswersNoneForShortOrDamagedFiles) {
  const auto bytes = Sample(800);
  data.Write("Forms/pic.lzo", content::PackLzo(bytes));
  EXPECT_EQ(*LoadLzoFile("Forms\\pic.lzo"), bytes);

  auto damaged = content::PackLzo(bytes);
  // Both sizes are kept, but every stream byte after the 8-byte head becomes 0xFF.
  for (std::size_t i = 8; i < damaged.size(); ++i) damaged[i] = 0xFF;
  data.Write("Forms/bad.lzo", damaged);
  EXPECT_FALSE(LoadLzoFile("Forms\\bad.lzo"));
  EXPECT_TRUE(DebugHasLine("Bad LZO data in Forms\\bad.lzo!\n"));

  EXPECT_FALSE(LoadLzoFile("Forms\\none.lzo"));
}

// ---------------------------------------------------------------------------
// Interface pictures

content::UiPicture Picture(u32 w, u32 h, bool holes) {
  // All pixels have the top five bits (0xF800) set, and the low 11 bits vary as i·37 mod 0x7FF.
  // With holes, every pixel with i % 5 == 2 and the whole of row 1 are transparent. For w = 4,
  // pixel 2 and pixels 4–7 are transparent.
  content::UiPicture p;
  p.width = w;
  p.height = h;
  for (u32 i = 0; i < w * h; ++i) {
    p.pixels.push_back(static_cast<u16>(0xF800 | (i * 37 % 0x7FF)));
    if (holes) p.opaque.push_back((i % 5) != 2 && (i / w) != 1);
  }
  return p;
}

TEST_F(UiFiles, UiPicturesRoundTripThroughTheirWriters) {
  // Widths across the 127-pixel segment limit, with and without holes.
  for (u32 w : {1u, 126u, 127u, 128u, 300u}) {
    for (bool holes : {false, true}) {
      SCOPED_TRACE(::testing::Message() << w << (holes ? " holes" : ""));
      const auto p = Picture(w, 3, holes);
      const auto run = content::DecodeUiRunBitmap(content::EncodeUiRunBitmap(p));
      for (std::size_t i = 0; i < p.pixels.size(); ++i) {
        const bool opaque = !holes || p.opaque[i];
        ASSERT_EQ(run.opaque[i], opaque) << i;
        // Only opaque pixels keep a colour in a run bitmap, so a skipped pixel's value is not
        // compared.
        if (opaque) {
          ASSERT_EQ(run.pixels[i], p.pixels[i]) << i;
        }
      }
      // The plain bitmap has no transparency and keeps every pixel, holes included.
      EXPECT_EQ(content::DecodeUiBitmap(content::EncodeUiBitmap(p)).pixels, p.pixels);
    }
  }
}

TEST_F(UiFiles, LoadImageFileConvertsForA555Display) {
  auto p = Picture(4, 2, false);
  const auto bitmap = content::EncodeUiBitmap(p);
  data.Write("Forms/plain.bmp", bitmap);
  data.Write("Forms/packed.lzo", content::PackLzo(content::EncodeUiRunBitmap(p)));

  // 565 display: as stored.
  DetectPixelLayout(0xF800, 0x07E0, 0x001F);
  // With 565 masks the plain file comes back byte for byte. The last argument is true only for the
  // LZO-packed file.
  EXPECT_EQ(*LoadImageFile(kUiBitmapKind, "Forms\\plain.bmp", false), bitmap);

  DetectPixelLayout(0x7C00, 0x03E0, 0x001F);
  const auto plain = *LoadImageFile(kUiBitmapKind, "Forms\\plain.bmp", false);
  const auto run = *LoadImageFile(kUiRunBitmapKind, "Forms\\packed.lzo", true);
  const auto runPicture = content::DecodeUiRunBitmap(run);
  for (std::size_t i = 0; i < p.pixels.size(); ++i) {
    // Pixel data in the plain bitmap starts after its 4-byte head, 2 bytes per pixel.
    EXPECT_EQ(LoadU16(plain.data() + 4 + 2 * i), Convert565To555(p.pixels[i]));
    EXPECT_EQ(runPicture.pixels[i], Convert565To555(p.pixels[i]));
  }
}

// ---------------------------------------------------------------------------
// Icon table

TEST_F(UiFiles, IconTableRoundTripsBitmapsAndRunBitmaps) {
  const auto a = Picture(3, 2, false);
  const auto b = Picture(6, 4, true);
  // A run bitmap of one opaque and one skipped pixel a row: 4 bytes a row,
  // exactly width x height bytes, as if it were a plain bitmap.
  content::UiPicture c;
  c.width = 2;
  c.height = 2;
  c.pixels = {1, 2, 3, 4};
  c.opaque = {1, 0, 1, 0};
  std::vector<content::IconFileEntry> icons = {
      {10, 20, content::EncodeUiBitmap(a), false},
      {30, 40, content::EncodeUiRunBitmap(b), true},
      {50, 60, content::EncodeUiRunBitmap(c), true},
  };
  // Without the 4-byte head, c's image is 8 bytes, the same as a 2x2 plain bitmap's pixels. Its
  // size therefore cannot tell the two kinds apart.
  ASSERT_EQ(icons[2].image.size() - 4, 4u * 2);
  const auto file = content::BuildIconTable(icons);
  const auto table = ParseIconTable(file);
  ASSERT_TRUE(table);
  EXPECT_TRUE(table->complete);
  ASSERT_EQ(table->icons.size(), 3u);
  const bool runs[] = {false, true, true};
  const u16 widths[] = {3, 6, 2}, heights[] = {2, 4, 2};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const Icon& icon = table->icons[i];
    EXPECT_EQ(icon.x, icons[i].x);
    EXPECT_EQ(icon.y, icons[i].y);
    EXPECT_EQ(icon.width, widths[i]);
    EXPECT_EQ(icon.height, heights[i]);
    // Because of that, the kind must come from the stored flag: c is read back as a run bitmap.
    EXPECT_EQ(icon.runBitmap, runs[i]);
    // This checks only that the written bytes appear at the start of the parsed image.
    EXPECT_TRUE(std::equal(icons[i].image.begin(), icons[i].image.end(), icon.image.begin()));
  }
  const auto back = content::DecodeUiRunBitmap(table->icons[2].image);
  EXPECT_EQ(back.opaque, c.opaque);
}

TEST_F(UiFiles, DamagedIconTablesKeepWhatCouldBeRead) {
  std::vector<content::IconFileEntry> icons = {
      {1, 2, content::EncodeUiBitmap(Picture(2, 2, false)), false},
      {3, 4, content::EncodeUiBitmap(Picture(2, 2, false)), false},
      {5, 6, content::EncodeUiBitmap(Picture(2, 2, false)), false},
  };
  const auto good = content::BuildIconTable(icons);
  struct Case {
    const char* what;
    std::size_t offsetIndex;  // which of the N + 1 offsets to change
    u32 delta;
    std::size_t iconsRead;
  } cases[] = {
      {"negative difference", 2, static_cast<u32>(-30), 1},
      {"entry shorter than its head", 1, static_cast<u32>(-12), 0},  // 16 bytes become 4
      {"last entry past the end", 3, 1, 2},
      {"first entry past the end", 1, 0x7FFFFFFF, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto file = good;
    // Offsets follow the 2-byte count, 4 bytes each.
    const std::size_t at = 2 + 4 * c.offsetIndex;
    StoreU32(file.data() + at, LoadU32(file.data() + at) + c.delta);
    const auto table = ParseIconTable(file);
    ASSERT_TRUE(table);
    EXPECT_FALSE(table->complete);
    // All three icon slots are kept even when their images could not be read. Only `complete` and
    // the empty images show the damage.
    ASSERT_EQ(table->icons.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(!table->icons[i].image.empty(), i < c.iconsRead) << i;
  }
  // Ten bytes cannot hold the count plus four offsets (18 bytes), so there is no table at all.
  EXPECT_FALSE(ParseIconTable(std::vector<u8>(good.begin(), good.begin() + 10)));
  EXPECT_FALSE(ParseIconTable(std::vector<u8>{}));
}

TEST_F(UiFiles, LoadIconTableConvertsEachIconByItsKind) {
  const auto a = Picture(3, 2, false);
  const auto b = Picture(4, 3, true);
  const std::vector<content::IconFileEntry> icons = {{0, 0, content::EncodeUiBitmap(a), false},
                                                     {0, 0, content::EncodeUiRunBitmap(b), true}};
  data.Write("Forms/Icons.bin", content::BuildIconTable(icons));
  DetectPixelLayout(0x7C00, 0x03E0, 0x001F);
  const auto table = LoadIconTable("Forms\\Icons.bin");
  ASSERT_TRUE(table);
  const auto pa = content::DecodeUiBitmap(table->icons[0].image);
  const auto pb = content::DecodeUiRunBitmap(table->icons[1].image);
  // The plain icon's pixels are converted one by one for the 555 layout.
  for (std::size_t i = 0; i < a.pixels.size(); ++i) EXPECT_EQ(pa.pixels[i], Convert565To555(a.pixels[i]));
  for (std::size_t i = 0; i < b.pixels.size(); ++i)
    if (b.opaque[i]) {
      // The run icon is checked only at opaque pixels.
      EXPECT_EQ(pb.pixels[i], Convert565To555(b.pixels[i]));
    }

  EXPECT_FALSE(LoadIconTable("Forms\\Nothing.bin"));
  // A missing icon file is reported as a failed check.
  EXPECT_TRUE(DebugHasLine(Report("Interface\\Base\\Icontbl", 164, "infile != NULL")));
}

TEST_F(UiFiles, ButtonImagesByNumberAndLetter) {
  const auto run = content::EncodeUiRunBitmap(Picture(5, 2, true));
  // The button file's number is zero-padded to four digits and followed by the letter. Upper-case
  // spelling on disk still matches the lower-case request.
  data.Write("forms/0117U.RLE", run);
  std::vector<u8> image;
  EXPECT_TRUE(LoadButtonImage(117, 'u', image));
  EXPECT_EQ(image, run);
  EXPECT_FALSE(LoadButtonImage(117, 'v', image));
  // A failed load leaves the output vector empty rather than keeping the earlier image.
  EXPECT_TRUE(image.empty());
  // If a real game disc is present, the failure message names a disc path instead, so either
  // outcome passes.
  EXPECT_TRUE(DebugHasLine("Failed to open Forms\\0117v.rle!\n") || datapath::FindGameDisc());
}

}  // namespace
}  // namespace velqara
