/*
 * Packs glyph bitmaps into the battle font file: each glyph's place comes from Big5GlyphIndex,
 * capped at the file's glyph count, and its 16 x 15 ink grid becomes fifteen big-endian 16-bit
 * rows. A code without a place, or two sharing one, throws.
 */
#include "content/battle_font.h"

#include <stdexcept>
#include <vector>

#include "gfx/text.h"

namespace velqara::content {

std::optional<u32> BattleFontSlot(u8 lead, u8 trail) {
  const auto g = Big5GlyphIndex(lead, trail);
  if (!g || *g >= kBattleFontGlyphs) return std::nullopt;
  return g;
}

Bytes BuildBattleFont(std::span<const BattleGlyph> glyphs) {
  Bytes file(kBattleFontFileBytes, 0);
  std::vector<bool> taken(kBattleFontGlyphs, false);
  for (const BattleGlyph& g : glyphs) {
    const auto slot = BattleFontSlot(g.lead, g.trail);
    if (!slot) throw std::invalid_argument("a Big5 code the battle font has no place for");
    if (taken[*slot]) throw std::invalid_argument("two Big5 codes share one place of the battle font");
    taken[*slot] = true;
    u8* out = file.data() + static_cast<std::size_t>(*slot) * kBattleGlyphBytes;
    for (u32 y = 0; y < kBattleGlyphHeight; ++y) {
      u32 row = 0;
      // Column x sets bit 0x8000 >> x, so column 0 is the top bit of the row's first byte.
      for (u32 x = 0; x < kBattleGlyphWidth; ++x)
        if (g.ink[y * kBattleGlyphWidth + x] != 0) row |= 0x8000u >> x;
      out[2 * y] = static_cast<u8>(row >> 8);
      out[2 * y + 1] = static_cast<u8>(row);
    }
  }
  return file;
}

}  // namespace velqara::content
