#pragma once
// What the start-up hands every drawing subsystem: the display's pixel
// layout, the virtual page's pixels, the display device and its surfaces,
// and the shared work block. Set by the shell's InitGame, cleared at shutdown.
#include "core/types.h"
#include "gfx/screen.h"
#include "platform/display.h"

namespace velqara {

inline constexpr u32 kWorkBlockSize = 53248;

extern u32 pixelLayoutFlag;
extern u16* pagePixels;
extern platform::DisplayDevice* ddrawObject;
extern CDXSurface* frontSurface;
extern CDXSurface* backSurface;
extern u8* workBlock;

// The screen window's first pixel in the page (row 480), none without a page.
inline u16* ScreenWindow() { return pagePixels ? pagePixels + kScreenWindowOffset / 2 : nullptr; }

}  // namespace velqara
