#pragma once
// Fonts for the tests: glyph g inks pixel k when bit k of g + 1 is set, so a
// test reads back from the page which glyph was drawn where.
#include <functional>
#include <vector>

#include "content/text_files.h"
#include "core/types.h"

namespace velqara::testing {

// A font of `count` glyphs; F1 ink is full coverage.
inline std::vector<u8> NumberedFont(u32 bits, u32 w, u32 h, u32 count) {
  std::vector<u8> pixels(static_cast<std::size_t>(w) * h * count, 0);
  const u8 ink = bits == 1 ? 1 : 15;
  for (u32 g = 0; g < count; ++g)
    for (u32 k = 0; k < 20 && k < w * h; ++k)
      if (((g + 1) >> k) & 1) pixels[static_cast<std::size_t>(g) * w * h + k] = ink;
  return content::EncodeFont(bits, w, h, pixels);
}

// The glyph whose top-left pixel is at (x, y) in a font `w` wide, reading
// the pixels for which `inked` holds; -1 for none.
inline int NumberedGlyphAt(int x, int y, u32 w, const std::function<bool(int, int)>& inked) {
  int v = 0;
  for (u32 k = 0; k < 20 && k < 2 * w; ++k)
    if (inked(x + static_cast<int>(k % w), y + static_cast<int>(k / w))) v |= 1 << k;
  return v - 1;
}

}  // namespace velqara::testing
