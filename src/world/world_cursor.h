#pragma once
// The world's animated mouse cursor: nine shapes whose frames follow each
// other in one image set (Misc\Curd00002) with their frame counts in an
// animation list (Misc\CAni02); the shape tells what a click would do. Its
// state is in game/world_cursor_state.h.
#include "core/types.h"
#include "game/world_cursor_state.h"

namespace velqara {

inline constexpr u32 kCursorFrameMs = 101;

// Loads both cursor files, works out the cursor's map position and sets
// shape 0; 0 when a file is missing (after its debug line).
int LoadWorldCursor();
// The map pixel, cell and codes under the mouse, then one animation step
// when 101 ms have passed.
void UpdateWorldCursor();
// Draws the current frame at the mouse while the world cursor is on; a
// cursor without pictures is not drawn.
void DrawWorldCursor(u16* screenWindow);
// The picture of the current shape and frame.
u32 WorldCursorPicture();
// Releases the cursor's image.
void ReleaseWorldCursor();

}  // namespace velqara
