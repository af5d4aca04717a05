/*
 * Draws palette sprites, plain pictures and rectangles into 16-bit pixel memory, with writes
 * confined to the block set by SetSpriteBlock. Each palette-sprite entry point builds one pixel
 * rule (opaque, half, saturating add, scaled add, alpha or shadow) and hands it to WalkSprite.
 * WalkSprite decodes the index stream and calls the rule's Pixel for single pixels and Run for
 * repeated ones. Plain pictures go row by row through WalkPlainPicture, and rectangles through
 * WalkRect. Rules that need the scale or add tables check TablesReady first, and every Channels
 * reflects the layout current at the call.
 */
#include "gfx/sprite.h"

#include <algorithm>
#include <array>
#include <memory>
#include <bit>
#include <vector>
#include <cstring>

#include "gfx/blend_tables.h"
#include "gfx/image_formats.h"
#include "gfx/sprite_detail.h"

namespace velqara {
using namespace spritedetail;
namespace {

// Compilation fails on any other byte order; the palette pixels are stored little-endian and
// WalkSprite reads them in place from the sprite bytes.
static_assert(std::endian::native == std::endian::little, "palettes are read as stored");

// ----------------------------------------------------------- pixel rules

struct Opaque {
  // Every rule offers Pixel for one stream pixel and Run for n copies of one colour; the third
  // argument is the palette index, which only Shadowed looks at.
  void Pixel(u16& d, u16 s, u8) const { d = s; }
  void Run(u16* d, u32 n, u16 s, u8) const { FillPixels(d, n, s); }
};

struct Half {
  u16 hm, low;
  explicit Half(const Channels& c) : hm(c.halfMask), low(c.lowBits) {}
  void Pixel(u16& d, u16 s, u8) const {
    // hm keeps each channel's bits that survive a shift down by one, and low is each channel's
    // lowest bit. Example with one 5-bit channel, source 5 and destination 3: 2 + 1 + (5 & 3 & 1 =
    // 1) gives 4, the mean. Source 5 and destination 4 give 2 + 2 + 0 = 4, the mean rounded down.
    d = static_cast<u16>(((s >> 1) & hm) + ((d >> 1) & hm) + (s & d & low));
  }
  void Run(u16* d, u32 n, u16 s, u8 i) const {
    for (u32 k = 0; k < n; ++k) Pixel(d[k], s, i);
  }
};

struct Add {
  // r, g and b are the channel masks, so each sum stays aligned to its channel and min against the
  // mask clamps it. Example: a 5-bit blue of 20 plus 15 gives 35, stored as 31. A red sum that
  // carries past bit 15 is clamped to the red mask before the cast.
  u32 r, g, b;
  explicit Add(const Channels& c) : r(c.mask[0]), g(c.mask[1]), b(c.mask[2]) {}
  void Pixel(u16& d, u16 s, u8) const {
    // Each channel's sum saturates at the channel's full value.
    const u32 sr = std::min<u32>((s & r) + (d & r), r);
    const u32 sg = std::min<u32>((s & g) + (d & g), g);
    const u32 sb = std::min<u32>((s & b) + (d & b), b);
    d = static_cast<u16>(sr | sg | sb);
  }
  void Run(u16* d, u32 n, u16 s, u8 i) const {
    for (u32 k = 0; k < n; ++k) Pixel(d[k], s, i);
  }
};

// The colour's channels scaled by row L, added to the destination through
// the saturating add tables.
struct AddLevel {
  // A reference, so the Channels passed in must outlive the rule; the draw functions keep it as a
  // local for the whole walk.
  const Channels& c;
  const ScaledRow scaledS;
  AddLevel(const Channels& ch, u32 level) : c(ch), scaledS(ScaledPixels(level)) {}
  void Pixel(u16& d, u16 s, u8) const {
    const u16 ss = scaledS[s];
    u32 out = 0;
    for (int k = 0; k < 3; ++k) {
      // Each channel has its own add table of kAddTableSize bytes, indexed by the destination
      // channel value times 256 plus the scaled source channel value; the result is shifted back
      // into place and the three are ORed.
      const u8* table = c.add + k * kAddTableSize;
      out |= static_cast<u32>(table[c.Get(d, k) * 256 + c.Get(ss, k)]) << c.shift[k];
    }
    d = static_cast<u16>(out);
  }
  void Run(u16* d, u32 n, u16 s, u8 i) const {
    for (u32 k = 0; k < n; ++k) Pixel(d[k], s, i);
  }
};

// (L + 1)/64 of the colour and (64 - L)/64 of the destination. No channel
// sum can overflow ((L + 1) + (64 - L) parts of at most the channel's full
// value, each rounded down), so the two scaled pixels simply add.
struct Alpha {
  const ScaledRow scaledS;
  const ScaledRow scaledD;
  explicit Alpha(u32 level) : scaledS(ScaledPixels(level)), scaledD(ScaledPixels(63 - level)) {}
  u16 Mix(u16 d, u16 s) const { return static_cast<u16>(scaledS[s] + scaledD[d]); }
  void Pixel(u16& d, u16 s, u8) const { d = Mix(d, s); }
  void Run(u16* d, u32 n, u16 s, u8) const {
    // The colour's scaled part is the same for the whole run, so it is looked up once.
    const u16 part = scaledS[s];
    for (u32 k = 0; k < n; ++k) d[k] = static_cast<u16>(part + scaledD[d[k]]);
  }
};

struct Shadowed {
  const Channels& c;
  u32 threshold;
  const u8* rows[256] = {};        // scale row of each shadow index
  explicit Shadowed(const Channels& ch) : c(ch), threshold(ShadowThreshold()) {
    // Indices from the threshold to 254 get a scale row chosen by their distance from 255, capped
    // at 15. Index 250 uses ShadowRow(5), and any index at or below 240 uses ShadowRow(15). Slots
    // below the threshold stay null; Pixel sends those indices down the colour branch, and the
    // walker never passes index 0.
    for (u32 i = std::max<u32>(threshold, 1); i < 255; ++i) rows[i] = ShadowRow(std::min<u32>(255u - i, 15u));
  }
  void Pixel(u16& d, u16 s, u8 i) const {
    // Below the threshold the palette colour is drawn; 255 halves each destination channel; any
    // other index darkens the destination through its scale row and ignores the colour.
    if (i < threshold) {
      d = s;
    } else if (i == 255) {
      d = static_cast<u16>((d >> 1) & c.halfMask);
    } else {
      const u8* row = rows[i];
      u32 out = 0;
      for (int k = 0; k < 3; ++k) out |= static_cast<u32>(row[c.Get(d, k)]) << c.shift[k];
      d = static_cast<u16>(out);
    }
  }
  void Run(u16* d, u32 n, u16 s, u8 i) const {
    // A run below the threshold is a plain fill; shadow runs go pixel by pixel because each one
    // reads its own destination pixel.
    if (i < threshold) {
      FillPixels(d, n, s);
      return;
    }
    for (u32 k = 0; k < n; ++k) Pixel(d[k], s, i);
  }
};

// ------------------------------------------------------------ the walker

// Walks the index stream of a palette sprite whose first row starts at
// pixel (x, y) of dest, applying `rule` to every drawn pixel.
template <typename Rule>
void WalkSprite(i32 xRef, i32 yRef, ByteSpan sprite, bool compact, u16* dest, i32 pitch, const Rule& rule) {
  const auto header = ReadSpriteHeader(sprite, compact);
  if (!header || header->width == 0 || header->height == 0 || dest == nullptr) return;
  i64 x = xRef, y = yRef;
  // Hot-spot sprites are moved by the header offsets; compact ones use (x, y) as their top-left
  // pixel.
  if (!compact) {
    x += HotSpotShift(header->xOffset);
    y += HotSpotShift(header->yOffset);
  }
  const std::uintptr_t lower = Addr(SpriteLowerBound());
  const std::uintptr_t upper = Addr(SpriteUpperBound());
  // Addresses stay integers until RowInBlock accepts a whole row. Only the first row is tested
  // against the lower sprite bound; later rows are tested only against the upper one.
  std::uintptr_t rowAddr = PixelAddress(dest, y * pitch + x);
  if (rowAddr < lower || rowAddr >= upper) return;
  const u32 width = header->width;
  u16* row = RowInBlock(rowAddr, width);
  if (row == nullptr) return;

  // The palette's little-endian pixels, read where they stand (the header
  // holds all 256).
  const u8* const palette = sprite.data();
  // Index i's colour is the two bytes at 2 * i from the sprite's start, so the palette fills its
  // first 512 bytes.
  auto colour = [palette](u8 index) { return LoadU16(palette + 2 * index); };
  const u8* stream = sprite.data() + header->streamStart;
  const u8* const streamEnd = sprite.data() + sprite.size();
  const u8 marker = header->marker;
  const std::uintptr_t rowStep = static_cast<std::uintptr_t>(static_cast<i64>(pitch) * 2);

  u32 rowsLeft = header->height;
  u32 col = 0;
  // runLeft and runIndex carry over row ends: a run longer than the rest of a row continues from
  // column 0 of the next.
  u32 runLeft = 0;
  u8 runIndex = 0;
  while (true) {
    if (runLeft == 0) {
      // Single pixels up to the row's end, the stream's end or a marker.
      const u8* const stop = stream + std::min<std::size_t>(width - col, static_cast<std::size_t>(streamEnd - stream));
      const u8* p = stream;
      // Index 0 is transparent: the column advances but nothing is written.
      for (; p != stop && *p != marker; ++p, ++col)
        if (*p != 0) rule.Pixel(row[col], colour(*p), *p);
      stream = p;
      if (p != stop) {  // a marker: the run it starts
        ++stream;
        // A marker needs a count byte and an index byte after it; with fewer bytes left, the
        // picture ends here.
        if (streamEnd - stream < 2) return;
        // A count of 0 draws nothing and the next pass goes straight back to single pixels.
        runLeft = stream[0];
        runIndex = stream[1];
        stream += 2;
        continue;
      }
      if (col != width) return;  // the stream ended inside the row
    } else {
      // Example: width 10, col 7, a run of 5 with index 3 draws 3 pixels here and leaves runLeft
      // 2. The next row then draws the other 2 from column 0.
      const u32 n = std::min(runLeft, width - col);
      if (runIndex != 0) rule.Run(row + col, n, colour(runIndex), runIndex);
      col += n;
      runLeft -= n;
    }
    if (col == width) {
      // The header's height ends the walk even if stream bytes remain. Each new row is checked
      // again against the upper bound and the block.
      if (--rowsLeft == 0) return;
      col = 0;
      rowAddr += rowStep;
      if (rowAddr >= upper) return;
      row = RowInBlock(rowAddr, width);
      if (row == nullptr) return;
    }
  }
}

// Rows of a plain picture, top-left at (x, y), each handed to `copyRow`.
template <typename CopyRow>
void WalkPlainPicture(i32 x, i32 y, ByteSpan picture, u16* dest, i32 pitch, const CopyRow& copyRow) {
  const auto header = ReadPlainPictureHeader(picture);
  if (!header || header->width == 0 || dest == nullptr) return;
  const std::uintptr_t lower = Addr(SpriteLowerBound());
  const std::uintptr_t upper = Addr(SpriteUpperBound());
  std::uintptr_t rowAddr = PixelAddress(dest, static_cast<i64>(y) * pitch + x);
  // Only the first row is tested against the lower bound; each row is tested against the upper
  // bound in the loop.
  if (rowAddr < lower) return;
  const u32 width = header->width;
  const std::size_t rowBytes = 2 * static_cast<std::size_t>(width);
  // Only whole rows that the block holds are drawn.
  const std::size_t rowsStored = (picture.size() - 4) / rowBytes;
  // Example: width 10, height 8 and 154 bytes give rowBytes 20 and 150 / 20 = 7 stored rows, so 7
  // rows are drawn.
  const std::size_t rows = std::min<std::size_t>(header->height, rowsStored);
  // Pixels follow the 4-byte header, with rows packed and no padding between them.
  const u8* src = picture.data() + 4;
  for (std::size_t r = 0; r < rows; ++r, rowAddr += static_cast<std::uintptr_t>(static_cast<i64>(pitch) * 2)) {
    if (rowAddr >= upper) return;
    u16* row = RowInBlock(rowAddr, width);
    if (row == nullptr) return;
    copyRow(row, src + r * rowBytes, width);
  }
}

}  // namespace

namespace spritedetail {
// With both at zero, RowInBlock refuses every non-null address and WalkRect skips every row, so
// nothing is drawn before SetSpriteBlock.
std::uintptr_t blockBegin = 0;
std::uintptr_t blockEnd = 0;
}  // namespace spritedetail

void SetSpriteBlock(const void* begin, const void* end) {
  blockBegin = Addr(begin);
  // An end below begin collapses the block to empty.
  blockEnd = Addr(end) >= Addr(begin) ? Addr(end) : Addr(begin);
}

void DrawPaletteSprite(i32 x, i32 y, ByteSpan s, u16* dest, i32 pitch) {
  WalkSprite(x, y, s, false, dest, pitch, Opaque{});
}
void DrawPaletteSpriteAt(i32 x, i32 y, ByteSpan s, u16* dest, i32 pitch) {
  WalkSprite(x, y, s, true, dest, pitch, Opaque{});
}
void DrawPaletteSpriteHalf(i32 x, i32 y, ByteSpan s, u16* dest, i32 pitch) {
  // Channels describes the layout current at this call; Half and Add copy its masks, while
  // AddLevel and Shadowed keep a reference to this local.
  const Channels c;
  WalkSprite(x, y, s, false, dest, pitch, Half(c));
}
void DrawPaletteSpriteHalfAt(i32 x, i32 y, ByteSpan s, u16* dest, i32 pitch) {
  const Channels c;
  WalkSprite(x, y, s, true, dest, pitch, Half(c));
}
void DrawPaletteSpriteAdd(i32 x, i32 y, ByteSpan s, u16* dest, i32 pitch) {
  const Channels c;
  WalkSprite(x, y, s, false, dest, pitch, Add(c));
}
void DrawPaletteSpriteAddAt(i32 x, i32 y, ByteSpan s, u16* dest, i32 pitch) {
  const Channels c;
  WalkSprite(x, y, s, true, dest, pitch, Add(c));
}
void DrawPaletteSpriteAddLevel(i32 x, i32 y, ByteSpan s, u16* dest, i32 pitch, u32 level) {
  const Channels c;
  if (!TablesReady(c)) return;
  // The level is clamped, so 100 acts as 63.
  WalkSprite(x, y, s, false, dest, pitch, AddLevel(c, std::min<u32>(level, 63)));
}
void DrawPaletteSpriteAlpha(i32 x, i32 y, ByteSpan s, u16* dest, i32 pitch, u32 level) {
  const Channels c;
  if (!TablesReady(c)) return;
  // level & 63 wraps instead: 64 acts as 0, and 100 acts as 36.
  WalkSprite(x, y, s, false, dest, pitch, Alpha(level & 63));
}
void DrawPaletteSpriteShadowed(i32 x, i32 y, ByteSpan s, u16* dest, i32 pitch) {
  const Channels c;
  if (!TablesReady(c)) return;
  WalkSprite(x, y, s, false, dest, pitch, Shadowed(c));
}

void DrawPlainPicture(i32 x, i32 y, ByteSpan picture, u16* dest, i32 pitch) {
  // Rows are copied as raw bytes, so the stored pixels must already be in the destination's
  // layout.
  WalkPlainPicture(x, y, picture, dest, pitch,
                   [](u16* row, const u8* src, u32 width) { std::memcpy(row, src, 2 * static_cast<std::size_t>(width)); });
}

void DrawPlainPictureAlpha(i32 x, i32 y, ByteSpan picture, u16* dest, i32 pitch, u32 level) {
  const Channels c;
  if (!TablesReady(c)) return;
  const Alpha alpha(level & 63);
  WalkPlainPicture(x, y, picture, dest, pitch, [&](u16* row, const u8* src, u32 width) {
    // Each source pixel is read from the bytes with LoadU16 and mixed with the pixel already
    // there.
    for (u32 i = 0; i < width; ++i) row[i] = alpha.Mix(row[i], LoadU16(src + 2 * i));
  });
}

u32 PackColour24(u32 rgb) {
  // The channels are taken from bits 23-16, 15-8 and 7-0, and the packed pixel is repeated in both
  // halves of the result.
  const u32 p = PackRgb(CurrentSpriteLayoutCode(), (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  return p | p << 16;
}

void FillRect(i32 x, i32 y, i32 width, i32 height, u32 colour, u16* dest, i32 pitch) {
  // The low half of the doubled word is one pixel.
  const u16 p = static_cast<u16>(PackColour24(colour));
  WalkRect(x, y, width, height, dest, pitch, [p](u16* row, u32 n, i32) { FillPixels(row, n, p); });
}

void FillGradientRect(i32 x, i32 y, i32 width, i32 height, u32 top, u32 bottom, u16* dest, i32 pitch) {
  if (width <= 0 || height <= 0) return;
  const bool is555 = CurrentSpriteLayoutCode() == kLayout555;
  i64 current[3], target[3], step[3];
  for (int k = 0; k < 3; ++k) {
    const int shift = 16 - 8 * k;
    // Components are held in fixed point with 10 fraction bits. The step is the whole difference
    // over the height, rounded down, and its sign is chosen per row from which side of the target
    // the value lies on.
    current[k] = static_cast<i64>((top >> shift) & 0xFF) * 1024;
    target[k] = static_cast<i64>((bottom >> shift) & 0xFF) * 1024;
    step[k] = (target[k] > current[k] ? target[k] - current[k] : current[k] - target[k]) / height;
  }
  std::vector<u16> rowColour(static_cast<std::size_t>(height));
  // Example, red 0x00 to 0xFF over 4 rows: the step is 261120 / 4 = 65280, giving values 0, 65280,
  // 130560 and 195840. These become 6-bit 0, 15, 31 and 47, and 5-bit red 0, 7, 15 and 23.
  for (i32 r = 0; r < height; ++r) {
    // 6 bits from each component; one more dropped for a 5-bit channel.
    const u32 red = static_cast<u32>(current[0] >> 12) >> 1;
    const u32 green = static_cast<u32>(current[1] >> 12) >> (is555 ? 1 : 0);
    const u32 blue = static_cast<u32>(current[2] >> 12) >> 1;
    // Any layout code other than kLayout555 is packed as 5-6-5.
    rowColour[static_cast<std::size_t>(r)] =
        static_cast<u16>(is555 ? (red << 10 | green << 5 | blue) : (red << 11 | green << 5 | blue));
    for (int k = 0; k < 3; ++k) current[k] += current[k] <= target[k] ? step[k] : -step[k];
  }
  // WalkRect passes the rectangle's own row index, so rows below a cut-away part still get the
  // colour they would have had.
  WalkRect(x, y, width, height, dest, pitch,
           [&](u16* row, u32 n, i32 r) { FillPixels(row, n, rowColour[static_cast<std::size_t>(r)]); });
}

void FadeRect(i32 x, i32 y, i32 width, i32 height, u16* dest, i32 pitch, u32 level) {
  if (ScaleTable() == nullptr) return;
  // Level 0 uses scale row 63 and level 63 uses row 0; levels above 63 clamp.
  const ScaledRow scaled = ScaledPixels(63 - std::min<u32>(level, 63));
  // Each pixel is replaced in place by its scaled value, channel by channel through ScaledRow.
  WalkRect(x, y, width, height, dest, pitch, [scaled](u16* p, u32 n, i32) {
    for (u32 i = 0; i < n; ++i) p[i] = scaled[p[i]];
  });
}

void FillBytes(void* dest, u32 count, u32 pattern) {
  u8* d = static_cast<u8*>(dest);
  u8 bytes[4];
  StoreU32(bytes, pattern);
  const u32 words = count / 4 * 4;
  for (u32 i = 0; i < words; ++i) d[i] = bytes[i & 3];
  // Example, count 7: bytes 0-3 repeat the pattern, bytes 4-5 take its bytes 0 and 1, and byte 6
  // takes byte 0 again.
  u32 at = words;
  if (count - at >= 2) {  // then a half word: the pattern's low half
    d[at++] = bytes[0];
    d[at++] = bytes[1];
  }
  if (at < count) d[at] = bytes[0];  // then a byte: the pattern's low byte
}

// std::memmove, so the source and destination ranges may overlap.
void CopyBytes(const void* source, void* dest, u32 count) { std::memmove(dest, source, count); }

}  // namespace velqara
