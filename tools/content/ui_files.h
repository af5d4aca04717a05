#pragma once
// Writers of the interface's files, the inverses of ui/base/file_services.h
// and of the interface bitmaps drawn by gfx/clipped.h: indexed files, LZO
// files, UI bitmaps and UI run bitmaps, and the icon table.
//
// Writers throw std::invalid_argument for what a format cannot hold.
#include <span>
#include <vector>

#include "content/byte_writer.h"
#include "core/bytes.h"
#include "core/types.h"

namespace velqara::content {

// u16 N, N u32 start offsets (from the file's start), then the entries in
// order. At least one entry; at most 65535.
Bytes BuildIndexedFile(std::span<const Bytes> entries);
// The entries of an indexed file, as the engine's reader cuts them; throws
// when one does not lie inside the file.
std::vector<Bytes> SplitIndexedFile(ByteSpan file);

// u32 packed size, u32 unpacked size, then the bytes packed with LZO1X
// (lzo1x_1, or the slower and tighter lzo1x_999 when `best`).
Bytes PackLzo(std::span<const u8> data, bool best = false);

// A picture for the interface: pixels in the 565 layout, top row first,
// and which of them are opaque (run bitmaps only; empty = all opaque).
struct UiPicture {
  u32 width = 0;  // pixels
  u32 height = 0;
  std::vector<u16> pixels;
  std::vector<u8> opaque;  // 1 = opaque, 0 = transparent; width x height or empty
};
// The 565 pixel of an 8-bit colour.
constexpr u16 To565(u8 r, u8 g, u8 b) { return static_cast<u16>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)); }

// A UI bitmap: u16 width in bytes, u16 height, the pixels (every one drawn).
Bytes EncodeUiBitmap(const UiPicture& picture);
// A UI run bitmap: the same header, then each row as segments (u8 opaque
// bytes L, L bytes of pixels, u8 skipped bytes S) adding up to the width in
// bytes; a segment holds at most 127 opaque and 127 skipped pixels.
Bytes EncodeUiRunBitmap(const UiPicture& picture);
// The pictures back: a bitmap's pixels (all opaque), or a run bitmap's
// opaque pixels with the skipped ones transparent (pixel 0). Throws for a
// picture the engine would not draw whole.
UiPicture DecodeUiBitmap(ByteSpan bitmap);
UiPicture DecodeUiRunBitmap(ByteSpan runBitmap);

// One icon: where the forms place it and its image (a UI bitmap or a UI
// run bitmap, header included).
struct IconFileEntry {
  u16 x = 0;
  u16 y = 0;
  Bytes image;
  bool runBitmap = false;
};
// u16 N, N + 1 u32 offsets, then for each icon u16 x, u16 y and its image.
// The offsets count from the file's start. A run bitmap whose data happens
// to be exactly width x height bytes would be read as a plain bitmap: such
// an image gets one byte more (never drawn) so that it keeps its kind.
Bytes BuildIconTable(std::span<const IconFileEntry> icons);

}  // namespace velqara::content
