#pragma once
// The world cursor's state: its shape, animation and what lies under it on
// the map. The world's cursor code (world/world_cursor.h) loads, moves and
// draws it; the input recorder, the world and the shell read it.
#include <array>

#include "core/types.h"
#include "gfx/image_formats.h"

namespace velqara {

struct WorldCursor {
  std::array<u8, 9> shapeFrames{};
  ImageSet images;  // the cursor file, kept whole (its table starts at byte 2)
  u32 lastTick = 0;
  u32 nowTick = 0;
  u16 frame = 0;
  u16 cursorCellX = 0;
  u16 cursorCellY = 0;
  u32 cursorMapX = 0;
  u32 cursorMapY = 0;
  u8 cursorEvent = 0;
  u8 cursorCollision = 0;
  u8 lastEvent = 0;
};

extern WorldCursor worldCursor;
extern i32 hoverNpc;      // the person under the mouse, -1 = none
extern i32 lastHoverNpc;
// The world cursor's shape (0..8); a right click is ignored at shape 6.
extern u8 cursorShape;

// Sets the shape and starts its animation from the first frame.
void SetCursorShape(u8 shape);

// Tests: the cursor, its shape and the hovered person back to their start.
void ResetWorldCursor();

}  // namespace velqara
