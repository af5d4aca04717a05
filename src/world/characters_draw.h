#pragma once
// The characters as the map drawing asks for them.
#include "core/types.h"

namespace velqara {
// Draws every character on the map whose map pixel lies in the band (both
// bounds inclusive), slots from the last down to 0.
void DrawCharactersInBand(u32 pxMin, u32 pxMax, u32 pyMin, u32 pyMax);
}  // namespace velqara
