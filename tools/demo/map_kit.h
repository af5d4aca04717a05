#pragma once
// What the hall and the fort are built with: a tile set that numbers each
// picture once, a way to stand a large picture on several cells so that it
// sorts with the people around it, animated pictures, and the map's files.
//
// The map view draws layer 2 in rows of equal y - x from the top, and the
// people of a row after the row's cells. A picture on one cell therefore
// covers whoever stands behind it and is covered by whoever stands in
// front. A picture wider than a cell would not: someone in front of its
// right-hand part stands in an earlier row than its cell. So a standing
// thing with a footprint of several cells is cut into upright strips of
// 32 pixels, one per front side of its footprint's cells (the sides facing
// down-left and down-right on the screen), and each strip stands on the
// cell of its side.
#include <map>
#include <stdexcept>
#include <vector>

#include "demo/art.h"
#include "demo/demo.h"
#include "world/map.h"

namespace velqara::demo::kit {

class TileSet {
 public:
  // Adds a picture once: the same picture asked for twice gets one number.
  u16 Add(const Art& art);
  // Adds a picture that must get the next number (animation frames).
  u16 AddNew(const Art& art);
  content::ImageSetFiles Files() const { return content::BuildImageSetPair(pictures_); }
  std::size_t size() const { return pictures_.size(); }

 private:
  u16 Push(content::Bytes bytes);
  std::vector<content::SetPicture> pictures_;
  std::map<content::Bytes, u16> seen_;
};

// A footprint of w cells along X and d along Y from (x0, y0). A picture
// made for it has its reference point at the anchor of its front cell
// (x0, y0 + d - 1), as HouseArt draws them.
struct Footprint {
  int x0 = 0, y0 = 0, w = 1, d = 1;
  int frontX() const { return x0; }
  int frontY() const { return y0 + d - 1; }
  bool Contains(int x, int y) const { return x >= x0 && x < x0 + w && y >= y0 && y < y0 + d; }
};

// One cell's part of a standing picture.
struct Piece {
  int x = 0, y = 0;
  Art art;
};
// The strips of `art` for the cells along the footprint's front sides
// (every pixel of the picture lands in exactly one strip: what reaches past
// the footprint's left or right corner goes with the outermost strip).
// Strips with nothing drawn are left out.
std::vector<Piece> Slice(const Art& art, const Footprint& at);
// The pieces of a picture drawn at map pixel (left, top) whose every pixel
// names the cell that owns it: `owner(x, y)` of a picture pixel answers the
// cell, or (-1, -1) to drop the pixel.
std::vector<Piece> SplitByOwner(const IndexedImage& image, int left, int top,
                                const std::function<std::pair<int, int>(int x, int y)>& owner);

// A map under construction: cell layers, the tile set and the animations.
class MapBuilder {
 public:
  TileSet& tiles() { return tiles_; }
  content::MapCells& cells() { return cells_; }
  void SetTile(u32 layer, int x, int y, u16 tile);
  u16 Tile(u32 layer, int x, int y) const;
  void Block(int x, int y) { cells_.SetCollision(static_cast<u32>(x), static_cast<u32>(y), 1); }
  void Open(int x, int y) { cells_.SetCollision(static_cast<u32>(x), static_cast<u32>(y), 0); }
  bool Blocked(int x, int y) const;
  // A picture on one cell (reference point at the cell's anchor).
  void Put(u32 layer, int x, int y, const Art& art) { SetTile(layer, x, y, tiles_.Add(art)); }
  // A standing picture cut into strips over its footprint's front cells
  // (layer 2); throws std::logic_error when one of them holds something.
  void Stand(const Art& art, const Footprint& at);
  // The same for the frames of an animated picture (12 a second): strips
  // that never change get one tile, the others a run of frames and an
  // animation record each.
  void StandAnimated(const std::vector<Art>& frames, const Footprint& at, u32 layer = 2);
  // Layer 0 or 1 of one cell animated.
  void PutAnimated(u32 layer, int x, int y, const std::vector<Art>& frames);
  // Pieces, frame by frame (one list per frame), as StandAnimated places
  // its strips.
  void PutPieces(const std::vector<std::vector<Piece>>& frames, u32 layer = 2);
  // The files: the scroll bounds round the cells whose layer 0 is drawn,
  // `margin` pixels inside them (left, top, right, bottom).
  MapFiles Files(u32 tileSet, u8 music, const char* name, std::array<int, 4> margin);

 private:
  u16 AddFrames(const std::vector<Art>& frames);  // the first frame's number
  TileSet tiles_;
  content::MapCells cells_;
  std::vector<content::TileAnimRecord> anims_;
};

// The anchor of a cell in map pixels, as floats.
inline float AnchorX(int x, int y) { return static_cast<float>(CellToPixel(static_cast<u32>(x), static_cast<u32>(y)).x); }
inline float AnchorY(int x, int y) { return static_cast<float>(CellToPixel(static_cast<u32>(x), static_cast<u32>(y)).y); }
// The grid point (fractional cell coordinates) under a map pixel.
struct GridPoint {
  float x, y;
};
inline GridPoint GridOfPixel(float px, float py) {
  const float sum = (px + 0.5f) / 32.0f, diff = (py + 0.5f) / 16.0f - 1025.0f;
  return {(sum - diff) * 0.5f, (sum + diff) * 0.5f};
}

// A picture painted on a `width` x `height` canvas whose grid point
// (0, 0, 0) (the left corner of the cell the picture stands on) lies at
// (`originX`, `originY`): outlined, cropped, its reference point the
// cell's anchor.
Art PaintCell(int width, int height, float originX, float originY, const std::function<void(Painter&)>& paint,
              int seamSteps = 2);

// The same for a footprint of w x d cells, painted with grid (0, 0) at the
// footprint's corner (x0, y0), up to `tall` pixels high: the reference
// point is the anchor of the front cell (0, d - 1), as Footprint wants it.
// `after` paints over the outlines (sparks, smoke: what has no ink edge).
Art PaintFootprint(int w, int d, int tall, const std::function<void(Painter&)>& paint, int seamSteps = 2,
                   const std::function<void(Painter&)>& after = {});

// A box from `at` of `size` (cells along X and Y, pixels up): the two
// faces toward the viewer and the top. `shade(side, a, b, x, y)` colours
// them: side 0 the face at X = at.x (facing down-left; a along Y), 1 the
// face at Y = at.y + size.y (facing down-right; a along X), 2 the top (a
// along X, b along Y); b runs up the sides. Face numbers faceId .. + 2.
using BoxShade = std::function<u8(int side, float a, float b, int x, int y)>;
void Box(Painter& p, Vec3 at, Vec3 size, int faceId, const BoxShade& shade);
// An upright cylinder on grid point `base`, `radius` pixels across the
// screen and `height` high: `side(a, z, x, y)` shades its wall (a 0 at the
// left edge, 1 at the right), `top(dx, dy, x, y)` its top (-1..1 across).
void Cylinder(Painter& p, Vec3 base, float radius, float height, int faceId, const std::function<u8(float, float, int, int)>& side,
              const std::function<u8(float, float, int, int)>& top);
// A glyph of `utf8` (its first character) as coverage 0..1 at (u, v) in
// [0, 1) x [0, 1), top-left first: drawn once at 32 pixels and kept.
float GlyphCoverage(const char* utf8, float u, float v);

}  // namespace velqara::demo::kit
