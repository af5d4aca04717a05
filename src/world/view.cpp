/*
 * Keeps the map view as a cell plus fine pixel offsets, and uses them both to place map-pixel
 * positions in the virtual page and to draw the map's tile layers there. FollowLeader shifts the
 * offsets by the leader's movement, and NormaliseScroll then folds any offset that leaves its
 * range into a one-cell step of viewX and viewY. DrawWorld walks staggered rows of cells from the
 * same view cell and offsets, drawing each tile through DrawTile. DrawMapLabel prints the map's
 * name and, over a map exit, the target stage's name at the place ExitTooltipPlace picks.
 */
#include "world/view.h"

#include <cstring>

#include "gfx/image_formats.h"
#include "gfx/panels.h"
#include "gfx/pixel_layout.h"
#include "gfx/screen.h"
#include "gfx/sprite.h"
#include "game/display_handles.h"
#include "game/game_state.h"
#include "world/characters.h"
#include "game/input.h"
#include "world/world_cursor.h"
#include "ui/data/fonts.h"
#include "world/characters_draw.h"
#include "world/movement.h"
#include "world/map.h"
#include "world/world_seams.h"

namespace velqara {

u16 viewX = 0;
u16 viewY = 0;
i32 scrollX = 0;
i32 scrollY = 0;
u32 followLockX = 0;
u32 followLockY = 0;

// The sum is done in 64 bits because the Y term is large and negative: with view cell (0, 0) and
// no scroll, pixel (0, 0) maps to (704, -16336).
PagePoint MapPixelToPage(u32 px, u32 py) {
  return {static_cast<i64>(px) - (static_cast<i64>(viewX) + viewY) * 32 + 704 + scrollX,
          static_cast<i64>(py) - (static_cast<i64>(viewY) + 1024 - viewX) * 16 + 48 + scrollY};
}

namespace {

constexpr u32 kRowCells = 25;
constexpr i32 kWindowTop = 480;  // the screen window's first row in the page
constexpr u32 kMaxRows = 90;

bool Visible(i64 x, i64 y) { return x >= 1280 && x < 1920 && y >= 480 && y < 960; }

// Layer L's value at cell (x, y) as the cell buffer is laid out: a cell past
// a row's end reads into the next row; anything past the buffer is empty.
u16 CellValue(const MapRecord& m, u32 layer, u32 x, u32 y) {
  // Layer 0 starts 4 bytes into the buffer and each cell takes two bytes; the offset is summed in
  // 64 bits, so the bounds test sees it unwrapped.
  const u64 at = 4 + static_cast<u64>(layer) * kLayerBytes + (static_cast<u64>(y) * kMapWidth + x) * 2;
  if (at + 2 > m.cells.size()) return 0;
  return LoadU16(&m.cells[static_cast<std::size_t>(at)]);
}

void DrawTile(const MapRecord& m, u16 value, i32 x, i32 y) {
  // The low 14 bits hold the tile number, counted from 1 into the map's tile pictures (hence shown
  // - 1); 0 is an empty cell.
  const u32 number = value & 0x3FFF;
  if (number == 0) return;
  // Either of the top two bits picks additive drawing, which is chosen ahead of the animated
  // tile's shadowed drawing.
  const bool blended = (value & 0xC000) != 0;
  bool animated = false;
  const u32 shown = AnimatedTile(number, &animated);
  const ByteSpan picture = m.tiles.Picture(shown - 1);
  const auto h = ReadSpriteHeader(picture, false);
  if (!h) return;
  // The header's offsets move only the box used for the visibility test; the draw calls still get
  // the cell anchor (x, y).
  const i64 left = static_cast<i64>(x) + HotSpotShift(h->xOffset);
  const i64 top = static_cast<i64>(y) + HotSpotShift(h->yOffset);
  const i64 right = left + h->width, bottom = top + h->height;
  if (top < 0) return;
  // A tile is drawn when any corner of its box, or its anchor, falls in the visible area.
  if (!Visible(left, top) && !Visible(right, top) && !Visible(left, bottom) && !Visible(right, bottom) &&
      !Visible(x, y))
    return;
  if (blended) DrawPaletteSpriteAdd(x, y, picture, pagePixels, kPageWidth);
  else if (animated) DrawPaletteSpriteShadowed(x, y, picture, pagePixels, kPageWidth);
  else DrawPaletteSprite(x, y, picture, pagePixels, kPageWidth);
}

}  // namespace

// Example: 300 rows and view cell (0, 0) give 300 - 255 = 45, under 90, so 301 cut to a byte is
// returned, which is 45. With 400 rows the test gives 145, and the cap of 90 is returned.
u32 WorldRowCount(u16 cellsHeight, u16 viewCellX, u16 viewCellY) {
  const i32 h = cellsHeight, vx = viewCellX, vy = viewCellY;
  if (h - vy + vx - 255 < static_cast<i32>(kMaxRows)) return static_cast<u8>(vx - vy + h + 1);
  return kMaxRows;
}

void DrawWorld() {
  if (pagePixels == nullptr || !currentMap) return;
  const MapRecord& m = *currentMap;
  // The offset is halved to count 16-bit pixels. The four fills blacken the whole window except
  // the 448 x 352 block at (64, 64).
  u16* window = pagePixels + kScreenWindowOffset / 2;
  FillRect(0, 0, 640, 64, 0, window, kPageWidth);
  FillRect(0, 64, 64, 352, 0, window, kPageWidth);
  FillRect(512, 64, 128, 352, 0, window, kPageWidth);
  FillRect(0, 416, 640, 64, 0, window, kPageWidth);
  const u32 rows = WorldRowCount(m.cellsHeight, viewX, viewY);
  for (u32 layer = 0; layer < 4; ++layer) {
    u32 rx = viewX, ry = viewY;
    // Each row sits 16 page pixels below the last. Its X anchor alternates between 704 and 736
    // (plus scrollX), half of a 64-pixel tile.
    i32 anchorY = scrollY + 32;
    i32 anchorX = scrollX + 704;
    u32 even = 0, odd = 0;
    for (u32 r = 0; r < rows;) {
      u32 x = rx & 0xFFFF, y = ry & 0xFFFF;
      i32 cellX = anchorX;
      for (u32 c = 0; c < kRowCells; ++c) {
        DrawTile(m, CellValue(m, layer, x, y), cellX, anchorY);
        x = (x + 1) & 0xFFFF;
        y = (y + 1) & 0xFFFF;
        cellX += 64;
      }
      if (layer == 2) {
        // The band given to the characters comes from this row's first cell (rx, ry) and from (x,
        // y), the cell just past its 25th.
        DrawCharactersInBand((rx + ry) * 32 + 150, (x + y) * 32, (ry - rx) * 16 + 16369, (y - x) * 16 + 16401);
      }
      anchorY += 16;
      ++r;
      if (r % 2 == 0) {
        ++even;
        anchorX = scrollX + 704;
      } else {
        ++odd;
        anchorX = scrollX + 736;
      }
      // When r turns odd, ry grows by one; when it turns even, rx drops by one. Rows 0, 1 and 2
      // therefore start at (viewX, viewY), (viewX, viewY + 1) and (viewX - 1, viewY + 1).
      rx = (static_cast<u32>(viewX) - even) & 0xFFFF;
      ry = (static_cast<u32>(viewY) + odd) & 0xFFFF;
    }
  }
}

void NormaliseScroll() {
  // Each check moves at most one cell per call, so an offset more than a tile out of range stays
  // out until a later call. Example: scrollX -70 becomes -6 and the view cell becomes (viewX + 1,
  // viewY + 1).
  if (scrollX < -63) {
    scrollX += 64;
    viewX = static_cast<u16>(viewX + 1);
    viewY = static_cast<u16>(viewY + 1);
  }
  if (scrollY < -31) {
    scrollY += 32;
    viewX = static_cast<u16>(viewX - 1);
    viewY = static_cast<u16>(viewY + 1);
  }
  if (scrollX > 0) {
    viewX = static_cast<u16>(viewX - 1);
    viewY = static_cast<u16>(viewY - 1);
    scrollX -= 64;
  }
  if (scrollY > 0) {
    viewX = static_cast<u16>(viewX + 1);
    viewY = static_cast<u16>(viewY - 1);
    scrollY -= 32;
  }
}

void FollowLeader() {
  if (!currentMap) return;
  const MapRecord& m = *currentMap;
  const CharacterRecord& leader = characters[leaderSlot];
  bool moved = false;
  // Inside the follow band the view moves with the leader, pixel for pixel;
  // on the frame the leader comes back into it the view stands still.
  if (leader.pixelX + 304 <= m.scrollMaxX - 64 && leader.pixelX - 336 >= m.scrollMinX) {
    // The view moves against the leader's step: a leader moved from saved X 500 to 508 takes 8 off
    // scrollX, so its page X stays the same.
    scrollX += static_cast<i32>(leader.savedPixelX - leader.pixelX);
    // SaveCurrentPosition runs only on frames where the view moved. On the first frame back in the
    // band, the lock cancels the delta, however many frames it spans.
    if (followLockX == 1) {
      scrollX += static_cast<i32>(leader.pixelX - leader.savedPixelX);
      followLockX = 0;
    }
    moved = true;
  } else {
    followLockX = 1;
  }
  if (leader.pixelY + 184 <= m.scrollMaxY - 32 && leader.pixelY - 296 >= m.scrollMinY) {
    scrollY += static_cast<i32>(leader.savedPixelY - leader.pixelY);
    if (followLockY == 1) {
      scrollY += static_cast<i32>(leader.pixelY - leader.savedPixelY);
      followLockY = 0;
    }
    moved = true;
  } else {
    followLockY = 1;
  }
  AdvanceFinishedSteps();
  if (!moved) return;
  for (u32 slot = 0; slot < kPartySlots; ++slot)
    if (OnMap(characters[slot])) SaveCurrentPosition(characters[slot]);
  NormaliseScroll();
}

void DrawMapLabel() {
  if (!showMapLabel || pagePixels == nullptr || !currentMap) return;
  u16* window = pagePixels + kScreenWindowOffset / 2;
  // The bar is 20 pixels per name character plus one more, e.g. 140 wide for a six-character name.
  DrawBevelBar(16, 30, (currentMap->nameLength + 1) * 20, 40, window, kPageWidth, 32, 30, 60);
  // The world prints on the whole page: the screen window starts at row 480.
  char name[sizeof currentMap->name + 1] = {};
  std::memcpy(name, currentMap->name.data(), sizeof currentMap->name);
  SetColour(printer18, static_cast<u16>(PackColour(250, 250, 170)), 0, 16);
  PrintAt(printer18, 26, 40 + kWindowTop, "%s", name);

  const u8 code = worldCursor.cursorEvent;
  if (code == 0) return;
  // Only a cursor code that MapExitTarget turns into a map number gets a tooltip, and only the
  // first stage with that number is printed.
  const std::optional<u16> target = MapExitTarget(code);
  if (!target) return;
  for (const StageName& stage : stageNames) {
    if (stage.mapNumber != *target) continue;
    char text[sizeof stage.stageName + 1] = {};
    std::memcpy(text, stage.stageName.data(), sizeof stage.stageName);
    const TooltipPlace at = ExitTooltipPlace(mouseX, mouseY, stage.nameChars);
    SetColour(printer18, static_cast<u16>(PackColour(32, 255, 32)), 0, 16);
    PrintAt(printer18, at.x, at.y + kWindowTop, "%s", text);
    return;
  }
}

// Example: the mouse at (630, 10) with a five-character name gives width 100 and a start of (610,
// -20), which is moved to (540, 0). A start whose 20-pixel line would pass row 480 goes to row
// 450.
TooltipPlace ExitTooltipPlace(i32 mx, i32 my, u32 nameChars) {
  const i32 width = static_cast<i32>(nameChars) * 20;
  TooltipPlace at{mx - 20, my - 30};
  if (at.x + width > 640) at.x = 640 - width;
  else if (at.x < 0) at.x = 0;
  if (at.y + 20 > 480) at.y = 450;
  else if (at.y < 0) at.y = 0;
  return at;
}

}  // namespace velqara
