#pragma once
// The Black Wind band's fort: the ravine's scree and rock, the palisade of
// sharpened logs and its gate, the camp's tents, watch-tower, weapon racks,
// bonfire, the cage, banners, and the chief's hall. Lit as the village is,
// from the upper left.
#include <vector>

#include "demo/art.h"

namespace velqara::demo {

// Ground of the hills, 64 x 32 by its top-left, in the variants of
// village_art.h (they meet without seams in any arrangement): loose scree
// of grey stones, and bare rock seamed with cracks.
enum class HillGround : u8 { Scree, Rock };
IndexedImage HillGroundTile(HillGround ground, int variant);

// Rock, for drawing a whole hillside at once: the shade at map pixel
// (x, y) of a face of brightness `light`, `z` pixels up; an upright face
// (`upright`) shows strata across it and cracks down it.
u8 RockShade(float light, float z, int x, int y, bool upright);

// The palisade along a row of cells (a line of equal y - x on the map,
// level across the screen), drawn as one picture: logs sharpened to a point
// and lashed together, from the left corner of the first cell to the right
// corner of the last, `cells` long; the gate's cell (`gate` cells from the
// first, or -1) is left open between two tall posts that carry a
// cross-beam and two torches (their flames in kGateFrames frames). The
// reference point is the first cell's anchor.
inline constexpr int kGateFrames = 6;
Art PalisadeArt(int cells, int gate, int frame);

// The standing things, each for its footprint (cells along X x along Y)
// with its reference point at the anchor of its front cell: the watch-tower
// (2 x 2) with a banner on its roof, a ridge tent with its open end toward
// -X (2 x 2; `store`: the store tent, larger and patched, crates by its
// door), a weapon rack (1 x 1), the bonfire (1 x 1, kFireFrames frames),
// a banner on its pole (1 x 1, kBannerFrames frames as it flaps), a stack
// of firewood (1 x 1), and the chief's hall (4 x 3, its door toward -X).
inline constexpr int kFireFrames = 6;
inline constexpr int kBannerFrames = 4;
Art WatchTowerArt(int frame);
Art TentArt(bool store, u32 seed);
Art WeaponRackArt(u32 seed);
Art BonfireArt(int frame);
Art BannerArt(int frame, u32 seed);
Art FirewoodArt();
Art ChiefHallArt();
// The cage of bamboo poles over one cell: its far half (floor, the bars
// along its two far sides), drawn on the cell itself before the prisoner,
// and its near half (the bars along its near sides, the roof), drawn from
// the cell in front along Y (reference point: that cell's anchor).
Art CageBackArt();
Art CageFrontArt();

}  // namespace velqara::demo
