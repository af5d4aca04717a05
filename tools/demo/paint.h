#pragma once
// A painter's canvas for the larger pictures (the battle's backgrounds,
// panel, cards and portraits): colours in floats with coverage, shapes
// given as signed distances (negative inside) and filled with soft edges,
// each part optionally ringed in ink first; then cut down to a palette
// sprite's 255 colours, or kept whole for a TGA.
#include <functional>
#include <vector>

#include "content/images.h"
#include "core/types.h"

namespace velqara::demo::paint {

struct Col {
  float r = 0, g = 0, b = 0;
};
inline Col Mix(Col a, Col b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
inline Col Scale(Col a, float k) { return {a.r * k, a.g * k, a.b * k}; }
inline Col Add(Col a, Col b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline constexpr Col kInk{30, 20, 18};

// Dark, middle and light of one material.
struct Ramp {
  Col dark, mid, light;
  Col At(float t) const;  // t in [0, 1], clamped
};

using Distance = std::function<float(float x, float y)>;
using Paint = std::function<Col(float x, float y)>;
inline Paint Flat(Col c) {
  return [c](float, float) { return c; };
}

// Distances of a few shapes.
float Ellipse(float x, float y, float cx, float cy, float rx, float ry);
float Box(float x, float y, float x0, float y0, float x1, float y1);
float RoundedBox(float x, float y, float x0, float y0, float x1, float y1, float r);
// Inside the polygon (any winding): minus the distance to its outline.
float Polygon(float x, float y, const std::vector<std::pair<float, float>>& points);
float Segment(float x, float y, float x0, float y0, float x1, float y1, float halfWidth);

// The pixels a shape may touch: [x0, x1) x [y0, y1), cut to the canvas.
struct Area {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

class Canvas {
 public:
  // `sampledEdges`: a shape's edge pixels are covered by counting 4 x 4
  // samples (small pictures); otherwise by the distance at the pixel's
  // middle, which is much quicker and as good for large soft scenes.
  Canvas(int width, int height, bool sampledEdges = true);
  int width() const { return w_; }
  int height() const { return h_; }

  // Lays the shape over the canvas inside `area`: coverage near its edge as
  // the constructor chose, `opacity` times that; the colour at the pixel's
  // middle. `grow` widens the shape by that many pixels.
  void Fill(Area area, const Distance& d, const Paint& paint, float opacity = 1.0f, float grow = 0.0f);
  // The shape over an ink edge `ink` pixels wide (none when 0).
  void Part(Area area, const Distance& d, const Paint& paint, float ink = 1.4f);
  // Every pixel of the area through `f(x, y, colour, coverage)`.
  void Each(Area area, const std::function<void(int x, int y, Col& colour, float& coverage)>& f);
  void Over(int x, int y, Col c, float a);  // one pixel, `a` of c over it

  Col colour(int x, int y) const { return c_[Index(x, y)]; }
  float coverage(int x, int y) const { return a_[Index(x, y)]; }
  Area All() const { return {0, 0, w_, h_}; }

  // The colours as they show over black, top row first (for a TGA).
  std::vector<content::Rgb> Opaque() const;

 private:
  std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x); }
  int w_, h_;
  bool sampled_;
  std::vector<Col> c_;
  std::vector<float> a_;
};

// A picture of palette indices and its palette: pixels covered less than
// `cut` are transparent (index 0), the others get one of at most `colours`
// entries (1 .. colours) chosen for this picture by median cut over its
// colours, with a light ordered dither when `dither` is set.
struct Indexed {
  content::IndexedImage image;
  content::Palette555 palette{};
};
Indexed Quantise(const Canvas& canvas, int colours = 255, float cut = 0.5f, bool dither = true);

}  // namespace velqara::demo::paint
