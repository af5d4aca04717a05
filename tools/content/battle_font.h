#pragma once
// The writer of the battle's Big5 font ("GW\FONT\CFONT"): 13867 glyphs of
// 16 x 15 bits, 30 bytes each (two bytes a row, the most significant bit
// leftmost), a glyph's place given by its Big5 code as the battle's text
// drawing (gfx/text.h Big5GlyphIndex) finds it.
#include <array>
#include <optional>
#include <span>

#include "content/byte_writer.h"
#include "core/types.h"

namespace velqara::content {

inline constexpr u32 kBattleGlyphWidth = 16;
inline constexpr u32 kBattleGlyphHeight = 15;  // the last row is stored, never drawn
inline constexpr u32 kBattleGlyphBytes = 30;
inline constexpr std::size_t kBattleFontFileBytes = 416010;
inline constexpr u32 kBattleFontGlyphs = kBattleFontFileBytes / kBattleGlyphBytes;

// The place of a Big5 character in the file, or none for a code outside the
// four ranges the battle reads or whose place lies past the file's end.
std::optional<u32> BattleFontSlot(u8 lead, u8 trail);

// One character: 16 x 15 pixels, top row first; non-zero is ink.
struct BattleGlyph {
  u8 lead = 0, trail = 0;
  std::array<u8, kBattleGlyphWidth * kBattleGlyphHeight> ink{};
};

// The whole file, places without a glyph blank. Throws std::invalid_argument
// for a glyph that has no place, or two glyphs that would share one (some
// codes of the ranges overlap: A3C0 and up with C6A1 and up).
Bytes BuildBattleFont(std::span<const BattleGlyph> glyphs);

}  // namespace velqara::content
