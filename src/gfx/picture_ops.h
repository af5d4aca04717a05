#pragma once
// Rectangle copies, cuts and stretches, dimmed and added pictures, the story
// pictures with their clip targets, and the battle's sorted draw list.
// Destinations are written only inside the destination block (see
// sprite.h); sources only inside their spans.
#include <array>
#include <span>

#include "core/bytes.h"
#include "core/types.h"

namespace velqara {

// Copies whole 8-row groups (height rounded down to a multiple of 8) of an
// even number of pixels (width rounded down to even). The source pitch is in
// pixels, the destination pitch in BYTES.
void CopyRect(std::span<const u16> source, u16* dest, i32 width, i32 height, i32 sourcePitch,
              i32 destPitchBytes);
// Writes a plain picture (header, then rows) of the source rectangle at
// (x, y); false (nothing written) when it does not fit in `out` or the
// rectangle leaves the source.
bool CutPicture(i32 x, i32 y, i32 width, i32 height, std::span<u8> out, std::span<const u16> source,
                i32 sourcePitch);
// Nearest-neighbour resize into a new plain picture; false when `out` is too
// small or the source is not a whole picture.
bool ScalePlainPicture(ByteSpan source, std::span<u8> out, u32 newWidth, u32 newHeight);
// Nearest-neighbour stretch of a source block to width x height at (x, y).
void StretchCopy(i32 x, i32 y, std::span<const u16> source, i32 width, i32 height, u16* dest, i32 pitch,
                 i32 sourceWidth, i32 sourceHeight, i32 sourcePitch);
// Stretch of a plain picture, each pixel the mean with the destination;
// pixel value 0 is skipped.
void StretchPictureHalf(i32 x, i32 y, ByteSpan picture, i32 width, i32 height, u16* dest, i32 pitch);
// Stretch of a compact palette sprite, every index (0 included) through the
// palette; the keyed form keeps the destination where the colour is 0.
void StretchSprite(i32 x, i32 y, ByteSpan sprite, i32 width, i32 height, u16* dest, i32 pitch);
void StretchSpriteKeyed(i32 x, i32 y, ByteSpan sprite, i32 width, i32 height, u16* dest, i32 pitch);
// Each channel of the picture x (level + 1)/64, the destination ignored.
void DrawPictureDimmed(i32 x, i32 y, ByteSpan picture, u16* dest, i32 pitch, u32 level);
// Pixel value 0 skipped; else per channel min(d + (level + 1) x s / 64, full).
void DrawPictureAddLevel(i32 x, i32 y, ByteSpan picture, u16* dest, i32 pitch, u32 level);

// Story pictures draw into the current clip target (pixels, width, height;
// the width is also the pitch), clipped to it.
void DefineClipTarget(u32 number, u16* pixels, u32 width, u32 height);
void SelectClipTarget(u32 number);
// Entry (b, c) of the opacity table: b x c / 64.
void BuildOpacityTable();
u8 Opacity(u32 b, u32 c);
// Draws a story picture at its hot spot: skip codes, opaque pixels and
// pixels mixed at their own level; a picture whose coding byte is 0 draws
// nothing.
void DrawRunPicture(i32 x, i32 y, ByteSpan picture);
// The same with every drawn pixel mixed at level Opacity(level & 63, code).
void DrawRunPictureFaded(i32 x, i32 y, ByteSpan picture, u32 level);

// The battle's draw list: 100 records of four words, the sort key in the
// second; empty records carry the key 0xFFFFFFFF.
struct DrawRecord {
  u32 word[4];
};
inline constexpr u32 kDrawListSize = 100;
inline constexpr u32 kEmptyDrawKey = 0xFFFFFFFFu;
// The new record stands in place 99: it moves to the first of places 0..98
// whose key is greater (unsigned), the following ones move down (place 98
// drops out), and bit 31 of its key is cleared. Nothing changes when no key
// is greater.
void InsertDrawRecord(std::array<DrawRecord, kDrawListSize>& list);

}  // namespace velqara
