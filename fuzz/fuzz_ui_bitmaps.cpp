// The clipped drawing operations over any bytes: the input is split into a
// bitmap, a run bitmap, an alpha plane, a mask and a few coordinates, and
// every operation draws onto a page surrounded by guard pixels. Each piece
// of data sits in a heap block of exactly its size, so a read past it is
// caught; a write outside the page changes a guard pixel and aborts.
//
// Input layout:
//   0       pixel layout: 0 = 565, 1 = 555, 2 = unusual masks, 3 = none
//   1       page: even = a 24 x 16 page, odd = a 9 x 7 view at (7, 5) of it
//   2..5    x1, y1, x2, y2 as signed bytes
//   6       bit k (0..3) replaces coordinate k with an extreme value,
//           bits 4..5 choose which
//   7..8    colour
//   9..14   byte counts of the bitmap, run bitmap and alpha plane (u16
//           each, held to what is left); the mask is the rest
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "core/bytes.h"
#include "gfx/clipped.h"
#include "gfx/draw_page.h"
#include "gfx/pixel_layout.h"

namespace {

using namespace velqara;

constexpr int kMargin = 4;
constexpr int kPageW = 24, kPageH = 16;
constexpr int kBufW = kPageW + 2 * kMargin, kBufH = kPageH + 2 * kMargin;
constexpr int kViewX = 7, kViewY = 5, kViewW = 9, kViewH = 7;
constexpr std::size_t kHeader = 15;
constexpr i32 kExtremes[4] = {INT_MIN, INT_MAX, -65536, 65535};

// A copy of part of the input in a block of exactly its size.
class Piece {
 public:
  Piece(const std::uint8_t* data, std::size_t size) : size_(size), data_(new u8[size]) {
    if (size) std::memcpy(data_.get(), data, size);
  }
  std::span<const u8> span() const { return {data_.get(), size_}; }

 private:
  std::size_t size_;
  std::unique_ptr<u8[]> data_;
};

struct Surface {
  std::vector<u16> buf = std::vector<u16>(kBufW * kBufH);
  std::vector<u16> before;
  int left = 0, top = 0, width = 0, height = 0;  // the drawable area in the buffer

  bool Inside(int bx, int by) const {
    return bx >= left && by >= top && bx < left + width && by < top + height;
  }
  // Every pixel outside the drawable area as it was at the start.
  void CheckGuards() const {
    for (int by = 0; by < kBufH; ++by)
      for (int bx = 0; bx < kBufW; ++bx) {
        const std::size_t i = static_cast<std::size_t>(by * kBufW + bx);
        if (!Inside(bx, by) && buf[i] != before[i]) std::abort();
      }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeader) return 0;

  switch (data[0] & 3) {
    case 0: DetectPixelLayout(0xF800, 0x07E0, 0x001F); break;
    case 1: DetectPixelLayout(0x7C00, 0x03E0, 0x001F); break;
    case 2: DetectPixelLayout(0x000F, 0x00F0, 0xFF00); break;
    default: ResetPixelLayout(); break;
  }

  Surface s;
  for (std::size_t i = 0; i < s.buf.size(); ++i) s.buf[i] = static_cast<u16>(0x9000 + i);
  s.before = s.buf;
  FreeAllDrawPages();
  u8* page = reinterpret_cast<u8*>(&s.buf[kMargin * kBufW + kMargin]);
  if (!DefineDrawPage(0, page, kBufW * 2, kPageW, kPageH)) std::abort();
  if (data[1] & 1) {
    if (!DefineDrawPageView(0, kViewX, kViewY, 1, kViewW, kViewH) || !SelectDrawPage(1)) std::abort();
    s.left = kMargin + kViewX;
    s.top = kMargin + kViewY;
    s.width = kViewW;
    s.height = kViewH;
  } else {
    if (!SelectDrawPage(0)) std::abort();
    s.left = s.top = kMargin;
    s.width = kPageW;
    s.height = kPageH;
  }

  i32 c[4];
  for (int k = 0; k < 4; ++k) {
    c[k] = static_cast<i8>(data[2 + k]);
    if (data[6] >> k & 1) c[k] = kExtremes[(data[6] >> 4) & 3];
  }
  const u16 colour = LoadU16(data + 7);

  std::size_t at = kHeader;
  auto take = [&](std::size_t wanted) {
    const std::size_t n = wanted < size - at ? wanted : size - at;
    Piece p(data + at, n);
    at += n;
    return p;
  };
  const Piece bitmap = take(LoadU16(data + 9));
  const Piece run = take(LoadU16(data + 11));
  const Piece alpha = take(LoadU16(data + 13));
  const Piece mask = take(size - at);

  DrawUiBitmap(c[0], c[1], bitmap.span());
  s.CheckGuards();
  DrawUiBitmapKeyed(c[2], c[3], bitmap.span());
  s.CheckGuards();
  DrawUiRunBitmap(c[0], c[1], run.span());
  s.CheckGuards();
  DrawUiRunBitmap(c[2], c[1], bitmap.span());
  s.CheckGuards();
  DrawUiBitmapAlpha(c[2], c[1], bitmap.span(), alpha.span());
  s.CheckGuards();
  DrawUiBitmapAlpha(c[0], c[3], run.span(), mask.span());
  s.CheckGuards();
  DrawAlphaMask16(c[0], c[3], colour, mask.span());
  s.CheckGuards();
  DrawAlphaMask256(c[2], c[1], colour, mask.span());
  s.CheckGuards();
  DrawAlphaMask256(c[0], c[1], colour, alpha.span());
  s.CheckGuards();
  FillRectClipped(c[0], c[1], c[2], c[3], colour);
  s.CheckGuards();
  BlendRect50(c[2], c[3], c[0], c[1], colour);
  s.CheckGuards();
  BlendRect50(c[0], c[1], c[2], c[3], colour);
  s.CheckGuards();
  DrawLine(c[0], c[1], c[2], c[3], colour);
  s.CheckGuards();
  DrawFrame(c[0], c[1], c[2], c[3], colour);
  s.CheckGuards();
  DrawFrame(c[2], c[3], c[0], c[1], colour);
  s.CheckGuards();

  FreeAllDrawPages();
  return 0;
}
