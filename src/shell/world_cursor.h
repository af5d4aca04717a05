#pragma once
// The world's animated mouse cursor: nine shapes whose frames follow each
// other in one image set (Misc\Curd00002) with their frame counts in an
// animation list (Misc\CAni02); the shape tells what a click would do.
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

inline constexpr u32 kCursorFrameMs = 101;

// Loads both cursor files, works out the cursor's map position and sets
// shape 0; 0 when a file is missing (after its debug line).
int LoadWorldCursor();
void SetCursorShape(u8 shape);
// The map pixel, cell and codes under the mouse, then one animation step
// when 101 ms have passed.
void UpdateWorldCursor();
// Draws the current frame at the mouse while the world cursor is on; a
// cursor without pictures is not drawn.
void DrawWorldCursor(u16* screenWindow);
// The picture of the current shape and frame.
u32 WorldCursorPicture();

void ResetWorldCursor();

}  // namespace velqara
