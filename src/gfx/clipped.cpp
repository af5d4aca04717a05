#include "gfx/clipped.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/bytes.h"
#include "gfx/draw_page.h"
#include "gfx/pixel_layout.h"

namespace velqara {
namespace {

constexpr std::size_t kHeaderSize = 4;

// Where a W x H block lands on the current page once cut to it. All
// positions are in bytes; every count is a whole number of pixels.
struct Placement {
  u8* dst = nullptr;          // page byte of the first drawn pixel of the first drawn row
  std::size_t pitch = 0;      // page bytes from one row to the next
  std::size_t firstRow = 0;   // source row drawn first (rows above the page are skipped)
  std::size_t leftSkip = 0;   // source bytes cut from the start of every row
  std::size_t rows = 0;       // rows drawn
  std::size_t bytes = 0;      // bytes drawn per row
};

// Cuts a block of `width` bytes (even) x `height` rows placed at pixel
// (x, y) to the current page. False when nothing of it is on the page.
// Arithmetic is 64-bit so coordinates anywhere in the i32 range are safe.
bool Place(i32 x, i32 y, i64 width, i64 height, Placement& out) {
  const CurrentDrawPage& page = CurrentPage();
  if (page.pixels == nullptr || width <= 0 || height <= 0) return false;
  const i64 pageWidth = page.width & ~1u;  // whole pixels only
  const i64 pageHeight = page.height;
  i64 left = 2 * static_cast<i64>(x);
  i64 top = y;
  i64 rows = height;
  i64 firstRow = 0;

  if (left >= pageWidth || top >= pageHeight) return false;
  if (top < 0) {
    rows += top;
    if (rows < 1) return false;
    firstRow = -top;
    top = 0;
  }
  if (top + rows - 1 >= pageHeight) rows = pageHeight - top;
  if (left + width - 2 < 0) return false;  // entirely left of the page

  const i64 rightCut = left + width - 2 >= pageWidth ? left + width - pageWidth : 0;
  i64 leftSkip = 0;
  if (left < 0) {
    leftSkip = -left;
    left = 0;
  }
  const i64 bytes = width - leftSkip - rightCut;
  // The rules above keep 0 <= left and left + bytes <= pageWidth; this is the
  // last line of defence should a caller ever pass an odd width.
  if (rows <= 0 || bytes <= 0 || left + bytes > pageWidth) return false;

  out.pitch = page.pitch;
  out.dst = page.pixels + static_cast<std::size_t>(top) * page.pitch + static_cast<std::size_t>(left);
  out.firstRow = static_cast<std::size_t>(firstRow);
  out.leftSkip = static_cast<std::size_t>(leftSkip);
  out.rows = static_cast<std::size_t>(rows);
  out.bytes = static_cast<std::size_t>(bytes);
  return true;
}

// Keeps only the source rows that are complete in the data: `available`
// rows exist. False when none of the rows to draw is complete.
bool LimitRows(Placement& p, std::size_t available) {
  if (p.firstRow >= available) return false;
  p.rows = std::min(p.rows, available - p.firstRow);
  return true;
}

struct Block {
  u32 width = 0;   // as stored in the header
  u32 height = 0;
  ByteSpan body;   // everything after the header
};

bool ReadBlock(ByteSpan data, Block& out) {
  u16 w = 0, h = 0;
  if (!ReadU16(data, 0, w) || !ReadU16(data, 2, h)) return false;
  out.width = w;
  out.height = h;
  out.body = data.subspan(kHeaderSize);
  return true;
}

// Mixes s over d with coverage a out of 2^shift, channel by channel:
// d + floor((s - d) * a / 2^shift). Each channel is masked after the
// addition so a borrow or carry never spills into its neighbour. Bits
// outside the three channel masks come out as 0.
struct ChannelMasks {
  i32 m[3];
};
ChannelMasks LayoutMasks() {
  const PixelLayoutState& layout = CurrentPixelLayout();
  return {{layout.redMask, layout.greenMask, layout.blueMask}};
}
u16 MixPixel(u16 s, u16 d, i32 a, int shift, const ChannelMasks& masks) {
  u32 out = 0;
  for (const i32 m : masks.m) {
    const i32 dc = d & m;
    const i32 v = ((((s & m) - dc) * a) >> shift & m) + dc;
    out |= static_cast<u32>(v & m);
  }
  return static_cast<u16>(out);
}

// Shared body of the bitmap operations: calls
// putRow(dstRow, srcRow, firstPixel, count) for every drawn row, where
// firstPixel is the number of the row's first drawn pixel in the whole
// bitmap (row * W/2 + column) and count the pixels drawn.
template <typename PutRow>
void DrawBitmapRows(i32 x, i32 y, ByteSpan bitmap, PutRow putRow) {
  Block b;
  if (!ReadBlock(bitmap, b)) return;
  Placement p;
  if (!Place(x, y, b.width & ~1u, b.height, p)) return;
  if (!LimitRows(p, b.body.size() / b.width)) return;
  const std::size_t rowPixels = b.width / 2;
  for (std::size_t r = 0; r < p.rows; ++r) {
    const std::size_t srcRow = p.firstRow + r;
    const u8* src = b.body.data() + srcRow * b.width + p.leftSkip;
    u8* dst = p.dst + r * p.pitch;
    putRow(dst, src, srcRow * rowPixels + p.leftSkip / 2, p.bytes / 2);
  }
}

// The same pixel by pixel: put(dstPixel, srcPixel, pixelIndex).
template <typename Put>
void DrawBitmapPixels(i32 x, i32 y, ByteSpan bitmap, Put put) {
  DrawBitmapRows(x, y, bitmap, [&put](u8* dst, const u8* src, std::size_t firstPixel, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) put(dst + 2 * i, src + 2 * i, firstPixel + i);
  });
}

// Shared body of the masks: calls put(dstPixel, coverage) for every drawn
// pixel. The header width is in pixels, one mask byte per pixel.
template <typename Put>
void DrawMaskPixels(i32 x, i32 y, ByteSpan mask, Put put) {
  Block b;
  if (!ReadBlock(mask, b)) return;
  Placement p;
  if (!Place(x, y, 2 * static_cast<i64>(b.width), b.height, p)) return;
  if (!LimitRows(p, b.body.size() / b.width)) return;
  for (std::size_t r = 0; r < p.rows; ++r) {
    const u8* src = b.body.data() + (p.firstRow + r) * b.width + p.leftSkip / 2;
    u8* dst = p.dst + r * p.pitch;
    for (std::size_t i = 0; i < p.bytes / 2; ++i) put(dst + 2 * i, src[i]);
  }
}

// The clip rectangle of the rectangle operations, inclusive, in pixels.
struct Rect {
  i64 x1, y1, x2, y2;
};

bool ClipRect(i32 x1, i32 y1, i32 x2, i32 y2, Rect& out) {
  const CurrentDrawPage& page = CurrentPage();
  if (page.pixels == nullptr) return false;
  const i64 pageWidth = page.width & ~1u;
  const i64 pageHeight = page.height;
  if (2 * static_cast<i64>(x1) >= pageWidth || y1 >= pageHeight || x2 < 0 || y2 < 0) return false;
  out.x1 = std::max<i64>(x1, 0);
  out.y1 = std::max<i64>(y1, 0);
  out.x2 = std::min<i64>(x2, pageWidth / 2 - 1);
  out.y2 = std::min<i64>(y2, pageHeight - 1);
  return out.x1 <= out.x2 && out.y1 <= out.y2;
}

template <typename Op>
void ForEachRectPixel(const Rect& r, Op op) {
  const CurrentDrawPage& page = CurrentPage();
  for (i64 y = r.y1; y <= r.y2; ++y) {
    u8* row = page.pixels + static_cast<std::size_t>(y) * page.pitch;
    for (i64 x = r.x1; x <= r.x2; ++x) op(row + 2 * static_cast<std::size_t>(x));
  }
}

// Region codes of the line clipping.
constexpr int kLeft = 1, kTop = 2, kRight = 4, kBottom = 8;

int RegionCode(i64 x, i64 y, i64 right, i64 bottom) {
  int c = 0;
  if (x < 0) c |= kLeft;
  if (y < 0) c |= kTop;
  if (x > right) c |= kRight;
  if (y > bottom) c |= kBottom;
  return c;
}

// Cohen-Sutherland clipping of (x1, y1) - (x2, y2) to (0, 0) - (right,
// bottom). False when no part of the line is inside.
//
// An end outside an edge moves along the line onto that edge; the other
// coordinate is worked out from the moving end, rounded toward it. The
// products fit in 64 bits: the ends stay within the i32 range, so one factor
// is at most 2^32 - 1, and the other, the distance from the moving end to the
// edge it lies beyond, at most 2^31.
bool ClipLine(i64& x1, i64& y1, i64& x2, i64& y2, i64 right, i64 bottom) {
  // Each round puts one end on an edge, so a few rounds per end suffice; the
  // cap only guards against a rounding cycle.
  for (int round = 0; round < 16; ++round) {
    const int c1 = RegionCode(x1, y1, right, bottom);
    const int c2 = RegionCode(x2, y2, right, bottom);
    if ((c1 | c2) == 0) return true;
    if ((c1 & c2) != 0) return false;
    const bool first = c1 != 0;
    const int c = first ? c1 : c2;
    i64& px = first ? x1 : x2;  // the end that moves
    i64& py = first ? y1 : y2;
    const i64 qx = first ? x2 : x1;
    const i64 qy = first ? y2 : y1;
    // The other end is not beyond the same edge, so the divisor is not 0.
    if (c & (kLeft | kRight)) {
      const i64 edge = (c & kLeft) ? 0 : right;
      py += (qy - py) * (edge - px) / (qx - px);
      px = edge;
    } else {
      const i64 edge = (c & kTop) ? 0 : bottom;
      px += (qx - px) * (edge - py) / (qy - py);
      py = edge;
    }
  }
  return false;
}

void DrawLineImpl(i64 x1, i64 y1, i64 x2, i64 y2, u16 colour) {
  const CurrentDrawPage& page = CurrentPage();
  if (page.pixels == nullptr || page.width < 2 || page.height == 0) return;
  const i64 right = static_cast<i64>(page.width / 2) - 1;
  const i64 bottom = static_cast<i64>(page.height) - 1;
  if (!ClipLine(x1, y1, x2, y2, right, bottom)) return;
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  auto plot = [&](i64 x, i64 y) {
    StoreU16(page.pixels + static_cast<std::size_t>(y) * page.pitch + 2 * static_cast<std::size_t>(x), colour);
  };

  if (y1 == y2) {
    for (i64 x = x1; x <= x2; ++x) plot(x, y1);
    return;
  }
  if (x1 == x2) {
    for (i64 y = std::min(y1, y2); y <= std::max(y1, y2); ++y) plot(x1, y);
    return;
  }
  // Midpoint rule: step along the longer axis; the other coordinate moves
  // when the decision value is positive (a tie stays on the current row or
  // column).
  const i64 dx = x2 - x1;
  const i64 dy = y2 > y1 ? y2 - y1 : y1 - y2;
  const i64 sy = y2 > y1 ? 1 : -1;
  if (dx >= dy) {
    i64 d = 2 * dy - dx;
    i64 y = y1;
    for (i64 x = x1; x <= x2; ++x) {
      plot(x, y);
      if (d > 0) {
        y += sy;
        d -= 2 * dx;
      }
      d += 2 * dy;
    }
  } else {
    i64 d = 2 * dx - dy;
    i64 x = x1;
    for (i64 y = y1;; y += sy) {
      plot(x, y);
      if (y == y2) break;
      if (d > 0) {
        ++x;
        d -= 2 * dy;
      }
      d += 2 * dx;
    }
  }
}

// a + b held to the i32 range. The frame's lines are all horizontal or
// vertical, so holding an end that is already far off the page changes
// nothing that is drawn.
i32 SaturatingAdd(i32 a, i32 b) {
  const i64 v = static_cast<i64>(a) + b;
  return static_cast<i32>(std::clamp<i64>(v, std::numeric_limits<i32>::min(), std::numeric_limits<i32>::max()));
}

}  // namespace

void DrawUiBitmap(i32 x, i32 y, std::span<const u8> bitmap) {
  Block b;
  if (!ReadBlock(bitmap, b)) return;
  Placement p;
  if (!Place(x, y, b.width & ~1u, b.height, p)) return;
  if (!LimitRows(p, b.body.size() / b.width)) return;
  for (std::size_t r = 0; r < p.rows; ++r) {
    const u8* src = b.body.data() + (p.firstRow + r) * b.width + p.leftSkip;
    std::memcpy(p.dst + r * p.pitch, src, p.bytes);
  }
}

void DrawUiBitmapKeyed(i32 x, i32 y, std::span<const u8> bitmap) {
  DrawBitmapPixels(x, y, bitmap, [](u8* dst, const u8* src, std::size_t) {
    const u16 s = LoadU16(src);
    if (s != 0) StoreU16(dst, s);
  });
}

// MixPixel with 256 levels for a layout whose three channels are bit
// fields: blue in the lowest bits, green from bit G, red from bit R. Each
// channel is mixed at its own scale, where the same sum comes out:
// d + floor((s - d) * a / 256) kept to the field's bits.
template <u32 R, u32 G, u32 RedMax, u32 GreenMax, u32 BlueMax>
struct FieldMix {
  // In 16 bits: a channel holds at most 6 bits, so (s - d) * a stays
  // within 63 * 255.
  static u16 Channel(u16 s, u16 d, u16 a, u32 shift, u16 max) {
    const i16 sc = static_cast<i16>(s >> shift & max), dc = static_cast<i16>(d >> shift & max);
    const i16 product = static_cast<i16>((sc - dc) * static_cast<i16>(a));
    return static_cast<u16>(((product >> 8) + dc) & max);
  }
  static u16 Mix(u16 s, u16 d, u16 a) {
    return static_cast<u16>(Channel(s, d, a, R, RedMax) << R | Channel(s, d, a, G, GreenMax) << G |
                            Channel(s, d, a, 0, BlueMax));
  }
  // A row of the alpha bitmap: coverage 0 keeps the page's pixel, 255
  // takes the bitmap's, anything between mixes; without branches, so that
  // the compiler can work on several pixels at once.
  static void Row(u8* dst, const u8* src, const u8* alpha, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      u16 s, d;
      std::memcpy(&s, src + 2 * i, 2);
      std::memcpy(&d, dst + 2 * i, 2);
      const u16 a = alpha[i];
      const u16 mixed = Mix(s, d, a);
      const u16 out = a == 0 ? d : a == 255 ? s : mixed;
      std::memcpy(dst + 2 * i, &out, 2);
    }
  }
};
using Mix565 = FieldMix<11, 5, 31, 63, 31>;
using Mix555 = FieldMix<10, 5, 31, 31, 31>;

void DrawUiBitmapAlpha(i32 x, i32 y, std::span<const u8> bitmap, std::span<const u8> alphaPlane) {
  const ChannelMasks masks = LayoutMasks();
  const PixelLayout layout = CurrentLayout();
  DrawBitmapRows(x, y, bitmap, [&](u8* dst, const u8* src, std::size_t firstPixel, std::size_t count) {
    // Coverage the plane does not hold counts as 0: only the part of the
    // row it holds is drawn.
    const std::size_t at = kHeaderSize + firstPixel;
    if (at >= alphaPlane.size()) return;
    const u8* alpha = alphaPlane.data() + at;
    const std::size_t n = std::min(count, alphaPlane.size() - at);
    if (layout == PixelLayout::Rgb565) return Mix565::Row(dst, src, alpha, n);
    if (layout == PixelLayout::Rgb555) return Mix555::Row(dst, src, alpha, n);
    for (std::size_t i = 0; i < n; ++i) {
      const u8 a = alpha[i];
      if (a == 0) continue;
      const u16 s = LoadU16(src + 2 * i);
      StoreU16(dst + 2 * i, a == 255 ? s : MixPixel(s, LoadU16(dst + 2 * i), a, 8, masks));
    }
  });
}

void DrawAlphaMask16(i32 x, i32 y, u16 colour, std::span<const u8> mask) {
  // MixPixel with k = 4, the colour's channels and the masks taken once:
  // every glyph of the anti-aliased fonts comes through here.
  const PixelLayoutState& layout = CurrentPixelLayout();
  const i32 rm = layout.redMask, gm = layout.greenMask, bm = layout.blueMask;
  const i32 sr = colour & rm, sg = colour & gm, sb = colour & bm;
  DrawMaskPixels(x, y, mask, [=](u8* dst, u8 value) {
    const i32 a = std::min<i32>(value, 15);
    if (a == 0) return;
    if (a == 15) {
      StoreU16(dst, colour);
      return;
    }
    const i32 d = LoadU16(dst);
    const i32 dr = d & rm, dg = d & gm, db = d & bm;
    const i32 r = ((((sr - dr) * a) >> 4 & rm) + dr) & rm;
    const i32 g = ((((sg - dg) * a) >> 4 & gm) + dg) & gm;
    const i32 b = ((((sb - db) * a) >> 4 & bm) + db) & bm;
    StoreU16(dst, static_cast<u16>(r | g | b));
  });
}

void DrawAlphaMask256(i32 x, i32 y, u16 colour, std::span<const u8> mask) {
  const ChannelMasks masks = LayoutMasks();
  DrawMaskPixels(x, y, mask, [colour, &masks](u8* dst, u8 a) {
    if (a == 0) return;
    StoreU16(dst, a == 255 ? colour : MixPixel(colour, LoadU16(dst), a, 8, masks));
  });
}

void DrawUiRunBitmap(i32 x, i32 y, std::span<const u8> runBitmap) {
  const CurrentDrawPage& page = CurrentPage();
  Block b;
  if (page.pixels == nullptr || !ReadBlock(runBitmap, b)) return;
  const i64 pageWidth = page.width & ~1u;
  const i64 pageHeight = page.height;
  const i64 width = b.width;
  const i64 left = 2 * static_cast<i64>(x);
  i64 top = y;
  i64 rows = b.height;
  i64 skipRows = 0;

  if (width == 0 || left >= pageWidth || top >= pageHeight) return;
  if (top < 0) {
    rows += top;
    if (rows < 1) return;
    skipRows = -top;
    top = 0;
  }
  if (top + rows - 1 >= pageHeight) rows = pageHeight - top;
  if (left + width - 2 < 0) return;

  const ByteSpan body = b.body;
  std::size_t at = 0;  // read position in body
  // Rows above the page are decoded only to find where the next one starts.
  for (i64 row = 0; row < skipRows + rows; ++row) {
    const bool visible = row >= skipRows;
    u8* dstRow = visible ? page.pixels + static_cast<std::size_t>(top + row - skipRows) * page.pitch : nullptr;
    i64 col = 0;  // byte position in the row
    while (col < width) {
      // A segment must be whole (L, its pixels and S inside the span) and
      // must not run past the end of the row; otherwise the data is damaged
      // and decoding stops before this segment.
      if (at >= body.size()) return;
      const std::size_t opaque = body[at];
      if (!InBounds(body.size(), at + 1, opaque + 1)) return;
      const std::size_t skip = body[at + 1 + opaque];
      if (col + static_cast<i64>(opaque) + static_cast<i64>(skip) > width) return;

      if (visible && opaque > 0) {
        // Page bytes [from, to) of this segment that fall inside the page.
        const i64 start = left + col;
        const i64 from = std::max<i64>(start, 0);
        const i64 to = std::min<i64>(start + static_cast<i64>(opaque), pageWidth);
        if (from < to) {
          std::memcpy(dstRow + from, body.data() + at + 1 + (from - start), static_cast<std::size_t>(to - from));
        }
      }
      col += static_cast<i64>(opaque + skip);
      at += opaque + 2;
    }
  }
}

void FillRectClipped(i32 x1, i32 y1, i32 x2, i32 y2, u16 colour) {
  Rect r;
  if (!ClipRect(x1, y1, x2, y2, r)) return;
  ForEachRectPixel(r, [colour](u8* p) { StoreU16(p, colour); });
}

void BlendRect50(i32 x1, i32 y1, i32 x2, i32 y2, u16 colour) {
  Rect r;
  if (!ClipRect(x1, y1, x2, y2, r)) return;
  // The half mask clears the bit each channel's shift would bring in from
  // the channel above, so halving and adding never carries across channels.
  const u16 half = static_cast<u16>(CurrentPixelLayout().halfMask);
  const u16 c = static_cast<u16>((colour >> 1) & half);
  ForEachRectPixel(r, [half, c](u8* p) { StoreU16(p, static_cast<u16>(((LoadU16(p) >> 1) & half) + c)); });
}

void DrawLine(i32 x1, i32 y1, i32 x2, i32 y2, u16 colour) { DrawLineImpl(x1, y1, x2, y2, colour); }

void DrawFrame(i32 x1, i32 y1, i32 x2, i32 y2, u16 colour) {
  DrawLine(x1, y1, SaturatingAdd(x2, -1), y1, colour);
  DrawLine(x2, y1, x2, SaturatingAdd(y2, -1), colour);
  DrawLine(x2, y2, SaturatingAdd(x1, 1), y2, colour);
  DrawLine(x1, y2, x1, SaturatingAdd(y1, 1), colour);
}

}  // namespace velqara
