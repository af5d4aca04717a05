/*
 * Loads the cursor's image set and the frame count of each shape, then keeps the cursor's map
 * pixel, cell, collision and event codes in step with the mouse and advances its animation on a
 * timer. The pictures of all shapes lie one after another in the set, so a picture index is the
 * sum of the earlier shapes' frame counts plus the current frame.
 */
#include "world/world_cursor.h"

#include "core/clock.h"
#include "core/debug.h"
#include "core/numbered_file.h"
#include "gfx/image_formats.h"
#include "gfx/screen.h"
#include "gfx/sprite.h"
#include "game/display_handles.h"
#include "game/game_state.h"
#include "game/input.h"
#include "world/map.h"
#include "world/view.h"

namespace velqara {

namespace {
// Directory and stem each bring a separator; the doubled one counts once.
constexpr const char* kCursorImages = "Misc\\\\Curd00002";
constexpr const char* kCursorAnimations = "Misc\\\\CAni02";
constexpr u32 kAnimationLines = 18;
}  // namespace

int LoadWorldCursor() {
  WorldCursor& c = worldCursor;
  if (!LoadImageSetSingle(c.images, kCursorImages, pixelLayoutFlag, 0)) {
    DebugPrint("Open Cursor Image Data File Error !");
    return 0;
  }
  const auto frames = ReadAnimationList(kCursorAnimations, kAnimationLines);
  if (!frames) {
    DebugPrint("Open cursor Animation File Error !");
    return 0;
  }
  // Shapes past the end of the list get 0 frames, and extra list entries are ignored.
  for (std::size_t i = 0; i < c.shapeFrames.size(); ++i) c.shapeFrames[i] = i < frames->size() ? (*frames)[i] : 0;
  c.lastTick = c.nowTick = TimeGetTime();
  UpdateWorldCursor();
  SetCursorShape(0);
  return 1;
}

void UpdateWorldCursor() {
  WorldCursor& c = worldCursor;
  // Example: viewX 0, viewY 0, mouse x 10 and scroll 0 give (0 + 0 + 18) x 32 + 10 = 586.
  c.cursorMapX = (static_cast<u32>(viewY) + viewX + 18) * 32 + mouseX - static_cast<u32>(scrollX);
  c.cursorMapY = (static_cast<u32>(viewY) + 1051 - viewX) * 16 + mouseY - static_cast<u32>(scrollY);
  const MapCell cell = PixelToCell(c.cursorMapX, c.cursorMapY);
  c.cursorCellX = cell.x;
  c.cursorCellY = cell.y;
  c.cursorCollision = CollisionAt(cell.x, cell.y);
  c.cursorEvent = EventCodeAt(cell.x, cell.y);
  c.nowTick = ClockReading(c.lastTick, TimeGetTime());
  if (c.nowTick - c.lastTick >= kCursorFrameMs) {
    c.lastTick = c.nowTick;
    ++c.frame;
    // At most one step happens per update; a shape with 0 frames stays on frame 0.
    if (c.frame >= c.shapeFrames[cursorShape % 9]) c.frame = 0;
  }
}

u32 WorldCursorPicture() {
  u32 index = 0;
  // Example: shape 2, after shapes of 4 and 3 frames, starts at picture 7.
  for (u32 s = 0; s < cursorShape && s < 9; ++s) index += worldCursor.shapeFrames[s];
  return index + worldCursor.frame;
}

void DrawWorldCursor(u16* screenWindow) {
  if (!worldCursorOn || screenWindow == nullptr) return;
  const ByteSpan picture = worldCursor.images.Picture(WorldCursorPicture());
  if (picture.empty()) return;
  DrawPaletteSprite(mouseX, mouseY, picture, screenWindow, kPageWidth);
}

void ReleaseWorldCursor() { worldCursor.images.Clear(); }

}  // namespace velqara
