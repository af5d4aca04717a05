#pragma once
// The demo's drawing kit: one shared palette made of colour ramps, noise
// that tiles across the diamond cells, ordered dithering, a small painter
// of flat 3-D faces seen the way the map is seen, and outlines.
//
// Map geometry used throughout: a point (X, Y) of the cell grid (cell (x, y)
// spans X in [x, x + 1], Y in [y, y + 1]) at height Z pixels lands on the
// screen at (32 (X + Y), 16 (Y - X) - Z) from the grid's origin. Inside one
// cell's 64 x 32 picture, pixel (u, v) has grid offsets
//   t = (u + 0.5) / 64 - (v + 0.5 - 16) / 32   (along X)
//   s = (u + 0.5) / 64 + (v + 0.5 - 16) / 32   (along Y)
// and lies on the diamond exactly when both are in (0, 1); those diamonds
// tile the plane with no pixel left over or drawn twice.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "content/images.h"
#include "core/types.h"

namespace velqara::demo {

using content::IndexedImage;
using content::Rgb;

inline constexpr int kTileWidth = 64;
inline constexpr int kTileHeight = 32;
// The tile set is drawn with up to 4 shadow entries at the top of the
// palette (cleared, or darkening on animated tiles): the art keeps below.
inline constexpr int kTopColourIndex = 251;

// A run of palette entries from dark to light.
struct Ramp {
  u8 first = 0;
  u8 count = 0;
  u8 At(int i) const;  // clamped to the ramp
  // The entry for a brightness in [0, 1] (clamped), rounded.
  u8 Shade(float t) const;
  // The same with 4 x 4 ordered dithering between the two nearest entries:
  // (x, y) picks the threshold, so keep them in map pixels (or in a tile's
  // own pixels: the pattern repeats every 4 and tiles line up on it).
  u8 Dither(float t, int x, int y) const;
};

struct DemoPalette {
  std::vector<Rgb> colours;  // entry 0 is transparent
  Ramp grass, dirt, stone, water, sand, wood, darkWood, plaster, roofTile, roofRed, thatch, leaves, pine,
      blossom, field, outline;
  u8 flowerRed = 0, flowerYellow = 0, flowerWhite = 0, flowerViolet = 0, flowerBlue = 0, foam = 0,
     windowGlow = 0, lantern = 0;
  // Indoors and in the hills: flame from ember to white heat, gilt and
  // brass, red lacquer, black cloth, and the warm grey of weathered rock.
  Ramp flame, gold, lacquer, cloth, rock;
  std::array<u8, 256> rampOf{};   // which ramp an entry belongs to (its first entry), 0 for none
  std::array<u8, 256> stepOf{};   // its place in that ramp

  content::Palette555 Stored() const;
  // The entry `steps` darker (negative: lighter) within its own ramp;
  // entries outside the ramps stay.
  u8 Darken(u8 index, int steps) const;
};
const DemoPalette& Palette();

// ------------------------------------------------------------------ random

// A small generator of our own for the art (the game's generator stays
// untouched by content building).
class Rng {
 public:
  explicit Rng(u64 seed) : state_(seed) {}
  u64 Next();
  float Unit();                 // [0, 1)
  int Range(int lo, int hi);    // [lo, hi]
  bool Chance(float p) { return Unit() < p; }

 private:
  u64 state_;
};
u32 Hash(u32 a, u32 b = 0, u32 c = 0, u32 d = 0);
float Hash01(u32 a, u32 b = 0, u32 c = 0, u32 d = 0);

// Smooth value noise in [0, 1] on a lattice that repeats every `period`
// lattice steps. Lattice points on the period's borders take their values
// from `edgeSeed`, the others from `seed`: pictures made with different
// seeds but one edge seed still meet without a seam.
float LatticeNoise(float x, float y, int period, u32 seed, u32 edgeSeed);
// Octaves of lattice noise (a period of 4096, so no repeat shows), in [0, 1].
float FractalNoise(float x, float y, u32 seed, int octaves);
// 0 below a, 1 above b, the smooth Hermite step between.
float SmoothStep(float a, float b, float v);

// ------------------------------------------------------------------ tiles

// Calls f(u, v, t, s) for every pixel of the diamond.
void ForDiamond(const std::function<void(int u, int v, float t, float s)>& f);
// Grid offsets of a tile pixel (see the header comment).
inline float TileT(float u, float v) { return (u + 0.5f) / 64.0f - (v + 0.5f - 16.0f) / 32.0f; }
inline float TileS(float u, float v) { return (u + 0.5f) / 64.0f + (v + 0.5f - 16.0f) / 32.0f; }

// ----------------------------------------------------------------- painter

struct Vec3 {
  float x = 0, y = 0, z = 0;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator*(Vec3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }

// A canvas with the screen place of the grid point (0, 0, 0) and a face
// number per pixel, for the outlines between faces.
class Painter {
 public:
  Painter(int width, int height, float originX, float originY);

  float ScreenX(Vec3 p) const { return originX_ + 32.0f * (p.x + p.y); }
  float ScreenY(Vec3 p) const { return originY_ + 16.0f * (p.y - p.x) - p.z; }

  // The face p0 + a u + b v for (a, b) in [0, 1]: `shade(a, b, x, y)`
  // answers the entry of canvas pixel (x, y), or 0 to leave it. Later faces
  // cover earlier ones.
  void Face(Vec3 p0, Vec3 u, Vec3 v, int faceId, const std::function<u8(float a, float b, int x, int y)>& shade);
  void Set(int x, int y, u8 index, int faceId);

  // Lines between faces (the face drawn later keeps its colour, one entry
  // darker along the seam) and a dark line around the whole picture.
  void Outline(int seamSteps = 2);

  IndexedImage& image() { return image_; }

 private:
  IndexedImage image_;
  std::vector<int> faces_;
  float originX_, originY_;
};

// A finished picture: the image cropped to what is drawn, and where the
// reference point lies in it.
struct Art {
  IndexedImage image;
  i32 hotX = 0;
  i32 hotY = 0;
};
// Crops to the drawn pixels; (refX, refY) is the reference point on the
// uncropped canvas.
Art Crop(const IndexedImage& image, i32 refX, i32 refY);

}  // namespace velqara::demo
