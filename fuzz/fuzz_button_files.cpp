// Button files from any bytes: the bytes as a button's picture file
// (prepared for the layout byte 0 picks) and as its animation list, then the
// button drawn as a picture button in every state and every frame of it, at
// a few places (some far outside the page), into a page with guard bands
// on both sides, animating in between. Any write outside the page aborts.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/clock.h"
#include "gfx/blend_tables.h"
#include "gfx/image_formats.h"
#include "gfx/sprite.h"
#include "ui/base/button.h"

namespace {

using namespace velqara;

constexpr i32 kPitch = 1280;
constexpr i32 kRows = 480;
constexpr std::size_t kPageBytes = static_cast<std::size_t>(kPitch) * kRows * 2;
constexpr std::size_t kGuardBytes = 8192;
constexpr u8 kGuard = 0xA5;
constexpr u32 kAnimationLines = 8;

u8 blendBlock[kBlendBlockSize];

bool GuardsIntact(const std::vector<u8>& buffer) {
  for (std::size_t i = 0; i < kGuardBytes; ++i)
    if (buffer[i] != kGuard || buffer[kGuardBytes + kPageBytes + i] != kGuard) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const u32 layout = (data[0] & 1) ? kLayout565 : kLayout555;
  const std::vector<u8> bytes(data + 1, data + size);

  if (!VirtualClockActive()) UseVirtualClock(0);
  SetSpriteLayout(layout);
  BuildBlendTables(blendBlock, blendBlock + kScaleTableSize);

  Button button;
  ResetButton(button);
  button.kind = kPictureButton;
  AdoptImageSetSingle(button.pictures, bytes, layout, 0);
  const std::vector<u8> frames = ParseAnimationList(bytes, kAnimationLines);
  SetButtonStateFrames(button, frames);

  std::vector<u8> buffer(kGuardBytes * 2 + kPageBytes, kGuard);
  u8* page = buffer.data() + kGuardBytes;
  u16* window = reinterpret_cast<u16*>(page);
  SetSpriteBounds(page, page + kPageBytes - 1600);
  SetSpriteBlock(page, page + kPageBytes);

  struct Point {
    i32 x, y;
  };
  const Point points[] = {{0, 0}, {600, 440}, {-1000000, 1000000}};
  for (u16 state = 0; state <= 2; ++state) {
    button.state = state;
    button.frame = 0;
    const u32 count = std::max<u32>(button.stateFrames[1u + state], 1);
    for (u32 f = 0; f < count; ++f) {
      for (const Point& p : points) DrawButton(button, p.x, p.y, window);
      if (button.frame >= count) std::abort();
      AdvanceVirtualClock(120);
      AnimateButton(button);
    }
    if (button.frame != 0) std::abort();  // a whole round ends where it began
  }
  if (!GuardsIntact(buffer)) std::abort();

  SetSpriteBlock(nullptr, nullptr);
  SetSpriteBounds(nullptr, nullptr);
  return 0;
}
