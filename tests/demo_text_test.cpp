// The demo's text files: the ten fonts drawn from the machine's Traditional
// Chinese font load into the printers with the glyph counts and sizes the
// game expects and draw real ink, the F1 fonts with coverage between empty
// and full; the Lang.str has lines 0..40 in Big5, the formats where the
// interface formats them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/big5.h"
#include "demo/fonts.h"
#include "gfx/draw_page.h"
#include "gfx/pixel_layout.h"
#include "ui/data/fonts.h"
#include "ui/data/lang_str.h"

namespace velqara {
namespace {

TEST(DemoText, FontsHoldEveryPrinterGlyphWithInk) {
  ASSERT_TRUE(demo::FindCjkFont()) << "install fonts-arphic-bsmi00lp (scripts/install-deps)";
  demo::FontOptions options;
  options.onlyBig5 = *content::Utf8ToBig5("青石");  // 青 is glyph 1573, 石 749
  const std::vector<demo::FontFile> files = demo::BuildFonts(options);
  ASSERT_EQ(files.size(), 10u);

  DetectPixelLayout(0xF800, 0x07E0, 0x001F);
  std::vector<u16> page(80 * 40, 0);
  ASSERT_EQ(DefineDrawPage(0, reinterpret_cast<u8*>(page.data()), 160, 80, 40), 1);
  ASSERT_EQ(SelectDrawPage(0), 1);
  for (std::size_t i = 0; i < kPrinterFonts.size(); ++i) {
    const PrinterFonts& spec = kPrinterFonts[i];
    EXPECT_EQ(files[2 * i].name, spec.singleName);
    EXPECT_EQ(files[2 * i + 1].name, spec.doubleName);
    TextPrinter& p = *PrinterForSize(spec.size);
    ASSERT_EQ(LoadFontBytes(p, 0, files[2 * i].bytes, spec.singleWidth, spec.singleHeight, spec.kind), 1);
    ASSERT_EQ(LoadFontBytes(p, 1, files[2 * i + 1].bytes, spec.doubleWidth, spec.doubleHeight, spec.kind), 1);
    EXPECT_EQ(p.singleFont->glyphCount, 95u) << spec.size;
    EXPECT_EQ(p.doubleFont->glyphCount, 1574u) << spec.size;  // up to 青
    for (const char* text : {"A", "\xAB\x43", "\xA5\xDB"}) {
      std::fill(page.begin(), page.end(), 0);
      PrintText(p, 0, 0, text);
      const auto inked = std::count_if(page.begin(), page.end(), [](u16 v) { return v != 0; });
      EXPECT_GT(inked, static_cast<long>(spec.size)) << spec.size << " " << text;
    }
    if (spec.kind == 1) {
      // Anti-aliased: some pixels partly covered.
      std::fill(page.begin(), page.end(), 0);
      PrintText(p, 0, 0, "\xAB\x43");
      EXPECT_TRUE(std::any_of(page.begin(), page.end(), [](u16 v) { return v != 0 && v != 0xFFFF; })) << spec.size;
    }
  }
  ResetTextPrinters();
  FreeAllDrawPages();
  ResetPixelLayout();
}

TEST(DemoText, LangStrHasTheInterfacesLines) {
  const std::vector<std::string> lines = demo::LangLines();
  ASSERT_EQ(lines.size(), 41u);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    EXPECT_FALSE(lines[n].empty()) << n;
    EXPECT_TRUE(content::Big5ToUtf8(lines[n])) << n;
    const bool format = lines[n].find('%') != std::string::npos;
    EXPECT_EQ(format, n == 20 || n >= 38) << n;
  }
  EXPECT_EQ(content::Big5ToUtf8(lines[20]), "交給%s");
  EXPECT_EQ(content::Big5ToUtf8(lines[38]), "等級 %d");
}

}  // namespace
}  // namespace velqara
