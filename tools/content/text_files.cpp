/*
 * Packs font glyph pixels into per-glyph bit streams, and joins Lang.str lines with CR LF.
 */
#include "content/text_files.h"

#include <stdexcept>

namespace velqara::content {

Bytes EncodeFont(u32 bitsPerPixel, u32 width, u32 height, std::span<const u8> pixels) {
  if (bitsPerPixel != 1 && bitsPerPixel != 4) throw std::invalid_argument("a font has 1 or 4 bits a pixel");
  const std::size_t glyphPixels = static_cast<std::size_t>(width) * height;
  if (glyphPixels == 0) throw std::invalid_argument("a glyph needs a width and a height");
  if (pixels.size() % glyphPixels != 0) throw std::invalid_argument("the pixels are not a whole number of glyphs");
  const u32 top = (1u << bitsPerPixel) - 1;
  // Each glyph rounds up to whole bytes: a 5 x 3 glyph is 15 bits, 2 bytes, at 1 bit, and 60 bits,
  // 8 bytes, at 4 bits.
  const std::size_t glyphBytes = (glyphPixels * bitsPerPixel + 7) / 8;
  Bytes out((pixels.size() / glyphPixels) * glyphBytes, 0);
  for (std::size_t g = 0; g * glyphPixels < pixels.size(); ++g) {
    u8* glyph = out.data() + g * glyphBytes;
    for (std::size_t i = 0; i < glyphPixels; ++i) {
      const u8 v = pixels[g * glyphPixels + i];
      if (v > top) throw std::invalid_argument("a glyph pixel is too large for its bits");
      // At 1 bit the first pixel takes the top bit, so pixel 9 lands in byte 1, bit 6. At 4 bits
      // even pixels take the high nibble and odd ones the low.
      if (bitsPerPixel == 1) glyph[i >> 3] |= static_cast<u8>(v << (7 - (i & 7)));
      else glyph[i >> 1] |= static_cast<u8>((i & 1) ? v : v << 4);
    }
  }
  return out;
}

std::string EncodeLangStr(const std::vector<std::string>& lines, bool ctrlZ) {
  std::string out;
  for (const std::string& line : lines) {
    out += line;
    out += "\r\n";
  }
  if (ctrlZ) out += '\x1A';
  return out;
}

}  // namespace velqara::content
