#include "demo/title_scene.h"

#include <algorithm>
#include <cmath>

#include "demo/art.h"
#include "demo/fonts.h"
#include "demo/menu_kit.h"

namespace velqara::demo::scene {
namespace {

using paint::Area;
using paint::Canvas;
using paint::Col;
using paint::Mix;

constexpr float kPi = 3.14159265f;

Col C(float r, float g, float b) { return {r, g, b}; }
float Noise(float x, float y, u32 seed) { return LatticeNoise(x, y, 4096, seed, seed); }
float Fbm(float x, float y, u32 seed, int octaves) { return FractalNoise(x, y, seed, octaves); }
float Smooth(float a, float b, float v) { return SmoothStep(a, b, v); }

// ------------------------------------------------------------ the view

// Shapes are written in scene units; the canvas works in its own pixels.
struct Painter {
  Canvas& cv;
  View v;
  float CanvasX(float sx) const { return (sx - v.left) * v.scale; }
  float CanvasY(float sy) const { return (sy - v.top) * v.scale; }
  float SceneX(int x) const { return (static_cast<float>(x) + 0.5f) / v.scale + v.left; }
  float SceneY(int y) const { return (static_cast<float>(y) + 0.5f) / v.scale + v.top; }
  // The canvas pixels a scene box may touch.
  Area Near(float x0, float y0, float x1, float y1) const {
    return {static_cast<int>(std::floor(CanvasX(x0))) - 2, static_cast<int>(std::floor(CanvasY(y0))) - 2,
            static_cast<int>(std::ceil(CanvasX(x1))) + 2, static_cast<int>(std::ceil(CanvasY(y1))) + 2};
  }
  // A shape (its distance in scene units) filled with a paint of scene
  // points; the edge is soft over one canvas pixel whatever the scale.
  template <class D, class P>
  void Fill(float x0, float y0, float x1, float y1, D d, P p, float opacity = 1.0f) {
    const float s = v.scale, left = v.left, top = v.top;
    cv.Fill(Near(x0, y0, x1, y1), [=](float x, float y) { return d(x / s + left, y / s + top) * s; },
            [=](float x, float y) { return p(x / s + left, y / s + top); }, opacity);
  }
  // Every canvas pixel of a scene box, with its scene point.
  template <class F>
  void Each(float x0, float y0, float x1, float y1, F f) {
    cv.Each(Near(x0, y0, x1, y1), [&](int x, int y, Col& c, float& a) { f(SceneX(x), SceneY(y), x, y, c, a); });
  }
  float PixelSize() const { return 1.0f / v.scale; }
};

auto Plain(Col c) {
  return [c](float, float) { return c; };
}

// ------------------------------------------------------------------ sky

struct Stop {
  float y;
  Col c;
};
const Stop kSky[] = {{0, C(18, 20, 48)},       {110, C(52, 42, 88)},    {190, C(136, 78, 112)}, {240, C(212, 118, 98)},
                     {275, C(244, 168, 106)}, {315, C(252, 208, 146)}, {480, C(250, 220, 172)}};

Col SkyAt(float y) {
  if (y <= kSky[0].y) return kSky[0].c;
  for (std::size_t i = 1; i < std::size(kSky); ++i)
    if (y < kSky[i].y) return Mix(kSky[i - 1].c, kSky[i].c, Smooth(kSky[i - 1].y, kSky[i].y, y));
  return kSky[std::size(kSky) - 1].c;
}

// How strongly the sun lights a point: 1 at the sun, falling off with
// distance.
float SunLight(float x, float y, float reach) { return std::exp(-std::hypot(x - kSunX, (y - kSunY) * 1.4f) / reach); }

void PaintSky(Painter& p) {
  const float px = p.PixelSize();
  p.Each(kSceneLeft, 0, kSceneRight, kSceneHeight, [&](float x, float y, int, int, Col& c, float& a) {
    Col s = SkyAt(y);
    // Stars, faint, only high up.
    if (y < 120) {
      const float h = Hash01(static_cast<u32>(std::floor(x / px) + 4096), static_cast<u32>(std::floor(y / px)), 17);
      if (h > 0.9975f) s = Mix(s, C(240, 236, 255), (1 - y / 120) * (h - 0.9975f) / 0.0025f * 0.8f);
    }
    // Long thin clouds, lit from below by the sun.
    if (y > 60 && y < 250) {
      const float n = Fbm(x / 190.0f, y / 11.0f, 5, 3);
      const float band = Smooth(60, 110, y) * (1 - Smooth(200, 250, y));
      const float cloud = std::clamp((n - 0.54f) * 3.5f, 0.0f, 1.0f) * band;
      if (cloud > 0) {
        const float lit = std::clamp(0.25f + 0.9f * SunLight(x, y, 260) + (y - 120) / 300.0f, 0.0f, 1.0f);
        s = Mix(s, Mix(C(92, 60, 104), C(255, 186, 140), lit), cloud * 0.75f);
      }
    }
    // The sun's glow, then the sun.
    const float d = std::hypot(x - kSunX, y - kSunY);
    const float glow = 0.55f * std::exp(-std::max(0.0f, d - kSunR) / 34.0f) + 0.28f * std::exp(-d / 170.0f);
    s = Mix(s, C(255, 214, 150), std::clamp(glow, 0.0f, 1.0f));
    const float disc = std::clamp((kSunR - d) / px + 0.5f, 0.0f, 1.0f);
    if (disc > 0) s = Mix(s, Mix(C(255, 250, 228), C(255, 214, 150), Smooth(0, kSunR, d) * 0.6f), disc);
    c = s;
    a = 1;
  });
}

// ---------------------------------------------------------------- ridges

struct Peak {
  float x, h, w;
};
struct Ridge {
  float base;                // the foot of the peaks and the line of the low hills
  std::vector<Peak> peaks;   // standing up from it, drawn tallest first
  float rough, roughScale;   // the low hills' undulation
  Col crest, mist;
  float fade;                // how far below a crest the rock sinks into the mist
  u32 seed;
};

// The low hills' crest: the ridge's base, gently rolling.
float HillsAt(const Ridge& r, float x) {
  return r.base - 6 - (Fbm(x / r.roughScale, 0.5f, r.seed, 3) - 0.5f) * 2 * r.rough - (Noise(x / 5.0f, 3.5f, r.seed + 9) - 0.5f) * 1.4f;
}

// A peak's crest over column x, or none (a large number) off its sides:
// steep flanks, a rounded top, a broken edge.
float PeakTop(const Peak& k, float x, u32 seed) {
  const float u = (x - k.x) / k.w;
  if (std::abs(u) >= 1) return 1e9f;
  const float lean = 0.18f * (Hash01(seed, static_cast<u32>(k.x + 4096)) - 0.5f);
  const float v = u + lean * (1 - u * u);
  // Tall peaks stand as pillars with rounded tops, low broad ones are domes.
  const float pillar = std::pow(std::max(0.0f, 1 - v * v * v * v), 0.5f) * (1 - 0.35f * v * v);
  const float dome = std::pow(std::max(0.0f, 1 - v * v), 0.7f);
  const float shape = dome + (pillar - dome) * std::clamp((k.h / k.w - 0.8f) * 2.0f, 0.0f, 1.0f);
  // Ledges and notches along the skyline.
  const float broken = (Fbm(x / 9.0f, k.h, seed + 5, 3) - 0.5f) * k.h * 0.2f + (Noise(x / 2.5f, k.h, seed + 6) - 0.5f) * 1.4f;
  return -k.h * shape - broken * std::sqrt(shape);
}

// Colours a pixel of rock `d` below its crest, at lateral place `u` (-1
// left flank .. 1 right flank) of a form centred at `cx`.
Col RockColour(const Ridge& r, float x, float y, float d, float u, float cx, float px, float fade) {
  // Sinking into the mist below the crest.
  const float sink = Smooth(0.1f, 1.0f, d / fade);
  Col c = Mix(r.crest, r.mist, sink);
  // The flank turned to the sun takes a warm light, the other a shade.
  const float toward = (cx < kSunX ? 1.0f : -1.0f) * u;
  const float sun = std::clamp(0.3f + SunLight(x, y, 200), 0.0f, 1.0f);
  c = Mix(c, C(250, 176, 130), Smooth(-0.1f, 0.9f, toward) * 0.28f * sun * (1 - sink));
  c = paint::Scale(c, 1.0f - 0.12f * Smooth(-0.1f, 0.9f, -toward) * (1 - sink));
  // Brush strokes running down the slopes, and moss dots near the crest.
  const float strokes = Noise(u * 14.0f + x / 40.0f, d / 14.0f, r.seed + 3) * 0.7f + Noise(u * 40.0f, d / 6.0f, r.seed + 4) * 0.3f;
  c = Mix(c, paint::Scale(r.crest, 0.7f), std::clamp((strokes - 0.45f) * 1.6f, 0.0f, 1.0f) * 0.7f * (1 - sink));
  const float dot = Noise(x / 1.7f, y / 1.4f, r.seed + 7);
  if (d < r.fade * 0.35f && dot > 0.82f) c = Mix(c, C(30, 28, 40), (dot - 0.82f) * 4.0f * (1 - d / (r.fade * 0.35f)));
  // The crest's edge glows where the light comes past it.
  const float rim = std::exp(-d / (1.1f * px + 0.5f)) * std::clamp(0.2f + 1.2f * SunLight(x, y, 160), 0.0f, 1.0f);
  return Mix(c, C(255, 210, 150), rim * (0.45f + 0.35f * Smooth(-0.5f, 0.5f, toward)));
}

void PaintRidge(Painter& p, const Ridge& r, float depth) {
  const float px = p.PixelSize();
  const float left = kSceneLeft * depth - 4;
  const Area all = p.Near(left, 0, kSceneRight, kSceneHeight);
  const int columns = std::max(0, all.x1 - all.x0);
  // The low hills first, then each peak over them, the tallest first.
  std::vector<float> hills(static_cast<std::size_t>(columns));
  for (int x = all.x0; x < all.x1; ++x) hills[static_cast<std::size_t>(x - all.x0)] = HillsAt(r, p.SceneX(x));
  const float hillTop = *std::min_element(hills.begin(), hills.end());
  p.Each(left, hillTop - 2, kSceneRight, kSceneHeight, [&](float x, float y, int cx, int, Col& c, float& a) {
    const float top = hills[static_cast<std::size_t>(std::clamp(cx - all.x0, 0, columns - 1))];
    const float cover = std::clamp((y - top) / px + 0.5f, 0.0f, 1.0f);
    if (cover <= 0) return;
    const float d = std::max(0.0f, y - top);
    c = Mix(c, RockColour(r, x, y, d, 0.0f, kSunX, px, r.fade), cover);
    a = std::max(a, cover);
  });
  std::vector<Peak> peaks = r.peaks;
  std::stable_sort(peaks.begin(), peaks.end(), [](const Peak& a, const Peak& b) { return a.h > b.h; });
  for (const Peak& k : peaks) {
    if (k.x + k.w < left) continue;
    std::vector<float> top(static_cast<std::size_t>(columns), 1e9f);
    float highest = kSceneHeight;
    for (int x = all.x0; x < all.x1; ++x) {
      const float t = PeakTop(k, p.SceneX(x), r.seed);
      if (t > 1e8f) continue;
      top[static_cast<std::size_t>(x - all.x0)] = r.base + t;
      highest = std::min(highest, r.base + t);
    }
    p.Each(k.x - k.w, highest - 2, k.x + k.w, r.base + r.fade, [&](float x, float y, int cx, int, Col& c, float& a) {
      const float t = top[static_cast<std::size_t>(std::clamp(cx - all.x0, 0, columns - 1))];
      if (t > 1e8f) return;
      const float cover = std::clamp((y - t) / px + 0.5f, 0.0f, 1.0f);
      if (cover <= 0) return;
      const float d = std::max(0.0f, y - t);
      // Below the foot the peak has melted into the mist: let the hills show.
      const float keep = cover * (1 - Smooth(r.base - 4, r.base + r.fade * 0.8f, y));
      if (keep <= 0) return;
      c = Mix(c, RockColour(r, x, y, d, (x - k.x) / k.w, k.x, px, 14 + k.h * 0.95f), keep);
      a = std::max(a, keep);
    });
  }
}

// A band of mist drifting across at `y`, `h` thick.
void MistBand(Painter& p, float y, float h, float alpha, Col colour, u32 seed, float depth) {
  p.Each(kSceneLeft * depth - 4, y - h, kSceneRight, y + h, [&](float x, float sy, int, int, Col& c, float& a) {
    const float v = (sy - y) / h;
    const float n = Fbm(x / 120.0f, sy / 10.0f, seed, 3);
    const float k = alpha * std::exp(-v * v * 2.5f) * std::clamp(0.3f + 1.4f * (n - 0.35f), 0.0f, 1.0f);
    if (k <= 0) return;
    const float over = k * (1 - a) + a;
    c = Mix(c, colour, k / over);
    a = over;
  });
}

// A small fir on a crest: tiers of needles, `h` tall, foot at (x, y).
void SmallFir(Painter& p, float x, float y, float h, Col colour) {
  p.Fill(x - h * 0.4f, y - h, x + h * 0.4f, y + 1,
         [=](float px, float py) {
           if (py > y + 0.5f || py < y - h) return 1.0f;
           const float v = (y - py) / h;  // 0 foot .. 1 tip
           const float tier = v * 3.0f - std::floor(v * 3.0f);
           const float half = h * 0.3f * (1 - v) * (0.55f + 0.45f * (1 - tier)) + 0.4f;
           return std::abs(px - x) - half;
         },
         Plain(colour));
}

// ------------------------------------------------------------------ cliff

using Points = std::vector<std::pair<float, float>>;

const Points& CliffOutline() {
  static const Points p = {{-275, 485}, {-275, 372}, {-215, 362}, {-160, 368}, {-100, 356}, {-40, 364}, {20, 351},
                           {80, 355},   {132, 343},  {182, 337},  {236, 334},  {298, 335},  {326, 337}, {340, 344},
                           {348, 360},  {351, 388},  {358, 418},  {368, 448},  {374, 485}};
  return p;
}

const Points& ForegroundOutline() {
  static const Points p = {{350, 485}, {366, 456}, {410, 443}, {462, 436}, {520, 439}, {572, 431}, {618, 424}, {660, 428}, {660, 485}};
  return p;
}

const Col kRockDark = C(34, 27, 38);
const Col kRim = C(255, 198, 128);

// Dark rock against the light, its upper edges caught by the sun: ledges
// across the face, brush strokes down it, a little moss.
auto Rock(const Points* outline, u32 seed, float px) {
  return [=](float x, float y) {
    const float d = -paint::Polygon(x, y, *outline);
    const float ledge = Noise(x / 34.0f, y / 5.0f, seed) * 0.7f + Noise(x / 9.0f, y / 2.5f, seed + 1) * 0.3f;
    const float strokes = Noise(x / 2.2f + y / 9.0f, y / 16.0f, seed + 2);
    Col c = Mix(kRockDark, C(72, 54, 64), std::clamp((ledge - 0.4f) * 1.4f, 0.0f, 1.0f) * (0.35f + 0.65f * std::exp(-d / 30.0f)));
    c = Mix(c, C(18, 14, 22), std::clamp((strokes - 0.62f) * 3.0f, 0.0f, 1.0f) * 0.6f);
    const float moss = Noise(x / 5.0f, y / 4.0f, seed + 3);
    if (d < 14 && moss > 0.66f) c = Mix(c, C(52, 70, 48), (moss - 0.66f) * 2.5f * (1 - d / 14));
    const float rim = std::exp(-d / (1.0f * px + 1.2f)) * std::clamp(0.3f + 1.2f * SunLight(x, y, 190), 0.0f, 1.0f);
    return Mix(c, kRim, rim * 0.85f);
  };
}

// Tufts of grass along a top edge, lit from behind.
void Grass(Painter& p, const Points& outline, float x0, float x1, u32 seed) {
  for (float x = x0; x < x1; x += 2.2f + 2.5f * Hash01(seed, static_cast<u32>(x + 4096))) {
    // The outline's top at x.
    float top = 1e9f;
    for (std::size_t i = 0; i + 1 < outline.size(); ++i) {
      const auto [ax, ay] = outline[i];
      const auto [bx, by] = outline[i + 1];
      if ((ax <= x && x <= bx) || (bx <= x && x <= ax)) top = std::min(top, ay + (by - ay) * (x - ax) / (bx - ax == 0 ? 1 : bx - ax));
    }
    if (top > 1e8f) continue;
    const float h = 3 + 5 * Hash01(seed + 1, static_cast<u32>(x + 4096)), lean = (Hash01(seed + 2, static_cast<u32>(x + 4096)) - 0.6f) * 4;
    p.Fill(x - 4, top - h - 1, x + 4, top + 1, [=](float px, float py) { return paint::Segment(px, py, x, top + 0.5f, x + lean, top - h, 0.45f); },
           [=](float, float py) { return Mix(kRockDark, C(230, 170, 100), Smooth(top - 1, top - h, py) * 0.6f); });
  }
}

void PaintCliff(Painter& p) {
  const float px = p.PixelSize();
  const Points* cliff = &CliffOutline();
  p.Fill(kSceneLeft - 20, 330, 380, 485, [=](float x, float y) { return paint::Polygon(x, y, *cliff); }, Rock(cliff, 61, px));
  Grass(p, *cliff, kSceneLeft, 210, 71);
  const Points* fore = &ForegroundOutline();
  p.Fill(345, 420, 662, 485, [=](float x, float y) { return paint::Polygon(x, y, *fore); }, Rock(fore, 63, px));
  Grass(p, *fore, 370, 660, 73);
}

// --------------------------------------------------------------- pavilion

void PaintPavilion(Painter& p) {
  const float px = p.PixelSize();
  const Col dark = C(30, 24, 34), lacquer = C(112, 30, 26);
  // The stone platform.
  p.Fill(210, 322, 306, 338, [](float x, float y) { return paint::Box(x, y, 214, 326, 302, 337); },
         [=](float x, float y) { return Mix(C(58, 48, 56), kRim, std::exp(-(y - 326) / (px + 0.6f)) * 0.7f); });
  // The pillars, lit along their sunward side, and a railing between them.
  for (const float x0 : {220.0f, 243.0f, 269.0f, 293.0f})
    p.Fill(x0 - 2, 288, x0 + 5, 327, [=](float x, float y) { return paint::Box(x, y, x0, 291, x0 + 3.2f, 326.5f); },
           [=](float x, float) { return Mix(lacquer, C(236, 120, 80), Smooth(x0 + 1.5f, x0 + 3.2f, x) * 0.8f); });
  p.Fill(216, 312, 300, 320, [](float x, float y) { return std::min(paint::Box(x, y, 218, 313.5f, 298, 315), paint::Box(x, y, 218, 318, 298, 319)); },
         Plain(dark));
  // A lantern glowing under the roof.
  p.Each(238, 282, 278, 322, [&](float x, float y, int, int, Col& c, float& a) {
    const float d = std::hypot(x - 258, y - 302);
    const float k = 0.5f * std::exp(-d / 6.0f);
    c = Mix(c, C(255, 180, 96), k * a);
  });
  p.Fill(252, 294, 264, 310, [](float x, float y) { return paint::Ellipse(x, y, 258, 302, 3.6f, 4.6f); },
         [](float x, float y) { return Mix(C(255, 236, 170), C(226, 70, 40), std::clamp(std::hypot(x - 258, y - 302) / 4.5f, 0.0f, 1.0f)); });
  p.Fill(257, 290, 259, 298, [](float x, float y) { return paint::Segment(x, y, 258, 291, 258, 297.5f, 0.35f); }, Plain(dark));
  // The roof: sweeping eaves turned up at their tips, a gilt finial.
  static const Points roof = {{193, 279}, {202, 289}, {214, 293.5f}, {302, 293.5f}, {314, 289}, {323, 279}, {306, 283},
                              {288, 275}, {272, 264}, {263, 254},    {258, 249},    {253, 254}, {244, 264}, {228, 275},
                              {210, 283}};
  const Points* r = &roof;
  p.Fill(188, 244, 328, 298, [=](float x, float y) { return paint::Polygon(x, y, *r); },
         [=](float x, float y) {
           const float d = -paint::Polygon(x, y, *r);
           // Rows of tiles down the roof, the upper edge caught by the light.
           const float tiles = 0.5f + 0.5f * std::sin((x - 258) * 1.4f);
           Col c = Mix(dark, C(54, 44, 58), tiles * 0.5f * Smooth(0, 4, d));
           return Mix(c, kRim, std::exp(-d / (px + 0.7f)) * (y < 290 ? 0.85f : 0.2f));
         });
  p.Fill(200, 288, 316, 296, [](float x, float y) { return paint::Box(x, y, 206, 291.5f, 310, 293.5f); }, Plain(C(150, 96, 48)), 0.8f);
  p.Fill(252, 236, 264, 252, [](float x, float y) { return std::min(paint::Ellipse(x, y, 258, 246, 2.6f, 2.6f), paint::Segment(x, y, 258, 238, 258, 250, 0.6f)); },
         [](float, float y) { return menu::kGold.At(1.0f - (y - 238) / 14.0f); });
}

// -------------------------------------------------------------------- pine

void PaintPine(Painter& p) {
  const Col bark = C(34, 24, 30);
  // The trunk: out from the cliff's edge, leaning over the drop toward the
  // light, thinning as it goes; its upper side catches the light.
  const float trunk[][3] = {{320, 340, 5.0f}, {326, 326, 4.3f}, {336, 313, 3.7f}, {350, 302, 3.1f},
                            {368, 293, 2.6f}, {390, 285, 2.0f}, {414, 280, 1.4f}};
  for (std::size_t i = 0; i + 1 < std::size(trunk); ++i) {
    const float* a = trunk[i];
    const float* b = trunk[i + 1];
    const float nx = -(b[1] - a[1]), ny = b[0] - a[0], nl = std::hypot(nx, ny);
    p.Fill(std::min(a[0], b[0]) - 6, std::min(a[1], b[1]) - 6, std::max(a[0], b[0]) + 6, std::max(a[1], b[1]) + 6,
           [=](float x, float y) { return paint::Segment(x, y, a[0], a[1], b[0], b[1], a[2]); },
           [=](float x, float y) {
             // Which side of the axis: the upper one (toward -n) is lit.
             const float side = ((x - a[0]) * nx + (y - a[1]) * ny) / nl;
             const float bark2 = Noise(x / 1.5f, y / 4.0f, 88);
             return Mix(Mix(bark, C(58, 40, 44), bark2 * 0.5f), kRim, Smooth(a[2] * 0.2f, a[2] * 0.9f, -side) * 0.55f);
           });
  }
  // Limbs out to the pads.
  const float limbs[][4] = {{342, 309, 322, 296}, {358, 299, 374, 312}, {378, 290, 382, 274}, {400, 283, 422, 292}, {406, 282, 404, 266}};
  for (const auto& l : limbs)
    p.Fill(std::min(l[0], l[2]) - 3, std::min(l[1], l[3]) - 3, std::max(l[0], l[2]) + 3, std::max(l[1], l[3]) + 3,
           [=](float x, float y) { return paint::Segment(x, y, l[0], l[1], l[2], l[3], 1.2f); }, Plain(bark));
  // The needles in flat pads, dark against the glow, their tops lit.
  const float pads[][4] = {{322, 293, 18, 5.5f}, {350, 292, 29, 7.5f}, {374, 310, 22, 6}, {386, 272, 33, 8.5f},
                           {424, 288, 25, 6.5f}, {404, 260, 18, 5.5f}};
  for (const auto& k : pads) {
    const float cx = k[0], cy = k[1], rx = k[2], ry = k[3];
    p.Fill(cx - rx - 3, cy - ry - 3, cx + rx + 3, cy + ry + 4,
           [=](float x, float y) {
             // A scalloped outline of needle tufts, flatter underneath.
             const float a = std::atan2(y - cy, x - cx);
             const float tuft = 1.0f + 0.12f * std::sin(a * 11 + cx) + 0.06f * std::sin(a * 23);
             return paint::Ellipse(x, y, cx, cy, rx * tuft, ry * tuft * (y > cy ? 0.7f : 1.0f));
           },
           [=](float x, float y) {
             const float v = (y - (cy - ry)) / (2 * ry);
             const float n = Noise(x / 1.6f, y / 1.2f, static_cast<u32>(cx));
             Col c = Mix(C(18, 30, 28), C(44, 62, 44), std::clamp(1.0f - v + (n - 0.5f) * 0.8f, 0.0f, 1.0f) * 0.7f);
             const float top = std::clamp(1.0f - v * 3.0f, 0.0f, 1.0f) * std::clamp(0.25f + SunLight(x, y, 120), 0.0f, 1.0f);
             return Mix(c, C(220, 184, 100), top * 0.75f * (0.6f + 0.4f * n));
           });
  }
}

// -------------------------------------------------------------------- hero

// The hero, small, at the cliff's edge, looking out at the sun: robe and
// hair ribbon blown back by the wind, a sword across his back.
void PaintHero(Painter& p) {
  const float px = p.PixelSize();
  const Col body = C(22, 18, 28);
  auto lit = [=](float x, float y) {
    // The sunward edge of every part catches a thin line of light.
    return Mix(body, kRim, Smooth(0.0f, 1.0f, (x - 312.5f) / 3.0f) * 0.55f * std::clamp(1.5f - px, 0.3f, 1.0f));
  };
  const float fx = 312.0f, fy = 335.5f;
  // Legs and the robe's skirt, swept to the left.
  const Points skirt = {{fx - 3.2f, fy - 16}, {fx + 3.0f, fy - 16}, {fx + 4.0f, fy - 1}, {fx - 2.5f, fy - 1},
                        {fx - 8.0f, fy - 5},  {fx - 6.0f, fy - 9}};
  p.Fill(fx - 10, fy - 18, fx + 6, fy + 1, [=](float x, float y) { return paint::Polygon(x, y, skirt); }, lit);
  p.Fill(fx - 5, fy - 4, fx + 7, fy + 1,
         [=](float x, float y) { return std::min(paint::Segment(x, y, fx - 1.5f, fy - 3, fx - 1.8f, fy - 0.5f, 1.0f), paint::Segment(x, y, fx + 2, fy - 3, fx + 3.2f, fy - 0.5f, 1.0f)); },
         lit);
  // The body, shoulders and arms.
  p.Fill(fx - 6, fy - 28, fx + 7, fy - 14, [=](float x, float y) { return paint::RoundedBox(x, y, fx - 3.6f, fy - 26, fx + 3.6f, fy - 15, 1.8f); }, lit);
  p.Fill(fx - 6, fy - 27, fx + 8, fy - 15,
         [=](float x, float y) { return std::min(paint::Segment(x, y, fx - 3.2f, fy - 24.5f, fx - 4.2f, fy - 16, 1.1f), paint::Segment(x, y, fx + 3.2f, fy - 24.5f, fx + 4.6f, fy - 16.5f, 1.1f)); },
         lit);
  // The sash's loose ends flying back.
  p.Fill(fx - 12, fy - 19, fx, fy - 13, [=](float x, float y) { return paint::Segment(x, y, fx - 2, fy - 17, fx - 9.5f, fy - 15, 0.7f); },
         Plain(C(150, 40, 32)));
  // The sword across the back, its hilt over the right shoulder.
  p.Fill(fx - 8, fy - 33, fx + 8, fy - 12,
         [=](float x, float y) { return paint::Segment(x, y, fx - 5.5f, fy - 14, fx + 5.2f, fy - 31, 0.75f); },
         [=](float x, float y) { return y < fy - 27 ? menu::kGold.At(0.6f) : body; });
  // The head, the topknot and the ribbon streaming from it.
  p.Fill(fx - 4, fy - 34, fx + 4, fy - 25, [=](float x, float y) { return paint::Ellipse(x, y, fx + 0.4f, fy - 29.5f, 2.9f, 3.3f); }, lit);
  p.Fill(fx - 2, fy - 36, fx + 2, fy - 31, [=](float x, float y) { return paint::Ellipse(x, y, fx - 0.2f, fy - 33.2f, 1.5f, 1.4f); }, lit);
  p.Fill(fx - 14, fy - 37, fx, fy - 29,
         [=](float x, float y) { return std::min(paint::Segment(x, y, fx - 1, fy - 33, fx - 6, fy - 34.5f, 0.55f), paint::Segment(x, y, fx - 6, fy - 34.5f, fx - 11.5f, fy - 32, 0.45f)); },
         Plain(C(150, 40, 32)));
}

// ------------------------------------------------------------------- birds

void PaintBirds(Painter& p) {
  const float birds[][3] = {{432, 196, 4.5f}, {447, 188, 3.8f}, {459, 201, 3.2f}, {300, 150, 3.0f}};
  for (const auto& b : birds) {
    const float x = b[0], y = b[1], s = b[2];
    p.Fill(x - s - 2, y - s - 2, x + s + 2, y + 2,
           [=](float px, float py) {
             return std::min(paint::Segment(px, py, x - s, y - s * 0.45f, x, y, 0.45f), paint::Segment(px, py, x, y, x + s, y - s * 0.55f, 0.45f));
           },
           Plain(C(40, 26, 40)), 0.85f);
  }
}

Ridge FarRidge() {
  return {300,
          {{-200, 70, 44}, {-130, 120, 38}, {-60, 84, 46}, {12, 128, 38}, {74, 96, 48}, {150, 142, 36}, {206, 104, 44},
           {292, 66, 58}, {452, 50, 70}, {560, 64, 56}, {640, 46, 60}},
          5, 60, C(112, 94, 140), C(240, 196, 166), 50, 11};
}
Ridge MidRidge() {
  return {352,
          {{-240, 110, 46}, {-170, 70, 50}, {-110, 96, 44}, {-28, 150, 40}, {42, 116, 34}, {108, 78, 48}, {250, 56, 44},
           {330, 40, 40}, {500, 36, 80}, {604, 62, 50}},
          4, 45, C(68, 58, 98), C(220, 164, 146), 46, 21};
}
Ridge NearRidge() {
  return {408, {{-230, 58, 70}, {-120, 40, 60}, {0, 28, 60}, {420, 28, 60}, {560, 52, 72}, {660, 40, 50}}, 4, 35,
          C(40, 34, 58), C(190, 130, 124), 44, 31};
}

}  // namespace

void PaintLayer(Canvas& cv, Layer layer, const View& view, bool hero) {
  Painter p{cv, view};
  switch (layer) {
    case Layer::Sky:
      PaintSky(p);
      break;
    case Layer::FarPeaks:
      PaintRidge(p, FarRidge(), kDepth[1]);
      MistBand(p, 302, 16, 0.55f, C(252, 222, 178), 41, kDepth[1]);
      PaintBirds(p);
      break;
    case Layer::MidPeaks:
      PaintRidge(p, MidRidge(), kDepth[2]);
      MistBand(p, 362, 18, 0.6f, C(246, 206, 166), 43, kDepth[2]);
      break;
    case Layer::NearRidge: {
      const Ridge r = NearRidge();
      PaintRidge(p, r, kDepth[3]);
      for (const float x : {-250.0f, -236.0f, -150.0f, -104.0f, -96.0f, 402.0f, 436.0f, 530.0f, 548.0f, 590.0f})
        SmallFir(p, x, HillsAt(r, x) + 2, 9 + 7 * Hash01(static_cast<u32>(x + 1000), 5), r.crest);
      MistBand(p, 420, 14, 0.45f, C(226, 170, 140), 47, kDepth[3]);
      break;
    }
    case Layer::Cliff:
      PaintCliff(p);
      PaintPavilion(p);
      PaintPine(p);
      if (hero) PaintHero(p);
      break;
    case Layer::Count:
      break;
  }
}

std::vector<float> BrushGlyph(std::string_view utf8, int px, u32 seed) {
  const std::vector<u8> glyph = DrawGlyph(utf8, static_cast<u32>(px));
  auto at = [&](float x, float y) {
    // Bilinear, nothing outside.
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float kx = x - static_cast<float>(x0), ky = y - static_cast<float>(y0);
    auto g = [&](int i, int j) {
      return i < 0 || j < 0 || i >= px || j >= px ? 0.0f : glyph[static_cast<std::size_t>(j * px + i)] / 255.0f;
    };
    return (g(x0, y0) * (1 - kx) + g(x0 + 1, y0) * kx) * (1 - ky) + (g(x0, y0 + 1) * (1 - kx) + g(x0 + 1, y0 + 1) * kx) * ky;
  };
  // Swell the thin strokes by taking the most ink within a small disc, its
  // centre wandering a little so the edges are not ruled.
  const float r = std::max(1.0f, static_cast<float>(px) / 44.0f);
  const float wander = static_cast<float>(px) / 70.0f;
  std::vector<float> out(static_cast<std::size_t>(px) * static_cast<std::size_t>(px), 0.0f);
  for (int y = 0; y < px; ++y)
    for (int x = 0; x < px; ++x) {
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      const float wx = fx + (Noise(fx / 7.0f, fy / 7.0f, seed) - 0.5f) * 2 * wander;
      const float wy = fy + (Noise(fx / 7.0f, fy / 7.0f, seed + 1) - 0.5f) * 2 * wander;
      float best = 0;
      for (int k = 0; k < 12 && best < 1; ++k) {
        const float a = static_cast<float>(k) * kPi / 6;
        best = std::max(best, at(wx + r * std::cos(a), wy + r * std::sin(a)));
      }
      best = std::max(best, at(wx, wy));
      out[static_cast<std::size_t>(y * px + x)] = Smooth(0.15f, 0.7f, best);
    }
  return out;
}

void GiltLettering(Canvas& cv, const std::vector<float>& cover, int px, float x, float y, float alpha) {
  const int ox = static_cast<int>(std::lround(x)), oy = static_cast<int>(std::lround(y));
  const int pad = 8, w = px + 2 * pad;
  auto at = [&](int i, int j) {
    i -= pad, j -= pad;
    return i < 0 || j < 0 || i >= px || j >= px ? 0.0f : cover[static_cast<std::size_t>(j * px + i)];
  };
  // A soft halo: the lettering blurred (two box passes) and set down-right.
  std::vector<float> halo(static_cast<std::size_t>(w * w), 0.0f), tmp(halo.size(), 0.0f);
  const int b = std::max(2, px / 20);
  for (int j = 0; j < w; ++j)
    for (int i = 0; i < w; ++i) {
      float s = 0;
      for (int k = -b; k <= b; ++k) s += at(i + k, j);
      tmp[static_cast<std::size_t>(j * w + i)] = s / static_cast<float>(2 * b + 1);
    }
  for (int j = 0; j < w; ++j)
    for (int i = 0; i < w; ++i) {
      float s = 0;
      for (int k = -b; k <= b; ++k) s += (j + k >= 0 && j + k < w) ? tmp[static_cast<std::size_t>((j + k) * w + i)] : 0.0f;
      halo[static_cast<std::size_t>(j * w + i)] = s / static_cast<float>(2 * b + 1);
    }
  const int shift = std::max(1, px / 40);
  for (int j = 0; j < w; ++j)
    for (int i = 0; i < w; ++i) {
      const float h = halo[static_cast<std::size_t>(j * w + i)];
      if (h > 0) cv.Over(ox - pad + i + shift, oy - pad + j + shift, C(16, 8, 14), std::min(1.0f, h * 1.6f) * 0.6f * alpha);
    }
  // A dark edge round every stroke.
  const int e = std::max(1, px / 36);
  for (int j = 0; j < w; ++j)
    for (int i = 0; i < w; ++i) {
      float m = 0;
      for (int dj = -e; dj <= e; ++dj)
        for (int di = -e; di <= e; ++di)
          if (di * di + dj * dj <= e * e + 1) m = std::max(m, at(i + di, j + dj));
      if (m > 0) cv.Over(ox - pad + i, oy - pad + j, C(28, 12, 12), m * 0.92f * alpha);
    }
  // The gilt: bright at the top of the character, warm below, with the
  // streaks a dry brush leaves.
  for (int j = 0; j < px; ++j)
    for (int i = 0; i < px; ++i) {
      const float k = cover[static_cast<std::size_t>(j * px + i)];
      if (k <= 0) continue;
      const float v = static_cast<float>(j) / static_cast<float>(px);
      const float streak = Noise(static_cast<float>(i) / 1.8f + static_cast<float>(j) / 6.0f, static_cast<float>(j) / 16.0f, 91);
      const Col c = menu::kGold.At(0.98f - 0.55f * v + (streak - 0.5f) * 0.3f);
      cv.Over(ox + i, oy + j, c, k * alpha);
    }
}

}  // namespace velqara::demo::scene
