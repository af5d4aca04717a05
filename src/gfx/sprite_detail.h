#pragma once
// What the sprite-library operations share: the destination block, address
// arithmetic that never forms a pointer outside it, the layout's channels
// and the per-row pixel tables. Internal to src/gfx.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/types.h"
#include "gfx/blend_tables.h"

namespace velqara::spritedetail {

extern std::uintptr_t blockBegin;  // the destination block of SetSpriteBlock
extern std::uintptr_t blockEnd;

inline std::uintptr_t Addr(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// The address of pixel `offset` from dest, as an integer (it may lie
// anywhere; it only becomes a pointer once it is known to be inside).
inline std::uintptr_t PixelAddress(const u16* dest, i64 offset) {
  return Addr(dest) + static_cast<std::uintptr_t>(offset * 2);
}

// A row of `width` pixels at `addr`, or none when any of it leaves the block.
inline u16* RowInBlock(std::uintptr_t addr, u32 width) {
  if (addr < blockBegin || addr > blockEnd || (blockEnd - addr) / 2 < width) return nullptr;
  return reinterpret_cast<u16*>(addr);
}

// Fills n pixels with v: long runs 32 pixels (64 bytes) at a time.
inline void FillPixels(u16* d, u32 n, u16 v) {
  const u64 four = v * 0x0001000100010001ull;
  u32 i = 0;
  if (n >= 32) {
    u64 block[8];
    for (u64& b : block) b = four;
    for (; i + 32 <= n; i += 32) std::memcpy(d + i, block, 64);
  }
  for (; i + 4 <= n; i += 4) std::memcpy(d + i, &four, 8);
  for (; i < n; ++i) d[i] = v;
}

// A scale row applied to 16-bit pixels: each channel looked up in the row
// (64 levels) and put back in its place. Red and green come together from
// a table of the row for every pixel's bits above blue (2048 entries, 4 KB:
// small enough to stay in the processor's nearest cache), blue from the row
// itself.
class ScaledRow {
 public:
  ScaledRow(const u16* redGreen, const u8* row, u32 blueMask, u32 greenShift)
      : redGreen_(redGreen), row_(row), blueMask_(blueMask), greenShift_(greenShift) {}
  u16 operator[](u16 p) const { return static_cast<u16>(redGreen_[p >> greenShift_] | row_[p & blueMask_]); }

 private:
  // Not of the pixels' type nor bytes, so that a pixel written between two
  // lookups never makes the compiler read them again.
  const u16* redGreen_;
  const u8* row_;
  u32 blueMask_;
  u32 greenShift_;
};

// Scale row `row` (0..63) of the scale table for the current layout. The
// scale table must exist. A row's table is built on its first use and kept
// until the layout or the scale table changes.
inline ScaledRow ScaledPixels(u32 row) {
  static std::array<std::unique_ptr<u16[]>, 64> tables;
  static const u8* builtFrom = nullptr;
  static u32 builtLayout = ~0u;
  const u8* scale = ScaleTable();
  const u32 layout = CurrentSpriteLayoutCode();
  if (scale != builtFrom || layout != builtLayout) {
    for (auto& t : tables) t.reset();
    builtFrom = scale;
    builtLayout = layout;
  }
  const SpriteLayout& l = CurrentSpriteLayout();
  const u8* r = scale + 64 * (row & 63);
  const u32 entries = 0x10000u >> l.greenShift;
  auto& table = tables[row & 63];
  if (!table) {
    table.reset(new u16[entries]);
    for (u32 high = 0; high < entries; ++high) {
      const u32 p = high << l.greenShift;
      table[high] = static_cast<u16>(r[(p & l.redMask) >> l.redShift] << l.redShift |
                                     r[(p & l.greenMask) >> l.greenShift] << l.greenShift);
    }
  }
  return ScaledRow(table.get(), r, l.blueMask, l.greenShift);
}

// Per-layout channel description with the blend tables.
struct Channels {
  u32 mask[3];
  u32 shift[3];
  u16 halfMask;  // the bits that stay in their channel after a shift down by one
  u16 lowBits;   // the lowest bit of each channel
  const u8* scale;
  const u8* add;

  Channels() {
    const SpriteLayout& l = CurrentSpriteLayout();
    mask[0] = l.redMask;
    mask[1] = l.greenMask;
    mask[2] = l.blueMask;
    shift[0] = l.redShift;
    shift[1] = l.greenShift;
    shift[2] = 0;
    halfMask = static_cast<u16>(((mask[0] >> 1) & mask[0]) | ((mask[1] >> 1) & mask[1]) | ((mask[2] >> 1) & mask[2]));
    lowBits = static_cast<u16>((1u << shift[0]) | (1u << shift[1]) | 1u);
    scale = ScaleTable();
    add = AddTables();
  }
  u32 Get(u16 p, int c) const { return (p & mask[c]) >> shift[c]; }
};


// The per-channel mean (s + d) >> 1.
inline u16 HalfMix(u16 d, u16 s, const Channels& c) {
  return static_cast<u16>(((s >> 1) & c.halfMask) + ((d >> 1) & c.halfMask) + (s & d & c.lowBits));
}
// The per-channel sum, saturating at each channel's full value.
inline u16 AddSaturated(u16 d, u16 s, const Channels& c) {
  u32 out = 0;
  for (int k = 0; k < 3; ++k) out |= std::min<u32>((s & c.mask[k]) + (d & c.mask[k]), c.mask[k]);
  return static_cast<u16>(out);
}
// The pixel at (x, y) of dest, or none outside the block.
inline u16* PixelInBlock(u16* dest, i32 pitch, i32 x, i32 y) {
  const std::uintptr_t a = PixelAddress(dest, static_cast<i64>(y) * pitch + x);
  return RowInBlock(a, 1);
}
// Pixels x .. x + n - 1 of row y, cut to the block; `f(first pixel, index of
// that pixel within the span, count)`.
template <typename F>
void ForSpan(u16* dest, i32 pitch, i32 x, i32 y, i32 n, const F& f) {
  if (n <= 0 || dest == nullptr) return;
  std::uintptr_t a = PixelAddress(dest, static_cast<i64>(y) * pitch + x);
  std::uintptr_t e = a + 2 * static_cast<std::uintptr_t>(n);
  if (e <= blockBegin || a >= blockEnd) return;
  u32 skipped = 0;
  if (a < blockBegin) {
    const std::uintptr_t gap = (blockBegin - a + 1) & ~std::uintptr_t{1};  // whole pixels
    skipped = static_cast<u32>(gap / 2);
    a += gap;
  }
  e = std::min(e, blockEnd);
  if (e <= a) return;
  f(reinterpret_cast<u16*>(a), skipped, static_cast<u32>((e - a) / 2));
}

// Rows of a rectangle, each cut to the block.
template <typename FillRow>
void WalkRect(i32 x, i32 y, i32 width, i32 height, u16* dest, i32 pitch, const FillRow& fillRow) {
  if (width <= 0 || height <= 0 || dest == nullptr) return;
  for (i32 r = 0; r < height; ++r) {
    std::uintptr_t a = PixelAddress(dest, (static_cast<i64>(y) + r) * pitch + x);
    std::uintptr_t e = a + 2 * static_cast<std::uintptr_t>(width);
    if (e <= blockBegin || a >= blockEnd) continue;
    if (a < blockBegin) a += (blockBegin - a + 1) & ~std::uintptr_t{1};  // whole pixels
    e = std::min(e, blockEnd);
    if (e <= a) continue;
    fillRow(reinterpret_cast<u16*>(a), static_cast<u32>((e - a) / 2), r);
  }
}

inline bool TablesReady(const Channels& c) { return c.scale != nullptr && c.add != nullptr; }


}  // namespace velqara::spritedetail
