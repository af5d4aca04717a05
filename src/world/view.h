#pragma once
// The map view: the view cell drawn first and the fine scroll offsets, and
// the drawing of the map into the virtual page.
//
// The map is drawn in page coordinates (pitch 1280): the tile of the view
// cell is anchored at (704 + scrollX, 32 + scrollY), and a point with X in
// 1280..1919 lands in column X - 1280 of row Y + 1, so the screen window
// shows X 1280..1919 of rows Y 479..958.
#include "core/types.h"

namespace velqara {

extern u16 viewX;
extern u16 viewY;
extern i32 scrollX;  // kept in -63..0
extern i32 scrollY;  // kept in -31..0
extern u32 followLockX;
extern u32 followLockY;

// Where a thing standing at map pixel (px, py) is drawn in the page: the
// characters' and the effects' common placement,
// X = (22 - viewX - viewY) * 32 + scrollX + px,
// Y = (viewX - viewY - 1021) * 16 + scrollY + py.
struct PagePoint {
  i64 x = 0;
  i64 y = 0;
};
PagePoint MapPixelToPage(u32 px, u32 py);

// Draws the black bands, then tile layers 0..3 as staggered rows of 25
// cells, the characters of each row after it in layer 2.
void DrawWorld();
// Moves the view with the leader while it is inside the follow band, lets
// finished steps take their next one, and keeps the party's saved positions
// when the view moved. Once a world update, after the characters moved.
void FollowLeader();
// Moves the view cell when a fine offset leaves its range.
void NormaliseScroll();
// The map-name label and the map-exit tooltip, while showMapLabel is set.
void DrawMapLabel();
// Where the exit tooltip of a stage name of `nameChars` characters goes for
// the mouse at (mx, my), in screen-window coordinates: 20 left of and 30
// above the mouse, kept inside the 640 x 480 window.
struct TooltipPlace {
  i32 x = 0;
  i32 y = 0;
};
TooltipPlace ExitTooltipPlace(i32 mx, i32 my, u32 nameChars);

// How many rows of cells DrawWorld draws for the view cell and a map of
// `cellsHeight` rows.
u32 WorldRowCount(u16 cellsHeight, u16 viewCellX, u16 viewCellY);

}  // namespace velqara
