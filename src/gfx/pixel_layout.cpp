/*
 * Records the display's channel masks and derives from them a layout code and a two-pixel half
 * mask, all kept in one file-local state that every query reads. DetectPixelLayout has to run
 * before PackColour and the layout queries give anything but the zeroed Other layout, and
 * ResetPixelLayout returns the state to that zeroed form.
 */
#include "gfx/pixel_layout.h"

namespace velqara {
namespace {
PixelLayoutState state;
}

void DetectPixelLayout(u32 redMask, u32 greenMask, u32 blueMask) {
  state.redMask = static_cast<u16>(redMask);
  state.greenMask = static_cast<u16>(greenMask);
  state.blueMask = static_cast<u16>(blueMask);
  if (state.redMask == 0x7C00 && state.greenMask == 0x03E0) {
    state.code = static_cast<u32>(PixelLayout::Rgb555);
    state.halfMask = 0x3DEF3DEF;
  } else if (state.redMask == 0xF800 && state.greenMask == 0x07E0) {
    state.code = static_cast<u32>(PixelLayout::Rgb565);
    state.halfMask = 0x7BEF7BEF;
  } else {
    state.code = static_cast<u32>(PixelLayout::Other);
    const u32 r = state.redMask, g = state.greenMask, b = state.blueMask;
    // Each channel mask ANDed with itself shifted right loses its top bit, so a pixel shifted
    // right cannot carry one channel's low bit into the next. For Rgb565 this gives 0x7800 |
    // 0x03E0 | 0x000F = 0x7BEF, the same value as the fixed branch.
    const u32 m = ((r >> 1) & r) | ((g >> 1) & g) | ((b >> 1) & b);
    state.halfMask = m | m << 16;
  }
}

const PixelLayoutState& CurrentPixelLayout() { return state; }
PixelLayout CurrentLayout() { return static_cast<PixelLayout>(state.code); }
// Rgb565 and Other both give 2 here, exactly as PixelLayoutFlag does.
u32 SpriteLayoutCode() { return CurrentLayout() == PixelLayout::Rgb555 ? 0 : 2; }
u32 PixelLayoutFlag() { return CurrentLayout() == PixelLayout::Rgb555 ? 0 : 2; }

u32 PackColour(u32 r, u32 g, u32 b) {
  r &= 0xFF;
  g &= 0xFF;
  b &= 0xFF;
  switch (CurrentLayout()) {
    // Only the top bits of each component survive, for example r = 255 gives 31 << 10 = 0x7C00.
    case PixelLayout::Rgb555: return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
    case PixelLayout::Rgb565: return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
    default: return 0;
  }
}

void ResetPixelLayout() { state = {}; }

}  // namespace velqara
