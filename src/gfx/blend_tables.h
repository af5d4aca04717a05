#pragma once
// The sprite operations' shared state: the layout they draw in, the bounds
// they may write between, the blend tables and the shadow levels.
#include "core/types.h"

namespace velqara {

struct SpriteLayout {
  u32 redMask, greenMask, blueMask;
  u32 redShift, greenShift;
  u32 redOverflow, greenOverflow, blueOverflow;
  u32 redBits, greenBits, blueBits;
};

inline constexpr u32 kBlendBlockSize = 53248;
inline constexpr u32 kScaleTableSize = 4096;
inline constexpr u32 kAddTableSize = 16384;

// 0 selects Rgb555, anything else Rgb565.
void SetSpriteLayout(u32 layoutCode);
const SpriteLayout& CurrentSpriteLayout();
u32 CurrentSpriteLayoutCode();

void SetSpriteBounds(const u8* lower, const u8* upper);
const u8* SpriteLowerBound();
const u8* SpriteUpperBound();

// Fills the 64 x 64 scale table and the red, green and blue add tables
// (4096 + 3 x 16384 bytes from `addTables`).
void BuildBlendTables(u8* scaleTable, u8* addTables);
const u8* ScaleTable();
const u8* AddTables();

void SetShadowCount(u32 n);
u32 ShadowThreshold();
// Scale-table row of shadow level k (0..15); rows 39 + 8k of the table block.
const u8* ShadowRow(u32 k);

}  // namespace velqara
