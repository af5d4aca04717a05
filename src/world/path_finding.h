#pragma once
// The path search: A* over a map's path-cost grid (512 x 512 u16, index
// y * 512 + x; 1 walkable, 10000 blocked), answering the steps of the path
// as direction codes 1..8:
//
//   1 (x, y-1)   2 (x+1, y-1)   3 (x+1, y)   4 (x+1, y+1)
//   5 (x, y+1)   6 (x-1, y+1)   7 (x-1, y)   8 (x-1, y-1)
//
// The search is a greedy-leaning A*: the heuristic weighs the longer axis
// 10 and the shorter 4, every step costs the cost of the cell entered, a
// diagonal needs both cells beside it, and the search gives up after twice
// the start's heuristic in pushes, answering the path to the cell it found
// closest to the goal. It never steps off the map (no wrapping across a
// row's ends, nothing below row 510) nor onto a cell whose cost is 0 or
// 10000 and more; paths are at most 1023 steps (the first 1023 of a
// longer one). All work areas are allocated once and reused.
#include <array>
#include <span>

#include "core/types.h"

namespace velqara {

inline constexpr u32 kPathBufferBytes = 1024;
inline constexpr u32 kMaxPathSteps = kPathBufferBytes - 1;  // 1023
inline constexpr u16 kBlockedCost = 10000;
inline constexpr u32 kPathGridCells = 512 * 512;

using PathSteps = std::array<u8, kPathBufferBytes>;

// The result of the last search made through the one-argument form.
extern PathSteps pathBuffer;

// Searches `grid` (at least 511 rows of 512 costs; a smaller grid finds
// nothing) from (fx, fy) to (tx, ty). Writes the step codes to `out[0..k)`
// and zeroes the rest of `out`; answers the step count k (0: no step, also
// for a start off the map, the start itself, or a blocked goal one step
// along an axis). A goal off the map (a click beside the map's diamond, a
// wander box reaching past the edge) leads to the cell the search finds
// nearest it; a goal beyond 16-bit cell numbers gives 0. The grid is only
// read.
u32 FindPath(std::span<const u16> grid, u32 fx, u32 fy, u32 tx, u32 ty, PathSteps& out);
// The same into `pathBuffer`.
u32 FindPath(std::span<const u16> grid, u32 fx, u32 fy, u32 tx, u32 ty);

struct CharacterRecord;
// The path from a character's cell to cell (x, y) on the map's path-cost
// grid, into `pathBuffer`; answers the step count.
u32 PathTo(const CharacterRecord& record, u32 x, u32 y);
// The same to the cell of map pixel (px, py).
u32 PathToPixel(const CharacterRecord& record, u32 px, u32 py);

// The heuristic between two cells: 10 x the longer axis + 4 x the shorter
// (when both are equal, 4 x dx + 10 x dy).
u32 PathHeuristic(u32 ax, u32 ay, u32 bx, u32 by);

// The cell step of a code 1..8 (dx, dy), {0, 0} for any other code.
struct CellStep {
  i32 dx = 0;
  i32 dy = 0;
};
CellStep StepOfCode(u8 code);

// Tests: frees the search's work areas (the next search allocates them).
void ResetPathFinding();

}  // namespace velqara
