#pragma once
// The sprite operations: palette sprites, plain pictures, rectangles and
// fades drawn to an explicit destination (first pixel and pitch in pixels)
// without clipping sideways. A picture is drawn only when its first pixel
// lies between the sprite bounds (SetSpriteBounds), and stops at the first
// row that starts at or past the upper bound; the invisible band around the
// screen window takes whatever sticks out.
//
// Beyond those bounds, every write is kept inside the destination block
// (SetSpriteBlock): a row that would leave it ends the picture there, and a
// picture whose stream runs past the end of its data is drawn up to that
// point. Nothing is drawn until a destination block is set.
#include "core/bytes.h"
#include "core/types.h"

namespace velqara {

// The memory the sprite operations may write: [begin, end).
void SetSpriteBlock(const void* begin, const void* end);

// Palette sprites placed by their hot spot, and compact ones (the "At"
// forms) placed by their top-left pixel. `sprite` runs from the picture's
// first byte to the end of its data block.
void DrawPaletteSprite(i32 x, i32 y, ByteSpan sprite, u16* dest, i32 pitch);
void DrawPaletteSpriteAt(i32 x, i32 y, ByteSpan sprite, u16* dest, i32 pitch);
void DrawPaletteSpriteHalf(i32 x, i32 y, ByteSpan sprite, u16* dest, i32 pitch);
void DrawPaletteSpriteHalfAt(i32 x, i32 y, ByteSpan sprite, u16* dest, i32 pitch);
void DrawPaletteSpriteAdd(i32 x, i32 y, ByteSpan sprite, u16* dest, i32 pitch);
void DrawPaletteSpriteAddAt(i32 x, i32 y, ByteSpan sprite, u16* dest, i32 pitch);
// Adds the colour scaled by (level + 1)/64; levels above 63 count as 63.
void DrawPaletteSpriteAddLevel(i32 x, i32 y, ByteSpan sprite, u16* dest, i32 pitch, u32 level);
// Mixes (L + 1)/64 of the colour with (64 - L)/64 of the destination, L = level & 63.
void DrawPaletteSpriteAlpha(i32 x, i32 y, ByteSpan sprite, u16* dest, i32 pitch, u32 level);
// The shadow indices (from the threshold up) darken the destination.
void DrawPaletteSpriteShadowed(i32 x, i32 y, ByteSpan sprite, u16* dest, i32 pitch);

void DrawPlainPicture(i32 x, i32 y, ByteSpan picture, u16* dest, i32 pitch);
void DrawPlainPictureAlpha(i32 x, i32 y, ByteSpan picture, u16* dest, i32 pitch, u32 level);

// Rectangles, colours given as 0x00RRGGBB.
void FillRect(i32 x, i32 y, i32 width, i32 height, u32 colour, u16* dest, i32 pitch);
void FillGradientRect(i32 x, i32 y, i32 width, i32 height, u32 topColour, u32 bottomColour, u16* dest,
                      i32 pitch);
// Scales every channel by (64 - level)/64; levels above 63 count as 63.
void FadeRect(i32 x, i32 y, i32 width, i32 height, u16* dest, i32 pitch, u32 level);

// 0x00RRGGBB as a pixel of the sprite layout, in both halves of a word.
u32 PackColour24(u32 rgb);
// Whole words, then a half word, then a byte.
void FillBytes(void* dest, u32 count, u32 pattern);
void CopyBytes(const void* source, void* dest, u32 count);

}  // namespace velqara
