/*
 * Builds and reads the interface's binary files. Indexed files and icon tables put a u16 count and
 * u32 offsets from the file start before their entries. PackLzo wraps LZO1X output with its packed
 * and unpacked sizes. Pictures are plain bitmaps (width in bytes, height, u16 pixels) or run
 * bitmaps whose rows are segments of shown and skipped pixels, and each has a decoder that
 * reverses its encoder.
 */
#include "content/ui_files.h"

#include <lzo/lzo1x.h>

#include <stdexcept>
#include <string>

#include "ui/base/file_services.h"

namespace velqara::content {
namespace {

constexpr u32 kMaxSegmentPixels = 127;  // a segment's lengths are bytes in a u8, kept even

// An empty opaque plane means every pixel is opaque, so only a filled plane must match the size.
void CheckPicture(const UiPicture& p, bool withMask) {
  if (p.width == 0 || p.height == 0) throw std::invalid_argument("an interface picture needs a width and a height");
  if (p.width * 2 > 0xFFFF || p.height > 0xFFFF)
    throw std::invalid_argument("an interface picture is at most 32767 pixels wide and 65535 rows high");
  const std::size_t n = static_cast<std::size_t>(p.width) * p.height;
  if (p.pixels.size() != n) throw std::invalid_argument("pixel count does not match width x height");
  if (withMask && !p.opaque.empty() && p.opaque.size() != n)
    throw std::invalid_argument("opacity count does not match width x height");
}

}  // namespace

Bytes BuildIndexedFile(std::span<const Bytes> entries) {
  if (entries.empty() || entries.size() > 0xFFFF) throw std::invalid_argument("an indexed file holds 1 to 65535 entries");
  ByteWriter out;
  out.u16v(static_cast<u16>(entries.size()));
  // The first entry follows the count and offset table, at 2 + 4 x entries. Entries of 3 and 5
  // bytes get offsets 10 and 13 in an 18-byte file.
  u64 at = 2 + 4 * static_cast<u64>(entries.size());
  for (const Bytes& e : entries) {
    // Only each entry's start must fit 32 bits.
    if (at > 0xFFFFFFFFu) throw std::invalid_argument("an indexed file is smaller than 4 GiB");
    out.u32v(static_cast<u32>(at));
    at += e.size();
  }
  for (const Bytes& e : entries) out.bytes(e);
  return out.take();
}

std::vector<Bytes> SplitIndexedFile(ByteSpan file) {
  u16 count = 0;
  if (!ReadU16(file, 0, count)) throw std::invalid_argument("an indexed file starts with its entry count");
  std::vector<Bytes> entries;
  for (u32 i = 0; i < count; ++i) {
    const auto entry = FindIndexedEntry(file, i);
    if (!entry) throw std::invalid_argument("entry " + std::to_string(i) + " does not lie inside the file");
    entries.emplace_back(entry->begin(), entry->end());
  }
  return entries;
}

Bytes PackLzo(std::span<const u8> data, bool best) {
  if (lzo_init() != LZO_E_OK) throw std::runtime_error("the LZO library does not start");
  if (data.size() > 0x7FFFFFFFu) throw std::invalid_argument("an LZO file holds less than 2 GiB");
  // The worst case of LZO1X: the data plus a sixteenth, 64 and 3 bytes.
  Bytes packed(data.size() + data.size() / 16 + 64 + 3);
  std::vector<u8> work(best ? LZO1X_999_MEM_COMPRESS : LZO1X_1_MEM_COMPRESS);
  lzo_uint packedSize = packed.size();
  const int rc = best ? lzo1x_999_compress(data.data(), data.size(), packed.data(), &packedSize, work.data())
                      : lzo1x_1_compress(data.data(), data.size(), packed.data(), &packedSize, work.data());
  if (rc != LZO_E_OK) throw std::runtime_error("LZO compression failed");
  ByteWriter out;
  // The header is the packed size, then the unpacked size, each a u32, then the packed bytes.
  out.u32v(static_cast<u32>(packedSize));
  out.u32v(static_cast<u32>(data.size()));
  out.bytes(std::span<const u8>(packed.data(), packedSize));
  return out.take();
}

Bytes EncodeUiBitmap(const UiPicture& picture) {
  CheckPicture(picture, false);
  ByteWriter out;
  // Any opaque plane is ignored here; every pixel is written.
  out.u16v(static_cast<u16>(picture.width * 2));
  out.u16v(static_cast<u16>(picture.height));
  for (u16 p : picture.pixels) out.u16v(p);
  return out.take();
}

Bytes EncodeUiRunBitmap(const UiPicture& picture) {
  CheckPicture(picture, true);
  const auto opaqueAt = [&](std::size_t i) { return picture.opaque.empty() || picture.opaque[i] != 0; };
  ByteWriter out;
  out.u16v(static_cast<u16>(picture.width * 2));
  out.u16v(static_cast<u16>(picture.height));
  for (u32 y = 0; y < picture.height; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * picture.width;
    u32 x = 0;
    while (x < picture.width) {
      // Opaque pixels fill a segment up to 127, which is 254 bytes in its count. The transparent
      // run after them also stops at 127, so a long clear stretch continues in segments with no
      // shown pixels.
      u32 shown = 0;
      while (x + shown < picture.width && shown < kMaxSegmentPixels && opaqueAt(row + x + shown)) ++shown;
      u32 skipped = 0;
      // A segment that filled up with opaque pixels ends there; the next
      // one goes on with them.
      if (shown < kMaxSegmentPixels)
        while (x + shown + skipped < picture.width && skipped < kMaxSegmentPixels &&
               !opaqueAt(row + x + shown + skipped))
          ++skipped;
      // Counts are in bytes. A 5-pixel row opaque, opaque, clear, clear, opaque writes 04, two
      // pixels, 04, then 02, one pixel, 00. A segment is never empty, since a zero shown count
      // means a clear pixel follows.
      out.u8v(static_cast<u8>(shown * 2));
      for (u32 i = 0; i < shown; ++i) out.u16v(picture.pixels[row + x + i]);
      out.u8v(static_cast<u8>(skipped * 2));
      x += shown + skipped;
    }
  }
  return out.take();
}

UiPicture DecodeUiBitmap(ByteSpan bitmap) {
  u16 widthBytes = 0, height = 0;
  if (!ReadU16(bitmap, 0, widthBytes) || !ReadU16(bitmap, 2, height))
    throw std::invalid_argument("a UI bitmap starts with its width and height");
  // An odd byte count cannot hold whole pixels; bytes past the pixels are not read.
  if (widthBytes % 2) throw std::invalid_argument("a UI bitmap's width in bytes is even");
  UiPicture p;
  p.width = widthBytes / 2u;
  p.height = height;
  const std::size_t n = static_cast<std::size_t>(p.width) * p.height;
  if (!InBounds(bitmap.size(), 4, n * 2)) throw std::invalid_argument("the bitmap's pixels are cut short");
  p.pixels.resize(n);
  for (std::size_t i = 0; i < n; ++i) p.pixels[i] = LoadU16(bitmap.data() + 4 + 2 * i);
  return p;
}

UiPicture DecodeUiRunBitmap(ByteSpan run) {
  u16 widthBytes = 0, height = 0;
  if (!ReadU16(run, 0, widthBytes) || !ReadU16(run, 2, height))
    throw std::invalid_argument("a UI run bitmap starts with its width and height");
  if (widthBytes % 2) throw std::invalid_argument("a UI run bitmap's width in bytes is even");
  UiPicture p;
  p.width = widthBytes / 2u;
  p.height = height;
  const std::size_t n = static_cast<std::size_t>(p.width) * p.height;
  // Every segment takes at least its two count bytes and covers at most
  // 255 pixels: a picture larger than that is cut short, whatever its
  // header says, and is refused before anything is allocated for it.
  if (n > (run.size() / 2) * 255) throw std::invalid_argument("the run bitmap's rows are cut short");
  // Both planes start at 0, so skipped pixels stay transparent with pixel value 0.
  p.pixels.assign(n, 0);
  p.opaque.assign(n, 0);
  std::size_t at = 4;
  for (u32 y = 0; y < height; ++y) {
    u32 done = 0;  // bytes of the row
    // Counts must be even and stay inside the row, so each row ends exactly at widthBytes.
    while (done < widthBytes) {
      u8 shown = 0, skipped = 0;
      if (!ReadU8(run, at, shown)) throw std::invalid_argument("row " + std::to_string(y) + " is cut short");
      if (shown % 2 || done + shown > widthBytes)
        throw std::invalid_argument("a segment of row " + std::to_string(y) + " runs past the row");
      if (!InBounds(run.size(), at + 1, shown)) throw std::invalid_argument("row " + std::to_string(y) + " is cut short");
      const std::size_t first = static_cast<std::size_t>(y) * p.width + done / 2;
      for (u32 i = 0; i < shown / 2u; ++i) {
        p.pixels[first + i] = LoadU16(run.data() + at + 1 + 2 * i);
        p.opaque[first + i] = 1;
      }
      at += 1 + shown;
      if (!ReadU8(run, at, skipped)) throw std::invalid_argument("row " + std::to_string(y) + " is cut short");
      if (skipped % 2 || done + shown + skipped > widthBytes)
        throw std::invalid_argument("a segment of row " + std::to_string(y) + " runs past the row");
      at += 1;
      done += shown + skipped;
      // An empty segment would leave done unchanged and loop forever.
      if (shown == 0 && skipped == 0) throw std::invalid_argument("an empty segment in row " + std::to_string(y));
    }
  }
  return p;
}

Bytes BuildIconTable(std::span<const IconFileEntry> icons) {
  if (icons.size() > 0xFFFF) throw std::invalid_argument("an icon table holds at most 65535 icons");
  ByteWriter out;
  out.u16v(static_cast<u16>(icons.size()));
  std::vector<Bytes> entries;
  for (const IconFileEntry& icon : icons) {
    u16 widthBytes = 0, height = 0;
    if (!ReadU16(icon.image, 0, widthBytes) || !ReadU16(icon.image, 2, height))
      throw std::invalid_argument("an icon's image starts with its width and height");
    ByteWriter e;
    e.u16v(icon.x);
    e.u16v(icon.y);
    e.bytes(icon.image);
    // The image would read as a plain bitmap when the bytes after its 4-byte header equal width in
    // bytes x height.
    const std::size_t data = icon.image.size() - 4;
    const bool readAsBitmap = data == static_cast<std::size_t>(widthBytes) * height;
    // A run bitmap of that size gets one extra 0 byte, so its length no longer matches; a plain
    // bitmap must match.
    if (icon.runBitmap && readAsBitmap) e.u8v(0);
    if (!icon.runBitmap && !readAsBitmap) throw std::invalid_argument("a UI bitmap holds width x height bytes of pixels");
    entries.push_back(e.take());
  }
  // Entries are built first because the offsets need their sizes. count+1 offsets are written, the
  // last marking the end of the data, so one 12-byte entry gives offsets 10 and 22 in a 22-byte
  // file.
  u64 at = 2 + 4 * (static_cast<u64>(icons.size()) + 1);
  for (std::size_t i = 0; i <= entries.size(); ++i) {
    if (at > 0xFFFFFFFFu) throw std::invalid_argument("an icon table is smaller than 4 GiB");
    out.u32v(static_cast<u32>(at));
    if (i < entries.size()) at += entries[i].size();
  }
  for (const Bytes& e : entries) out.bytes(e);
  return out.take();
}

}  // namespace velqara::content
