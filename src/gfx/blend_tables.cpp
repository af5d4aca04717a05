#include "gfx/blend_tables.h"

#include <algorithm>
#include <array>

namespace velqara {
namespace {

constexpr SpriteLayout k555{0x7C00, 0x03E0, 0x001F, 10, 5, 0xF8000, 0x7C00, 0x03E0, 5, 5, 5};
constexpr SpriteLayout k565{0xF800, 0x07E0, 0x001F, 11, 5, 0x1F0000, 0xF800, 0x03E0, 5, 6, 5};

u32 layoutCode = 2;
const u8* lowerBound = nullptr;
const u8* upperBound = nullptr;
const u8* scaleTable = nullptr;
const u8* addTables = nullptr;
u32 shadowThreshold = 252;

}  // namespace

void SetSpriteLayout(u32 code) { layoutCode = code == 0 ? 0 : 2; }
const SpriteLayout& CurrentSpriteLayout() { return layoutCode == 0 ? k555 : k565; }
u32 CurrentSpriteLayoutCode() { return layoutCode; }

void SetSpriteBounds(const u8* lower, const u8* upper) {
  lowerBound = lower;
  upperBound = upper;
}
const u8* SpriteLowerBound() { return lowerBound; }
const u8* SpriteUpperBound() { return upperBound; }

void BuildBlendTables(u8* scale, u8* add) {
  for (u32 r = 0; r < 64; ++r)
    for (u32 c = 0; c < 64; ++c) scale[r * 64 + c] = static_cast<u8>(((r + 1) * c) >> 6);
  const SpriteLayout& l = CurrentSpriteLayout();
  const u32 bits[3] = {l.redBits, l.greenBits, l.blueBits};
  for (u32 t = 0; t < 3; ++t) {
    u8* table = add + t * kAddTableSize;
    const u32 n = 1u << bits[t];
    for (u32 d = 0; d < n; ++d)
      for (u32 s = 0; s < n; ++s) table[d * 256 + s] = static_cast<u8>(std::min(d + s, n - 1));
  }
  scaleTable = scale;
  addTables = add;
}
const u8* ScaleTable() { return scaleTable; }
const u8* AddTables() { return addTables; }

void SetShadowCount(u32 n) { shadowThreshold = 256 - n; }
u32 ShadowThreshold() { return shadowThreshold; }

// Shadow level k uses scale row 39 + 8k. Levels past 3 reach beyond the
// scale table into the add tables that follow it in the same block, as the
// table block is laid out; when the add tables lie elsewhere those levels
// stay on the scale table's last row.
const u8* ShadowRow(u32 k) {
  if (scaleTable == nullptr) return nullptr;
  k &= 15;
  const bool contiguous = addTables == scaleTable + kScaleTableSize;
  const u32 row = contiguous ? 39 + 8 * k : std::min<u32>(39 + 8 * k, 63);
  return scaleTable + row * 64;
}

}  // namespace velqara
