// Fonts and Lang.str from any bytes: a font of any glyph size loaded from
// the input, a text from the input printed, measured and wrapped with it on
// a small page (anywhere, shadow included), and the whole input read as a
// Lang.str whose every line must be a terminated text inside its buffer.
//
// Input: byte 0 bit 0 the kind (F0 / F1), bit 1 the shadow; bytes 1, 2 the
// glyph width and height; bytes 3, 4 the text position (signed); byte 5 the
// text length L; L bytes of text; the rest the font file.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/draw_page.h"
#include "gfx/pixel_layout.h"
#include "ui/data/fonts.h"
#include "ui/data/lang_str.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velqara;
  // Lang.str: every line is a zero-terminated text.
  ParseLangStr(std::vector<u8>(data, data + size));
  for (i32 n = -1; n <= LangLastLine() + 1; ++n) {
    const char* line = LangLine(n);
    if (std::strlen(line) > size) std::abort();
  }
  FreeLangStr();

  if (size < 6) return 0;
  const int kind = data[0] & 1;
  const u32 w = data[1], h = data[2];
  const i32 x = static_cast<std::int8_t>(data[3]), y = static_cast<std::int8_t>(data[4]);
  const std::size_t textLength = std::min<std::size_t>(data[5], size - 6);
  const std::string text(reinterpret_cast<const char*>(data + 6), textLength);
  const std::vector<u8> font(data + 6 + textLength, data + size);

  static std::vector<u16> page(64 * 48);
  static const bool ready = [] {
    DetectPixelLayout(0xF800, 0x07E0, 0x001F);
    DefineDrawPage(0, reinterpret_cast<u8*>(page.data()), 128, 64, 48);
    return SelectDrawPage(0) == 1;
  }();
  if (!ready) std::abort();

  TextPrinter& p = printer16;
  const bool loaded = LoadFontBytes(p, 0, font, w, h, kind) == 1;
  if (loaded != (w >= 1 && h >= 1 && w <= kMaxGlyphSide && h <= kMaxGlyphSide)) std::abort();
  LoadFontBytes(p, 1, font, w, h, kind);
  p.charSpacing = 1;
  SetShadow(p, 0, (data[0] & 2) ? 1 : 0);
  SetColour(p, 0xFFFF, (data[0] & 4) ? 0x1234 : 0, data[0] >> 3);
  const i32 width = TextWidth(p, text.c_str());
  if (width < 0) std::abort();
  PrintText(p, x, y, text.c_str());
  SetBox(p, x, y, x + 40, y + 30);
  PrintWrapped(p, text.c_str());
  PrintAt(p, x, y, "%s", text.c_str());
  ResetTextPrinters();
  return 0;
}
