#include "shell/input.h"

namespace velqara {

i32 cursorPointX = 0;
i32 cursorPointY = 0;

// The world and form recorders arrive with the input subsystem.
void HandleInput(u32, u32, u32) {}
void ReleaseWorldCursor() {}

}  // namespace velqara
