#pragma once
// The elder's hall's pictures: its floors, its walls seen from inside, and
// its furniture. Walls and furniture are lit as the village is, from the
// upper left; the hall's two walls at the back stand full height, every
// other wall is cut low so that the room shows.
#include <functional>
#include <span>
#include <vector>

#include "demo/art.h"

namespace velqara::demo {

// A 64 x 32 floor tile drawn by its top-left, for cell (x, y): square clay
// tiles (two by two to a cell), boards running along X, or the stone step
// outside the door in daylight, as `kindAt` says at each grid point, made
// lighter by `light` there (0 none). Joints and boards run on from cell to
// cell.
enum class FloorKind : u8 { ClayTiles, Boards, Step };
IndexedImage FloorTile(int x, int y, const std::function<FloorKind(float gx, float gy)>& kindAt,
                       const std::function<float(float gx, float gy)>& light);
// Black, for the cells round the house that the view shows.
IndexedImage VoidTile();

// The hall's walls: straight runs painted together as one picture for the
// footprint (w x d cells) of the cells that carry them, to be stood on them
// strip by strip (one outline round the whole, no seams between cells). A
// run lies along X or Y; `face` is where its face toward
// the viewer lies (the y of a run along X, the x of one along Y, on the
// footprint's grid, whose (0, 0) is the footprint's corner), and it is
// `thickness` thick away from the viewer; it runs from `from` to `to`.
// `along` is added to the run's own coordinate to find what it carries.
struct WallRun {
  bool alongX = true;
  float face = 0, from = 0, to = 1;
  float height = 16, thickness = 0.16f;
  float along = 0;
  bool capStart = false, capEnd = false;  // the cut ends that show
};
inline constexpr float kHallWallHeight = 112.0f;
inline constexpr float kLowWallHeight = 16.0f;
// What stands on the walls, in grid coordinates along them (each run
// shows what falls within it).
struct WallDress {
  std::vector<float> posts;                      // red columns
  std::vector<std::pair<float, float>> windows;  // lattice windows: from, to
  float scrollAt = -1;                           // the ancestor's portrait, centred here
  float plaqueFrom = -1, plaqueTo = -1;          // the board over the altar
  std::vector<float> doorPosts;                  // a doorway's jambs (low walls)
};
Art WallRunArt(int w, int d, std::span<const WallRun> runs, const WallDress& dress);

// The furniture, each for its footprint (cells along X x along Y) with its
// reference point at the anchor of the footprint's front cell:
// the ancestral altar against the back wall (3 x 1; its candles flicker and
// its incense smokes over kAltarFrames frames), a red column (1 x 1), the
// square table with a tea set (1 x 1), an armchair facing down-right
// (1 x 1), a folding screen along Y (1 x 2), the chest with its lock toward
// -X (1 x 1), a bed along X against the back wall (2 x 1), a paper lamp on
// a stand (1 x 1, flickering), a potted pine (1 x 1), a long side table
// with a vase (1 x 1), and a rug's part over one cell (layer 1; (x, y) the
// cell, the rug spanning [x0, x1) x [y0, y1)).
inline constexpr int kAltarFrames = 6;
Art AltarArt(int frame);
Art PillarArt();
Art TableArt();
Art ChairArt();
Art ScreenArt();
Art ChestArt();
Art BedArt();
Art LampArt(int frame);
Art PlantArt(u32 seed);
Art SideTableArt();
Art RugPiece(int x, int y, float x0, float y0, float x1, float y1);

}  // namespace velqara::demo
