#pragma once
// The picture formats of the data files and their one-time preparation for
// the display's pixel layout.
//
// An image set is a table of u32 entries and a data block. Entry k with bit
// 31 set names a plain picture at data offset (entry & 0x7FFFFFFF); without
// it, a palette sprite (or a palette record, "N@") at data offset entry. Sets
// come as a table file plus a data file, or as one file holding a u16 count,
// the entries and the pictures (offsets from the file's start).
//
// Every reader here takes spans and never reads or writes outside them,
// whatever a file's sizes, offsets and counts say.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.h"
#include "core/types.h"

namespace velqara {

inline constexpr u32 kPlainPictureBit = 0x80000000u;
inline constexpr u32 kHotSpotBias = 5000;
inline constexpr std::size_t kPaletteBytes = 512;
inline constexpr std::size_t kSpriteHeaderBytes = 521;        // palette sprite
inline constexpr std::size_t kCompactSpriteHeaderBytes = 517;  // compact palette sprite
inline constexpr std::size_t kPaletteRecordBytes = 2 + 768;

// Layout codes of the preparations: the sprite-drawing codes.
inline constexpr u32 kLayout555 = 0;
inline constexpr u32 kLayout565 = 2;

// The stored 555 pixel moved into 565: red and green up one bit.
constexpr u16 Convert555To565(u16 p) { return static_cast<u16>((p & 0x001F) | ((p & 0x7FE0) << 1)); }
// The interface's stored 565 pixel moved into 555: red and green down one bit.
constexpr u16 Convert565To555(u16 p) { return static_cast<u16>(((p >> 1) & 0x7FE0) | (p & 0x001F)); }
// An 8-bit colour packed for a layout code (0: 555, otherwise 565).
constexpr u16 PackRgb(u32 layout, u32 r, u32 g, u32 b) {
  return layout == kLayout555 ? static_cast<u16>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3))
                              : static_cast<u16>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

// The signed placement of a hot-spot offset: -v below the bias, v - bias from it.
constexpr i32 HotSpotShift(u16 v) {
  return v < kHotSpotBias ? -static_cast<i32>(v) : static_cast<i32>(v) - static_cast<i32>(kHotSpotBias);
}

// A loaded image set: the table's entries and the data block, both owned.
struct ImageSet {
  std::vector<u8> table;  // pair packaging: the table file; single file: empty
  std::vector<u8> data;   // the data file, or the whole single file
  bool single = false;
  bool ready = false;     // both parts read and prepared: safe to draw

  u32 Count() const;
  // Entry k, or none past the table.
  std::optional<u32> Entry(u32 k) const;
  // The data block from the entry's offset to its end (empty when the offset
  // lies outside the block); `plain` tells a plain picture from a sprite.
  ByteSpan Picture(u32 k, bool* plain = nullptr) const;
  void Clear();
};

// How a load went: the caller writes its own debug line for a missing part.
enum class ImageSetLoad { Ok, NoData, NoTable };

// Reads the data file, then the table file, and prepares the set. A reload
// frees the old blocks first. When either file is missing the set is left
// empty and not ready (nothing of it is prepared or drawn).
ImageSetLoad LoadImageSetPair(ImageSet& set, std::string_view dataName, std::string_view tableName,
                              u32 layoutCode, u32 shadowCount);
// Reads a single-file set (u16 count, entries, pictures) and prepares it.
bool LoadImageSetSingle(ImageSet& set, std::string_view name, u32 layoutCode, u32 shadowCount);
// Adopts blocks already in memory (pair packaging when `table` is given)
// and prepares them.
void AdoptImageSet(ImageSet& set, std::vector<u8> table, std::vector<u8> data, u32 layoutCode,
                   u32 shadowCount);
void AdoptImageSetSingle(ImageSet& set, std::vector<u8> file, u32 layoutCode, u32 shadowCount);

// The one-time preparation of a loaded set, in place, entry by entry in
// table order (not idempotent). `tableBytes` is the table's size in bytes;
// only whole entries inside `table` are used. For a single-file set pass the
// file from byte 2 as the table and the whole file as the data.
void PrepareImageSet(ByteSpan table, std::span<u8> data, u32 tableBytes, u32 layoutCode,
                     u32 shadowCount);
// The same for one loose palette sprite: for 565 all 256 palette entries
// (entry 0 included) are converted; then the last `shadowCount` are cleared.
void PrepareSprite(std::span<u8> sprite, u32 layoutCode, u32 shadowCount);
// Converts the palette part of the palette records named by the table
// (record at data + entry, magic not checked) for the current sprite layout;
// with an empty table and size 0, the one record at the start of data.
void ConvertPictureRecords(ByteSpan table, std::span<u8> data, u32 tableBytes);
// A palette record's 256 (red, green, blue) triples after its two magic
// bytes, rewritten as 256 pixels of the layout. False (nothing changed)
// when the record does not fit in `record`.
bool ConvertPaletteRecord(std::span<u8> record, u32 layoutCode);
bool IsPaletteRecord(ByteSpan picture);

// The header of a palette sprite (with hot-spot offsets) or of a compact one.
struct SpriteHeader {
  u16 xOffset = 0;
  u16 yOffset = 0;
  u8 marker = 0;
  u16 width = 0;
  u16 height = 0;
  std::size_t streamStart = 0;
};
std::optional<SpriteHeader> ReadSpriteHeader(ByteSpan sprite, bool compact);

// A plain picture: u16 width, u16 height, then width x height pixels.
struct PlainPictureHeader {
  u16 width = 0;
  u16 height = 0;
};
std::optional<PlainPictureHeader> ReadPlainPictureHeader(ByteSpan picture);

// A story picture: a palette record, the coding byte at 770, the hot-spot
// offsets at 796 and 798, the size at 800 and 802, the pixel codes from 804.
inline constexpr std::size_t kStoryPictureHeaderBytes = 804;
struct StoryPictureHeader {
  u8 coding = 0;
  u16 xOffset = 0;
  u16 yOffset = 0;
  u16 width = 0;
  u16 height = 0;
};
std::optional<StoryPictureHeader> ReadStoryPictureHeader(ByteSpan picture);
// Converts a story picture's palette in place (once, right after loading).
bool PrepareStoryPicture(std::span<u8> picture, u32 layoutCode);

// Decodes an uncompressed 24-bit TGA (width at 12, height at 14, pixels from
// 18 as blue, green, red, bottom row first) into `out` as a plain picture in
// the layout: the key colour becomes 0, any other colour that packs to 0
// becomes 1. False, with `out` untouched, when the file is shorter than its
// pixels or `out` cannot hold 4 + width x height x 2 bytes.
bool DecodeTga(ByteSpan file, std::span<u8> out, u8 keyBlue, u8 keyGreen, u8 keyRed,
               u32 layoutCode);

// The interface's bitmaps, stored as 565, converted in place for a 555
// display: every pixel of a bitmap (width in bytes x height / 2 of them, as
// far as the block holds them); only the opaque segments of a run bitmap
// (the walk stops at the first segment that leaves its row or the block).
void ConvertUiBitmapTo555(std::span<u8> bitmap);
void ConvertUiRunBitmapTo555(std::span<u8> runBitmap);

// The numbers of an animation list (.ani): exactly `lineCount` lines of at
// most 511 characters; ';' lines are comments that count but give no value;
// other lines give the decimal number at their start (after blanks) as a
// byte; lines missing at the end give 0. None when the file cannot be read.
std::optional<std::vector<u8>> ReadAnimationList(std::string_view name, u32 lineCount);
std::vector<u8> ParseAnimationList(ByteSpan text, u32 lineCount);

}  // namespace velqara
