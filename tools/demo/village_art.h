#pragma once
// The village's pictures: ground tiles, animated water, the layer-1
// dressing of a cell (grass and sand edges, flowers, the pier's deck,
// shadows), and the standing things: houses, trees and props.
#include <functional>

#include "demo/art.h"

namespace velqara::demo {

enum class Ground : u8 { None, Grass, Dirt, Stone, Water, Field };
inline constexpr int kGroundVariants = 4;

// A 64 x 32 ground tile drawn by its top-left: the variants of one ground
// meet without seams in any arrangement.
IndexedImage GroundTile(Ground ground, int variant);

// Water repeats every 2 x 2 cells: variant (x & 1) + 2 (y & 1) of cell (x, y);
// 4 frames make one loop of the waves.
inline constexpr int kWaterVariants = 4;
inline constexpr int kWaterFrames = 4;
IndexedImage WaterTile(int variant, int frame);

// The sides and corners of a cell, for the edges drawn along them: the side
// toward neighbour (x + 1, y) is NE, (x, y + 1) SE, (x - 1, y) SW, (x, y - 1)
// NW; the corners are the diamond's top (N), right (E), bottom (S), left (W).
enum Side : u8 { kSideNE = 1, kSideSE = 2, kSideSW = 4, kSideNW = 8, kCornerN = 16, kCornerE = 32, kCornerS = 64, kCornerW = 128 };

enum class Decoration : u8 { None, Flowers, Tufts, Pebbles, Crops, Reeds, Lilies };

// Everything layer 1 shows over a cell's ground.
struct CellDress {
  Ground ground = Ground::None;
  int variant = 0;
  u8 grassEdge = 0;  // sides and corners where grass spills over (fields, paving)
  Decoration decoration = Decoration::None;
  u32 seed = 0;
  bool pier = false;     // a deck running along Y
  bool pierEnd = false;  // the deck's last cell (its SE side shows)
  u8 fence = 0;          // sides with a fence along them
  bool boat = false;     // a rowing boat moored here
};
// What the dressing follows pixel by pixel across cells, asked for tile
// pixels (u, v) of the cell being dressed. Each may be left empty.
struct GroundFields {
  // Signed distance to the shoreline in pixels, positive over the water.
  std::function<float(int u, int v)> shore;
  // Signed distance to the nearest lane's edge in cells, negative on it.
  std::function<float(int u, int v)> lane;
  std::function<bool(int u, int v)> shaded;
};
// The picture that, drawn over the ground tile, shows the dressed cell: what
// differs from the bare ground (animated water is never covered), with
// shaded pixels one shade darker. Reference point: the cell's anchor. No
// pixels (width 0) when nothing differs.
Art DressOverlay(const CellDress& dress, const GroundFields& fields);

// ------------------------------------------------------------- standing

enum class RoofKind : u8 { Tiles, Clay, Thatch };
enum class WallKind : u8 { Plaster, Planks };
struct HouseDesign {
  int w = 3, d = 3;         // footprint in cells along X and Y
  int wallHeight = 44;      // pixels
  bool ridgeAlongX = true;  // else along Y
  RoofKind roof = RoofKind::Tiles;
  WallKind wall = WallKind::Plaster;
  bool doorOnLeft = true;   // the X = 0 face (facing down-left), else the Y = d face
  float doorAt = 0.5f;      // along that face, 0..1
  bool lantern = false;     // a red lantern beside the door
  u32 seed = 1;
};
// Reference point: the anchor of the footprint's front cell (x0, y0 + d - 1).
Art HouseArt(const HouseDesign& design);

enum class TreeKind : u8 { Round, Pine, Blossom };
// Reference point: the anchor of the tree's cell; the trunk stands on the
// cell's centre.
Art TreeArt(TreeKind kind, u32 seed);

// A stall is a peddler's counter under a striped awning, its open side
// (where the customer stands) toward -X, down and left on the screen.
enum class PropKind : u8 { Well, Barrel, Crates, Rock, Bush, Stall };
Art PropArt(PropKind kind, u32 seed);

}  // namespace velqara::demo
