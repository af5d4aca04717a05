#pragma once
// A small renderer of people for the character sets: a figure is a list of
// ellipsoids (limbs are chains of spheres), seen as the map is seen, lit
// from the upper left, shaded in bands of its own palette's ramps, outlined
// and set on a soft shadow made of the shadow indices.
//
// Ground coordinates: `a` runs to the right of the screen, `b` away from the
// viewer, `z` up, all in screen pixels: a point lands on the screen at
// (a, -(z + b / 2)) from the feet. A figure is built in its own frame (x to
// its right, y ahead of it, z up) and turned to face one of the eight map
// facings: 0 up the screen, then clockwise.
#include <vector>

#include "content/images.h"
#include "core/types.h"

namespace velqara::demo {

struct V3 {
  float x = 0, y = 0, z = 0;
};
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(V3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
inline float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Normalised(V3 v);
V3 Cross(V3 a, V3 b);

// The palette of one figure: ramps of shades, dark to light.
class FigurePalette {
 public:
  FigurePalette();
  // A ramp through three colours; answers its material number.
  int Ramp(content::Rgb dark, content::Rgb mid, content::Rgb light, int shades = 7);
  content::Palette555 Stored() const;
  u8 Shade(int material, float brightness) const;  // brightness in [0, 1]
  // The same between the two nearest shades by a 4 x 4 ordered dither.
  u8 ShadeDithered(int material, float brightness, int x, int y) const;
  u8 Darker(u8 index, int steps) const;
  int MaterialOf(u8 index) const;

 private:
  struct R {
    u8 first, count;
  };
  std::vector<content::Rgb> colours_;
  std::vector<R> ramps_;
};

// The shadow indices (the last four palette entries): 255 halves what lies
// below, 254 keeps 48/64, 253 keeps 56/64.
inline constexpr u8 kShadowDeep = 255;
inline constexpr u8 kShadowMid = 254;
inline constexpr u8 kShadowSoft = 253;

struct Blob {
  V3 centre;
  V3 axes[3];  // semi-axes, at right angles to each other
  int material = 0;
  int group = 0;  // parts of one group are not outlined against each other
  float gloss = 0;
  float upright = 0;  // 1: the normal keeps no vertical part (a smooth skirt of stacked rings)
};

class Figure {
 public:
  void Ellipsoid(V3 centre, V3 ax, V3 ay, V3 az, int material, int group, float gloss = 0);
  void Sphere(V3 centre, float r, int material, int group, float gloss = 0);
  // Spheres along a segment, the radius going from r0 to r1.
  void Limb(V3 from, V3 to, float r0, float r1, int material, int group, float gloss = 0);
  const std::vector<Blob>& blobs() const { return blobs_; }
  Blob& last() { return blobs_.back(); }

 private:
  std::vector<Blob> blobs_;
};

// A rendered picture and the place of the feet in it.
struct FigureFrame {
  content::IndexedImage image;
  i32 feetX = 0;
  i32 feetY = 0;
};

struct ShadowShape {
  float radius = 10.0f;  // on the ground, in pixels
  float offsetA = 2.0f;  // the shadow falls a little to the right
};

// Renders the figure turned to `facing`, with its ground shadow.
FigureFrame RenderFigure(const Figure& figure, int facing, const FigurePalette& palette, const ShadowShape& shadow);

// The same seen larger (the battle's fighters): turned by `angle` radians
// (0 up the screen, clockwise), `scale` screen pixels a figure pixel, on a
// canvas of its own size, the shades dithered between a ramp's steps.
struct FigureView {
  float angle = 0;
  float scale = 1;
  int width = 128, height = 128;
  int feetX = 64, feetY = 96;
  bool dither = false;
  int outline = 1;  // pixels of the dark edge
};
FigureFrame RenderFigure(const Figure& figure, const FigureView& view, const FigurePalette& palette,
                         const ShadowShape& shadow);

}  // namespace velqara::demo
