// The toolkit's text commands: fonts and Lang.str dumped as JSON and packed
// back byte for byte, and render-text drawing with the game's printers on a
// picture just large enough for the text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/files.h"
#include "content/text_files.h"
#include "font_fixtures.h"
#include "test_support.h"
#include "ui/data/fonts.h"
#include "velqara-tool/text_tool.h"

#ifdef VELQARA_TOOL
#include <png.h>
#endif

namespace velqara {
namespace {

// Reads a whole file into a vector. A missing file gives an empty vector.
std::vector<u8> Read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(TextTool, FontsAndLangStrPackBackToTheSameBytes) {
  // Each case gives a font kind, its bits per pixel, its glyph size and bytes appended after the
  // glyphs.
  struct Case {
    const char* kind;
    u32 bits, w, h;
    std::vector<u8> tail;
  } fonts[] = {{"f0", 1, 8, 16, {}}, {"f1", 4, 9, 18, {0xAB, 0x01}}, {"f0", 1, 3, 3, {0x80}}};
  for (const Case& c : fonts) {
    // A fixture font of 70 glyphs, which the dump must count back.
    std::vector<u8> file = testing::NumberedFont(c.bits, c.w, c.h, 70);
    // Partial coverage in an F1 font too.
    if (c.bits == 4) file[5] = 0x7C;
    file.insert(file.end(), c.tail.begin(), c.tail.end());
    // An empty range dumps every glyph.
    nlohmann::json j = tool::DumpFont(c.bits, file, {c.w, c.h}, {});
    EXPECT_EQ(j["glyphCount"], 70);
    // PackTextFile chooses the format by kind, so the case's kind goes into the JSON before
    // packing.
    j["kind"] = c.kind;
    // Byte equality also requires the trailing bytes to survive the dump.
    EXPECT_EQ(tool::PackTextFile(j), file) << c.kind << " " << c.w << "x" << c.h;
  }
  // The range 33 to 33 dumps one glyph out of 95.
  const nlohmann::json one = tool::DumpFont(1, testing::NumberedFont(1, 8, 16, 95), {8, 16}, {33, 33});
  ASSERT_EQ(one["glyphs"].size(), 1u);
  // Glyph 33 is character 33 + 32 = 65, which is 'A'.
  EXPECT_EQ(one["glyphs"][0]["character"], "A");
  EXPECT_EQ(one["glyphs"][0]["rows"][0], ".#...#..");  // 34 = glyph 33 + 1: bits 1 and 5

  // Lang.str files: a Big5 line with CRLF, no final CRLF, an empty line with a trailing 0x1A, and
  // 0x1A with no line end. Each must pack back unchanged.
  for (const std::string& file : {std::string("\xA6\x73\xC0\xC9\r\nOK\r\n"), std::string("a\r\nb"),
                                 std::string("a\r\n\r\nb\r\n\x1A"), std::string("x\x1A")}) {
    nlohmann::json j = tool::DumpLangStr(ByteSpan(reinterpret_cast<const u8*>(file.data()), file.size()));
    j["kind"] = "lang";
    const std::vector<u8> packed = tool::PackTextFile(j);
    EXPECT_EQ(std::string(packed.begin(), packed.end()), file);
  }
  // Empty input still counts as one line.
  EXPECT_EQ(tool::DumpLangStr(ByteSpan())["lineCount"], 1);

  // An F1 glyph of width 2 whose row holds 'g'. The two changes below give a one-character row for
  // width 2, then the unknown kind f9. Each must throw.
  nlohmann::json bad = {{"kind", "f1"}, {"glyphWidth", 2}, {"glyphHeight", 1}, {"glyphs", {{{"rows", {"g."}}}}}};
  EXPECT_THROW(tool::PackTextFile(bad), std::runtime_error);
  bad["glyphs"][0]["rows"][0] = "f";
  EXPECT_THROW(tool::PackTextFile(bad), std::runtime_error);
  bad["kind"] = "f9";
  EXPECT_THROW(tool::PackTextFile(bad), std::runtime_error);
}

TEST(TextTool, GlyphSizesAndRanges) {
  // The glyph size comes from the file name alone, with the folders ignored.
  EXPECT_EQ(tool::GlyphSizeOfFontName("/x/Languages/b5h36.f1")->width, 36u);
  EXPECT_EQ(tool::GlyphSizeOfFontName("EM0612.F0")->width, 6u);
  EXPECT_FALSE(tool::GlyphSizeOfFontName("other.F0"));
  EXPECT_EQ(tool::ParseGlyphSize("9x18")->height, 18u);
  // Refused: no height part, zero width, missing width, width 300, missing height.
  for (const char* bad : {"9", "0x4", "x4", "300x2", "9x"}) EXPECT_FALSE(tool::ParseGlyphSize(bad)) << bad;
  EXPECT_EQ(tool::ParseGlyphRange("5-9")->last, 9u);
  EXPECT_EQ(tool::ParseGlyphRange("7")->first, 7u);
  // A range whose first glyph is past its last is refused.
  EXPECT_FALSE(tool::ParseGlyphRange("9-5"));
}

#ifdef VELQARA_TOOL

// The tool's exit status; its output goes to `out`.
int RunTextTool(const std::string& args, const std::string& out = "/dev/null") {
  // Stderr is discarded. Stdout goes to `out`, which is /dev/null unless given.
  const std::string cmd = std::string(VELQARA_TOOL) + " " + args + " >" + out + " 2>/dev/null";
  const int status = std::system(cmd.c_str());
  // -1 when the tool did not exit normally, for instance when killed by a signal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Width, height and RGBA pixels of a PNG file.
struct Png {
  // Zero sizes and empty pixels mean the PNG could not be read.
  u32 w = 0, h = 0;
  std::vector<u8> rgba;
};
Png ReadPng(const std::string& path) {
  Png out;
  // libpng's simplified API needs a zeroed image with its version set before reading.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  // Asks for 8-bit RGBA, so each pixel takes 4 bytes.
  image.format = PNG_FORMAT_RGBA;
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows packed end to end. A failed read returns an empty Png.
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) return {};
  out.w = image.width;
  out.h = image.height;
  return out;
}

// Writes fonts for every printer in kPrinterFonts: 95 single-width glyphs and 500 double-width
// ones, so that render-text can find each printer's files.
TEST(TextTool, RenderTextDrawsWithThePrinterOnATransparentPicture) {
  testing::ScratchDataDir dir("render-text");
  for (const PrinterFonts& spec : kPrinterFonts) {
    // Printer kind 0 uses 1-bit fonts; any other kind uses 4-bit ones.
    const u32 bits = spec.kind == 0 ? 1 : 4;
    dir.Write(content::GamePath(spec.singleName), testing::NumberedFont(bits, spec.singleWidth, spec.singleHeight, 95));
    dir.Write(content::GamePath(spec.doubleName), testing::NumberedFont(bits, spec.doubleWidth, spec.doubleHeight, 500));
  }
  const std::string root = dir.root().string();
  // "HP一" with the 18-pixel printer: 9 + 9 + 18 wide, 18 high, and the
  // shadow's pixel more each way.
  ASSERT_EQ(RunTextTool("render-text --data " + root + " --colour FF0000 18 'HP一' " + root + "/t18.png"), 0);
  const Png p = ReadPng(root + "/t18.png");
  // 37 = 9 + 9 + 18 + 1 and 19 = 18 + 1; the extra pixel is the shadow.
  ASSERT_EQ(p.w, 37u);
  ASSERT_EQ(p.h, 19u);
  // Glyph 'H' - 32 = 40, stored as 41 = bits 0, 3 and 5: pixels 0, 3, 5 of
  // row 0 are ink (opaque red); pixel 1 is the shadow of pixel 0 on row 1.
  auto px = [&](u32 x, u32 y) { return &p.rgba[4 * (y * p.w + x)]; };
  // Red channel 255 from the colour FF0000.
  EXPECT_EQ(px(0, 0)[0], 255);
  EXPECT_EQ(px(0, 0)[3], 255);
  EXPECT_EQ(px(3, 0)[3], 255);
  // Pixel 1 of row 0 is neither ink nor the shadow of any pixel, so it keeps its alpha of 0.
  EXPECT_EQ(px(1, 0)[3], 0);          // untouched: transparent
  EXPECT_EQ(px(1, 1)[3], 255);        // the shadow: opaque black
  EXPECT_EQ(px(1, 1)[0], 0);
  // The 16-pixel printer: 8 + 1 per character, the last spacing not counted.
  ASSERT_EQ(RunTextTool("render-text --data " + root + " 16 AB " + root + "/t16.png"), 0);
  const Png q = ReadPng(root + "/t16.png");
  // 17 = 8 + 1 + 8, and the height stays 16 with no shadow row added.
  EXPECT_EQ(q.w, 17u);
  EXPECT_EQ(q.h, 16u);

  // Status 2 for a size with no printer, for no --data, and for a data directory that does not
  // exist.
  EXPECT_EQ(RunTextTool("render-text --data " + root + " 17 AB " + root + "/x.png"), 2);
  EXPECT_EQ(RunTextTool("render-text 16 AB " + root + "/x.png"), 2);
  EXPECT_EQ(RunTextTool("render-text --data " + root + "/none 16 AB " + root + "/x.png"), 2);
}

// Dumps through the command line and packs the JSON back to the same bytes, for a font and for
// Lang.str.
TEST(TextTool, DumpAndPackCommands) {
  testing::ScratchDataDir dir("dump-pack");
  const std::string root = dir.root().string();
  dir.Write("EF0918.F1", testing::NumberedFont(4, 9, 18, 95));
  dir.WriteText("Lang.str", content::EncodeLangStr({"\xA6\x73\xC0\xC9", "%d"}, true));
  // EF0918.F1 takes its 9x18 size from its name.
  ASSERT_EQ(RunTextTool("dump " + root + "/EF0918.F1", root + "/f.json"), 0);
  ASSERT_EQ(RunTextTool("pack " + root + "/f.json " + root + "/copy.F1"), 0);
  EXPECT_EQ(Read(dir.root() / "copy.F1"), Read(dir.root() / "EF0918.F1"));
  ASSERT_EQ(RunTextTool("dump " + root + "/Lang.str", root + "/l.json"), 0);
  ASSERT_EQ(RunTextTool("pack " + root + "/l.json " + root + "/copy.str"), 0);
  EXPECT_EQ(Read(dir.root() / "copy.str"), Read(dir.root() / "Lang.str"));
  // A font of another name needs its size.
  dir.Write("odd.F0", testing::NumberedFont(1, 3, 3, 4));
  // odd.F0 names no size, so dump refuses it until --size supplies one.
  EXPECT_EQ(RunTextTool("dump " + root + "/odd.F0"), 2);
  EXPECT_EQ(RunTextTool("dump --size 3x3 " + root + "/odd.F0"), 0);
  // A missing input JSON also exits with 2.
  EXPECT_EQ(RunTextTool("pack " + root + "/missing.json " + root + "/x"), 2);
}

#endif

}  // namespace
}  // namespace velqara
