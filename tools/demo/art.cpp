/*
 * Builds the demo art's shared palette once from three-colour ramps and keeps, for each entry, its
 * ramp and step, so shading, dithering, darkening and outlining can move within a ramp. It also
 * supplies a seeded 64-bit generator, a stateless four-word hash, and value noise whose lattice
 * wraps on a period. Painter projects flat parallelogram faces onto an indexed canvas and records
 * a face id per pixel. Outline reads those ids, so it must run after all faces are drawn. Crop
 * then trims the finished image and moves the reference point with it.
 */
#include "demo/art.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace velqara::demo {

// ----------------------------------------------------------------- ramps

u8 Ramp::At(int i) const { return static_cast<u8>(first + std::clamp(i, 0, count - 1)); }

// Brightness is scaled onto the steps and rounded: with 16 entries, t = 0.5 gives 7.5, which
// rounds to step 8.
u8 Ramp::Shade(float t) const {
  const float v = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(count - 1);
  return At(static_cast<int>(std::lround(v)));
}

u8 Ramp::Dither(float t, int x, int y) const {
  static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  const float v = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(count - 1);
  const int lo = static_cast<int>(std::floor(v));
  const float threshold = (static_cast<float>(kBayer[y & 3][x & 3]) + 0.5f) / 16.0f;
  // The fraction above the lower step is compared with the 4 x 4 cell's threshold (cell + 0.5) /
  // 16. At t = 0.5 on 16 entries the fraction is 0.5: cell 0 (threshold 0.03) takes step 8, cell 8
  // (threshold 0.53) takes step 7.
  return At(v - static_cast<float>(lo) > threshold ? lo + 1 : lo);
}

namespace {

// Appends entries to the palette and fills rampOf and stepOf for each one; One leaves both at 0.
struct Builder {
  DemoPalette& p;
  Ramp Add(int count, Rgb dark, Rgb mid, Rgb light) {
    Ramp r{static_cast<u8>(p.colours.size()), static_cast<u8>(count)};
    for (int i = 0; i < count; ++i) {
      // f runs from 0 to 1 along the ramp: the first half blends dark to mid, the second mid to
      // light. A one-entry ramp uses 0.5, which lands exactly on mid.
      const float f = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.5f;
      const Rgb& a = f < 0.5f ? dark : mid;
      const Rgb& b = f < 0.5f ? mid : light;
      const float k = f < 0.5f ? f * 2.0f : (f - 0.5f) * 2.0f;
      // The u8 arguments are promoted to int, so y - x may be negative before the rounding.
      auto mix = [k](u8 x, u8 y) { return static_cast<u8>(std::lround(x + (y - x) * k)); };
      const u8 index = static_cast<u8>(p.colours.size());
      p.colours.push_back({mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)});
      p.rampOf[index] = r.first;
      p.stepOf[index] = static_cast<u8>(i);
    }
    return r;
  }
  u8 One(Rgb c) {
    p.colours.push_back(c);
    return static_cast<u8>(p.colours.size() - 1);
  }
};

DemoPalette MakePalette() {
  DemoPalette p;
  // Entry 0 is pushed first, so it stays the transparent index and every ramp starts at 1 or
  // above. That keeps rampOf == 0 free to mean "no ramp".
  p.colours.push_back({0, 0, 0});
  Builder b{p};
  p.grass = b.Add(16, {28, 52, 40}, {78, 122, 52}, {172, 198, 98});
  p.dirt = b.Add(14, {66, 44, 34}, {146, 108, 70}, {216, 188, 140});
  p.stone = b.Add(14, {50, 52, 62}, {126, 124, 122}, {214, 208, 192});
  p.water = b.Add(18, {14, 32, 68}, {34, 92, 140}, {150, 208, 226});
  p.sand = b.Add(12, {104, 84, 58}, {194, 168, 118}, {242, 228, 184});
  p.wood = b.Add(12, {52, 30, 22}, {124, 78, 44}, {200, 152, 96});
  p.darkWood = b.Add(8, {26, 16, 16}, {66, 38, 30}, {112, 70, 46});
  p.plaster = b.Add(12, {98, 90, 88}, {198, 188, 168}, {250, 244, 230});
  p.roofTile = b.Add(14, {24, 28, 40}, {66, 76, 98}, {140, 156, 176});
  p.roofRed = b.Add(12, {64, 22, 20}, {152, 58, 42}, {222, 130, 88});
  p.thatch = b.Add(12, {68, 48, 26}, {158, 124, 62}, {228, 202, 130});
  p.leaves = b.Add(18, {12, 34, 30}, {44, 104, 52}, {172, 210, 94});
  p.pine = b.Add(12, {10, 28, 32}, {30, 80, 60}, {104, 156, 96});
  p.blossom = b.Add(12, {96, 50, 72}, {208, 124, 152}, {254, 224, 232});
  p.field = b.Add(10, {46, 30, 26}, {102, 70, 48}, {152, 114, 78});
  p.outline = b.Add(4, {16, 12, 18}, {30, 24, 30}, {58, 48, 52});
  p.flowerRed = b.One({216, 62, 58});
  p.flowerYellow = b.One({248, 214, 82});
  p.flowerWhite = b.One({246, 242, 230});
  p.flowerViolet = b.One({152, 102, 206});
  p.flowerBlue = b.One({94, 138, 226});
  p.foam = b.One({228, 242, 246});
  p.windowGlow = b.One({250, 206, 122});
  p.lantern = b.One({232, 86, 54});
  p.flame = b.Add(8, {120, 24, 10}, {236, 122, 30}, {255, 246, 196});
  p.gold = b.Add(7, {74, 50, 18}, {178, 136, 52}, {250, 226, 140});
  p.lacquer = b.Add(10, {52, 10, 12}, {148, 30, 28}, {226, 106, 84});
  p.cloth = b.Add(6, {14, 14, 20}, {40, 40, 50}, {96, 96, 108});
  p.rock = b.Add(12, {46, 40, 38}, {124, 112, 98}, {214, 204, 182});
  // The entries listed here add up to 252 (indices 0..251), exactly reaching kTopColourIndex. Any
  // further entry would overlap the shadow entries, and the u8 indices would stop being valid.
  if (p.colours.size() > kTopColourIndex + 1u) throw std::logic_error("demo palette too large");
  return p;
}

}  // namespace

content::Palette555 DemoPalette::Stored() const { return content::PaletteFromRgb(colours); }

// The ramp's length is found by scanning forward while entries share the same first index. For an
// entry at step 5, steps 2 gives step 3 and steps 10 clamps to step 0; single colours are returned
// unchanged.
u8 DemoPalette::Darken(u8 index, int steps) const {
  if (index == 0 || rampOf[index] == 0) return index;
  const int first = rampOf[index];
  int count = 0;
  while (first + count < static_cast<int>(colours.size()) && rampOf[first + count] == first) ++count;
  const int step = std::clamp(static_cast<int>(stepOf[index]) - steps, 0, count - 1);
  return static_cast<u8>(first + step);
}

const DemoPalette& Palette() {
  // The function-local static builds the palette on the first call only, and C++ makes that
  // initialisation happen once.
  static const DemoPalette p = MakePalette();
  return p;
}

// ---------------------------------------------------------------- random

u64 Rng::Next() {
  // The state advances by a fixed odd constant each call and is then mixed, so one seed always
  // yields the same sequence.
  u64 z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
// The top 24 bits divided by 2^24 give a float in [0, 1) with no rounding up to 1.
float Rng::Unit() { return static_cast<float>(Next() >> 40) / static_cast<float>(1u << 24); }
// The result is the count of values hi - lo + 1 taken modulo: Range(0, 3) returns lo + Next() % 4.
int Rng::Range(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<u64>(hi - lo + 1)); }

u32 Hash(u32 a, u32 b, u32 c, u32 d) {
  u32 h = 0x811C9DC5u;
  // Each of the four words is folded into the running hash and remixed, so the order of the
  // arguments matters.
  for (u32 v : {a, b, c, d}) {
    h ^= v + 0x9E3779B9u + (h << 6) + (h >> 2);
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
  }
  return h;
}
// Like Unit, this keeps 24 bits so that the result stays below 1.
float Hash01(u32 a, u32 b, u32 c, u32 d) { return static_cast<float>(Hash(a, b, c, d) >> 8) / 16777216.0f; }

float LatticeNoise(float x, float y, int period, u32 seed, u32 edgeSeed) {
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  // The four corners' places on the period (two divisions, not eight).
  auto wrap = [period](int i) { return ((i % period) + period) % period; };
  const int x0 = wrap(ix), y0 = wrap(iy);
  // The next corner wraps to 0 at the period's end without another modulo.
  const int x1 = x0 + 1 == period ? 0 : x0 + 1, y1 = y0 + 1 == period ? 0 : y0 + 1;
  auto at = [&](int a, int b) {
    // Corners in lattice row or column 0 take edgeSeed. Since wrapping maps the period onto 0,
    // pictures sharing an edge seed agree there.
    return Hash01(a == 0 || b == 0 ? edgeSeed : seed, static_cast<u32>(a), static_cast<u32>(b), 77);
  };
  // The smoothstep weight has zero slope at the corners, so the bilinear blend shows no creases
  // along lattice lines.
  auto smooth = [](float k) { return k * k * (3.0f - 2.0f * k); };
  const float kx = smooth(x - fx), ky = smooth(y - fy);
  const float a00 = at(x0, y0), a10 = at(x1, y0), a01 = at(x0, y1), a11 = at(x1, y1);
  const float top = a00 + (a10 - a00) * kx;
  const float bottom = a01 + (a11 - a01) * kx;
  return top + (bottom - top) * ky;
}

float FractalNoise(float x, float y, u32 seed, int octaves) {
  float sum = 0, weight = 0, amp = 1, f = 1;
  for (int o = 0; o < octaves; ++o) {
    // The same seed is passed as the edge seed, so every lattice point of an octave comes from one
    // seed. The amplitude halves each octave and dividing by the summed weight keeps [0, 1]; three
    // octaves divide by 1.75.
    sum += amp * LatticeNoise(x * f, y * f, 4096, seed + static_cast<u32>(o) * 101u, seed + static_cast<u32>(o) * 101u);
    weight += amp;
    amp *= 0.5f;
    f *= 2.03f;
  }
  return sum / weight;
}

float SmoothStep(float a, float b, float v) {
  const float t = std::clamp((v - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// ------------------------------------------------------------------ tiles

void ForDiamond(const std::function<void(int, int, float, float)>& f) {
  for (int v = 0; v < kTileHeight; ++v)
    for (int u = 0; u < kTileWidth; ++u) {
      const float t = TileT(static_cast<float>(u), static_cast<float>(v));
      const float s = TileS(static_cast<float>(u), static_cast<float>(v));
      // The strict bounds leave pixels on the diamond's border lines out, so that adjacent
      // diamonds do not draw them twice.
      if (t > 0.0f && t < 1.0f && s > 0.0f && s < 1.0f) f(u, v, t, s);
    }
}

// ---------------------------------------------------------------- painter

Painter::Painter(int width, int height, float originX, float originY)
    : image_(static_cast<u32>(width), static_cast<u32>(height)),
      faces_(static_cast<std::size_t>(width) * height, 0),
      originX_(originX),
      originY_(originY) {}

// Index 0 and points off the canvas are ignored, which is how a shade callback returning 0 leaves
// a pixel as it was.
void Painter::Set(int x, int y, u8 index, int faceId) {
  if (x < 0 || y < 0 || x >= static_cast<int>(image_.width) || y >= static_cast<int>(image_.height) || index == 0)
    return;
  image_.at(static_cast<u32>(x), static_cast<u32>(y)) = index;
  faces_[static_cast<std::size_t>(y) * image_.width + static_cast<std::size_t>(x)] = faceId;
}

void Painter::Face(Vec3 p0, Vec3 u, Vec3 v, int faceId, const std::function<u8(float, float, int, int)>& shade) {
  const float sx0 = ScreenX(p0), sy0 = ScreenY(p0);
  // The face's edge vectors go through the same projection as ScreenX/ScreenY, without the origin.
  // For example, u = (1, 0, 0) becomes (32, -16).
  const float ux = 32.0f * (u.x + u.y), uy = 16.0f * (u.y - u.x) - u.z;
  const float vx = 32.0f * (v.x + v.y), vy = 16.0f * (v.y - v.x) - v.z;
  // det is the determinant of the two screen edge vectors; it is used below to invert the mapping
  // from (a, b) to pixels.
  const float det = ux * vy - vx * uy;
  if (std::fabs(det) < 1e-4f) return;  // seen edge-on
  const float xs[4] = {sx0, sx0 + ux, sx0 + vx, sx0 + ux + vx};
  const float ys[4] = {sy0, sy0 + uy, sy0 + vy, sy0 + uy + vy};
  // The scan box is the four corners' bounds, widened by one pixel and clamped to the canvas.
  const int x0 = std::max(0, static_cast<int>(std::floor(*std::min_element(xs, xs + 4))) - 1);
  const int x1 = std::min(static_cast<int>(image_.width) - 1, static_cast<int>(std::ceil(*std::max_element(xs, xs + 4))) + 1);
  const int y0 = std::max(0, static_cast<int>(std::floor(*std::min_element(ys, ys + 4))) - 1);
  const int y1 = std::min(static_cast<int>(image_.height) - 1, static_cast<int>(std::ceil(*std::max_element(ys, ys + 4))) + 1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const float px = static_cast<float>(x) + 0.5f - sx0, py = static_cast<float>(y) + 0.5f - sy0;
      // Cramer's rule solves pixel offset = a·U + b·V for each pixel centre; only centres with a
      // and b inside [0, 1] are painted.
      const float a = (px * vy - vx * py) / det;
      const float b = (ux * py - px * uy) / det;
      if (a < 0.0f || a > 1.0f || b < 0.0f || b > 1.0f) continue;
      Set(x, y, shade(a, b, x, y), faceId);
    }
}

void Painter::Outline(int seamSteps) {
  const DemoPalette& pal = Palette();
  const int w = static_cast<int>(image_.width), h = static_cast<int>(image_.height);
  // Writes go to a copy while tests read image_, so a pixel already turned into outline never
  // changes its neighbours' result.
  IndexedImage out = image_;
  auto face = [&](int x, int y) { return faces_[static_cast<std::size_t>(y) * w + x]; };
  auto opaque = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < w && y < h && image_.at(static_cast<u32>(x), static_cast<u32>(y)) != 0;
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const u8 c = image_.at(static_cast<u32>(x), static_cast<u32>(y));
      if (c == 0) continue;
      if (!opaque(x - 1, y) || !opaque(x + 1, y) || !opaque(x, y - 1) || !opaque(x, y + 1)) {
        // A pixel with any transparent or off-canvas 4-neighbour becomes outline. Light pixels
        // (step above 6) take outline entry 2, others entry 1.
        out.at(static_cast<u32>(x), static_cast<u32>(y)) = pal.outline.At(pal.stepOf[c] > 6 ? 2 : 1);
        continue;
      }
      const int f = face(x, y);
      // Only the left and upper neighbours are tested, so each seam is darkened once, on one side.
      // Face id 0 counts as no face.
      if ((face(x - 1, y) != f && face(x - 1, y) != 0) || (face(x, y - 1) != f && face(x, y - 1) != 0))
        out.at(static_cast<u32>(x), static_cast<u32>(y)) = pal.Darken(c, seamSteps);
    }
  image_ = std::move(out);
}

Art Crop(const IndexedImage& image, i32 refX, i32 refY) {
  // The bounds start inverted; x1 staying -1 means no pixel was drawn.
  int x0 = static_cast<int>(image.width), y0 = static_cast<int>(image.height), x1 = -1, y1 = -1;
  for (u32 y = 0; y < image.height; ++y)
    for (u32 x = 0; x < image.width; ++x)
      if (image.at(x, y) != 0) {
        x0 = std::min(x0, static_cast<int>(x));
        x1 = std::max(x1, static_cast<int>(x));
        y0 = std::min(y0, static_cast<int>(y));
        y1 = std::max(y1, static_cast<int>(y));
      }
  Art art;
  if (x1 < 0) {
    // An empty canvas yields a 1 x 1 transparent image whose hot point is the reference point
    // itself.
    art.image = IndexedImage(1, 1);
    art.hotX = refX;
    art.hotY = refY;
    return art;
  }
  art.image = IndexedImage(static_cast<u32>(x1 - x0 + 1), static_cast<u32>(y1 - y0 + 1));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      art.image.at(static_cast<u32>(x - x0), static_cast<u32>(y - y0)) = image.at(static_cast<u32>(x), static_cast<u32>(y));
  // The hot point shifts by the crop's corner: reference (100, 80) with the box starting at (40,
  // 30) gives (60, 50).
  art.hotX = refX - x0;
  art.hotY = refY - y0;
  return art;
}

}  // namespace velqara::demo
