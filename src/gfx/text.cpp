/*
 * Draws text into 16-bit pixel memory from two bitmap fonts: a built-in 8-pixel-wide font for
 * single-byte codes, and a registered 16-pixel-wide font for double-byte codes located through
 * Big5GlyphIndex. The public draw functions fill a 16-entry array of row colours and pass it to
 * DrawString. DrawString walks the text, reads colour escapes when asked, and hands each glyph to
 * DrawGlyph, which writes pixel by pixel through PixelInBlock so that pixels outside the
 * destination block are dropped. Number sprites registered by slot go through DrawPaletteSpriteAt,
 * and the Format functions write decimal digits into caller buffers.
 */
#include "gfx/text.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "gfx/builtin_font.h"
#include "gfx/image_formats.h"
#include "gfx/panels.h"
#include "gfx/sprite.h"
#include "gfx/sprite_detail.h"

namespace velqara {

using namespace spritedetail;

namespace {

// Set by RegisterTextFont; each glyph is a 30-byte record at 30 times its index.
ByteSpan doubleByteFont;
// Five slots filled by RegisterNumberFont; DrawNumber draws nothing for an empty slot.
std::array<const ImageSet*, 5> numberFonts{};

enum class Shadow { Hard, Soft };

// How a glyph's bits are turned into pixels.
struct GlyphStyle {
  Shadow shadow;
  const u16* rowColours;  // colour of each glyph row
};

// Draws one glyph of `rows` rows, `width` bits wide (8 or 16), whose row r
// is `bits(r)`, top-left at (x, y).
template <typename Bits>
void DrawGlyph(i32 x, i32 y, u32 width, u32 rows, const Bits& bits, const GlyphStyle& style,
               bool doubleByte, u16* dest, i32 pitch, const Channels& c) {
  auto set = [&](i32 px, i32 py, u16 v) {
    if (u16* p = PixelInBlock(dest, pitch, px, py)) *p = v;
  };
  auto halve = [&](i32 px, i32 py) {
    if (u16* p = PixelInBlock(dest, pitch, px, py)) *p = static_cast<u16>((*p >> 1) & c.halfMask);
  };
  for (u32 r = 0; r < rows; ++r) {
    const u32 rowBits = bits(r);
    for (u32 b = 0; b < width; ++b) {
      // Bit width - 1 is the leftmost pixel, so a row's most significant used bit comes first.
      if (!(rowBits & (1u << (width - 1 - b)))) continue;
      // Rows run top to bottom and bits left to right, so a later glyph pixel repaints any shadow
      // an earlier neighbour left on it; shadows survive only where the glyph has no pixel.
      const i32 px = x + static_cast<i32>(b), py = y + static_cast<i32>(r);
      set(px, py, style.rowColours[r]);
      // A hard shadow writes pixel value 1 to the right, below and diagonally, with 0 on the
      // diagonal for double-byte glyphs. A soft shadow halves each channel of the right and lower
      // neighbours instead.
      if (style.shadow == Shadow::Hard) {
        set(px + 1, py, 1);
        set(px, py + 1, 1);
        set(px + 1, py + 1, doubleByte ? 0 : 1);
      } else {
        halve(px + 1, py);
        halve(px, py + 1);
      }
    }
  }
}

void DrawSingle(i32 x, i32 y, u8 code, const GlyphStyle& style, u16* dest, i32 pitch, const Channels& c) {
  // Each built-in glyph takes 16 bytes, one per row, of which 15 are drawn; only codes below 160
  // reach this function.
  const u8* g = kBuiltinFont + 16 * code;
  DrawGlyph(x, y, 8, 15, [g](u32 r) { return static_cast<u32>(g[r]); }, style, false, dest, pitch, c);
}

void DrawDouble(i32 x, i32 y, u8 lead, u8 trail, const GlyphStyle& style, u16* dest, i32 pitch,
                const Channels& c) {
  const auto glyph = Big5GlyphIndex(lead, trail);
  if (!glyph) return;
  // Of each 30-byte record, the first 28 bytes hold 14 rows of two bytes, with the first byte of
  // each pair giving the left half.
  const std::size_t at = static_cast<std::size_t>(*glyph) * 30;
  // A glyph index past the registered font's end draws nothing.
  if (!InBounds(doubleByteFont.size(), at, 30)) return;
  const u8* g = doubleByteFont.data() + at;
  DrawGlyph(x, y, 16, 14, [g](u32 r) { return static_cast<u32>(g[2 * r] << 8 | g[2 * r + 1]); }, style,
            true, dest, pitch, c);
}

int HexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  // Only uppercase hex digits count, so "/ff0000_" is drawn as ordinary text.
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// The colour of an escape "/RRGGBB_" at text, if it is one.
std::optional<u16> ColourEscape(const char* t) {
  // Example: "/FF8000_" passes 255, 128 and 0 to Colour6, and DrawString then skips all eight
  // characters.
  if (t[0] != '/') return std::nullopt;
  int v[6];
  for (int i = 0; i < 6; ++i) {
    v[i] = HexDigit(t[1 + i]);  // stops at the terminator: it is no digit
    if (v[i] < 0) return std::nullopt;
  }
  if (t[7] != '_') return std::nullopt;
  return Colour6(static_cast<u32>(v[0] * 16 + v[1]), static_cast<u32>(v[2] * 16 + v[3]),
                 static_cast<u32>(v[4] * 16 + v[5]));
}

// Walks a text: single-byte codes advance 8 pixels, double-byte ones 16.
// `controlAsSpace`: codes below 32 are drawn as spaces.
void DrawString(i32 x, i32 y, const char* text, u16* dest, i32 pitch, Shadow shadow, u16* rowColours,
                bool controlAsSpace, bool escapes) {
  if (text == nullptr || dest == nullptr) return;
  const Channels c;
  GlyphStyle style{shadow, rowColours};
  for (const char* t = text; *t != '\0';) {
    if (escapes) {
      if (const auto colour = ColourEscape(t)) {
        // The escape overwrites the caller's row-colour array, so the new colour holds for every
        // later glyph of the string.
        for (int r = 0; r < 16; ++r) rowColours[r] = *colour;
        t += 8;
        continue;
      }
    }
    const u8 code = static_cast<u8>(*t);
    // Bytes from 160 up lead a two-byte code; reading t[1] stays within the string because *t is
    // not the terminator.
    if (code >= 160) {
      const u8 trail = static_cast<u8>(t[1]);
      if (trail == 0) return;  // a lead byte at the end: nothing more to draw
      DrawDouble(x, y, code, trail, style, dest, pitch, c);
      x += 16;
      t += 2;
      continue;
    }
    // With controlAsSpace set, a control code only advances 8 pixels; otherwise its built-in glyph
    // is drawn.
    if (code >= 32 || !controlAsSpace) DrawSingle(x, y, code, style, dest, pitch, c);
    x += 8;
    ++t;
  }
}

u16 Pack8(u32 r, u32 g, u32 b) {
  return static_cast<u16>(PackColour24((r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF)));
}

}  // namespace

std::optional<u32> Big5GlyphIndex(u8 lead, u8 trail) {
  i32 t;
  // The trail byte gives a column: 0x40-0x7E map to 0-62 and 0xA1-0xFE map to 63-156, giving 157
  // columns per lead byte.
  if (trail >= 0x40 && trail <= 0x7E) t = trail - 0x40;
  else if (trail >= 0xA1 && trail <= 0xFE) t = trail - 0x62;
  else return std::nullopt;
  i32 g;
  // Example: lead 0xA4 with trail 0x40 is glyph 0, and lead 0xA5 with trail 0xA1 is 157 + 63 =
  // 220. The 0xC9 range starts at 5401, which is 34 leads of 157 plus the 63 low columns of 0xC6.
  if ((lead >= 0xA4 && lead <= 0xC5) || (lead == 0xC6 && trail < 0xA1)) g = (lead - 0xA4) * 157 + t;
  else if (lead >= 0xC9 && lead <= 0xF9) g = (lead - 0xC9) * 157 + t + 5401;
  else if (lead >= 0xA1 && lead <= 0xA3) g = (lead - 0xA1) * 157 + t + 13094;
  else if (lead == 0xC6 || lead == 0xC7 || lead == 0xC8) g = (lead - 0xC6) * 157 + t - 63 + 13502;
  else return std::nullopt;
  // Lead 0xC6 with trail 0xA1 comes out at 0 + 63 - 63 + 13502 = 13502.
  return static_cast<u32>(g);
}

void RegisterTextFont(ByteSpan glyphs) { doubleByteFont = glyphs; }

void DrawText(i32 x, i32 y, const char* text, u16* dest, i32 pitch) {
  u16 colours[16];
  // White rows and hard shadows; any escape in the text changes this local array for the rest of
  // the string.
  for (u16& c : colours) c = 0xFFFF;
  DrawString(x, y, text, dest, pitch, Shadow::Hard, colours, true, true);
}

void DrawTextGradient(i32 x, i32 y, const char* text, u16* dest, i32 pitch, u32 top, u32 bottom) {
  u16 colours[16];
  i32 from[3], to[3], step[3];
  for (int k = 0; k < 3; ++k) {
    from[k] = static_cast<i32>((top >> (16 - 8 * k)) & 0xFF);
    to[k] = static_cast<i32>((bottom >> (16 - 8 * k)) & 0xFF);
    // The step is the colour difference over 16, rounded down, and rows 14 and 15 share a colour.
    // Example, red 0 to 255: the step is 15 and row r gets 15 * min(r, 14), so the last two rows
    // get 210.
    step[k] = std::abs(to[k] - from[k]) / 16;
  }
  for (int r = 0; r < 16; ++r) {
    const int rr = std::min(r, 14);
    i32 v[3];
    for (int k = 0; k < 3; ++k) v[k] = from[k] + (to[k] >= from[k] ? 1 : -1) * rr * step[k];
    colours[r] = Pack8(static_cast<u32>(v[0]), static_cast<u32>(v[1]), static_cast<u32>(v[2]));
  }
  DrawString(x, y, text, dest, pitch, Shadow::Soft, colours, true, false);
}

void DrawTextColour(i32 x, i32 y, const char* text, u16* dest, i32 pitch, u32 r6, u32 g6, u32 b6) {
  u16 colours[16];
  // Control codes are drawn as glyphs here, and escapes are not read.
  for (u16& c : colours) c = Colour6(r6, g6, b6);
  DrawString(x, y, text, dest, pitch, Shadow::Soft, colours, false, false);
}

void DrawDigitsSmall(i32 x, i32 y, u32 value, u16* dest, i32 pitch, u32 rgb) {
  char digits[16];
  // A u32 has at most 10 digits, so the 16-byte buffer always holds it.
  std::snprintf(digits, sizeof digits, "%u", value);
  u16 colours[16];
  for (u16& c : colours) c = static_cast<u16>(PackColour24(rgb));
  DrawString(x, y, digits, dest, pitch, Shadow::Soft, colours, true, false);
}

void RegisterNumberFont(const ImageSet* digits, u32 number) {
  // Slot numbers of 5 or more are ignored.
  if (number < numberFonts.size()) numberFonts[number] = digits;
}

void DrawNumber(i32 x, i32 y, u32 value, u16* dest, i32 pitch, u32 font, i32 spacing) {
  if (font >= numberFonts.size() || numberFonts[font] == nullptr) return;
  const ImageSet& set = *numberFonts[font];
  char digits[16];
  std::snprintf(digits, sizeof digits, "%u", value);
  for (const char* d = digits; *d; ++d) {
    const ByteSpan sprite = set.Picture(static_cast<u32>(*d - '0'));
    DrawPaletteSpriteAt(x, y, sprite, dest, pitch);
    // Each digit's picture is drawn by its top-left pixel, and x moves by that picture's width
    // plus spacing; an unreadable header moves x by spacing alone.
    const auto header = ReadSpriteHeader(sprite, true);
    x += (header ? header->width : 0) + spacing;
  }
}

void FormatZeroPadded(u32 value, std::span<char> buffer, u32 n) {
  if (buffer.empty()) return;
  // At most size - 1 digits leave room for the terminator, and digits above the n lowest are
  // dropped. Example: 12345 with n 3 gives "345", and 7 gives "007".
  n = std::min<u32>(n, static_cast<u32>(buffer.size() - 1));
  for (u32 i = n; i > 0; --i) {
    buffer[i - 1] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  buffer[n] = '\0';
}

void FormatRightAligned(u32 value, std::span<char> buffer) {
  // A u32 may have 10 digits, so 10 characters plus the terminator are needed; a smaller buffer
  // gets an empty string. Example: 42 becomes eight spaces then "42".
  if (buffer.size() < 11) {
    if (!buffer.empty()) buffer[0] = '\0';
    return;
  }
  char digits[16];
  const int len = std::snprintf(digits, sizeof digits, "%u", value);
  std::memset(buffer.data(), ' ', 10);
  std::memcpy(buffer.data() + 10 - len, digits, static_cast<std::size_t>(len));
  buffer[10] = '\0';
}

u32 FormatLeftAligned(u32 value, std::span<char> buffer) {
  char digits[16];
  const int len = std::snprintf(digits, sizeof digits, "%u", value);
  // The count is at least 1 for any value, so a return of 0 always means the buffer was too small.
  if (buffer.size() < static_cast<std::size_t>(len) + 1) {
    if (!buffer.empty()) buffer[0] = '\0';
    return 0;
  }
  std::memcpy(buffer.data(), digits, static_cast<std::size_t>(len) + 1);
  return static_cast<u32>(len);
}

u32 TextLengthUntilControl(const char* text, u32 n) {
  // The cast makes bytes 128-255 count as printable; the terminator, being below 32, also stops
  // the count.
  u32 i = 0;
  while (i < n && static_cast<u8>(text[i]) >= 32) ++i;
  return i;
}

}  // namespace velqara
