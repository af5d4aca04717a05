#pragma once
// Bitmap fonts and the five text printers.
//
// A font file is a plain run of equal glyphs with no header; the glyph size
// comes from the caller. A glyph is one bit stream over its width x height
// pixels, row after row, with no padding at row ends:
//   .F0  1 bit a pixel, most significant bit first, 1 = ink (drawn solid);
//   .F1  4 bits a pixel, high nibble first, 0 = empty .. 15 = full ink
//        (drawn blended through its coverage, with a drop shadow).
// A text printer pairs a single-byte font (glyph n is character n + 32) with
// a Big5 font of the same height. Printers draw through the clipped drawing
// operations, so into the current draw page and only inside it.
#include <array>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/types.h"

namespace velqara {

// The glyph of the Big5 pair (lead, trail) in a double-byte font: the
// standard Big5 order of 157 characters for each lead byte from 0xA1. A pair
// that would come before glyph 0 answers -1 (drawn as no glyph).
i32 Big5FontGlyph(u8 lead, u8 trail);

// Bytes one glyph takes: ceil(bitsPerPixel x width x height / 8).
u64 GlyphBytes(u32 bitsPerPixel, u32 width, u32 height);

// Unpacks one glyph's bit stream into width x height values (0/1 for 1 bit a
// pixel, 0..15 for 4 bits). False, with `out` untouched, when `glyph` is
// shorter than the glyph or `out` smaller than its pixels, or bitsPerPixel
// is neither 1 nor 4.
bool UnpackGlyph(ByteSpan glyph, u32 bitsPerPixel, u32 width, u32 height, std::span<u8> out);

// The largest glyph side a font accepts; beyond it a load fails.
inline constexpr u32 kMaxGlyphSide = 256;

// The font base: the fields and operations both kinds share.
class Font {
 public:
  virtual ~Font();
  // Opens a font file of glyphs of width x height. With `cache` the whole
  // file is read into memory and closed; without, it stays open and each
  // glyph is read from it when drawn. Answers 1, or 0 when the file does not
  // open or the size is not one a glyph can have (0, or above kMaxGlyphSide).
  virtual int Load(const std::string& path, u32 width, u32 height, bool cache);
  virtual void Unload();
  // Draws glyph `glyph` with its top-left pixel at (x, y); a glyph number
  // outside the font draws nothing.
  virtual void DrawGlyph(i32 x, i32 y, u32 glyph) = 0;
  virtual void SetColour(u16 newForeground, u16 newBackground, u32 newLevel);
  virtual void SetLevel(u32 newLevel);

  // As Load with `cache`, from bytes already in memory.
  int LoadBytes(std::vector<u8> bytes, u32 width, u32 height);
  bool Loaded() const { return bytesPerGlyph != 0; }

  u32 bitsPerPixel = 0;
  u32 bytesPerPixel = 0;   // of the expanded glyph picture
  u32 bytesPerGlyph = 0;   // 0 while nothing is loaded
  u32 fullBytes = 0;       // whole bytes of a glyph
  u32 leftoverBits = 0;    // bits used in its last, partial byte (0: none)
  u32 glyphCount = 0;
  u32 glyphWidth = 0;
  u32 glyphHeight = 0;
  u16 foreground = 0;
  u16 background = 0;
  u32 level = 16;          // 0..16; 16 and above draw at full coverage
  u16 shadowColour = 0;
  i32 shadowOffset = 0;

 protected:
  explicit Font(u32 bits, u32 pictureBytesPerPixel) : bitsPerPixel(bits), bytesPerPixel(pictureBytesPerPixel) {}
  // Sizes the buffers for width x height glyphs; false for a size refused.
  bool Prepare(u32 width, u32 height);
  // Fills readBuffer with the glyph's bytes; false when it cannot.
  bool ReadGlyph(u32 glyph);

  std::FILE* file = nullptr;   // the open file of an uncached font
  std::vector<u8> cached;      // the whole file of a cached font
  std::vector<u8> readBuffer;  // one glyph's bytes
  std::vector<u8> picture;     // the expanded glyph: u16 width in bytes, u16 height, pixels
};

// One bit a pixel, drawn as 16-bit pixels: ink in the foreground colour, the
// rest in the background colour, or left alone when the background is 0.
class FontF0 : public Font {
 public:
  FontF0() : Font(1, 2) {}
  void DrawGlyph(i32 x, i32 y, u32 glyph) override;
};

// Four bits a pixel, drawn as an alpha map: the shadow colour first at
// (x + offset, y + offset) when the offset is not 0, then the foreground.
class FontF1 : public Font {
 public:
  FontF1() : Font(4, 1) {}
  void DrawGlyph(i32 x, i32 y, u32 glyph) override;
  void SetColour(u16 newForeground, u16 newBackground, u32 newLevel) override;

  // The two colours split into their fields under the current pixel layout.
  u32 foregroundRed = 0, foregroundGreen = 0, foregroundBlue = 0;
  u32 backgroundRed = 0, backgroundGreen = 0, backgroundBlue = 0;
};

struct TextPrinter {
  std::unique_ptr<Font> singleFont;
  std::unique_ptr<Font> doubleFont;
  i32 boxX = 0, boxY = 0, boxWidth = 0, boxHeight = 0;
  i32 charSpacing = 0;
  i32 lineSpacing = 0;
  i32 lineHeight = 0;
  i32 cursorX = 0, cursorY = 0;
};

// The five printers: 12, 14, 16, 18 and 36-pixel text.
extern TextPrinter printer12, printer14, printer16, printer18, printer36;
// The printer of a text size (12, 14, 16, 18 or 36), or none.
TextPrinter* PrinterForSize(u32 size);

// The printers' fonts, all under Languages\, as the interface start-up loads them.
struct PrinterFonts {
  u32 size;
  const char* singleName;
  u32 singleWidth, singleHeight;
  const char* doubleName;
  u32 doubleWidth, doubleHeight;
  int kind;  // 0 = .F0, 1 = .F1
  bool cache;
  i32 charSpacing, lineSpacing;
  bool shadow;  // black, offset 1
};
inline constexpr std::array<PrinterFonts, 5> kPrinterFonts = {{
    {12, "Languages\\EM0612.F0", 6, 12, "Languages\\B5M12.F0", 12, 12, 0, true, 1, 0, false},
    {14, "Languages\\EM0714.F0", 7, 14, "Languages\\B5M14.F0", 14, 14, 0, true, 1, 0, false},
    {16, "Languages\\EM0816.F0", 8, 16, "Languages\\B5M16.F0", 16, 16, 0, true, 1, 0, false},
    {18, "Languages\\EF0918.F1", 9, 18, "Languages\\B5F18.F1", 18, 18, 1, true, 0, 0, true},
    {36, "Languages\\EH1836.F1", 18, 36, "Languages\\B5H36.F1", 36, 36, 1, false, 1, 1, true},
}};

// `which` 0 installs the single-byte font, 1 the double-byte one; `kind` 0
// makes a FontF0, 1 a FontF1 (others answer 0). Only a font that loads
// replaces the printer's font in that place. Answers 1 on success.
int LoadFont(TextPrinter& printer, int which, const std::string& path, u32 width, u32 height, int kind, bool cache);
// The same from bytes in memory (tests, tools).
int LoadFontBytes(TextPrinter& printer, int which, std::vector<u8> bytes, u32 width, u32 height, int kind);

// Colours are pixels of the current layout.
void SetColour(TextPrinter& printer, u16 foreground, u16 background, u32 level);
void SetShadow(TextPrinter& printer, u16 colour, i32 offset);

// Formats with printf rules into 256 bytes (a longer text is cut there) and
// draws it from (x, y). Answers the advance of the last character.
i32 PrintAt(TextPrinter& printer, i32 x, i32 y, const char* format, ...) __attribute__((format(printf, 4, 5)));
// Draws a zero-terminated text from (x, y); answers as PrintAt.
i32 PrintText(TextPrinter& printer, i32 x, i32 y, const char* text);
// The sum of the advances of a text's characters, drawing nothing.
i32 TextWidth(const TextPrinter& printer, const char* text);

void SetBox(TextPrinter& printer, i32 left, i32 top, i32 right, i32 bottom);
void NewLine(TextPrinter& printer);
// Draws text in the box from the cursor, wrapping before a character that
// would reach the box's right edge.
void PrintWrapped(TextPrinter& printer, const char* text);

// The interface start-up's part: Lang.str, the ten fonts, the shadows and
// the spacings. A font that does not load leaves that place empty.
void InitTextPrinters();
// Destroys every printer's fonts and frees the Lang.str lines.
void FreeTextPrinters();
// Tests: FreeTextPrinters and every printer back to its zero state.
void ResetTextPrinters();

}  // namespace velqara
