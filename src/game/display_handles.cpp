/*
 * Defines the display globals, which are zero or null until something sets them.
 */
#include "game/display_handles.h"

namespace velqara {

u32 pixelLayoutFlag = 0;
u16* pagePixels = nullptr;
platform::DisplayDevice* ddrawObject = nullptr;
CDXSurface* frontSurface = nullptr;
CDXSurface* backSurface = nullptr;
u8* workBlock = nullptr;

}  // namespace velqara
