/*
 * Keeps per-figure palettes of shade ramps, records figures as lists of ellipsoids, and renders
 * them into an indexed image by casting one ray per pixel. Ramps are appended after palette entry
 * 0, which stays black and marks empty pixels. Ramp's return value is the material number that
 * blobs carry and that Shade, ShadeDithered and Darker look up. Rendering runs three passes:
 * nearest hit and normal per pixel into a sample buffer, then lighting, banding and outlines into
 * the image, then a ground shadow written only where index 0 remains.
 */
#include "demo/figure.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace velqara::demo {

using content::Rgb;

V3 Normalised(V3 v) {
  const float l = std::sqrt(Dot(v, v));
  // Vectors shorter than 1e-6 come back as straight up rather than being divided by almost zero.
  return l > 1e-6f ? v * (1.0f / l) : V3{0, 0, 1};
}
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// ----------------------------------------------------------------- palette

FigurePalette::FigurePalette() { colours_.push_back({0, 0, 0}); }

int FigurePalette::Ramp(Rgb dark, Rgb mid, Rgb light, int shades) {
  // The cap keeps every ramp index below 252, so ramps never reach the shadow indices 253 to 255.
  if (colours_.size() + static_cast<std::size_t>(shades) > 252) throw std::logic_error("figure palette too large");
  R r{static_cast<u8>(colours_.size()), static_cast<u8>(shades)};
  for (int i = 0; i < shades; ++i) {
    // With 7 shades, i = 2 gives f = 1/3, two thirds of the way from dark to mid, and i = 3 gives
    // f = 0.5, exactly mid. A single shade sits at mid.
    const float f = shades > 1 ? static_cast<float>(i) / static_cast<float>(shades - 1) : 0.5f;
    const Rgb& a = f < 0.5f ? dark : mid;
    const Rgb& b = f < 0.5f ? mid : light;
    const float k = f < 0.5f ? f * 2.0f : (f - 0.5f) * 2.0f;
    // The u8 operands promote to int, so y - x may be negative and the blend still runs either
    // way.
    auto mix = [k](u8 x, u8 y) { return static_cast<u8>(std::lround(x + (y - x) * k)); };
    colours_.push_back({mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)});
  }
  ramps_.push_back(r);
  return static_cast<int>(ramps_.size()) - 1;
}

content::Palette555 FigurePalette::Stored() const { return content::PaletteFromRgb(colours_); }

u8 FigurePalette::Shade(int material, float t) const {
  const R& r = ramps_.at(static_cast<std::size_t>(material));
  // Brightness is clamped, scaled to the ramp's last step and rounded. With 7 shades, t = 0.6
  // gives 3.6, which rounds to 4, so the result is first + 4.
  const int i = static_cast<int>(std::lround(std::clamp(t, 0.0f, 1.0f) * static_cast<float>(r.count - 1)));
  return static_cast<u8>(r.first + i);
}

u8 FigurePalette::ShadeDithered(int material, float t, int x, int y) const {
  static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  const R& r = ramps_.at(static_cast<std::size_t>(material));
  const float v = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(r.count - 1);
  const int lo = static_cast<int>(std::floor(v));
  // The threshold lies strictly between 0 and 1. For v = 2.3, Bayer value 2 gives 0.156, so the
  // pixel takes shade 3, while Bayer value 8 gives 0.531, so it stays at shade 2.
  const float threshold = (static_cast<float>(kBayer[y & 3][x & 3]) + 0.5f) / 16.0f;
  const int i = std::min(static_cast<int>(r.count) - 1, v - static_cast<float>(lo) > threshold ? lo + 1 : lo);
  return static_cast<u8>(r.first + i);
}

// Index 0 and the shadow indices lie in no ramp and answer -1.
int FigurePalette::MaterialOf(u8 index) const {
  for (std::size_t m = 0; m < ramps_.size(); ++m)
    if (index >= ramps_[m].first && index < ramps_[m].first + ramps_[m].count) return static_cast<int>(m);
  return -1;
}

u8 FigurePalette::Darker(u8 index, int steps) const {
  const int m = MaterialOf(index);
  if (m < 0) return index;
  const R& r = ramps_[static_cast<std::size_t>(m)];
  // Steps toward the ramp's dark end and stops at its first shade. With first 8, index 10 and 3
  // steps, the clamp gives 0, so the result is 8.
  return static_cast<u8>(r.first + std::clamp(index - r.first - steps, 0, r.count - 1));
}

// ------------------------------------------------------------------ figure

void Figure::Ellipsoid(V3 c, V3 ax, V3 ay, V3 az, int material, int group, float gloss) {
  blobs_.push_back({c, {ax, ay, az}, material, group, gloss, 0});
}

void Figure::Sphere(V3 c, float r, int material, int group, float gloss) {
  Ellipsoid(c, {r, 0, 0}, {0, r, 0}, {0, 0, r}, material, group, gloss);
}

void Figure::Limb(V3 from, V3 to, float r0, float r1, int material, int group, float gloss) {
  const V3 d = to - from;
  const float len = std::sqrt(Dot(d, d));
  // Places one sphere per 0.3 units of length, plus the end. A length of 1.0 gives n = 4, so five
  // spheres at k = 0, 0.25, 0.5, 0.75 and 1.
  const int n = std::max(1, static_cast<int>(std::ceil(len / 0.3f)));
  for (int i = 0; i <= n; ++i) {
    const float k = static_cast<float>(i) / static_cast<float>(n);
    Sphere(from + d * k, r0 + (r1 - r0) * k, material, group, gloss);
  }
}

// ---------------------------------------------------------------- renderer

namespace {

// Holds the nearest hit at one pixel. Depth starts at float max so the first hit always wins, and
// material -1 means nothing was hit.
struct Sample {
  float depth = std::numeric_limits<float>::max();
  V3 normal;
  int material = -1;
  int group = -1;
  float gloss = 0;
};

}  // namespace

FigureFrame RenderFigure(const Figure& figure, int facing, const FigurePalette& palette, const ShadowShape& shadow) {
  FigureView view;
  // Facing wraps to 0..7, and each step turns the figure by a quarter of pi.
  view.angle = static_cast<float>(facing & 7) * 0.785398163f;
  return RenderFigure(figure, view, palette, shadow);
}

FigureFrame RenderFigure(const Figure& figure, const FigureView& view, const FigurePalette& palette,
                         const ShadowShape& shadow) {
  const int W = view.width, H = view.height;
  const float feetX = static_cast<float>(view.feetX), feetY = static_cast<float>(view.feetY);
  const float k = view.scale;
  // At angle 0 the figure's y runs away from the viewer along b and its x to the right along a.
  // toWorld then scales the turned point by k.
  const V3 forward{std::sin(view.angle), std::cos(view.angle), 0};
  const V3 right{forward.y, -forward.x, 0};
  auto toWorld = [&](V3 p) { return (right * p.x + forward * p.y + V3{0, 0, p.z}) * k; };

  std::vector<Sample> samples(static_cast<std::size_t>(W) * H);
  // A ray through pixel (sx, sy): o + t d, t growing away from the viewer.
  const V3 d{0, 2, -1};
  for (const Blob& blob : figure.blobs()) {
    const V3 c = toWorld(blob.centre);
    V3 axes[3];
    float inv2[3];
    bool flat = false;
    for (int i = 0; i < 3; ++i) {
      axes[i] = toWorld(blob.axes[i]);
      const float l2 = Dot(axes[i], axes[i]);
      // An axis of almost zero length makes the blob degenerate, and it is skipped whole.
      flat = flat || l2 < 1e-8f;
      inv2[i] = flat ? 0.0f : 1.0f / l2;
    }
    if (flat) continue;
    float extentX = 0, extentY = 0;
    // The screen half-extents sum, over the three axes, their projected x and y = b/2 + z
    // components squared, which bounds the ellipse the blob covers on screen.
    for (const V3& a : axes) {
      extentX += a.x * a.x;
      const float y = 0.5f * a.y + a.z;
      extentY += y * y;
    }
    extentX = std::sqrt(extentX);
    extentY = std::sqrt(extentY);
    const float cx = c.x + feetX, cy = -(c.z + 0.5f * c.y) + feetY;
    const int x0 = std::max(0, static_cast<int>(std::floor(cx - extentX))), x1 = std::min(W - 1, static_cast<int>(std::ceil(cx + extentX)));
    const int y0 = std::max(0, static_cast<int>(std::floor(cy - extentY))), y1 = std::min(H - 1, static_cast<int>(std::ceil(cy + extentY)));
    float v[3];
    float A = 0;
    // The ray direction d moves 2 in b and -1 in z per unit of t, which leaves z + b/2 unchanged,
    // so each ray stays on one pixel. Dotting a vector with an axis and dividing by its squared
    // length maps it into the blob's unit-sphere frame, because the axes are at right angles. A is
    // the squared length of d in that frame.
    for (int i = 0; i < 3; ++i) {
      v[i] = Dot(d, axes[i]) * inv2[i];
      A += v[i] * v[i];
    }
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const float sx = static_cast<float>(x) + 0.5f - feetX, sy = static_cast<float>(y) + 0.5f - feetY;
        // The ray starts on the plane b = 0 under the pixel, taken relative to the blob's centre.
        // The hit solves A t² + 2B t + C = 0, with C = |u|² - 1.
        const V3 e = V3{sx, 0, -sy} - c;
        float u[3], B = 0, C = -1;
        for (int i = 0; i < 3; ++i) {
          u[i] = Dot(e, axes[i]) * inv2[i];
          B += u[i] * v[i];
          C += u[i] * u[i];
        }
        const float disc = B * B - A * C;
        if (disc < 0) continue;
        // The smaller root is the surface nearer the viewer, since t grows away from the viewer.
        const float t = (-B - std::sqrt(disc)) / A;
        Sample& s = samples[static_cast<std::size_t>(y) * W + static_cast<std::size_t>(x)];
        if (t >= s.depth) continue;
        V3 n{};
        // The gradient of the ellipsoid at the hit point gives the surface normal.
        for (int i = 0; i < 3; ++i) n = n + axes[i] * ((u[i] + t * v[i]) * inv2[i]);
        n = Normalised(n);
        // With upright 1 the vertical part is removed. A normal that pointed straight up would
        // then normalise to the (0, 0, 1) fallback.
        n.z *= 1.0f - blob.upright;
        s = {t, Normalised(n), blob.material, blob.group, blob.gloss};
      }
  }

  // Light from the upper left, a little toward the viewer.
  const V3 light = Normalised({-0.62f, -0.35f, 0.72f});
  const V3 eye = Normalised({0, -2, 1});
  FigureFrame out;
  out.image = content::IndexedImage(static_cast<u32>(W), static_cast<u32>(H));
  out.feetX = view.feetX;
  out.feetY = view.feetY;
  auto at = [&](int x, int y) -> const Sample* {
    if (x < 0 || y < 0 || x >= W || y >= H) return nullptr;
    const Sample& s = samples[static_cast<std::size_t>(y) * W + static_cast<std::size_t>(x)];
    return s.material < 0 ? nullptr : &s;
  };
  const float behindDepth = 2.5f * k;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const Sample* s = at(x, y);
      if (!s) continue;
      const float lambert = Dot(s->normal, light);
      // Ambient 0.18 plus 0.82 of a wrapped Lambert term. A Lambert value of 1 gives 1.0, and
      // -0.68 or below gives 0.18.
      float b = 0.18f + 0.82f * std::clamp(0.62f * lambert + 0.42f, 0.0f, 1.0f);
      if (s->gloss > 0) {
        const V3 h = Normalised(light + eye);
        // The highlight can push b above 1; both shade lookups clamp it.
        b += s->gloss * std::pow(std::max(0.0f, Dot(s->normal, h)), 24.0f);
      }
      u8 index = view.dither ? palette.ShadeDithered(s->material, b, x, y) : palette.Shade(s->material, b);
      bool edge = false, behind = false;
      // An empty 4-neighbour marks an edge. A neighbour from another group that is nearer by more
      // than behindDepth marks this pixel as lying behind it.
      for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
        const Sample* n = at(x + dx, y + dy);
        if (!n) edge = true;
        else if (n->group != s->group && s->depth - n->depth > behindDepth) behind = true;
      }
      // For outlines wider than 1, rings at distance r along the axes and at the diagonal (r - 1,
      // r - 1) are tested, stopping at the first empty pixel.
      for (int r = 2; r <= view.outline && !edge; ++r)
        for (auto [dx, dy] : {std::pair{-r, 0}, {r, 0}, {0, -r}, {0, r}, {1 - r, 1 - r}, {r - 1, 1 - r}, {1 - r, r - 1}, {r - 1, r - 1}})
          if (!at(x + dx, y + dy)) edge = true;
      // An edge darkens by 3 steps and wins over behind, which darkens by 2.
      if (edge) index = palette.Darker(index, 3);
      else if (behind) index = palette.Darker(index, 2);
      out.image.at(static_cast<u32>(x), static_cast<u32>(y)) = index;
    }

  // The shadow on the ground, under everything else.
  const float rx = shadow.radius * k, ry = shadow.radius * k * 0.5f;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // Only empty pixels take shadow, so the figure always stays on top.
      if (out.image.at(static_cast<u32>(x), static_cast<u32>(y)) != 0) continue;
      // The ellipse is centred offsetA * k to the right of the feet and is half as tall as it is
      // wide. r² below 0.3 is deep, below 0.65 mid, and below 1 soft.
      const float dx = (static_cast<float>(x) + 0.5f - feetX - shadow.offsetA * k) / rx;
      const float dy = (static_cast<float>(y) + 0.5f - feetY) / ry;
      const float r2 = dx * dx + dy * dy;
      if (r2 < 0.3f) out.image.at(static_cast<u32>(x), static_cast<u32>(y)) = kShadowDeep;
      else if (r2 < 0.65f) out.image.at(static_cast<u32>(x), static_cast<u32>(y)) = kShadowMid;
      else if (r2 < 1.0f) out.image.at(static_cast<u32>(x), static_cast<u32>(y)) = kShadowSoft;
    }
  return out;
}

}  // namespace velqara::demo
