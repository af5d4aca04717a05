/*
 * Holds the world cursor's shared state; resetting clears it and sets both hover slots to -1.
 */
#include "game/world_cursor_state.h"

namespace velqara {

WorldCursor worldCursor;
i32 hoverNpc = -1;
i32 lastHoverNpc = -1;
u8 cursorShape = 0;

void SetCursorShape(u8 shape) {
  cursorShape = shape;
  worldCursor.frame = 0;
}

void ResetWorldCursor() {
  worldCursor = WorldCursor{};
  hoverNpc = lastHoverNpc = -1;
}

}  // namespace velqara
