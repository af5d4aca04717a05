#pragma once
// The display's 16-bit pixel layout, detected once at start-up from the
// front buffer's channel masks.
#include "core/types.h"

namespace velqara {

enum class PixelLayout : u32 { Other = 0, Rgb555 = 2, Rgb565 = 4 };

struct PixelLayoutState {
  u16 redMask = 0;
  u16 greenMask = 0;
  u16 blueMask = 0;
  u32 code = 0;      // layout code of the clipped drawing: 2, 4 or 0
  u32 halfMask = 0;  // two pixels' worth: ((a >> 1) & m) + ((b >> 1) & m) mixes 50 %
};

// Stores the masks (16 bits each), the layout code and the half mask.
void DetectPixelLayout(u32 redMask, u32 greenMask, u32 blueMask);
const PixelLayoutState& CurrentPixelLayout();
PixelLayout CurrentLayout();
// Layout code for the sprite operations: 0 for Rgb555, 2 for every other.
u32 SpriteLayoutCode();
// The image loaders' flag: 0 when the display is Rgb555, else 2.
u32 PixelLayoutFlag();

// 8-bit components to a pixel of the current layout (0 for an unknown one).
u32 PackColour(u32 r, u32 g, u32 b);

// Tests: forget the detected layout.
void ResetPixelLayout();

}  // namespace velqara
