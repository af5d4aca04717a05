/*
 * Encodes the picture formats. Palette and compact sprites share a palette block, a run marker and
 * an index stream coded by ByteWriter::runCoded; the marker is chosen from index counts unless the
 * caller gives one. Image sets pack already encoded pictures behind a table of u32 offsets whose
 * bit 31 flags plain pictures. CheckSize guards each pixel writer before any byte is written.
 */
#include "content/images.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "gfx/image_formats.h"

namespace velqara::content {
namespace {

constexpr u32 kShortestRun = 3;  // a run costs 3 bytes: from 3 equal pixels on it is no longer

void CheckSize(u32 width, u32 height, std::size_t pixels, const char* what) {
  if (width > 0xFFFF || height > 0xFFFF)
    throw std::invalid_argument(std::string(what) + ": width and height must fit in 16 bits");
  // Both sides are checked first, so the product here never exceeds 0xFFFF * 0xFFFF.
  if (pixels != static_cast<std::size_t>(width) * height)
    throw std::invalid_argument(std::string(what) + ": pixel count does not match width x height");
}

void PutPalette(ByteWriter& out, const Palette555& palette) {
  for (u16 p : palette) out.u16v(p);
}

}  // namespace

Palette555 PaletteFromRgb(std::span<const Rgb> colours) {
  if (colours.size() > 256) throw std::invalid_argument("a palette holds at most 256 colours");
  Palette555 p{};
  for (std::size_t i = 0; i < colours.size(); ++i) p[i] = To555(colours[i]);
  return p;
}

u16 EncodeHotSpot(i32 v) {
  if (v >= 0) {
    // Stored values from kHotSpotBias up mean a point before the edge, so an offset inside the
    // picture must stay below it.
    if (v >= static_cast<i32>(kHotSpotBias))
      throw std::invalid_argument("hot spot more than 4999 pixels inside the picture");
    return static_cast<u16>(v);
  }
  // A point before the edge is stored as bias minus v: with the bias of 5000, v = -3 stores 5003.
  // Below -60535 the value no longer fits 16 bits.
  const i64 stored = static_cast<i64>(kHotSpotBias) - v;
  if (stored > 0xFFFF) throw std::invalid_argument("hot spot too far before the picture");
  return static_cast<u16>(stored);
}

u8 ChooseRunMarker(std::span<const u8> indices) {
  std::array<std::size_t, 256> uses{};
  for (u8 i : indices) ++uses[i];
  // Searching downward returns the highest unused index, so a picture using 0..254 gets 255.
  for (u32 i = 255; i >= 1; --i)
    if (uses[i] == 0) return static_cast<u8>(i);
  // This is reached only when indices 1..255 are all used.
  if (uses[0] == 0) return 0;
  u32 best = 1;
  for (u32 i = 2; i < 256; ++i)
    if (uses[i] < uses[best]) best = i;
  return static_cast<u8>(best);
}

Bytes EncodeIndexStream(std::span<const u8> indices, u8 marker) {
  ByteWriter out;
  // With marker 9, the indices 5 5 5 5 7 9 become 9 4 5, then 7, then 9 1 9.
  out.runCoded(indices, marker, kShortestRun);
  return out.take();
}

Bytes EncodePaletteSprite(const IndexedImage& image, const Palette555& palette, i32 hotX, i32 hotY,
                          std::optional<u8> marker) {
  CheckSize(image.width, image.height, image.pixels.size(), "palette sprite");
  // value_or takes its argument eagerly, so the index counts are made even when a marker is given.
  const u8 m = marker.value_or(ChooseRunMarker(image.pixels));
  ByteWriter out;
  // The 512 palette bytes come first; CheckSize has ensured that width and height fit their u16
  // fields.
  PutPalette(out, palette);
  out.u16v(EncodeHotSpot(hotX));
  out.u16v(EncodeHotSpot(hotY));
  out.u8v(m);
  out.u16v(static_cast<u16>(image.width));
  out.u16v(static_cast<u16>(image.height));
  out.bytes(EncodeIndexStream(image.pixels, m));
  return out.take();
}

Bytes EncodeCompactSprite(const IndexedImage& image, const Palette555& palette, std::optional<u8> marker) {
  CheckSize(image.width, image.height, image.pixels.size(), "compact sprite");
  const u8 m = marker.value_or(ChooseRunMarker(image.pixels));
  ByteWriter out;
  PutPalette(out, palette);
  out.u8v(m);
  out.u16v(static_cast<u16>(image.width));
  out.u16v(static_cast<u16>(image.height));
  out.bytes(EncodeIndexStream(image.pixels, m));
  return out.take();
}

Bytes EncodePlainPicture(u32 width, u32 height, std::span<const u16> pixels555) {
  CheckSize(width, height, pixels555.size(), "plain picture");
  ByteWriter out;
  out.u16v(static_cast<u16>(width));
  out.u16v(static_cast<u16>(height));
  for (u16 p : pixels555) out.u16v(p);
  return out.take();
}

namespace {

u32 EntryFor(const SetPicture& p, std::size_t offset) {
  // Offsets are limited to 31 bits because bit 31 of an entry flags a plain picture.
  if (offset > 0x7FFFFFFFu) throw std::invalid_argument("image set larger than 2 GiB");
  return static_cast<u32>(offset) | (p.plain ? kPlainPictureBit : 0u);
}

}  // namespace

ImageSetFiles BuildImageSetPair(std::span<const SetPicture> pictures) {
  ByteWriter table, data;
  for (const SetPicture& p : pictures) {
    // Pair entries count from the data file's start, so the first picture sits at 0.
    table.u32v(EntryFor(p, data.size()));
    data.bytes(p.bytes);
  }
  return {table.take(), data.take()};
}

Bytes BuildImageSetSingle(std::span<const SetPicture> pictures) {
  if (pictures.size() > 0xFFFF) throw std::invalid_argument("a single-file image set holds at most 65535 pictures");
  ByteWriter out;
  out.u16v(static_cast<u16>(pictures.size()));
  // Pictures start after the count and the table: with 3 pictures, the first sits at 2 + 12 = 14.
  std::size_t at = 2 + 4 * pictures.size();
  for (const SetPicture& p : pictures) {
    out.u32v(EntryFor(p, at));
    at += p.bytes.size();
  }
  for (const SetPicture& p : pictures) out.bytes(p.bytes);
  return out.take();
}

Bytes EncodeTga(u32 width, u32 height, std::span<const Rgb> pixels) {
  CheckSize(width, height, pixels.size(), "TGA");
  ByteWriter out;
  out.u8v(0);  // no image id
  out.u8v(0);  // no colour map
  out.u8v(2);  // uncompressed true colour
  out.zeros(5);  // colour map description
  out.u16v(0);  // x origin
  out.u16v(0);  // y origin
  out.u16v(static_cast<u16>(width));
  out.u16v(static_cast<u16>(height));
  out.u8v(24);
  out.u8v(0);  // origin at the bottom left, no alpha bits
  // Counting r down with r-- > 0 writes the bottom row first and does nothing for height 0, with
  // no unsigned wrap.
  for (u32 r = height; r-- > 0;) {
    for (u32 c = 0; c < width; ++c) {
      const Rgb& p = pixels[static_cast<std::size_t>(r) * width + c];
      out.u8v(p.b);
      out.u8v(p.g);
      out.u8v(p.r);
    }
  }
  return out.take();
}

std::string EncodeAnimationList(std::span<const u8> values) {
  std::string text;
  for (u8 v : values) {
    // A u8 promotes to int here, so 7 is written as "7" rather than as a character; each line ends
    // in CR LF.
    text += std::to_string(v);
    text += "\r\n";
  }
  return text;
}

}  // namespace velqara::content
