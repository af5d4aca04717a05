// Fonts and text printers: the glyph bit streams, Big5 glyph numbers,
// advances of mixed text, F0 and F1 drawing with levels and shadows, the
// 256-byte cut of PrintAt, wrapping in a box, loading from files, and the
// Lang.str line table.
//
// The fixture fonts encode each glyph's own number in its first pixels (bit
// k of the number inks pixel k), so a test reads back from the page which
// glyph was drawn where.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/files.h"
#include "content/text_files.h"
#include "core/debug.h"
#include "gfx/draw_page.h"
#include "gfx/pixel_layout.h"
#include "font_fixtures.h"
#include "test_support.h"
#include "ui/data/fonts.h"
#include "ui/data/lang_str.h"

namespace velqara {
namespace {

constexpr int kPageW = 320, kPageH = 80;
constexpr u16 kWhite = 0xFFFF;

using testing::NumberedFont;

class Fonts : public ::testing::Test {
 protected:
  void SetUp() override {
    DetectPixelLayout(0xF800, 0x07E0, 0x001F);
    ASSERT_EQ(DefineDrawPage(0, reinterpret_cast<u8*>(page_.data()), kPageW * 2, kPageW, kPageH), 1);
    ASSERT_EQ(SelectDrawPage(0), 1);
    ResetTextPrinters();
  }
  void TearDown() override {
    ResetTextPrinters();
    FreeAllDrawPages();
    ResetPixelLayout();
  }

  // The printers as the interface sets them up, from numbered fonts.
  void LoadNumberedPrinters() {
    for (const PrinterFonts& spec : kPrinterFonts) {
      TextPrinter& p = *PrinterForSize(spec.size);
      const u32 bits = spec.kind == 0 ? 1 : 4;
      ASSERT_EQ(LoadFontBytes(p, 0, NumberedFont(bits, spec.singleWidth, spec.singleHeight, 95), spec.singleWidth,
                              spec.singleHeight, spec.kind), 1);
      ASSERT_EQ(LoadFontBytes(p, 1, NumberedFont(bits, spec.doubleWidth, spec.doubleHeight, 500),
                              spec.doubleWidth, spec.doubleHeight, spec.kind), 1);
      p.charSpacing = spec.charSpacing;
      p.lineSpacing = spec.lineSpacing;
    }
  }

  u16 At(int x, int y) const { return page_[static_cast<std::size_t>(y * kPageW + x)]; }
  // The glyph number drawn with its top-left pixel at (x, y), -1 for none.
  int GlyphAt(int x, int y, u32 w) const {
    return testing::NumberedGlyphAt(x, y, w, [this](int i, int j) { return At(i, j) != 0; });
  }
  int InkedPixels() const {
    int n = 0;
    for (u16 p : page_) n += p != 0;
    return n;
  }

  std::vector<u16> page_ = std::vector<u16>(kPageW * kPageH, 0);
};

TEST(FontGlyphs, Big5NumberingFollowsTheStandardOrder) {
  struct Case {
    u8 lead, trail;
    i32 glyph;
  } cases[] = {
      {0xA1, 0x40, 0},   {0xA1, 0x7E, 62},  {0xA1, 0xA1, 63},  {0xA1, 0xFE, 156},
      {0xA4, 0x40, 471}, {0xF9, 0xFE, 88 * 157 + 156},  // the last Big5 cell
      {0xA0, 0x40, -1},  {0x80, 0xA1, -1},  // lead bytes before 0xA1 come before glyph 0
  };
  for (const Case& c : cases) EXPECT_EQ(Big5FontGlyph(c.lead, c.trail), c.glyph) << std::hex << +c.lead << " " << +c.trail;
}

TEST(FontGlyphs, BitStreamsRunAcrossRowsWithoutPadding) {
  // 3 x 3 glyphs: 9 bits (F0) end one bit into a second byte, 36 bits (F1)
  // half-way through a fifth byte.
  const std::vector<u8> f0 = {1, 0, 1, 1, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1};
  const content::Bytes packed0 = content::EncodeFont(1, 3, 3, f0);
  ASSERT_EQ(packed0, (content::Bytes{0xB8, 0x80, 0x40, 0x80}));
  std::vector<u8> out(9);
  ASSERT_TRUE(UnpackGlyph(ByteSpan(packed0).subspan(2), 1, 3, 3, out));
  EXPECT_EQ(out, std::vector<u8>(f0.begin() + 9, f0.end()));

  const std::vector<u8> f1 = {15, 0, 7, 1, 2, 3, 4, 5, 9};
  const content::Bytes packed1 = content::EncodeFont(4, 3, 3, f1);
  ASSERT_EQ(packed1, (content::Bytes{0xF0, 0x71, 0x23, 0x45, 0x90}));
  ASSERT_TRUE(UnpackGlyph(packed1, 4, 3, 3, out));
  EXPECT_EQ(out, f1);

  EXPECT_FALSE(UnpackGlyph(ByteSpan(packed1).first(4), 4, 3, 3, out));  // a glyph cut short
  EXPECT_FALSE(UnpackGlyph(packed1, 2, 3, 3, out));
  EXPECT_THROW(content::EncodeFont(1, 3, 3, std::vector<u8>(9, 2)), std::invalid_argument);
}

TEST_F(Fonts, SixteenPixelPrinterDrawsAAsGlyph33) {
  LoadNumberedPrinters();
  EXPECT_EQ(PrintText(printer16, 10, 5, "A"), 9);
  EXPECT_EQ(GlyphAt(10, 5, 8), 33);
  // The Big5 pairs land on their glyphs, one font width + 1 apart.
  EXPECT_EQ(PrintText(printer16, 40, 5, "\xA4\x40\xA1\xA1"), 17);  // 一 and the ideographic space
  EXPECT_EQ(GlyphAt(40, 5, 16), 471);
  EXPECT_EQ(GlyphAt(57, 5, 16), 63);
}

TEST_F(Fonts, MixedTextAdvancesByEachFontsWidth) {
  LoadNumberedPrinters();
  const char* text = "HP\xA4\x40\xA1\xA1";  // HP一　
  EXPECT_EQ(TextWidth(printer18, text), 9 + 9 + 18 + 18);
  PrintText(printer18, 4, 2, text);
  EXPECT_EQ(GlyphAt(4, 2, 9), 'H' - 32);
  EXPECT_EQ(GlyphAt(13, 2, 9), 'P' - 32);
  EXPECT_EQ(GlyphAt(22, 2, 18), 471);
  EXPECT_EQ(GlyphAt(40, 2, 18), 63);
  // The 36-pixel printer has a spacing of 1.
  EXPECT_EQ(TextWidth(printer36, text), 19 + 19 + 37 + 37);
}

TEST_F(Fonts, ControlBytesPairsAndMissingGlyphs) {
  LoadNumberedPrinters();
  struct Case {
    const char* text;
    i32 width;
  } cases[] = {
      {"", 0},
      {"\x05Z", 0},             // a pair with a control lead byte: nothing, no advance
      {"\x05ZA", 9},
      {"A\xA4", 9},             // a lead byte cut off by the end: the text ends there
      {"\x1F", 9},              // 26..31 are single bytes before glyph 0: no glyph, still advance
      {"\xF9\xFE\xFA\x40", 34},  // past the font's last glyph: no glyph, still advance
  };
  for (const Case& c : cases) EXPECT_EQ(TextWidth(printer16, c.text), c.width) << c.text;
  PrintText(printer16, 0, 0, "\x05Z\x1F\xFA\x40");
  EXPECT_EQ(InkedPixels(), 0);

  // A printer without fonts skips every character without advancing.
  EXPECT_EQ(TextWidth(printer14, ""), 0);
  printer14.singleFont.reset();
  printer14.doubleFont.reset();
  EXPECT_EQ(TextWidth(printer14, "AB\xA4\x40"), 0);
  EXPECT_EQ(PrintText(printer14, 0, 0, "AB\xA4\x40"), 0);
  EXPECT_EQ(InkedPixels(), 0);
}

TEST_F(Fonts, PrintAtFormatsAndCutsAt256Bytes) {
  // A 1 x 1 font with no spacing: each character inks one pixel of row 0.
  ASSERT_EQ(LoadFontBytes(printer12, 0, content::EncodeFont(1, 1, 1, std::vector<u8>(95, 1)), 1, 1, 0), 1);
  const std::string longText(300, 'x');
  EXPECT_EQ(PrintAt(printer12, 0, 0, "%s", longText.c_str()), 1);
  EXPECT_EQ(InkedPixels(), 255);
  EXPECT_NE(At(254, 0), 0);
  EXPECT_EQ(At(255, 0), 0);

  LoadNumberedPrinters();
  page_.assign(page_.size(), 0);
  EXPECT_EQ(PrintAt(printer16, 0, 20, "%d/%d", 7, 42), 9);
  EXPECT_EQ(GlyphAt(0, 20, 8), '7' - 32);
  EXPECT_EQ(GlyphAt(9, 20, 8), '/' - 32);
  EXPECT_EQ(GlyphAt(27, 20, 8), '2' - 32);
}

TEST_F(Fonts, F0DrawsKeyedOnZeroBackgroundAndOpaqueOtherwise) {
  // One 4 x 2 glyph (the space) with two ink pixels.
  const std::vector<u8> glyph = {1, 0, 0, 0, 0, 0, 0, 1};
  ASSERT_EQ(LoadFontBytes(printer12, 0, content::EncodeFont(1, 4, 2, glyph), 4, 2, 0), 1);
  page_.assign(page_.size(), 0x1234);
  SetColour(printer12, 0xF800, 0, 16);
  PrintText(printer12, 1, 1, " ");
  EXPECT_EQ(At(1, 1), 0xF800);
  EXPECT_EQ(At(2, 1), 0x1234);
  EXPECT_EQ(At(4, 2), 0xF800);
  SetColour(printer12, 0xF800, 0x001F, 16);
  PrintText(printer12, 10, 1, " ");
  EXPECT_EQ(At(10, 1), 0xF800);
  EXPECT_EQ(At(11, 1), 0x001F);
  EXPECT_EQ(At(14, 1), 0x1234);  // just right of the glyph
}

TEST_F(Fonts, F1LevelsScaleCoverageAndZeroDrawsNothing) {
  // One 2 x 1 glyph: full coverage and coverage 7. White over black in
  // 565: red and blue keep 31 * a / 16, green 63 * a / 16.
  ASSERT_EQ(LoadFontBytes(printer18, 0, content::EncodeFont(4, 2, 1, std::vector<u8>{15, 7}), 2, 1, 1), 1);
  auto pixel = [](u32 r, u32 g, u32 b) { return static_cast<u16>(r << 11 | g << 5 | b); };
  struct Case {
    u32 level;
    u16 full, partial;
  } cases[] = {
      {16, kWhite, pixel(13, 27, 13)},
      {8, pixel(13, 27, 13), pixel(5, 11, 5)},  // every coverage halved, rounded down
      {1, 0, 0},                                 // 15 / 16 and 7 / 16 round down to 0
      {0, 0, 0},
  };
  for (const Case& c : cases) {
    page_.assign(page_.size(), 0);
    SetColour(printer18, kWhite, 0, c.level);
    EXPECT_EQ(PrintText(printer18, 3, 3, " "), 2);
    EXPECT_EQ(At(3, 3), c.full) << "level " << c.level;
    EXPECT_EQ(At(4, 3), c.partial) << "level " << c.level;
  }
  // A level of 0 draws nothing at all, shadow included.
  page_.assign(page_.size(), 0x0841);
  SetShadow(printer18, 0, 1);
  SetColour(printer18, kWhite, 0, 0);
  PrintText(printer18, 3, 3, " ");
  EXPECT_EQ(At(4, 4), 0x0841);
}

TEST_F(Fonts, F1ShadowGoesUnderTheTextOffsetDownRight) {
  ASSERT_EQ(LoadFontBytes(printer18, 0, content::EncodeFont(4, 2, 2, std::vector<u8>{15, 0, 0, 0}), 2, 2, 1), 1);
  page_.assign(page_.size(), 0x8410);  // grey
  SetShadow(printer18, 0, 1);
  SetColour(printer18, kWhite, 0, 16);
  PrintText(printer18, 5, 5, " ");
  EXPECT_EQ(At(5, 5), kWhite);  // the text, over its own shadow's corner
  EXPECT_EQ(At(6, 6), 0);       // the shadow, black
  EXPECT_EQ(At(6, 5), 0x8410);
  EXPECT_EQ(At(5, 6), 0x8410);
}

TEST_F(Fonts, F1GlyphsWithEmptyRowsLandWhereTheirInkIs) {
  // Glyph 0: ink only in its last row; glyph 1: empty (drawn as nothing);
  // glyph 2: ink in the middle row. Narrow glyphs, so the rows skipped above
  // the ink are shorter than a mask header.
  const std::vector<u8> pixels = {0, 0, 0, 0, 9, 15, 0, 0, 0, 0, 0, 0, 0, 0, 15, 0, 0, 0};
  ASSERT_EQ(LoadFontBytes(printer18, 0, content::EncodeFont(4, 2, 3, pixels), 2, 3, 1), 1);
  SetShadow(printer18, 0, 1);
  page_.assign(page_.size(), 0x8410);
  for (int twice = 0; twice < 2; ++twice) PrintText(printer18, 10, 10, " !\"");
  EXPECT_EQ(At(11, 12), kWhite);
  EXPECT_NE(At(10, 12), 0x8410);  // coverage 9
  EXPECT_EQ(At(12, 13), 0);       // the shadow of (11, 12)
  EXPECT_EQ(At(10, 10), 0x8410);
  EXPECT_EQ(At(14, 11), kWhite);  // glyph 2 at x = 14 (advances of 2)
  EXPECT_EQ(At(15, 12), 0);
  int changed = 0;
  for (u16 p : page_) changed += p != 0x8410;
  EXPECT_EQ(changed, 4 + 2);  // two ink pixels and their shadows, then one and its shadow
}

TEST_F(Fonts, PrintWrappedBreaksBeforeTheBoxEdge) {
  LoadNumberedPrinters();
  SetBox(printer16, 10, 10, 109, 59);  // 100 x 50
  EXPECT_EQ(printer16.boxWidth, 100);
  EXPECT_EQ(printer16.lineHeight, 16);
  // Eleven "A"s fit (the 11th at x = 90 ends at 99); the 12th would reach 100.
  PrintWrapped(printer16, "AAAAAAAAAAAA");
  EXPECT_EQ(GlyphAt(10 + 90, 10, 8), 33);
  EXPECT_EQ(GlyphAt(10, 26, 8), 33);
  EXPECT_EQ(printer16.cursorX, 9);
  EXPECT_EQ(printer16.cursorY, 16);
  // Five Big5 characters (17 each) fit; the sixth goes to the next line.
  SetBox(printer16, 120, 0, 219, 79);
  PrintWrapped(printer16, "\xA4\x40\xA4\x40\xA4\x40\xA4\x40\xA4\x40\xA1\xA1");
  EXPECT_EQ(GlyphAt(120 + 68, 0, 16), 471);
  EXPECT_EQ(GlyphAt(120, 16, 16), 63);
  EXPECT_EQ(printer16.cursorX, 17);
}

TEST_F(Fonts, NewLineStaysOnTheBoxsLastLine) {
  LoadNumberedPrinters();
  SetBox(printer16, 0, 0, 99, 39);  // room for two lines of 16
  NewLine(printer16);
  EXPECT_EQ(printer16.cursorY, 16);
  NewLine(printer16);
  EXPECT_EQ(printer16.cursorY, 16);
  EXPECT_EQ(printer16.cursorX, 0);
  printer36.lineSpacing = 1;
  SetBox(printer36, 0, 0, 99, 99);
  NewLine(printer36);
  EXPECT_EQ(printer36.cursorY, 37);
  NewLine(printer36);
  EXPECT_EQ(printer36.cursorY, 37);  // 74 + 36 would reach the height of 100
}

TEST_F(Fonts, TextIsClippedToTheDrawPage) {
  LoadNumberedPrinters();
  SetShadow(printer36, 0, 1);
  for (const auto& [x, y] : std::vector<std::pair<i32, i32>>{{-20, -20}, {kPageW - 5, kPageH - 5}, {-(1 << 30), 1 << 30}, {INT32_MAX - 20, INT32_MAX}})
    PrintText(printer36, x, y, "W\xA4\x40");
  SUCCEED();  // the sanitizers and the page's own size would show a stray write
}

TEST_F(Fonts, FilesLoadCachedAndUncached) {
  testing::ScratchDataDir dir("fonts");
  const content::Bytes font = NumberedFont(4, 9, 18, 95);
  std::vector<u8> withTail(font.begin(), font.end());
  withTail.insert(withTail.end(), {1, 2, 3});  // a partial glyph at the end is not a glyph
  dir.Write("a.F1", withTail);
  for (bool cache : {true, false}) {
    ASSERT_EQ(LoadFont(printer18, 0, (dir.root() / "a.F1").string(), 9, 18, 1, cache), 1);
    EXPECT_EQ(printer18.singleFont->glyphCount, 95u);
    EXPECT_EQ(printer18.singleFont->bytesPerGlyph, 81u);
    page_.assign(page_.size(), 0);
    PrintText(printer18, 0, 0, "~");
    EXPECT_EQ(GlyphAt(0, 0, 9), '~' - 32) << cache;
  }
  // A failed load keeps the font in place; so does an unknown kind or a bad size.
  Font* before = printer18.singleFont.get();
  EXPECT_EQ(LoadFont(printer18, 0, (dir.root() / "missing.F1").string(), 9, 18, 1, true), 0);
  EXPECT_EQ(LoadFont(printer18, 0, (dir.root() / "a.F1").string(), 9, 18, 2, true), 0);
  EXPECT_EQ(LoadFont(printer18, 0, (dir.root() / "a.F1").string(), 0, 18, 1, true), 0);
  EXPECT_EQ(LoadFontBytes(printer18, 0, {}, 9, kMaxGlyphSide + 1, 1), 0);
  EXPECT_EQ(printer18.singleFont.get(), before);
}

TEST_F(Fonts, InterfaceStartUpLoadsTheTenFontsAndTheirSettings) {
  testing::ScratchDataDir dir("printers");
  for (const PrinterFonts& spec : kPrinterFonts) {
    const u32 bits = spec.kind == 0 ? 1 : 4;
    std::string single = spec.singleName, twoByte = spec.doubleName;
    dir.Write(content::GamePath(single), NumberedFont(bits, spec.singleWidth, spec.singleHeight, 95));
    if (spec.size != 14) dir.Write(content::GamePath(twoByte), NumberedFont(bits, spec.doubleWidth, spec.doubleHeight, 500));
  }
  dir.WriteText("Languages/Lang.str", content::EncodeLangStr({"zero", "one"}));
  InitTextPrinters();
  EXPECT_EQ(LangLastLine(), 1);
  EXPECT_STREQ(LangLine(1), "one");
  for (const PrinterFonts& spec : kPrinterFonts) {
    const TextPrinter& p = *PrinterForSize(spec.size);
    ASSERT_TRUE(p.singleFont) << spec.size;
    EXPECT_EQ(p.singleFont->glyphWidth, spec.singleWidth);
    EXPECT_EQ(p.singleFont->bitsPerPixel, spec.kind == 0 ? 1u : 4u);
    EXPECT_EQ(p.doubleFont != nullptr, spec.size != 14) << spec.size;
    EXPECT_EQ(p.charSpacing, spec.charSpacing);
    EXPECT_EQ(p.lineSpacing, spec.lineSpacing);
    EXPECT_EQ(p.singleFont->shadowOffset, spec.shadow ? 1 : 0);
  }
  // The 14-pixel printer without its Big5 font still prints its ASCII.
  EXPECT_EQ(TextWidth(printer14, "A\xA4\x40"), 8);
  FreeTextPrinters();
  EXPECT_FALSE(printer16.singleFont);
  EXPECT_EQ(LangLastLine(), -1);
}

// ---------------------------------------------------------------- Lang.str

TEST(LangStr, LinesEndAtCrLfWhateverTheFileEnding) {
  struct Case {
    std::string file;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nbc\r\n", {"a", "bc"}},
      {"a\r\nbc", {"a", "bc"}},              // no final CR LF: the last line is still there
      {"a\r\nbc\r\n\x1A", {"a", "bc"}},      // a final Ctrl-Z is dropped
      {"a\r\nbc\x1A", {"a", "bc"}},
      {"a\r\n\r\nc", {"a", "", "c"}},        // an empty line keeps its number
      {"x\x1A" "y", {"x\x1A" "y"}},          // a Ctrl-Z inside is text
      {"a\nb\n", {"a\nb\n"}},                // a lone LF does not end a line
      {"", {""}},
      {"\x1A", {""}},
      {"\xA4\x40\r\n", {"\xA4\x40"}},
  };
  for (const Case& c : cases) {
    ParseLangStr(std::vector<u8>(c.file.begin(), c.file.end()));
    ASSERT_EQ(LangLastLine(), static_cast<i32>(c.lines.size()) - 1) << c.file;
    for (std::size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(LangLine(static_cast<i32>(i)), c.lines[i]) << c.file;
  }
  EXPECT_STREQ(LangLine(-1), "");
  EXPECT_STREQ(LangLine(100), "");
  FreeLangStr();
  EXPECT_EQ(LangLastLine(), -1);
  EXPECT_STREQ(LangLine(0), "");
}

TEST(LangStr, FormatsAreCheckedAgainstTheArguments) {
  const std::string file = "Lv %-3d\r\n%n\r\n%s%s\r\n100%%\r\n%*d";
  ParseLangStr(std::vector<u8>(file.begin(), file.end()));
  EXPECT_STREQ(LangFormat(0, "d"), "Lv %-3d");
  EXPECT_STREQ(LangFormat(0, "s"), "%s");  // a %d where a text is passed
  EXPECT_STREQ(LangFormat(1, "d"), "%d");  // %n writes
  EXPECT_STREQ(LangFormat(2, "s"), "%s");  // one argument, two conversions
  EXPECT_STREQ(LangFormat(3, ""), "100%%");
  EXPECT_STREQ(LangFormat(4, "d"), "%d");  // '*' takes an argument of its own
  EXPECT_STREQ(LangFormat(9, "s"), "%s");
  FreeLangStr();
}

TEST(LangStr, LoadsThroughTheDataDirectory) {
  testing::ScratchDataDir dir("langstr");
  dir.WriteText("languages/LANG.STR", content::EncodeLangStr({"\xA6\x73\xC0\xC9", "OK"}, true));
  EXPECT_EQ(LoadLangStr(kLangStrPath), 1);
  EXPECT_EQ(LangLastLine(), 1);
  EXPECT_STREQ(LangLine(0), "\xA6\x73\xC0\xC9");  // 存檔
  dir.Remove("languages/LANG.STR");
  ClearDebugLines();
  EXPECT_EQ(LoadLangStr(kLangStrPath), 0);
  EXPECT_EQ(LangLastLine(), -1);
  EXPECT_TRUE(DebugHasLine("Failed to open Languages\\Lang.str!\n"));
}

}  // namespace
}  // namespace velqara
