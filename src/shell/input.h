#pragma once
// Input state: every window message passes through HandleInput, which turns
// it into flags the frame callbacks read.
#include "core/types.h"

namespace velqara {

// The system cursor position in client coordinates, read once per frame pass.
extern i32 cursorPointX;
extern i32 cursorPointY;

void HandleInput(u32 message, u32 wParam, u32 lParam);
// Releases the world cursor's image.
void ReleaseWorldCursor();

}  // namespace velqara
