#pragma once
// Writers of the picture formats that gfx/image_formats.h reads: palette
// sprites (with a hot spot) and compact ones, plain pictures, image sets in
// both packagings, 24-bit TGA files and animation lists.
//
// Every writer checks its input and throws std::invalid_argument for what
// the format cannot hold (a size past 16 bits, a hot spot out of reach,
// pixel counts that do not match the size).
#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "content/byte_writer.h"
#include "core/types.h"

namespace velqara::content {

struct Rgb {
  u8 r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// An 8-bit colour as the stored 555 pixel (each channel's top 5 bits).
constexpr u16 To555(Rgb c) {
  return static_cast<u16>((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3));
}

// A sprite's palette: 256 stored 555 pixels. Entry 0 is never drawn (index
// 0 is transparent). Keep in mind when choosing indices that an image set
// loaded with a shadow count n clears the last n entries, and that animated
// map tiles treat the indices from the shadow threshold up as shadows.
using Palette555 = std::array<u16, 256>;
// Up to 256 colours, in order; entries past them are 0.
Palette555 PaletteFromRgb(std::span<const Rgb> colours);

// A picture of palette indices, row by row, top row first.
struct IndexedImage {
  u32 width = 0;
  u32 height = 0;
  std::vector<u8> pixels;  // width x height; index 0 is transparent

  IndexedImage() = default;
  IndexedImage(u32 w, u32 h, u8 fill = 0) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}
  u8& at(u32 x, u32 y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
  u8 at(u32 x, u32 y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The stored form of a hot-spot offset, given where the reference point
// lies in the picture, counted from the picture's left (or top) edge: v for
// a reference point v pixels inside, 5000 + v for one v pixels before the
// edge (the picture then starts v pixels right of, or below, it).
u16 EncodeHotSpot(i32 referenceInPicture);

// The run marker a picture's stream uses: the highest index the picture
// does not use (0 when it uses every index but 0); when it uses all 256,
// its least frequent non-zero index, whose pixels are then written as runs.
u8 ChooseRunMarker(std::span<const u8> indices);

// The index stream of a picture: a run (marker, count, index) for 3 or more
// equal indices in a row (rows do not end runs; a run holds at most 255),
// the marker index itself always as a run, any other index as its byte.
Bytes EncodeIndexStream(std::span<const u8> indices, u8 marker);

// A palette sprite: palette, hot-spot offsets, marker, width, height,
// stream. (hotX, hotY) is the reference point's place in the picture (see
// EncodeHotSpot): (0, 0) puts the picture's top-left at the point where it
// is drawn. `marker` overrides the automatic choice.
Bytes EncodePaletteSprite(const IndexedImage& image, const Palette555& palette, i32 hotX, i32 hotY,
                          std::optional<u8> marker = std::nullopt);
// A compact palette sprite: palette, marker, width, height, stream; drawn by
// its top-left pixel.
Bytes EncodeCompactSprite(const IndexedImage& image, const Palette555& palette,
                          std::optional<u8> marker = std::nullopt);

// A plain picture: u16 width, u16 height, then the stored 555 pixels.
Bytes EncodePlainPicture(u32 width, u32 height, std::span<const u16> pixels555);

// One picture of an image set: a palette sprite (or palette record) or a
// plain picture, whose entry then carries bit 31.
struct SetPicture {
  Bytes bytes;
  bool plain = false;
};

// The table file and the data file of a set. Every entry gets its own copy
// of its picture: the loader prepares pictures in place once per entry, so
// two entries sharing one picture would convert it twice.
struct ImageSetFiles {
  Bytes table;
  Bytes data;
};
ImageSetFiles BuildImageSetPair(std::span<const SetPicture> pictures);
// The single-file packaging: u16 count, the entries, the pictures, offsets
// counted from the file's start.
Bytes BuildImageSetSingle(std::span<const SetPicture> pictures);

// An uncompressed 24-bit TGA: the 18-byte header, then blue, green, red
// for every pixel, bottom row first. `pixels` runs top row first.
Bytes EncodeTga(u32 width, u32 height, std::span<const Rgb> pixels);

// An animation list: one decimal number a line.
std::string EncodeAnimationList(std::span<const u8> values);

}  // namespace velqara::content
