// Story pictures drawn into a clip target from any bytes.
//
// Input: a story picture, taken as loaded (a copy goes through
// PrepareStoryPicture). Its unused header bytes choose how it is drawn:
//   771  target width - 1 (mod 48)      772  target height - 1 (mod 40)
//   773  bit 0: 565 layout; bit 1: x far out; bit 2: y far out
//   774  x (u32 LE; far: the signed value halved, near: the low byte signed)
//   778  y (likewise)                   782  level of the faded drawing
// Shorter inputs are drawn too (they draw nothing) with defaults.
//
// The target lies inside a larger buffer whose guard areas must not change;
// inside the target only the pixels the picture covers may change; the faded
// drawing at level 0 (and 64) changes nothing at all.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/bytes.h"
#include "gfx/blend_tables.h"
#include "gfx/image_formats.h"
#include "gfx/picture_ops.h"

namespace {

using namespace velqara;

constexpr std::size_t kGuardPixels = 512;
constexpr u16 kGuard = 0xC35A;
constexpr u32 kTargetNumber = 4;

u8 At(const std::vector<u8>& p, std::size_t i) { return i < p.size() ? p[i] : 0; }
u32 U32At(const std::vector<u8>& p, std::size_t i) {
  return static_cast<u32>(At(p, i)) | static_cast<u32>(At(p, i + 1)) << 8 | static_cast<u32>(At(p, i + 2)) << 16 |
         static_cast<u32>(At(p, i + 3)) << 24;
}
i32 Position(const std::vector<u8>& p, std::size_t at, bool far) {
  const u32 v = U32At(p, at);
  return far ? static_cast<i32>(v) / 2 : static_cast<i8>(v & 0xFF);
}

void UseLayout(u32 layout) {
  static std::array<u8, kBlendBlockSize> tables;
  static u32 built = ~0u;
  if (built == layout) return;
  SetSpriteLayout(layout);
  BuildBlendTables(tables.data(), tables.data() + kScaleTableSize);
  BuildOpacityTable();
  built = layout;
}

struct Target {
  u32 width, height;
  std::vector<u16> buffer;

  Target(u32 w, u32 h) : width(w), height(h), buffer(2 * kGuardPixels + w * h) {
    for (std::size_t i = 0; i < buffer.size(); ++i)
      buffer[i] = i < kGuardPixels || i >= kGuardPixels + w * h ? kGuard : static_cast<u16>(i * 0x9E37u);
  }
  u16* Pixels() { return buffer.data() + kGuardPixels; }
};

// Aborts when a guard changed or a pixel outside [x0, x0 + w) x [y0, y0 + h)
// changed.
void Check(const Target& t, const std::vector<u16>& before, i64 x0, i64 y0, i64 w, i64 h) {
  for (std::size_t i = 0; i < t.buffer.size(); ++i) {
    if (t.buffer[i] == before[i]) continue;
    if (i < kGuardPixels || i >= kGuardPixels + t.width * t.height) std::abort();
    const i64 k = static_cast<i64>(i - kGuardPixels);
    const i64 x = k % t.width, y = k / t.width;
    if (x < x0 || x >= x0 + w || y < y0 || y >= y0 + h) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<u8> picture(data, data + size);
  const u8 mode = At(picture, 773);
  const u32 layout = (mode & 1) ? kLayout565 : kLayout555;
  UseLayout(layout);
  PrepareStoryPicture(picture, layout);

  Target target(1 + At(picture, 771) % 48u, 1 + At(picture, 772) % 40u);
  DefineClipTarget(kTargetNumber, target.Pixels(), target.width, target.height);
  SelectClipTarget(kTargetNumber);

  const i32 x = Position(picture, 774, mode & 2), y = Position(picture, 778, mode & 4);
  const u32 level = At(picture, 782);
  // Where the picture lies: its hot spot moves it, its size bounds it.
  i64 x0 = x, y0 = y, w = 0, h = 0;
  if (const auto header = ReadStoryPictureHeader(picture)) {
    x0 += HotSpotShift(header->xOffset);
    y0 += HotSpotShift(header->yOffset);
    w = header->width;
    h = header->height;
  }

  std::vector<u16> before = target.buffer;
  DrawRunPicture(x, y, picture);
  Check(target, before, x0, y0, w, h);

  before = target.buffer;
  DrawRunPictureFaded(x, y, picture, level);
  Check(target, before, x0, y0, w, h);

  // At level 0 every pixel is mixed at opacity 0: nothing changes.
  before = target.buffer;
  DrawRunPictureFaded(x, y, picture, (level & 1) ? 64 : 0);
  if (target.buffer != before) std::abort();

  // Far out on every side of the target.
  for (const auto& [fx, fy] : {std::pair<i32, i32>{-(1 << 30), y}, {1 << 30, y}, {x, -(1 << 30)}, {x, 1 << 30}}) {
    before = target.buffer;
    DrawRunPicture(fx, fy, picture);
    if (target.buffer != before) std::abort();
  }

  DefineClipTarget(kTargetNumber, nullptr, 0, 0);
  SelectClipTarget(kTargetNumber);
  return 0;
}
