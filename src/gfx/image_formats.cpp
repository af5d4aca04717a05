/*
 * Loads image sets and prepares their pictures in place for the display's pixel layout, and
 * decodes the other picture formats: sprite, plain and story headers, 24-bit TGA, interface
 * bitmaps and animation lists. A load clears the set, reads or adopts the blocks, then
 * PrepareImageSet walks the table once and PrepareEntry converts each entry's palette or pixels.
 * Only after that is `ready` set, and Picture checks it before handing out any bytes. Each reader
 * measures its span first and converts only what fits, so a short file shrinks the work instead of
 * widening it.
 */
#include "gfx/image_formats.h"

#include <algorithm>

#include "core/numbered_file.h"
#include "gfx/blend_tables.h"

namespace velqara {
namespace {

bool HasBytes(std::size_t size, std::size_t at, std::size_t count) { return InBounds(size, at, count); }

// Rewrites `count` stored 555 pixels as 565 in place, two bytes each; callers have already capped
// count by the bytes available.
void ConvertPixelsTo565(u8* p, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i, p += 2) StoreU16(p, Convert555To565(LoadU16(p)));
}

// Zeroes the last shadowCount palette entries; 0 or more than 256 leaves the palette alone. With
// shadowCount 4, entries 252 to 255 (bytes 504 to 511) become 0.
void ClearShadowEntries(u8* palette, u32 shadowCount) {
  if (shadowCount < 1 || shadowCount > 256) return;
  for (u32 i = 256 - shadowCount; i < 256; ++i) StoreU16(palette + 2 * i, 0);
}

// One entry's picture, prepared in place.
void PrepareEntry(std::span<u8> data, u32 entry, u32 layoutCode, u32 shadowCount) {
  const std::size_t size = data.size();
  // Plain pictures stay as stored for 555. For 565 their pixels are converted, capped by the bytes
  // after the 4-byte header: with at 100 in a 120-byte block, room is (120 - 100 - 4) / 2 = 8
  // pixels, whatever width x height says.
  if (entry & kPlainPictureBit) {
    if (layoutCode == kLayout555) return;
    const std::size_t at = entry & ~kPlainPictureBit;
    if (!HasBytes(size, at, 4)) return;
    const u64 pixels = static_cast<u64>(LoadU16(&data[at])) * LoadU16(&data[at + 2]);
    const u64 room = (size - at - 4) / 2;
    ConvertPixelsTo565(data.data() + at + 4, static_cast<std::size_t>(std::min(pixels, room)));
    return;
  }
  const std::size_t at = entry;
  if (!HasBytes(size, at, 2)) return;
  // A picture starting with "N@" is a palette record, converted from its colour triples rather
  // than from 555 pixels.
  if (data[at] == 'N' && data[at + 1] == '@') {
    ConvertPaletteRecord(data.subspan(at), layoutCode);
    return;
  }
  if (!HasBytes(size, at, kPaletteBytes)) return;
  u8* palette = data.data() + at;
  // Conversion starts at byte 2, so entry 0 is left as stored here, unlike PrepareSprite, which
  // converts all 256; the shadow entries are cleared for both layouts.
  if (layoutCode != kLayout555) ConvertPixelsTo565(palette + 2, 255);
  ClearShadowEntries(palette, shadowCount);
}

}  // namespace

// ------------------------------------------------------------------ ImageSet

u32 ImageSet::Count() const {
  // A single file's count is capped by the entries that fit after the u16: a 10-byte file claiming
  // 5 entries gives (10 - 2) / 4 = 2.
  if (single) {
    u16 n = 0;
    if (!ReadU16(data, 0, n)) return 0;
    return static_cast<u32>(std::min<std::size_t>(n, (data.size() - 2) / 4));
  }
  // Each 4 bytes of the table file is one entry; a trailing partial entry is ignored.
  return static_cast<u32>(table.size() / 4);
}

// Single-file entries start at byte 2, after the count; checking against Count first keeps k
// within whole entries.
std::optional<u32> ImageSet::Entry(u32 k) const {
  if (k >= Count()) return std::nullopt;
  u32 e = 0;
  if (single ? !ReadU32(data, 2 + 4 * static_cast<std::size_t>(k), e)
             : !ReadU32(table, 4 * static_cast<std::size_t>(k), e))
    return std::nullopt;
  return e;
}

ByteSpan ImageSet::Picture(u32 k, bool* plain) const {
  const auto e = Entry(k);
  // Nothing is handed out before preparation has finished, since unprepared pixels are still in
  // the file's layout.
  if (!e || !ready) return {};
  const bool isPlain = (*e & kPlainPictureBit) != 0;
  if (plain) *plain = isPlain;
  // The offset is measured from the start of the data block; for a single file that is the file's
  // own start, count and table included.
  const std::size_t at = isPlain ? (*e & ~kPlainPictureBit) : *e;
  if (at >= data.size()) return {};
  return ByteSpan(data).subspan(at);
}

void ImageSet::Clear() {
  // Swapping with empty vectors releases the blocks' memory, not only their contents.
  std::vector<u8>().swap(table);
  std::vector<u8>().swap(data);
  single = false;
  ready = false;
}

ImageSetLoad LoadImageSetPair(ImageSet& set, std::string_view dataName, std::string_view tableName,
                              u32 layoutCode, u32 shadowCount) {
  set.Clear();
  // Both files are read before either is checked, and a missing data file is reported even when
  // the table is missing too; in both cases the set stays as Clear left it.
  auto data = ReadDataFile(dataName);
  auto table = ReadDataFile(tableName);
  if (!data) return ImageSetLoad::NoData;
  if (!table) return ImageSetLoad::NoTable;
  AdoptImageSet(set, std::move(*table), std::move(*data), layoutCode, shadowCount);
  return ImageSetLoad::Ok;
}

bool LoadImageSetSingle(ImageSet& set, std::string_view name, u32 layoutCode, u32 shadowCount) {
  set.Clear();
  auto file = ReadDataFile(name);
  if (!file) return false;
  AdoptImageSetSingle(set, std::move(*file), layoutCode, shadowCount);
  return true;
}

void AdoptImageSet(ImageSet& set, std::vector<u8> table, std::vector<u8> data, u32 layoutCode,
                   u32 shadowCount) {
  // Clearing first drops any previous blocks and resets `single`, so an earlier single-file set
  // cannot carry its mode into this one.
  set.Clear();
  set.table = std::move(table);
  set.data = std::move(data);
  PrepareImageSet(set.table, set.data, static_cast<u32>(set.table.size()), layoutCode, shadowCount);
  set.ready = true;
}

void AdoptImageSetSingle(ImageSet& set, std::vector<u8> file, u32 layoutCode, u32 shadowCount) {
  set.Clear();
  // `single` must be set before Count so the count is read from the file's first two bytes.
  set.single = true;
  set.data = std::move(file);
  const u32 count = set.Count();
  // A file shorter than 2 bytes skips preparation and is still marked ready.
  if (set.data.size() >= 2)
    PrepareImageSet(ByteSpan(set.data).subspan(2), set.data, 4 * count, layoutCode, shadowCount);
  set.ready = true;
}

// -------------------------------------------------------------- preparation

void PrepareImageSet(ByteSpan table, std::span<u8> data, u32 tableBytes, u32 layoutCode,
                     u32 shadowCount) {
  // Only whole entries inside both the stated size and the span are walked: tableBytes 10 with a
  // 12-byte table gives 2. A second run would convert pixels that are already 565.
  const std::size_t entries = std::min<std::size_t>(tableBytes, table.size()) / 4;
  for (std::size_t k = 0; k < entries; ++k) {
    // Read each entry just before its picture: a picture may overlap the
    // table of a single-file set.
    const u32 entry = LoadU32(table.data() + 4 * k);
    PrepareEntry(data, entry, layoutCode, shadowCount);
  }
}

void PrepareSprite(std::span<u8> sprite, u32 layoutCode, u32 shadowCount) {
  // A sprite shorter than its 512-byte palette is left untouched.
  if (sprite.size() < kPaletteBytes) return;
  if (layoutCode != kLayout555) ConvertPixelsTo565(sprite.data(), 256);
  ClearShadowEntries(sprite.data(), shadowCount);
}

bool IsPaletteRecord(ByteSpan picture) {
  return picture.size() >= 2 && picture[0] == 'N' && picture[1] == '@';
}

bool ConvertPaletteRecord(std::span<u8> record, u32 layoutCode) {
  // Needs the 2 magic bytes plus 768 triple bytes; the magic itself is not checked here,
  // IsPaletteRecord does that.
  if (record.size() < kPaletteRecordBytes) return false;
  u8* p = record.data() + 2;
  // Forward is safe in place: pixel i is written at 2i, after triple i at 3i
  // has been read, and before any later triple.
  for (std::size_t i = 0; i < 256; ++i) {
    const u8 r = p[3 * i], g = p[3 * i + 1], b = p[3 * i + 2];
    StoreU16(p + 2 * i, PackRgb(layoutCode, r, g, b));
  }
  return true;
}

void ConvertPictureRecords(ByteSpan table, std::span<u8> data, u32 tableBytes) {
  const u32 layout = CurrentSpriteLayoutCode();
  // An empty table with size 0 means the data block is one record by itself.
  if (table.empty() && tableBytes == 0) {
    ConvertPaletteRecord(data, layout);
    return;
  }
  const std::size_t entries = std::min<std::size_t>(tableBytes, table.size()) / 4;
  for (std::size_t k = 0; k < entries; ++k) {
    const u32 at = LoadU32(table.data() + 4 * k);
    // Offsets past the data block are skipped; the others are converted without a magic check.
    if (at < data.size()) ConvertPaletteRecord(data.subspan(at), layout);
  }
}

// ------------------------------------------------------------------ headers

std::optional<SpriteHeader> ReadSpriteHeader(ByteSpan s, bool compact) {
  SpriteHeader h;
  // Both headers follow the 512-byte palette; the compact one has no hot-spot offsets, so its
  // marker, width and height sit four bytes earlier and its stream starts at 517 instead of 521.
  if (compact) {
    if (s.size() < kCompactSpriteHeaderBytes) return std::nullopt;
    h.marker = s[512];
    h.width = LoadU16(&s[513]);
    h.height = LoadU16(&s[515]);
    h.streamStart = kCompactSpriteHeaderBytes;
  } else {
    if (s.size() < kSpriteHeaderBytes) return std::nullopt;
    h.xOffset = LoadU16(&s[512]);
    h.yOffset = LoadU16(&s[514]);
    h.marker = s[516];
    h.width = LoadU16(&s[517]);
    h.height = LoadU16(&s[519]);
    h.streamStart = kSpriteHeaderBytes;
  }
  return h;
}

std::optional<PlainPictureHeader> ReadPlainPictureHeader(ByteSpan p) {
  if (p.size() < 4) return std::nullopt;
  return PlainPictureHeader{LoadU16(&p[0]), LoadU16(&p[2])};
}

std::optional<StoryPictureHeader> ReadStoryPictureHeader(ByteSpan p) {
  if (p.size() < kStoryPictureHeaderBytes) return std::nullopt;
  StoryPictureHeader h;
  h.coding = p[770];
  h.xOffset = LoadU16(&p[796]);
  h.yOffset = LoadU16(&p[798]);
  h.width = LoadU16(&p[800]);
  h.height = LoadU16(&p[802]);
  return h;
}

bool PrepareStoryPicture(std::span<u8> picture, u32 layoutCode) {
  return ConvertPaletteRecord(picture, layoutCode);
}

// ---------------------------------------------------------------------- TGA

bool DecodeTga(ByteSpan file, std::span<u8> out, u8 keyBlue, u8 keyGreen, u8 keyRed,
               u32 layoutCode) {
  if (file.size() < 18) return false;
  const u32 width = LoadU16(&file[12]);
  const u32 height = LoadU16(&file[14]);
  const u64 pixels = static_cast<u64>(width) * height;
  // The pixel count is 64-bit so width x height x 3 cannot wrap; the subtraction is safe after the
  // 18-byte check.
  if (file.size() - 18 < pixels * 3) return false;
  if (out.size() < 4 + pixels * 2) return false;
  StoreU16(&out[0], static_cast<u16>(width));
  StoreU16(&out[2], static_cast<u16>(height));
  // The key is built in the same blue, green, red byte order as each stored pixel, so one
  // comparison tests all three channels.
  const u32 key = static_cast<u32>(keyBlue) | static_cast<u32>(keyGreen) << 8 | static_cast<u32>(keyRed) << 16;
  // Stored rows run bottom to top: stored row (height - 1 - r) is output row r.
  for (u32 r = 0; r < height; ++r) {
    const u8* src = file.data() + 18 + static_cast<std::size_t>(height - 1 - r) * width * 3;
    u8* dst = out.data() + 4 + static_cast<std::size_t>(r) * width * 2;
    for (u32 c = 0; c < width; ++c) {
      const u8 b = src[3 * c], g = src[3 * c + 1], red = src[3 * c + 2];
      const u32 stored = static_cast<u32>(b) | static_cast<u32>(g) << 8 | static_cast<u32>(red) << 16;
      u16 pixel = 0;
      // 0 is the transparent pixel, so a non-key colour dark enough to pack to 0 in every channel,
      // black among them, is stored as 1 to stay visible.
      if (stored != key) {
        pixel = PackRgb(layoutCode, red, g, b);
        if (pixel == 0) pixel = 1;
      }
      StoreU16(dst + 2 * c, pixel);
    }
  }
  return true;
}

// ------------------------------------------------------- interface bitmaps

void ConvertUiBitmapTo555(std::span<u8> bitmap) {
  if (bitmap.size() < 4) return;
  // The width is in bytes, so pixels = width x height / 2: a 20-byte-wide, 3-row bitmap holds 30,
  // capped by what follows the 4-byte header.
  const u64 pixels = static_cast<u64>(LoadU16(&bitmap[0])) * LoadU16(&bitmap[2]) / 2;
  const u64 room = (bitmap.size() - 4) / 2;
  u8* p = bitmap.data() + 4;
  for (u64 i = 0; i < std::min(pixels, room); ++i, p += 2) StoreU16(p, Convert565To555(LoadU16(p)));
}

void ConvertUiRunBitmapTo555(std::span<u8> rb) {
  if (rb.size() < 4) return;
  // The header gives the row width in bytes and the row count. Segments are read until their byte
  // counts reach rowBytes; one that would pass it, or run off the block, ends the whole walk.
  const u32 rowBytes = LoadU16(&rb[0]);
  const u32 rows = LoadU16(&rb[2]);
  std::size_t at = 4;
  for (u32 r = 0; r < rows; ++r) {
    u32 done = 0;
    while (done < rowBytes) {
      // A segment: opaque length, the opaque pixels, skip length.
      if (at >= rb.size()) return;
      const u32 opaque = rb[at++];
      if (!InBounds(rb.size(), at, opaque) || done + opaque > rowBytes) return;
      // Opaque lengths are in bytes and pixels are converted two bytes at a time, so an odd
      // trailing byte is left as stored.
      for (u32 i = 0; i + 1 < opaque; i += 2) StoreU16(&rb[at + i], Convert565To555(LoadU16(&rb[at + i])));
      at += opaque;
      done += opaque;
      if (at >= rb.size()) return;
      const u32 skip = rb[at++];
      if (done + skip > rowBytes) return;
      done += skip;
    }
  }
}

// ---------------------------------------------------------- animation lists

std::vector<u8> ParseAnimationList(ByteSpan text, u32 lineCount) {
  std::vector<u8> values;
  std::size_t at = 0;
  for (u32 line = 0; line < lineCount; ++line) {
    if (at >= text.size()) {
      values.push_back(0);  // a line missing at the end
      continue;
    }
    // One line as a 512-byte line buffer takes it: up to 511 characters, or
    // up to and including the line feed.
    const std::size_t start = at;
    // A line longer than 511 characters is cut there, and the rest of it is read as the next line.
    while (at < text.size() && at - start < 511) {
      if (text[at++] == '\n') break;
    }
    const ByteSpan l = text.subspan(start, at - start);
    // A comment line still uses up one of the lineCount lines but adds no value, so the result can
    // hold fewer than lineCount numbers.
    if (!l.empty() && l[0] == ';') continue;
    std::size_t i = 0;
    while (i < l.size() && (l[i] == ' ' || l[i] == '\t')) ++i;
    bool negative = false;
    if (i < l.size() && (l[i] == '-' || l[i] == '+')) negative = l[i++] == '-';
    u32 value = 0;
    for (; i < l.size() && l[i] >= '0' && l[i] <= '9'; ++i) value = value * 10 + (l[i] - '0');
    // Values wrap to a byte: "-1" gives 255 and "300" gives 44; a line with no digits gives 0.
    values.push_back(static_cast<u8>(negative ? 0u - value : value));
  }
  return values;
}

std::optional<std::vector<u8>> ReadAnimationList(std::string_view name, u32 lineCount) {
  auto text = ReadDataFile(name);
  if (!text) return std::nullopt;
  return ParseAnimationList(*text, lineCount);
}

}  // namespace velqara
