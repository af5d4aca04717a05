/*
 * Draws text with bitmap fonts through five global printers, each pairing a single-byte font with
 * a double-byte one. A Font copies one glyph's bytes into readBuffer, from its cached copy or from
 * its open file. Each font kind then expands those bytes into picture and hands the result to a
 * clipped drawing call. Character decodes one character and is shared by PrintText, TextWidth and
 * PrintWrapped, so measuring and drawing agree on advances. InitTextPrinters must run before
 * printing, and SetBox reads the fonts' heights, so it must follow loading.
 */
#include "ui/data/fonts.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "gfx/clipped.h"
#include "gfx/pixel_layout.h"
#include "core/data_path.h"
#include "ui/base/file_services.h"
#include "ui/data/lang_str.h"

namespace velqara {

// These globals start zeroed. ResetTextPrinters assigns each a fresh TextPrinter, and
// FreeTextPrinters walks exactly these five.
TextPrinter printer12, printer14, printer16, printer18, printer36;

i32 Big5FontGlyph(u8 lead, u8 trail) {
  // Each lead byte from 161 starts a row of 157 glyphs. Trails below 128 count from 64 and the
  // rest from 98, so trails 64..126 give columns 0..62 and 161..254 give 63..156. Example: lead
  // 164 with trail 161 gives 3 * 157 + 63 = 534.
  const i32 row = (static_cast<i32>(lead) - 161) * 157;
  const i32 column = trail < 128 ? static_cast<i32>(trail) - 64 : static_cast<i32>(trail) - 98;
  const i32 glyph = row + column;
  // Only a negative sum becomes -1; a glyph number at or past the font's count is left for
  // ReadGlyph to refuse.
  return glyph < 0 ? -1 : glyph;
}

u64 GlyphBytes(u32 bitsPerPixel, u32 width, u32 height) {
  // Computed in 64 bits so the product cannot wrap, and +7 rounds up to whole bytes. For example,
  // 4 bits over 9 x 18 pixels is 648 bits, or 81 bytes.
  return (static_cast<u64>(bitsPerPixel) * width * height + 7) / 8;
}

bool UnpackGlyph(ByteSpan glyph, u32 bitsPerPixel, u32 width, u32 height, std::span<u8> out) {
  if (bitsPerPixel != 1 && bitsPerPixel != 4) return false;
  const u64 pixels = static_cast<u64>(width) * height;
  if (glyph.size() < GlyphBytes(bitsPerPixel, width, height) || out.size() < pixels) return false;
  if (bitsPerPixel == 1) {
    // Pixel i is bit 7 - i mod 8 of byte i / 8, so pixel 9 is bit 6 of byte 1.
    for (u64 i = 0; i < pixels; ++i) out[i] = (glyph[i >> 3] >> (7 - (i & 7))) & 1;
  } else {
    for (u64 i = 0; i < pixels; ++i) out[i] = (i & 1) ? glyph[i >> 1] & 0x0F : glyph[i >> 1] >> 4;
  }
  return true;
}

// ------------------------------------------------------------------ fonts

Font::~Font() { Unload(); }

bool Font::Prepare(u32 width, u32 height) {
  // The cap keeps bits at most 4 x 256 x 256 = 262144, so the u32 product below cannot overflow.
  if (width == 0 || height == 0 || width > kMaxGlyphSide || height > kMaxGlyphSide) return false;
  const u32 bits = bitsPerPixel * width * height;
  glyphWidth = width;
  glyphHeight = height;
  bytesPerGlyph = (bits + 7) / 8;
  // Example for 1 bit over 9 x 18 pixels: 162 bits gives bytesPerGlyph 21, fullBytes 20 and
  // leftoverBits 2.
  fullBytes = bits / 8;
  leftoverBits = bits % 8;
  readBuffer.assign(bytesPerGlyph, 0);
  // One glyph's picture; nothing here ever draws a glyph enlarged.
  picture.assign(4 + static_cast<std::size_t>(width) * bytesPerPixel * height, 0);
  // The header holds the row length in bytes, not pixels: an F0 font stores 2 bytes a pixel, so 8
  // pixels wide gives 16.
  StoreU16(picture.data(), static_cast<u16>(width * bytesPerPixel));
  StoreU16(picture.data() + 2, static_cast<u16>(height));
  // Every Prepare resets the colours to PackColour(255, 255, 255) on background 0 at level 16,
  // dropping any colour set before.
  SetColour(static_cast<u16>(PackColour(255, 255, 255)), 0, 16);
  return true;
}

int Font::Load(const std::string& path, u32 width, u32 height, bool cache) {
  // Unloading first means a failed load leaves the font empty rather than still holding the
  // previous file.
  Unload();
  if (!Prepare(width, height)) return 0;
  // A path as the data-file locator leaves it: absolute, or a game name
  // below the data directory.
  std::string real = path;
  // A relative name the locator cannot resolve is opened as given.
  if (!std::filesystem::path(path).is_absolute())
    if (auto found = datapath::ResolveData(path)) real = found->string();
  std::FILE* f = std::fopen(real.c_str(), "rb");
  long size = -1;
  // A failed seek or tell leaves size at -1, which fails the load below after the file is closed.
  if (f && std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  if (!f || size < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
    if (f) std::fclose(f);
    Unload();
    return 0;
  }
  // Only whole glyphs are counted, so a trailing partial glyph is never asked for; the count is
  // capped at the u32 maximum.
  glyphCount = static_cast<u32>(std::min<u64>(static_cast<u64>(size) / bytesPerGlyph, 0xFFFFFFFFu));
  if (!cache) {
    // From here the font owns the handle, and Unload closes it, including through the destructor.
    file = f;
    return 1;
  }
  cached.resize(static_cast<std::size_t>(size));
  // An empty file skips fread, and 0 bytes read equals its size. It therefore loads with
  // glyphCount 0, and every ReadGlyph fails.
  const std::size_t got = size ? std::fread(cached.data(), 1, cached.size(), f) : 0;
  std::fclose(f);
  if (got != cached.size()) {
    Unload();
    return 0;
  }
  return 1;
}

int Font::LoadBytes(std::vector<u8> bytes, u32 width, u32 height) {
  Unload();
  if (!Prepare(width, height)) return 0;
  // This uses the same count rule as Load: 100 bytes at 9 bytes a glyph gives 11 glyphs and leaves
  // 1 byte unused.
  glyphCount = static_cast<u32>(std::min<u64>(bytes.size() / bytesPerGlyph, 0xFFFFFFFFu));
  cached = std::move(bytes);
  return 1;
}

// Called by the destructor and at the start of every load; zeroing bytesPerGlyph is what makes
// Loaded() false.
void Font::Unload() {
  if (file) std::fclose(file);
  file = nullptr;
  cached = {};
  readBuffer = {};
  picture = {};
  bytesPerGlyph = fullBytes = leftoverBits = glyphCount = glyphWidth = glyphHeight = 0;
}

void Font::SetColour(u16 newForeground, u16 newBackground, u32 newLevel) {
  foreground = newForeground;
  background = newBackground;
  level = newLevel;
}

void Font::SetLevel(u32 newLevel) { level = newLevel; }

bool Font::ReadGlyph(u32 glyph) {
  // The check runs before any reading, so an unloaded font or a glyph number at or past glyphCount
  // draws nothing.
  if (!Loaded() || glyph >= glyphCount) return false;
  const u64 at = static_cast<u64>(glyph) * bytesPerGlyph;
  if (!file) {
    if (!InBounds(cached.size(), at, bytesPerGlyph)) return false;
    std::memcpy(readBuffer.data(), cached.data() + at, bytesPerGlyph);
    return true;
  }
  // The file may have changed since it was opened: a short read draws nothing.
  return std::fseek(file, static_cast<long>(at), SEEK_SET) == 0 &&
         std::fread(readBuffer.data(), 1, bytesPerGlyph, file) == bytesPerGlyph;
}

// Each pixel becomes one 16-bit value after the 4-byte header, read most significant bit first.
// Level and the shadow fields play no part here.
void FontF0::DrawGlyph(i32 x, i32 y, u32 glyph) {
  if (!ReadGlyph(glyph)) return;
  const u32 pixels = glyphWidth * glyphHeight;
  u8* out = picture.data() + 4;
  const u8* bits = readBuffer.data();
  for (u32 i = 0; i < pixels; ++i) {
    const bool ink = (bits[i >> 3] >> (7 - (i & 7))) & 1;
    StoreU16(out + 2 * i, ink ? foreground : background);
  }
  // With background 0 the keyed call is used, so the zero pixels written for the background do not
  // cover the page.
  if (background == 0) DrawUiBitmapKeyed(x, y, picture);
  else DrawUiBitmap(x, y, picture);
}

// The split uses the layout current at this call; a later layout change is not reflected until
// SetColour runs again.
void FontF1::SetColour(u16 newForeground, u16 newBackground, u32 newLevel) {
  Font::SetColour(newForeground, newBackground, newLevel);
  const PixelLayoutState& layout = CurrentPixelLayout();
  foregroundRed = newForeground & layout.redMask;
  foregroundGreen = newForeground & layout.greenMask;
  foregroundBlue = newForeground & layout.blueMask;
  backgroundRed = newBackground & layout.redMask;
  backgroundGreen = newBackground & layout.greenMask;
  backgroundBlue = newBackground & layout.blueMask;
}

void FontF1::DrawGlyph(i32 x, i32 y, u32 glyph) {
  // At level 0 the method returns before reading, so neither shadow nor foreground is drawn.
  if (level == 0 || !ReadGlyph(glyph)) return;
  const u32 w = glyphWidth, h = glyphHeight;
  u8* out = picture.data() + 4;
  const u8* nibbles = readBuffer.data();
  const u32 pixels = w * h;
  u32 i = 0;
  // The loop stops one pixel short so an odd pixel count never takes the low nibble of the last
  // byte.
  for (; i + 1 < pixels; i += 2) {
    out[i] = nibbles[i >> 1] >> 4;
    out[i + 1] = nibbles[i >> 1] & 0x0F;
  }
  // Example: 3 x 3 pixels leaves i = 8, the high nibble of byte 4.
  if (i < pixels) out[i] = nibbles[i >> 1] >> 4;
  // Coverage is scaled by level / 16 with truncation: at level 8, 15 becomes 7 and 1 becomes 0.
  if (level < 16)
    for (u32 k = 0; k < pixels; ++k) out[k] = static_cast<u8>(out[k] * level / 16);
  // Only the rows from the first to the last with ink are drawn; the empty
  // rows above and below would leave the page as it is anyway.
  u32 top = 0, bottom = h;
  auto empty = [&](u32 row) {
    const u8* r = out + static_cast<std::size_t>(row) * w;
    for (u32 c = 0; c < w; ++c)
      if (r[c]) return false;
    return true;
  };
  while (top < bottom && empty(top)) ++top;
  while (bottom > top && empty(bottom - 1)) --bottom;
  // A glyph with no ink draws neither shadow nor foreground.
  if (top == bottom) return;
  // The rows above `top` are no longer needed: the header of the part drawn
  // goes just in front of its first row.
  const std::size_t at = static_cast<std::size_t>(top) * w;
  // Pixel row r starts at byte 4 + r * w, so the 4 bytes at top * w sit just before row top. With
  // top 2 and w 9, the header takes bytes 18..21 and the row starts at 22. The overwritten pixel
  // bytes are refilled on the next draw.
  StoreU16(picture.data() + at, static_cast<u16>(w));
  StoreU16(picture.data() + at + 2, static_cast<u16>(bottom - top));
  const ByteSpan mask(picture.data() + at, 4 + static_cast<std::size_t>(bottom - top) * w);
  // Positions far outside any page are left out rather than wrapped round.
  auto fits = [](i64 v) { return v >= INT32_MIN && v <= INT32_MAX; };
  // The sums are taken in 64 bits so that y + top and the shadow offset cannot wrap.
  const i64 y0 = static_cast<i64>(y) + top;
  const i64 sx = static_cast<i64>(x) + shadowOffset, sy = y0 + shadowOffset;
  // The shadow goes first so the foreground is drawn over it.
  if (shadowOffset != 0 && fits(sx) && fits(sy))
    DrawAlphaMask16(static_cast<i32>(sx), static_cast<i32>(sy), shadowColour, mask);
  if (fits(y0)) DrawAlphaMask16(x, static_cast<i32>(y0), foreground, mask);
}

// --------------------------------------------------------------- printers

TextPrinter* PrinterForSize(u32 size) {
  // Any other size answers nullptr, so a caller passing a size from elsewhere must check the
  // result.
  switch (size) {
    case 12: return &printer12;
    case 14: return &printer14;
    case 16: return &printer16;
    case 18: return &printer18;
    case 36: return &printer36;
    default: return nullptr;
  }
}

namespace {

// Kinds other than 0 and 1 give no font, and LoadFont then answers 0 without touching the printer.
std::unique_ptr<Font> MakeFont(int kind) {
  if (kind == 0) return std::make_unique<FontF0>();
  if (kind == 1) return std::make_unique<FontF1>();
  return nullptr;
}

// Replacing the pointer destroys the old font, which closes its file through Unload.
void Install(TextPrinter& printer, int which, std::unique_ptr<Font> font) {
  (which == 0 ? printer.singleFont : printer.doubleFont) = std::move(font);
}

// One character of a text at `p`: its advance, and how many bytes it takes
// (0 at a lead byte that the end of the text cuts off: the text ends there).
// Draws it at (x, y) when `draw`.
i32 Character(const TextPrinter& printer, const u8* p, i32 x, i32 y, bool draw, int& taken) {
  // Bytes 26..126 are single-byte characters; any other byte is read as the lead of a two-byte
  // pair.
  const u8 b = p[0];
  if (b < 26 || b >= 127) {
    // A lead byte with nothing after it ends the text: taken 0 makes every caller stop there.
    if (p[1] == 0) {
      taken = 0;
      return 0;
    }
    taken = 2;
    Font* font = printer.doubleFont.get();
    // Pairs led by bytes below 26, and any pair when no double-byte font is installed, take two
    // bytes but advance 0.
    if (b < 32 || font == nullptr) return 0;
    const i32 glyph = Big5FontGlyph(b, p[1]);
    // A pair that maps before glyph 0 draws nothing yet still advances by a full glyph.
    if (draw && glyph >= 0) font->DrawGlyph(x, y, static_cast<u32>(glyph));
    return static_cast<i32>(font->glyphWidth) + printer.charSpacing;
  }
  taken = 1;
  Font* font = printer.singleFont.get();
  if (font == nullptr) return 0;
  // Bytes 26..31 advance like a character but draw nothing; byte 65 draws glyph 33.
  if (draw && b >= 32) font->DrawGlyph(x, y, static_cast<u32>(b - 32));
  return static_cast<i32>(font->glyphWidth) + printer.charSpacing;
}

}  // namespace

int LoadFont(TextPrinter& printer, int which, const std::string& path, u32 width, u32 height, int kind, bool cache) {
  std::unique_ptr<Font> font = MakeFont(kind);
  if (!font || !font->Load(path, width, height, cache)) return 0;
  Install(printer, which, std::move(font));
  return 1;
}

int LoadFontBytes(TextPrinter& printer, int which, std::vector<u8> bytes, u32 width, u32 height, int kind) {
  std::unique_ptr<Font> font = MakeFont(kind);
  if (!font || !font->LoadBytes(std::move(bytes), width, height)) return 0;
  Install(printer, which, std::move(font));
  return 1;
}

void SetColour(TextPrinter& printer, u16 foreground, u16 background, u32 level) {
  if (printer.singleFont) printer.singleFont->SetColour(foreground, background, level);
  if (printer.doubleFont) printer.doubleFont->SetColour(foreground, background, level);
}

void SetShadow(TextPrinter& printer, u16 colour, i32 offset) {
  for (Font* font : {printer.singleFont.get(), printer.doubleFont.get()}) {
    if (!font) continue;
    font->shadowColour = colour;
    font->shadowOffset = offset;
  }
}

// The answer is the last character's advance, not the text's width; TextWidth gives the width.
i32 PrintText(TextPrinter& printer, i32 x, i32 y, const char* text) {
  if (text == nullptr) return 0;
  const u8* p = reinterpret_cast<const u8*>(text);
  i32 advance = 0;
  while (*p != 0) {
    int taken = 0;
    advance = Character(printer, p, x, y, true, taken);
    if (taken == 0) break;
    p += taken;
    if (static_cast<i64>(x) + advance > INT32_MAX) break;  // the rest is far off any page
    x += advance;
  }
  return advance;
}

i32 PrintAt(TextPrinter& printer, i32 x, i32 y, const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  // vsnprintf writes at most 255 bytes plus a zero. If the cut leaves a lone lead byte last,
  // Character treats the text as ending there.
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return 0;
  return PrintText(printer, x, y, buffer);
}

i32 TextWidth(const TextPrinter& printer, const char* text) {
  if (text == nullptr) return 0;
  const u8* p = reinterpret_cast<const u8*>(text);
  // Summed in 64 bits and capped at INT32_MAX so a long text cannot wrap negative.
  i64 width = 0;
  while (*p != 0) {
    int taken = 0;
    width += Character(printer, p, 0, 0, false, taken);
    if (taken == 0) break;
    p += taken;
  }
  return static_cast<i32>(std::min<i64>(width, INT32_MAX));
}

void SetBox(TextPrinter& printer, i32 left, i32 top, i32 right, i32 bottom) {
  printer.boxX = left;
  printer.boxY = top;
  // Edges are inclusive: left 10 and right 109 give a width of 100.
  printer.boxWidth = right - left + 1;
  printer.boxHeight = bottom - top + 1;
  printer.cursorX = 0;
  printer.cursorY = 0;
  const i32 single = printer.singleFont ? static_cast<i32>(printer.singleFont->glyphHeight) : 0;
  const i32 twoByte = printer.doubleFont ? static_cast<i32>(printer.doubleFont->glyphHeight) : 0;
  // The height is the taller of the installed fonts, or 0 when none is loaded.
  printer.lineHeight = std::max(single, twoByte);
}

void NewLine(TextPrinter& printer) {
  printer.cursorY += printer.lineHeight + printer.lineSpacing;
  printer.cursorX = 0;
  // If the next line would reach the box's bottom, the cursor steps back and later text overwrites
  // that line. Example: with box height 48, line height 16 and spacing 0, cursorY goes 0 then 16;
  // 32 + 16 reaches 48, so it returns to 16.
  if (printer.cursorY + printer.lineHeight >= printer.boxHeight)
    printer.cursorY -= printer.lineHeight + printer.lineSpacing;
}

void PrintWrapped(TextPrinter& printer, const char* text) {
  if (text == nullptr) return;
  const u8* p = reinterpret_cast<const u8*>(text);
  while (*p != 0) {
    int taken = 0;
    const i32 advance = Character(printer, p, 0, 0, false, taken);
    if (taken == 0) break;
    // Each character is measured first without drawing. With boxWidth 100, cursorX 92 and advance
    // 8, the sum reaches 100, so a new line starts first.
    if (static_cast<i64>(printer.cursorX) + advance >= printer.boxWidth) NewLine(printer);
    const i64 x = static_cast<i64>(printer.boxX) + printer.cursorX, y = static_cast<i64>(printer.boxY) + printer.cursorY;
    // A position outside the i32 range is skipped, but the cursor still moves on.
    if (x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX)
      Character(printer, p, static_cast<i32>(x), static_cast<i32>(y), true, taken);
    if (advance != 0) printer.cursorX += advance;
    p += taken;
  }
}

// The three passes run in this order because SetShadow writes only into fonts already installed.
void InitTextPrinters() {
  LoadLangStr(kLangStrPath);
  for (const PrinterFonts& spec : kPrinterFonts) {
    // Every size in kPrinterFonts is one that PrinterForSize answers, so the pointer here is not
    // null.
    TextPrinter& printer = *PrinterForSize(spec.size);
    std::string path;
    // A font file that is not found leaves that place of the printer as it was.
    if (LocateDataFile(path, "%s", spec.singleName))
      LoadFont(printer, 0, path, spec.singleWidth, spec.singleHeight, spec.kind, spec.cache);
    if (LocateDataFile(path, "%s", spec.doubleName))
      LoadFont(printer, 1, path, spec.doubleWidth, spec.doubleHeight, spec.kind, spec.cache);
  }
  for (const PrinterFonts& spec : kPrinterFonts)
    if (spec.shadow) SetShadow(*PrinterForSize(spec.size), 0, 1);
  for (const PrinterFonts& spec : kPrinterFonts) {
    TextPrinter& printer = *PrinterForSize(spec.size);
    printer.charSpacing = spec.charSpacing;
    printer.lineSpacing = spec.lineSpacing;
  }
}

void FreeTextPrinters() {
  // Resetting each pointer destroys its font, closing any open file through Unload.
  for (TextPrinter* p : {&printer12, &printer14, &printer16, &printer18, &printer36}) {
    p->singleFont.reset();
    p->doubleFont.reset();
  }
  FreeLangStr();
}

void ResetTextPrinters() {
  FreeTextPrinters();
  // Besides freeing the fonts, this also zeroes the spacings, box, cursor and line height.
  for (TextPrinter* p : {&printer12, &printer14, &printer16, &printer18, &printer36}) *p = TextPrinter{};
}

}  // namespace velqara
