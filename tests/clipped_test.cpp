// The clipped drawing family: bitmap placement and cutting at every page
// edge, keyed, run-length, alpha and mask drawing, the rectangle fills and
// 50 % blend, lines and frames, and damaged bitmaps.
//
// Every test draws into a page that sits inside a larger buffer, and checks
// the whole buffer, so a write outside the page shows up as a changed guard
// pixel. The second page kind is a view into a bigger page: its pitch is
// wider than it is, and the parent's pixels around it are guards too. Data
// passed to the drawing calls lives in exactly sized heap blocks, so the
// sanitizers catch any read past its end.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/bytes.h"
#include "gfx/clipped.h"
#include "gfx/draw_page.h"
#include "gfx/pixel_layout.h"

namespace velqara {
namespace {

using Bytes = std::vector<u8>;

// ------------------------------------------------------------------ helpers

// A copy of some bytes in a heap block of exactly their size.
class Exact {
 public:
  explicit Exact(const Bytes& b) : size_(b.size()), data_(new u8[b.size()]) {
    if (size_) std::memcpy(data_.get(), b.data(), size_);
  }
  std::span<const u8> span() const { return {data_.get(), size_}; }

 private:
  std::size_t size_;
  std::unique_ptr<u8[]> data_;
};

void Put16(Bytes& b, u32 v) {
  b.push_back(static_cast<u8>(v));
  b.push_back(static_cast<u8>(v >> 8));
}

struct Image {
  int w, h;
  std::vector<u16> px;  // row after row
  u16 at(int i, int j) const { return px[static_cast<std::size_t>(j * w + i)]; }
};

// A picture with distinct pixels and a few zero (transparent) ones, among
// them whole transparent runs at a row start and a row end.
const Image kPicture{5, 4, {
    0x1001, 0x0000, 0x0000, 0x1004, 0x1005,
    0x1011, 0x1012, 0x1013, 0x1014, 0x1015,
    0x0000, 0x1022, 0x1023, 0x1024, 0x0000,
    0x1031, 0x1032, 0x0000, 0x1034, 0x1035,
}};

Bytes UiBitmap(const Image& img) {
  Bytes b;
  Put16(b, 2 * img.w);
  Put16(b, img.h);
  for (u16 p : img.px) Put16(b, p);
  return b;
}

// Run bitmap of an image, zero pixels transparent: each segment is a run of
// opaque pixels followed by the run of transparent ones after it.
Bytes RunBitmap(const Image& img) {
  Bytes b;
  Put16(b, 2 * img.w);
  Put16(b, img.h);
  for (int j = 0; j < img.h; ++j) {
    int i = 0;
    while (i < img.w) {
      int opaque = 0, clear = 0;
      while (i + opaque < img.w && img.at(i + opaque, j) != 0) ++opaque;
      while (i + opaque + clear < img.w && img.at(i + opaque + clear, j) == 0) ++clear;
      b.push_back(static_cast<u8>(2 * opaque));
      for (int k = 0; k < opaque; ++k) Put16(b, img.at(i + k, j));
      b.push_back(static_cast<u8>(2 * clear));
      i += opaque + clear;
    }
  }
  return b;
}

// An alpha plane or mask: width in pixels, height, one byte per pixel.
Bytes Plane(int w, int h, const std::function<u8(int, int)>& value) {
  Bytes b;
  Put16(b, w);
  Put16(b, h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) b.push_back(value(i, j));
  return b;
}

u16 Rgb565(u32 r, u32 g, u32 b) { return static_cast<u16>(r << 11 | g << 5 | b); }
u16 Rgb555(u32 r, u32 g, u32 b) { return static_cast<u16>(r << 10 | g << 5 | b); }

enum class Layout { L565, L555 };
void UseLayout(Layout l) {
  if (l == Layout::L565) DetectPixelLayout(0xF800, 0x07E0, 0x001F);
  else DetectPixelLayout(0x7C00, 0x03E0, 0x001F);
}
const char* Name(Layout l) { return l == Layout::L565 ? "565" : "555"; }

// ------------------------------------------------------------------ surface

enum class PageKind { Plain, View };
const char* Name(PageKind k) { return k == PageKind::Plain ? "plain 16x10 page" : "6x4 view at (5,3)"; }

constexpr int kMargin = 3;
constexpr int kParentW = 16, kParentH = 10;
constexpr int kBufW = kParentW + 2 * kMargin, kBufH = kParentH + 2 * kMargin;

class ClippedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseLayout(Layout::L565);
    Use(PageKind::Plain);
  }
  void TearDown() override {
    FreeAllDrawPages();
    ResetPixelLayout();
  }

  // Starts over on a fresh buffer, every pixel distinct and non-zero, with
  // the given page kind current.
  void Use(PageKind kind) {
    FreeAllDrawPages();
    kind_ = kind;
    buf_.assign(kBufW * kBufH, 0);
    for (std::size_t i = 0; i < buf_.size(); ++i) buf_[i] = static_cast<u16>(0x4000 + i);
    u8* parent = reinterpret_cast<u8*>(&buf_[kMargin * kBufW + kMargin]);
    ASSERT_EQ(DefineDrawPage(0, parent, kBufW * 2, kParentW, kParentH), 1);
    if (kind == PageKind::Plain) {
      left_ = top_ = kMargin;
      width_ = kParentW;
      height_ = kParentH;
      ASSERT_EQ(SelectDrawPage(0), 1);
    } else {
      ASSERT_EQ(DefineDrawPageView(0, 5, 3, 1, 6, 4), 1);
      left_ = kMargin + 5;
      top_ = kMargin + 3;
      width_ = 6;
      height_ = 4;
      ASSERT_EQ(SelectDrawPage(1), 1);
    }
    expected_ = buf_;
  }
  void Reset() { Use(kind_); }

  std::size_t Index(int x, int y) const { return static_cast<std::size_t>((top_ + y) * kBufW + left_ + x); }
  bool OnPage(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  // The page pixel now (page coordinates).
  u16 Pixel(int x, int y) const { return buf_[Index(x, y)]; }
  void SetPixel(int x, int y, u16 v) {
    buf_[Index(x, y)] = v;
    expected_[Index(x, y)] = v;
  }
  // Records what a page pixel must become; pixels off the page must not change.
  void Expect(int x, int y, u16 v) {
    if (OnPage(x, y)) expected_[Index(x, y)] = v;
  }
  void ExpectAll(const std::vector<std::pair<int, int>>& points, u16 v) {
    for (auto [x, y] : points) Expect(x, y, v);
  }
  u16 Before(int x, int y) const { return expected_[Index(x, y)]; }

  // The whole buffer against the expectation, guards included.
  ::testing::AssertionResult Matches() const {
    std::ostringstream out;
    int bad = 0;
    for (int by = 0; by < kBufH; ++by)
      for (int bx = 0; bx < kBufW; ++bx) {
        const std::size_t i = static_cast<std::size_t>(by * kBufW + bx);
        if (buf_[i] == expected_[i]) continue;
        if (++bad <= 8)
          out << " (" << bx - left_ << "," << by - top_ << "): got 0x" << std::hex << buf_[i] << " want 0x"
              << expected_[i] << std::dec << ";";
      }
    if (bad == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << bad << " pixel(s) differ on the " << Name(kind_) << ":" << out.str();
  }

  PageKind kind_ = PageKind::Plain;
  std::vector<u16> buf_, expected_;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};

// One fixture, a suite per area.
using ClippedBitmap = ClippedTest;
using ClippedRunBitmap = ClippedTest;
using ClippedRect = ClippedTest;
using ClippedAlpha = ClippedTest;
using ClippedLine = ClippedTest;
using ClippedMalformed = ClippedTest;

// -------------------------------------------------------- bitmap placement

TEST_F(ClippedBitmap, CutsAtEachEdge) {
  const Exact bitmap(UiBitmap(kPicture));

  // Left: at x = -3 every row starts 6 bytes (3 pixels) into its source row.
  DrawUiBitmap(-3, 2, bitmap.span());
  for (int j = 0; j < 4; ++j) {
    Expect(0, 2 + j, kPicture.at(3, j));
    Expect(1, 2 + j, kPicture.at(4, j));
  }
  EXPECT_TRUE(Matches());

  // Top: with all four rows above the page nothing is drawn; one row lower,
  // only the last row shows.
  Reset();
  DrawUiBitmap(4, -5, bitmap.span());
  DrawUiBitmap(4, -4, bitmap.span());
  EXPECT_TRUE(Matches());
  DrawUiBitmap(4, -3, bitmap.span());
  for (int i = 0; i < 5; ++i) Expect(4 + i, 0, kPicture.at(i, 3));
  EXPECT_TRUE(Matches());

  // Right and bottom: only the 2 x 2 top-left corner fits.
  Reset();
  DrawUiBitmap(14, 8, bitmap.span());
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) Expect(14 + i, 8 + j, kPicture.at(i, j));
  EXPECT_TRUE(Matches());

  // Just past each edge: nothing.
  Reset();
  DrawUiBitmap(-5, 0, bitmap.span());
  DrawUiBitmap(16, 0, bitmap.span());
  DrawUiBitmap(0, 10, bitmap.span());
  EXPECT_TRUE(Matches());
}

TEST_F(ClippedBitmap, KeyedSkipsOnlyZeroPixels) {
  // Non-zero pixels with one zero byte must still be drawn.
  const Exact bitmap(UiBitmap({4, 1, {0x0000, 0x0001, 0x0100, 0x8000}}));
  DrawUiBitmapKeyed(3, 3, bitmap.span());
  Expect(4, 3, 0x0001);
  Expect(5, 3, 0x0100);
  Expect(6, 3, 0x8000);
  EXPECT_TRUE(Matches());
}

// Every bitmap-like operation placed across and beyond every edge of both
// page kinds, against drawing the source pixel by pixel wherever it lands on
// the page.
TEST_F(ClippedBitmap, EveryOperationPlacesLikePixelByPixel) {
  constexpr u16 kColour = 0x7E7E;
  const Exact bitmap(UiBitmap(kPicture));
  const Exact run(RunBitmap(kPicture));
  auto checker = [](int i, int j) { return (i + j) % 2 == 0; };
  const Exact alpha(Plane(5, 4, [&](int i, int j) { return checker(i, j) ? 255 : 0; }));
  const Exact mask256(Plane(5, 4, [&](int i, int j) { return checker(i, j) ? 255 : 0; }));
  const u8 k16[3] = {15, 0, 200};  // 200 counts as 15
  const Exact mask16(Plane(5, 4, [&](int i, int j) { return k16[(i + 2 * j) % 3]; }));

  struct Op {
    const char* name;
    std::function<void(i32, i32)> draw;
    std::function<u16(int i, int j, u16 before)> result;  // page pixel after, for source pixel (i, j)
  };
  const std::vector<Op> ops = {
      {"opaque", [&](i32 x, i32 y) { DrawUiBitmap(x, y, bitmap.span()); },
       [](int i, int j, u16) { return kPicture.at(i, j); }},
      {"keyed", [&](i32 x, i32 y) { DrawUiBitmapKeyed(x, y, bitmap.span()); },
       [](int i, int j, u16 d) { return kPicture.at(i, j) ? kPicture.at(i, j) : d; }},
      {"run", [&](i32 x, i32 y) { DrawUiRunBitmap(x, y, run.span()); },
       [](int i, int j, u16 d) { return kPicture.at(i, j) ? kPicture.at(i, j) : d; }},
      {"alpha", [&](i32 x, i32 y) { DrawUiBitmapAlpha(x, y, bitmap.span(), alpha.span()); },
       [&](int i, int j, u16 d) { return checker(i, j) ? kPicture.at(i, j) : d; }},
      {"mask256", [&](i32 x, i32 y) { DrawAlphaMask256(x, y, kColour, mask256.span()); },
       [&](int i, int j, u16 d) { return checker(i, j) ? kColour : d; }},
      {"mask16", [&](i32 x, i32 y) { DrawAlphaMask16(x, y, kColour, mask16.span()); },
       [&](int i, int j, u16 d) { return k16[(i + 2 * j) % 3] ? kColour : d; }},
  };
  const i32 xs[] = {INT_MIN, -6, -5, -4, -3, -1, 0, 2, 11, 12, 14, 15, 16, 40, INT_MAX};
  const i32 ys[] = {INT_MIN, -5, -4, -3, -1, 0, 3, 6, 7, 9, 10, INT_MAX};

  for (PageKind kind : {PageKind::Plain, PageKind::View}) {
    for (const Op& op : ops) {
      int failures = 0;
      for (i32 y : ys)
        for (i32 x : xs) {
          Use(kind);
          op.draw(x, y);
          for (int j = 0; j < kPicture.h; ++j)
            for (int i = 0; i < kPicture.w; ++i) {
              const i64 px = static_cast<i64>(x) + i, py = static_cast<i64>(y) + j;
              if (px < 0 || py < 0 || px >= width_ || py >= height_) continue;
              Expect(static_cast<int>(px), static_cast<int>(py), op.result(i, j, Before(static_cast<int>(px), static_cast<int>(py))));
            }
          const auto m = Matches();
          if (!m && failures++ < 3) ADD_FAILURE() << op.name << " at (" << x << "," << y << "): " << m.message();
        }
      EXPECT_EQ(failures, 0) << op.name << " on the " << Name(kind);
    }
  }
}

// ---------------------------------------------------------------- run bitmap

TEST_F(ClippedRunBitmap, SegmentsCutAtBothEdges) {
  // 6 pixels wide. Row 0: [A B] skip 1, [C D] skip 1.
  //                Row 1: skip-only 2, [E F G H] with no skip.
  constexpr u16 A = 0x0A0A, B = 0x0B0B, C = 0x0C0C, D = 0x0D0D, E = 0x0E0E, F = 0x0F0F, G = 0x1616,
                H = 0x1717;
  Bytes b;
  Put16(b, 12);
  Put16(b, 2);
  b.push_back(4), Put16(b, A), Put16(b, B), b.push_back(2);
  b.push_back(4), Put16(b, C), Put16(b, D), b.push_back(2);
  b.push_back(0), b.push_back(4);
  b.push_back(8), Put16(b, E), Put16(b, F), Put16(b, G), Put16(b, H), b.push_back(0);
  const Exact run(b);

  // One pixel off the left edge: A's segment is cut in the middle.
  DrawUiRunBitmap(-1, 0, run.span());
  Expect(0, 0, B), Expect(2, 0, C), Expect(3, 0, D);
  Expect(1, 1, E), Expect(2, 1, F), Expect(3, 1, G), Expect(4, 1, H);
  EXPECT_TRUE(Matches());

  // Four pixels from the right edge: D's and G H's segments are cut.
  Reset();
  DrawUiRunBitmap(12, 5, run.span());
  Expect(12, 5, A), Expect(13, 5, B), Expect(15, 5, C);
  Expect(14, 6, E), Expect(15, 6, F);
  EXPECT_TRUE(Matches());

  // First row above the page: it is decoded but only row 1 is drawn.
  Reset();
  DrawUiRunBitmap(0, -1, run.span());
  Expect(2, 0, E), Expect(3, 0, F), Expect(4, 0, G), Expect(5, 0, H);
  EXPECT_TRUE(Matches());
}

// ---------------------------------------------------------------- rectangles

TEST_F(ClippedRect, FillClipsToThePage) {
  FillRectClipped(-10, -10, 5, 5, 0xBEEF);
  for (int y = 0; y <= 5; ++y)
    for (int x = 0; x <= 5; ++x) Expect(x, y, 0xBEEF);
  EXPECT_TRUE(Matches());

  struct Case {
    i32 x1, y1, x2, y2;
    int ex1, ey1, ex2, ey2;  // page pixels expected filled (ex1 > ex2: none)
  };
  const Case cases[] = {
      {-100, -100, 100, 100, 0, 0, 99, 99},  // all of the page, whatever its size
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0, 99, 99},
      {2, 1, 2, 1, 2, 1, 2, 1},              // one pixel
      {3, 2, 4, 3, 3, 2, 4, 3},
      {5, 0, 30, 1, 5, 0, 99, 1},
      {16, 0, 20, 5, 1, 0, 0, 0},            // starts right of a 16-wide page
      {0, 10, 3, 12, 1, 0, 0, 0},            // starts below a 10-high page
      {-5, 0, -1, 3, 1, 0, 0, 0},            // ends left of the page
      {0, -5, 3, -1, 1, 0, 0, 0},            // ends above the page
      {4, 2, 3, 5, 1, 0, 0, 0},              // x1 > x2
  };
  for (PageKind kind : {PageKind::Plain, PageKind::View}) {
    for (const Case& c : cases) {
      Use(kind);
      FillRectClipped(c.x1, c.y1, c.x2, c.y2, 0xBEEF);
      for (int y = c.ey1; y <= c.ey2; ++y)
        for (int x = c.ex1; x <= c.ex2; ++x) Expect(x, y, 0xBEEF);
      EXPECT_TRUE(Matches()) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
    }
  }
}

TEST_F(ClippedRect, Blend50HalvesEachChannel) {
  struct Case {
    Layout layout;
    u16 d, colour, expected;
  };
  const Case cases[] = {
      // 565: half mask 0x7BEF.
      {Layout::L565, 0xFFFF, 0x0000, Rgb565(15, 31, 15)},
      {Layout::L565, 0xFFFF, 0xFFFF, Rgb565(30, 62, 30)},
      {Layout::L565, Rgb565(31, 0, 0), Rgb565(0, 0, 31), Rgb565(15, 0, 15)},
      {Layout::L565, Rgb565(1, 2, 1), Rgb565(0, 63, 0), Rgb565(0, 32, 0)},  // low bits do not carry
      // 555: half mask 0x3DEF; the unused top bit is dropped.
      {Layout::L555, 0x7FFF, 0x0000, Rgb555(15, 15, 15)},
      {Layout::L555, 0xFFFF, 0x8000, Rgb555(15, 15, 15)},
      {Layout::L555, Rgb555(31, 0, 0), Rgb555(0, 0, 31), Rgb555(15, 0, 15)},
      {Layout::L555, Rgb555(1, 1, 1), Rgb555(0, 31, 0), Rgb555(0, 15, 0)},
      {Layout::L555, Rgb555(31, 31, 31), Rgb555(31, 31, 31), Rgb555(30, 30, 30)},
  };
  for (const Case& c : cases) {
    UseLayout(c.layout);
    // An odd number of pixels from an odd column, so a pairwise version
    // would meet both alignments and a lone pixel at the end.
    for (PageKind kind : {PageKind::Plain, PageKind::View}) {
      Use(kind);
      for (int x = 1; x <= 3; ++x) SetPixel(x, 2, c.d), Expect(x, 2, c.expected);
      BlendRect50(1, 2, 3, 2, c.colour);
      EXPECT_TRUE(Matches()) << Name(c.layout) << " d=0x" << std::hex << c.d << " colour=0x" << c.colour;
    }
  }
  // Clipped like the fill.
  UseLayout(Layout::L565);
  Use(PageKind::Plain);
  for (int y = 0; y <= 1; ++y)
    for (int x = 14; x <= 15; ++x) SetPixel(x, y, 0xFFFF), Expect(x, y, Rgb565(15, 31, 15));
  BlendRect50(14, -3, 40, 1, 0x0000);
  EXPECT_TRUE(Matches());
}

// ---------------------------------------------------------------- alpha mixes

TEST_F(ClippedAlpha, MixRoundsEachChannelDown) {
  enum class Op { Bitmap, Mask256, Mask16 };
  struct Case {
    Layout layout;
    Op op;
    u16 s, d;  // s: bitmap pixel or mask colour
    u8 a;
    u16 expected;
  };
  const u16 white565 = Rgb565(31, 63, 31), white555 = Rgb555(31, 31, 31);
  // 555 pixels with the unused top bit set.
  const u16 top555 = static_cast<u16>(0x8000 | Rgb555(5, 6, 7)), topWhite555 = static_cast<u16>(0x8000 | white555);
  std::vector<Case> cases;
  // The 0..255 cases hold for the bitmap's alpha plane and the 256-level mask.
  for (Op op : {Op::Bitmap, Op::Mask256}) {
    const Case eight[] = {
        {Layout::L565, op, white565, 0, 128, Rgb565(15, 31, 15)},
        {Layout::L565, op, 0, white565, 128, Rgb565(15, 31, 15)},  // s < d: 31 - 15.5 rounds down to 15
        {Layout::L565, op, Rgb565(10, 20, 30), Rgb565(20, 10, 0), 64, Rgb565(17, 12, 7)},
        {Layout::L565, op, 0, white565, 1, Rgb565(30, 62, 30)},     // any coverage moves a little
        {Layout::L565, op, white565, 0, 255, white565},             // 255 copies, not 255/256
        {Layout::L565, op, white565, Rgb565(5, 6, 7), 0, Rgb565(5, 6, 7)},
        {Layout::L555, op, white555, 0, 128, Rgb555(15, 15, 15)},
        {Layout::L555, op, 0, white555, 128, Rgb555(15, 15, 15)},
        {Layout::L555, op, Rgb555(10, 20, 30), Rgb555(20, 10, 0), 64, Rgb555(17, 12, 7)},
        {Layout::L555, op, 0, white555, 1, Rgb555(30, 30, 30)},
        {Layout::L555, op, white555, 0, 255, white555},
        {Layout::L555, op, white555, top555, 0, top555},                 // 0 leaves d as it was
        {Layout::L555, op, 0, topWhite555, 128, Rgb555(15, 15, 15)},   // a mix keeps channel bits only
    };
    cases.insert(cases.end(), std::begin(eight), std::end(eight));
  }
  const Case sixteen[] = {
      {Layout::L565, Op::Mask16, white565, 0, 8, Rgb565(15, 31, 15)},
      {Layout::L565, Op::Mask16, 0, white565, 1, Rgb565(29, 59, 29)},  // 63 - 3.9 rounds down to 59
      {Layout::L565, Op::Mask16, Rgb565(10, 20, 30), Rgb565(20, 10, 0), 4, Rgb565(17, 12, 7)},
      {Layout::L565, Op::Mask16, 0, white565, 15, 0},                  // 15 writes the colour
      {Layout::L565, Op::Mask16, 0, white565, 16, 0},                  // above 15 counts as 15
      {Layout::L565, Op::Mask16, 0, white565, 255, 0},
      {Layout::L565, Op::Mask16, 0, white565, 0, white565},
      {Layout::L555, Op::Mask16, white555, 0, 8, Rgb555(15, 15, 15)},
      {Layout::L555, Op::Mask16, 0, white555, 1, Rgb555(29, 29, 29)},
      {Layout::L555, Op::Mask16, Rgb555(10, 20, 30), Rgb555(20, 10, 0), 4, Rgb555(17, 12, 7)},
      {Layout::L555, Op::Mask16, 0, white555, 15, 0},
      {Layout::L555, Op::Mask16, 0, white555, 0, white555},
  };
  cases.insert(cases.end(), std::begin(sixteen), std::end(sixteen));

  for (const Case& c : cases) {
    UseLayout(c.layout);
    Use(PageKind::Plain);
    SetPixel(7, 4, c.d);
    const Exact one(UiBitmap({1, 1, {c.s}}));
    const Exact plane(Plane(1, 1, [&](int, int) { return c.a; }));
    switch (c.op) {
      case Op::Bitmap: DrawUiBitmapAlpha(7, 4, one.span(), plane.span()); break;
      case Op::Mask256: DrawAlphaMask256(7, 4, c.s, plane.span()); break;
      case Op::Mask16: DrawAlphaMask16(7, 4, c.s, plane.span()); break;
    }
    EXPECT_EQ(Pixel(7, 4), c.expected) << Name(c.layout) << " op " << static_cast<int>(c.op) << " s=0x"
                                       << std::hex << c.s << " d=0x" << c.d << std::dec << " a=" << int{c.a};
  }
}

// Whole rows of a bitmap mix as single pixels do: the page and the picture
// of many colours, coverage of every kind (0, 255 and between), in both
// layouts; each pixel against the channel rule the single cases above show.
TEST_F(ClippedAlpha, WholeRowsMixPixelByPixel) {
  u32 seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (Layout layout : {Layout::L565, Layout::L555}) {
    UseLayout(layout);
    Use(PageKind::Plain);
    const u32 masks[3] = {layout == Layout::L565 ? 0xF800u : 0x7C00u, layout == Layout::L565 ? 0x07E0u : 0x03E0u,
                          0x001Fu};
    Image picture{kParentW, kParentH, {}};
    std::vector<u8> coverage;
    for (int j = 0; j < kParentH; ++j)
      for (int i = 0; i < kParentW; ++i) {
        picture.px.push_back(static_cast<u16>(next()));
        const u32 kind = next() % 4;
        coverage.push_back(kind == 0 ? 0 : kind == 1 ? 255 : static_cast<u8>(next()));
        SetPixel(i, j, static_cast<u16>(next()));
      }
    for (int j = 0; j < kParentH; ++j)
      for (int i = 0; i < kParentW; ++i) {
        const u16 s = picture.at(i, j), d = Before(i, j);
        const u8 a = coverage[static_cast<std::size_t>(j * kParentW + i)];
        u32 mixed = 0;
        for (const u32 m : masks) {
          const i32 dc = static_cast<i32>(d & m);
          mixed |= static_cast<u32>((((static_cast<i32>(s & m) - dc) * a >> 8) & static_cast<i32>(m)) + dc) & m;
        }
        Expect(i, j, a == 0 ? d : a == 255 ? s : static_cast<u16>(mixed));
      }
    const Exact bitmap(UiBitmap(picture));
    const Exact plane(
        Plane(kParentW, kParentH, [&](int i, int j) { return coverage[static_cast<std::size_t>(j * kParentW + i)]; }));
    DrawUiBitmapAlpha(0, 0, bitmap.span(), plane.span());
    EXPECT_TRUE(Matches()) << Name(layout);
  }
}

// ---------------------------------------------------------------- lines

using Points = std::vector<std::pair<int, int>>;

TEST_F(ClippedLine, FollowsTheMidpointRule) {
  struct Case {
    i32 x1, y1, x2, y2;
    Points expected;
  };
  const Points shallowDown = {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {6, 3}, {7, 4}, {8, 4}};
  const Points shallowUp = {{1, 4}, {2, 4}, {3, 3}, {4, 3}, {5, 2}, {6, 2}, {7, 1}, {8, 1}};
  const Points steepRight = {{2, 0}, {2, 1}, {3, 2}, {3, 3}, {3, 4}, {4, 5}, {4, 6}, {4, 7}, {5, 8}, {5, 9}};
  const Points steepLeft = {{5, 0}, {5, 1}, {4, 2}, {4, 3}, {4, 4}, {3, 5}, {3, 6}, {3, 7}, {2, 8}, {2, 9}};
  const Case cases[] = {
      {1, 1, 8, 4, shallowDown},
      {8, 4, 1, 1, shallowDown},  // either end first
      {1, 4, 8, 1, shallowUp},
      {2, 0, 5, 9, steepRight},
      {5, 9, 2, 0, steepRight},
      {5, 0, 2, 9, steepLeft},
      {3, 3, 3, 3, {{3, 3}}},
      {2, 6, 5, 6, {{2, 6}, {3, 6}, {4, 6}, {5, 6}}},
      {9, 5, 9, 2, {{9, 2}, {9, 3}, {9, 4}, {9, 5}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
  };
  for (const Case& c : cases) {
    Reset();
    DrawLine(c.x1, c.y1, c.x2, c.y2, 0xFFFF);
    ExpectAll(c.expected, 0xFFFF);
    EXPECT_TRUE(Matches()) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
  }
}

TEST_F(ClippedLine, ClipsToThePage) {
  auto row = [](int y, int from, int to) {
    Points p;
    for (int x = from; x <= to; ++x) p.push_back({x, y});
    return p;
  };
  auto column = [](int x, int from, int to) {
    Points p;
    for (int y = from; y <= to; ++y) p.push_back({x, y});
    return p;
  };
  auto diagonal = [](int n) {
    Points p;
    for (int i = 0; i < n; ++i) p.push_back({i, i});
    return p;
  };
  struct Case {
    PageKind kind;
    i32 x1, y1, x2, y2;
    Points expected;
  };
  const Case cases[] = {
      {PageKind::Plain, -5, 3, 30, 3, row(3, 0, 15)},
      {PageKind::Plain, 4, -100, 4, 100, column(4, 0, 9)},
      {PageKind::Plain, -2, -2, 20, 20, diagonal(10)},
      {PageKind::Plain, INT_MIN, INT_MIN, INT_MAX, INT_MAX, diagonal(10)},
      {PageKind::Plain, -5, -5, -1, 20, {}},  // left of the page
      {PageKind::Plain, 0, -1, 15, -1, {}},   // just above
      {PageKind::Plain, 16, 0, 16, 9, {}},    // just right
      {PageKind::Plain, -3, 2, 2, -3, {}},    // passes the corner outside: both ends need clipping
      {PageKind::View, -5, 1, 30, 1, row(1, 0, 5)},
      {PageKind::View, -2, -2, 20, 20, diagonal(4)},
      {PageKind::View, 6, -3, 6, 7, {}},
  };
  for (const Case& c : cases) {
    Use(c.kind);
    DrawLine(c.x1, c.y1, c.x2, c.y2, 0xFFFF);
    ExpectAll(c.expected, 0xFFFF);
    EXPECT_TRUE(Matches()) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
  }
}

TEST_F(ClippedLine, FrameDrawsTheOutline) {
  DrawFrame(2, 1, 6, 4, 0xFFFF);
  ExpectAll({{2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1},  // top
             {6, 2}, {6, 3}, {6, 4},                  // right
             {5, 4}, {4, 4}, {3, 4}, {2, 4},          // bottom
             {2, 3}, {2, 2}},                         // left
            0xFFFF);
  EXPECT_TRUE(Matches());

  // Top and right sides off the page: the left column and bottom row remain.
  Reset();
  DrawFrame(10, -3, 20, 4, 0xFFFF);
  ExpectAll({{10, 0}, {10, 1}, {10, 2}, {10, 3}, {10, 4}, {11, 4}, {12, 4}, {13, 4}, {14, 4}, {15, 4}}, 0xFFFF);
  EXPECT_TRUE(Matches());

  Reset();
  DrawFrame(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0xFFFF);
  DrawFrame(INT_MAX, INT_MAX, INT_MIN, INT_MIN, 0xFFFF);
  EXPECT_TRUE(Matches());
}

// ---------------------------------------------------------------- damaged data

TEST_F(ClippedMalformed, TruncatedBitmapsDrawTheirCompleteRows) {
  // 3 x 3 pixels, but the data stops 1 byte short of the last row.
  const Image img{3, 3, {0x1001, 0x1002, 0x1003, 0x1011, 0x1012, 0x1013, 0x1021, 0x1022, 0x1023}};
  Bytes b = UiBitmap(img);
  b.pop_back();
  const Exact cut(b);
  auto expectTwoRows = [&](int x, int y) {
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 3; ++i) Expect(x + i, y + j, img.at(i, j));
  };

  DrawUiBitmap(1, 1, cut.span());
  expectTwoRows(1, 1);
  EXPECT_TRUE(Matches());

  Reset();
  DrawUiBitmapKeyed(1, 1, cut.span());
  expectTwoRows(1, 1);
  EXPECT_TRUE(Matches());

  Reset();
  const Exact opaque(Plane(3, 3, [](int, int) { return 255; }));
  DrawUiBitmapAlpha(1, 1, cut.span(), opaque.span());
  expectTwoRows(1, 1);
  EXPECT_TRUE(Matches());

  // Starting from the missing row: nothing.
  Reset();
  DrawUiBitmap(1, -2, cut.span());
  EXPECT_TRUE(Matches());

  // A header promising far more than there is.
  Bytes huge;
  Put16(huge, 0xFFFF);
  Put16(huge, 0xFFFF);
  huge.insert(huge.end(), 300, 0x55);
  const Exact lie(huge);
  for (i32 x : {-40000, -3, 0, 7}) {
    DrawUiBitmap(x, -3, lie.span());
    DrawUiBitmapKeyed(x, 0, lie.span());
    DrawUiBitmapAlpha(x, 0, lie.span(), lie.span());
  }
  EXPECT_TRUE(Matches());  // no complete row: nothing drawn

  // Shorter than the header.
  for (std::size_t n : {0, 1, 3}) {
    const Exact tiny(Bytes(n, 0x40));
    DrawUiBitmap(0, 0, tiny.span());
    DrawUiBitmapKeyed(0, 0, tiny.span());
    DrawUiBitmapAlpha(0, 0, tiny.span(), tiny.span());
    DrawUiRunBitmap(0, 0, tiny.span());
    DrawAlphaMask16(0, 0, 0xFFFF, tiny.span());
    DrawAlphaMask256(0, 0, 0xFFFF, tiny.span());
  }
  EXPECT_TRUE(Matches());
}

TEST_F(ClippedMalformed, OddWidthDrawsWholePixelsOnly) {
  // 5 bytes a row: two whole pixels and a stray byte, rows 5 bytes apart.
  const Bytes b = {5, 0, 2, 0, 0x01, 0x10, 0x02, 0x10, 0xEE, 0x11, 0x10, 0x12, 0x10, 0xEE};
  const Exact odd(b);
  for (PageKind kind : {PageKind::Plain, PageKind::View}) {
    Use(kind);
    for (i32 x : {0, width_ - 2, width_ - 1, -1}) {
      Reset();
      DrawUiBitmap(x, 0, odd.span());
      DrawUiBitmapKeyed(x, 2, odd.span());
      const u16 px[2][2] = {{0x1001, 0x1002}, {0x1011, 0x1012}};
      for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) Expect(x + i, j, px[j][i]), Expect(x + i, 2 + j, px[j][i]);
      EXPECT_TRUE(Matches()) << "x=" << x;
    }
  }
  // One byte a row is not even one pixel.
  Use(PageKind::Plain);
  const Exact one(Bytes{1, 0, 2, 0, 0xAA, 0xBB});
  DrawUiBitmap(0, 0, one.span());
  DrawUiBitmapAlpha(0, 0, one.span(), one.span());
  EXPECT_TRUE(Matches());
}

TEST_F(ClippedMalformed, ShortAlphaPlaneLeavesTheRestAlone) {
  const Image img{3, 2, {0x1001, 0x1002, 0x1003, 0x1011, 0x1012, 0x1013}};
  const Exact bitmap(UiBitmap(img));
  // Coverage for the first 4 of 6 pixels only.
  Bytes plane = Plane(3, 2, [](int, int) { return 255; });
  plane.resize(4 + 4);
  const Exact shortPlane(plane);
  DrawUiBitmapAlpha(2, 2, bitmap.span(), shortPlane.span());
  Expect(2, 2, 0x1001), Expect(3, 2, 0x1002), Expect(4, 2, 0x1003), Expect(2, 3, 0x1011);
  EXPECT_TRUE(Matches());

  // Cut at the left, the plane is still indexed by the bitmap's own pixels.
  Reset();
  DrawUiBitmapAlpha(1, 2, bitmap.span(), shortPlane.span());
  Expect(1, 2, 0x1001), Expect(2, 2, 0x1002), Expect(3, 2, 0x1003), Expect(1, 3, 0x1011);
  EXPECT_TRUE(Matches());
  Reset();
  DrawUiBitmapAlpha(-1, 2, bitmap.span(), shortPlane.span());
  Expect(0, 2, 0x1002), Expect(1, 2, 0x1003);
  EXPECT_TRUE(Matches());

  // Only a header, or not even that: nothing changes.
  Reset();
  const Exact headerOnly(Bytes{3, 0, 2, 0});
  const Exact none(Bytes{});
  DrawUiBitmapAlpha(2, 2, bitmap.span(), headerOnly.span());
  DrawUiBitmapAlpha(2, 2, bitmap.span(), none.span());
  EXPECT_TRUE(Matches());
}

TEST_F(ClippedMalformed, TruncatedMaskDrawsItsCompleteRows) {
  // Says 8 x 8 but holds one row and two bytes.
  Bytes m;
  Put16(m, 8);
  Put16(m, 8);
  m.insert(m.end(), 10, 255);
  const Exact mask(m);
  DrawAlphaMask256(3, 5, 0x1234, mask.span());
  DrawAlphaMask16(3, 6, 0x5678, mask.span());
  for (int i = 3; i < 11; ++i) Expect(i, 5, 0x1234), Expect(i, 6, 0x5678);
  EXPECT_TRUE(Matches());
}

TEST_F(ClippedMalformed, DamagedRunBitmapStopsAtTheBadSegment) {
  // 2 pixels a row, 3 rows.
  auto header = [] {
    Bytes b;
    Put16(b, 4);
    Put16(b, 3);
    return b;
  };
  struct Case {
    const char* what;
    Bytes tail;     // the rows after the header
    int goodRows;   // rows drawn whole
    bool nextRowFirstPixel;  // whether the first segment of the next row was drawn before the damage
  };
  const Bytes row0 = {4, 0x01, 0x10, 0x02, 0x10, 0};
  const Bytes row1 = {4, 0x11, 0x10, 0x12, 0x10, 0};
  auto cat = [](std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  const Case cases[] = {
      {"complete", cat({row0, row1, {2, 0x21, 0x10, 2}}), 3, false},
      {"ends inside the pixels", cat({row0, row1, {4, 0x21, 0x10, 0x22}}), 2, false},
      {"ends before the skip byte", cat({row0, row1, {4, 0x21, 0x10, 0x22, 0x10}}), 2, false},
      {"ends after a whole segment", cat({row0, {2, 0x11, 0x10, 0}}), 1, true},
      {"opaque bytes past the row", cat({row0, {6, 1, 2, 3, 4, 5, 6, 0}, row1}), 1, false},
      {"skip past the row", cat({row0, {2, 0x11, 0x10, 4}, row1}), 1, false},
      {"second segment past the row", cat({row0, {2, 0x11, 0x10, 0, 4, 1, 2, 3, 4, 0}, row1}), 1, true},
      {"empty", {}, 0, false},
      {"zero-length segments to the end", cat({row0, {0, 0, 0, 0, 0, 0}}), 1, false},
  };
  const u16 px[3][2] = {{0x1001, 0x1002}, {0x1011, 0x1012}, {0x1021, 0x0000}};
  for (const Case& c : cases) {
    Reset();
    const Exact run(cat({header(), c.tail}));
    DrawUiRunBitmap(3, 2, run.span());
    for (int j = 0; j < c.goodRows; ++j)
      for (int i = 0; i < 2; ++i)
        if (px[j][i]) Expect(3 + i, 2 + j, px[j][i]);
    if (c.nextRowFirstPixel) Expect(3, 2 + c.goodRows, px[c.goodRows][0]);
    EXPECT_TRUE(Matches()) << c.what;
  }
}

TEST_F(ClippedMalformed, NothingIsDrawnWithoutAPage) {
  FreeAllDrawPages();
  const Exact bitmap(UiBitmap(kPicture));
  const Exact run(RunBitmap(kPicture));
  const Exact plane(Plane(5, 4, [](int, int) { return 128; }));
  DrawUiBitmap(0, 0, bitmap.span());
  DrawUiBitmapKeyed(0, 0, bitmap.span());
  DrawUiRunBitmap(0, 0, run.span());
  DrawUiBitmapAlpha(0, 0, bitmap.span(), plane.span());
  DrawAlphaMask16(0, 0, 0xFFFF, plane.span());
  DrawAlphaMask256(0, 0, 0xFFFF, plane.span());
  FillRectClipped(0, 0, 5, 5, 0xFFFF);
  BlendRect50(0, 0, 5, 5, 0xFFFF);
  DrawLine(0, 0, 5, 3, 0xFFFF);
  DrawFrame(0, 0, 5, 5, 0xFFFF);
  EXPECT_TRUE(Matches());
}

}  // namespace
}  // namespace velqara
