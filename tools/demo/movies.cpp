// The movies: the studio's ident (an ink circle brushed on paper, a seal
// stamped in it, the studio's name), the game's logo forming out of mist
// with a gong, the opening (a slow pan over the title's mountains with a
// few lines of caption, then the hero against the setting sun) and the
// ending (sunrise over the village).
//
// Every movie is 320 x 240 at 25 frames a second. The pictures are painted
// once, as layers, before the first frame; a frame only lays them over each
// other, shifted, tinted and faded, and draws the few small things that
// move (the hero's robe, birds), so a movie takes a moment to make.
#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "content/big5.h"
#include "demo/art.h"
#include "demo/demo.h"
#include "demo/fonts.h"
#include "demo/menu_kit.h"
#include "demo/title_scene.h"

namespace velqara::demo {
namespace {

using paint::Canvas;
using paint::Col;
using paint::Mix;

constexpr int kW = 320, kH = 240;
constexpr u32 kFps = 25;
constexpr float kPi = 3.14159265f;

Col C(float r, float g, float b) { return {r, g, b}; }
float Noise(float x, float y, u32 seed) { return LatticeNoise(x, y, 4096, seed, seed); }
float Fbm(float x, float y, u32 seed, int octaves) { return FractalNoise(x, y, seed, octaves); }
float Smooth(float a, float b, float v) { return SmoothStep(a, b, v); }
// 0 before frame a, 1 after b, easing between.
float Ease(float k, float a, float b) { return Smooth(a, b, k); }

// ------------------------------------------------------------- layers

// A picture with coverage.
struct Layer {
  int w = 0, h = 0;
  std::vector<Col> c;
  std::vector<float> a;
  // The rows that hold anything (all of them until Measure says).
  int firstRow = 0, lastRow = 0;
  Layer() = default;
  Layer(int width, int height)
      : w(width), h(height), c(static_cast<std::size_t>(width * height)), a(c.size(), 0.0f), lastRow(height - 1) {}
  std::size_t At(int x, int y) const { return static_cast<std::size_t>(y * w + x); }
  // Finds the rows that hold anything, so that laying the layer skips the
  // others.
  Layer& Measure() {
    firstRow = h, lastRow = -1;
    for (int y = 0; y < h; ++y)
      if (std::any_of(a.begin() + y * w, a.begin() + (y + 1) * w, [](float v) { return v > 0; })) {
        firstRow = std::min(firstRow, y);
        lastRow = y;
      }
    return *this;
  }
};

Layer FromCanvas(const Canvas& cv) {
  Layer l(cv.width(), cv.height());
  for (int y = 0; y < l.h; ++y)
    for (int x = 0; x < l.w; ++x) {
      l.c[l.At(x, y)] = cv.colour(x, y);
      l.a[l.At(x, y)] = std::clamp(cv.coverage(x, y), 0.0f, 1.0f);
    }
  l.Measure();
  return l;
}

// Lights the edges of what the canvas holds that face the light (up and to
// the right): a shape's pixel whose neighbours that way are uncovered.
void RimLight(Canvas& cv, Col light, float strength) {
  const int w = cv.width(), h = cv.height();
  std::vector<float> a(static_cast<std::size_t>(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) a[static_cast<std::size_t>(y * w + x)] = cv.coverage(x, y);
  auto at = [&](int x, int y) { return x < 0 || y < 0 || x >= w || y >= h ? 0.0f : std::min(1.0f, a[static_cast<std::size_t>(y * w + x)]); };
  cv.Each(cv.All(), [&](int x, int y, Col& c, float& cover) {
    if (cover <= 0) return;
    const float open = std::max({1 - at(x + 1, y), 1 - at(x + 2, y - 1) * 0.5f - at(x + 1, y - 1) * 0.5f, (1 - at(x, y - 1)) * 0.6f});
    c = Mix(c, light, std::clamp(open, 0.0f, 1.0f) * strength);
  });
}

using Frame = std::vector<Col>;  // kW x kH

struct Tint {
  Col gain{1, 1, 1};
  Col add{0, 0, 0};
};

// Lays `l` over the frame: frame pixel (x, y) shows layer point (x + dx,
// y + dy), dx taken between columns. `alpha` scales its coverage.
void Lay(Frame& f, const Layer& l, float dx, int dy, float alpha = 1.0f, const Tint& tint = {}) {
  if (alpha <= 0) return;
  const int ix = static_cast<int>(std::floor(dx));
  const float k = dx - static_cast<float>(ix);
  for (int y = std::max(0, l.firstRow - dy); y < std::min(kH, l.lastRow - dy + 1); ++y) {
    const int ly = y + dy;
    if (ly < 0 || ly >= l.h) continue;
    Col* row = f.data() + static_cast<std::size_t>(y) * kW;
    for (int x = 0; x < kW; ++x) {
      const int lx = x + ix;
      if (lx < 0 || lx >= l.w) continue;
      const std::size_t i = l.At(lx, ly), j = lx + 1 < l.w ? i + 1 : i;
      const float a = (l.a[i] * (1 - k) + l.a[j] * k) * alpha;
      if (a <= 0) continue;
      const Col& c0 = l.c[i];
      const Col& c1 = l.c[j];
      // The colour weighted by coverage, so edges do not pick up the
      // colour of what is uncovered beside them.
      const float w0 = l.a[i] * (1 - k), w1 = l.a[j] * k, ws = std::max(w0 + w1, 1e-6f);
      Col c{(c0.r * w0 + c1.r * w1) / ws, (c0.g * w0 + c1.g * w1) / ws, (c0.b * w0 + c1.b * w1) / ws};
      c = {c.r * tint.gain.r + tint.add.r, c.g * tint.gain.g + tint.add.g, c.b * tint.gain.b + tint.add.b};
      row[x] = Mix(row[x], c, std::min(a, 1.0f));
    }
  }
}

// Lays `l` scaled by `scale` about its middle, that middle at (cx, cy),
// taken between its pixels.
void LayScaled(Frame& f, const Layer& l, float cx, float cy, float scale, float alpha) {
  const float hw = static_cast<float>(l.w) * scale / 2, hh = static_cast<float>(l.h) * scale / 2;
  const int x0 = std::max(0, static_cast<int>(cx - hw) - 1), x1 = std::min(kW, static_cast<int>(cx + hw) + 2);
  const int y0 = std::max(0, static_cast<int>(cy - hh) - 1), y1 = std::min(kH, static_cast<int>(cy + hh) + 2);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const float u = (static_cast<float>(x) + 0.5f - cx) / scale + static_cast<float>(l.w) / 2 - 0.5f;
      const float v = (static_cast<float>(y) + 0.5f - cy) / scale + static_cast<float>(l.h) / 2 - 0.5f;
      const int iu = static_cast<int>(std::floor(u)), iv = static_cast<int>(std::floor(v));
      if (iu < 0 || iv < 0 || iu + 1 >= l.w || iv + 1 >= l.h) continue;
      const float ku = u - static_cast<float>(iu), kv = v - static_cast<float>(iv);
      const std::size_t i = l.At(iu, iv), below = i + static_cast<std::size_t>(l.w);
      const float w[4] = {l.a[i] * (1 - ku) * (1 - kv), l.a[i + 1] * ku * (1 - kv), l.a[below] * (1 - ku) * kv, l.a[below + 1] * ku * kv};
      const float a = (w[0] + w[1] + w[2] + w[3]) * alpha;
      if (a <= 0) continue;
      const Col* c[4] = {&l.c[i], &l.c[i + 1], &l.c[below], &l.c[below + 1]};
      Col sum{0, 0, 0};
      for (int k = 0; k < 4; ++k) sum = paint::Add(sum, paint::Scale(*c[k], w[k]));
      Col& d = f[static_cast<std::size_t>(y * kW + x)];
      d = Mix(d, paint::Scale(sum, alpha / a), std::min(a, 1.0f));
    }
}

// A frame into the movie's picture, darkened toward black by `fade` (1 none).
void Emit(const Frame& f, float fade, std::vector<u8>& rgb) {
  for (std::size_t i = 0; i < f.size(); ++i) {
    const Col& c = f[i];
    rgb[3 * i] = static_cast<u8>(std::clamp(c.r * fade, 0.0f, 255.0f) + 0.5f);
    rgb[3 * i + 1] = static_cast<u8>(std::clamp(c.g * fade, 0.0f, 255.0f) + 0.5f);
    rgb[3 * i + 2] = static_cast<u8>(std::clamp(c.b * fade, 0.0f, 255.0f) + 0.5f);
  }
}

// The fade at each end of a movie of `frames`: up from black over the
// first `in` frames, down over the last `out`.
float EdgeFade(u32 k, u32 frames, float in, float out) {
  const float f = static_cast<float>(k);
  return std::min({1.0f, (f + 1) / in, (static_cast<float>(frames) - 1 - f) / out});
}

// A line of text drawn from the outline font, centred across a strip of the
// frame's width and `px` + 4 rows: `colour` over a soft dark halo (`shadow`
// of it); `swell` thickens the font's thin strokes.
Layer Caption(std::string_view utf8, int px, int pitch, Col colour, float shadow = 0.9f, bool swell = false) {
  if (!content::Utf8ToBig5(std::string(utf8))) throw std::logic_error("a caption has no Big5 form: " + std::string(utf8));
  Canvas cv(kW, px + 4);
  const auto chars = menu::Characters(utf8);
  const int width = static_cast<int>(chars.size()) * pitch - (pitch - px);
  int x = (kW - width) / 2;
  for (const std::string& ch : chars) {
    if (ch != " ") {
      // A soft dark halo round each character first, then the character.
      std::vector<u8> cover = DrawGlyph(ch, static_cast<u32>(px));
      if (swell) {
        // Thin strokes thickened by a pixel to the right and down.
        std::vector<u8> thick(cover);
        for (int j = 0; j < px; ++j)
          for (int i = 0; i < px; ++i) {
            const auto at = [&](int a, int b) { return a < 0 || b < 0 ? 0 : cover[static_cast<std::size_t>(b * px + a)]; };
            thick[static_cast<std::size_t>(j * px + i)] = static_cast<u8>(std::max({static_cast<int>(at(i, j)), at(i - 1, j) * 3 / 4, at(i, j - 1) * 3 / 4}));
          }
        cover = thick;
      }
      for (int j = 0; j < px; ++j)
        for (int i = 0; i < px; ++i) {
          const float k = cover[static_cast<std::size_t>(j * px + i)] / 255.0f;
          if (k <= 0) continue;
          for (int dj = -1; dj <= 2; ++dj)
            for (int di = -1; di <= 2; ++di) cv.Over(x + i + di, 1 + j + dj, C(12, 8, 10), k * shadow * 0.45f);
        }
      for (int j = 0; j < px; ++j)
        for (int i = 0; i < px; ++i) {
          const float k = cover[static_cast<std::size_t>(j * px + i)] / 255.0f;
          if (k > 0) cv.Over(x + i, 1 + j, colour, k);
        }
    }
    x += pitch;
  }
  return FromCanvas(cv);
}

// A caption shown from frame a to frame b, fading over `edge` frames.
float CaptionAlpha(float k, float a, float b, float edge = 12) { return std::min(Ease(k, a, a + edge), 1 - Ease(k, b - edge, b)); }

// Mist: a soft field of `colour` whose coverage follows layered noise,
// `w` wide so that it can drift.
Layer Mist(int w, int h, float scaleX, float scaleY, float amount, Col colour, u32 seed, float top, float bottom) {
  Layer l(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float n = Fbm(static_cast<float>(x) / scaleX, static_cast<float>(y) / scaleY, seed, 4);
      const float band = Smooth(top, top + 30, static_cast<float>(y)) * (1 - Smooth(bottom - 30, bottom, static_cast<float>(y)));
      l.c[l.At(x, y)] = colour;
      l.a[l.At(x, y)] = std::clamp((n - 0.38f) * 2.2f, 0.0f, 1.0f) * amount * band;
    }
  l.Measure();
  return l;
}

Frame Fill(Col c) { return Frame(static_cast<std::size_t>(kW * kH), c); }

content::MovieSpec Spec(float seconds) {
  content::MovieSpec spec;
  spec.width = kW;
  spec.height = kH;
  spec.framesPerSecond = kFps;
  spec.frameCount = static_cast<u32>(std::lround(seconds * kFps));
  spec.videoBitRate = 900000;
  spec.sampleRate = kMovieSoundRate;
  return spec;
}

// ====================================================== the studio's ident

// An ink circle brushed in one stroke, then a seal stamped inside it and
// the studio's name under it, on warm paper.
struct Ident {
  Layer paper, seal, name, sub;
  // The circle: each pixel's ink and the point of the stroke (0 .. 1) at
  // which the brush passes it.
  std::vector<float> ink, when;
};

constexpr float kRingX = 160, kRingY = 98, kRingR = 56;
constexpr float kRingStart = 2.35f, kRingSweep = 5.75f;  // radians, clockwise on the screen

std::shared_ptr<Ident> MakeIdent() {
  auto m = std::make_shared<Ident>();
  {
    Canvas cv(kW, kH, false);
    menu::PaperWash(cv, {0, 0, kW, kH}, 77);
    cv.Each(cv.All(), [](int x, int y, Col& c, float&) {
      const float dx = (static_cast<float>(x) - kW / 2.0f) / (kW / 2.0f), dy = (static_cast<float>(y) - kH / 2.0f) / (kH / 2.0f);
      c = paint::Scale(c, 1.0f - 0.22f * (dx * dx + dy * dy));
    });
    m->paper = FromCanvas(cv);
  }
  m->ink.assign(static_cast<std::size_t>(kW * kH), 0.0f);
  m->when.assign(m->ink.size(), 2.0f);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const float fx = static_cast<float>(x) + 0.5f - kRingX, fy = static_cast<float>(y) + 0.5f - kRingY;
      const float r = std::hypot(fx, fy);
      if (r < kRingR - 16 || r > kRingR + 16) continue;
      float angle = std::atan2(fy, fx) - kRingStart;
      while (angle < 0) angle += 2 * kPi;
      float s = angle / kRingSweep;
      // The gap between the stroke's end and its start: nearer the start
      // counts as before it (the round landing of the brush).
      if (s > 1) s = (s - 1) * kRingSweep < (2 * kPi - kRingSweep) / 2 ? s : s - 2 * kPi / kRingSweep;
      const float sc = std::clamp(s, 0.0f, 1.0f);
      const float radius = kRingR + 2.5f * std::sin(sc * 5.0f) - 3.0f * sc;
      const float width = 7.5f * (1 - 0.62f * sc) + 1.2f * std::sin(sc * kPi);
      const float across = r - radius;
      // Past the ends: the distance along the circle, as a round cap.
      const float along = s < 0 ? -s * kRingSweep * radius : s > 1 ? (s - 1) * kRingSweep * radius : 0.0f;
      const float d = std::hypot(across, along);
      float cover = std::clamp(width - d + 0.5f, 0.0f, 1.0f);
      if (cover <= 0) continue;
      // Bristles: streaks along the stroke that open into gaps as the
      // brush runs dry toward the end.
      const float bristle = Noise((across / width) * 4.5f + 10, sc * 9.0f, 5) * 0.7f + Noise((across / width) * 11.0f, sc * 30.0f, 6) * 0.3f;
      const float dry = std::max(0.0f, sc - 0.55f) * 2.0f;
      cover *= std::clamp((bristle - dry * 0.75f) * 5.0f + 0.55f, 0.0f, 1.0f);
      const std::size_t i = static_cast<std::size_t>(y * kW + x);
      m->ink[i] = cover * (0.88f + 0.12f * std::clamp(std::abs(across) / width, 0.0f, 1.0f));
      m->when[i] = sc;
    }
  // The seal: the studio's name cut out of red, four characters read down
  // the right column first.
  {
    constexpr int kSeal = 48;
    Canvas cv(kSeal, kSeal);
    cv.Fill(cv.All(),
            [](float x, float y) {
              return paint::RoundedBox(x, y, 1.5f, 1.5f, kSeal - 1.5f, kSeal - 1.5f, 2.0f) + 0.9f * (Noise(x / 2.2f, y / 2.2f, 81) - 0.5f);
            },
            [](float x, float y) { return menu::kCinnabar.At(0.42f + 0.25f * (Noise(x / 3.0f, y / 3.0f, 82) - 0.5f)); });
    const char* chars[] = {"維", "卡", "拉", "印"};
    const int place[4][2] = {{25, 4}, {25, 25}, {4, 4}, {4, 25}};
    for (int k = 0; k < 4; ++k)
      menu::Glyph(cv, chars[k], place[k][0], place[k][1], 19, paint::Flat(C(250, 236, 214)), 0.0f);
    // Paper shows through where the stamp took little ink.
    cv.Each(cv.All(), [](int x, int y, Col&, float& a) {
      const float n = Noise(static_cast<float>(x) / 1.7f, static_cast<float>(y) / 1.7f, 83);
      if (n > 0.8f) a *= 1.0f - (n - 0.8f) * 3.0f;
    });
    m->seal = FromCanvas(cv);
  }
  m->name = Caption("V E L Q A R A", 18, 12, C(26, 18, 18), 0.0f, true);
  m->sub = Caption("維卡拉工作室", 13, 16, C(140, 44, 34), 0.0f, true);
  return m;
}

void DrawIdent(const Ident& m, u32 k, u32 frames, std::vector<u8>& rgb) {
  const float f = static_cast<float>(k);
  Frame out(m.paper.c);
  // The stroke runs from frame 8 to 40, quick in the middle.
  const float reach = Ease(f, 8, 40) * 1.03f;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (m.ink[i] <= 0) continue;
    const float shown = std::clamp((reach - m.when[i]) / 0.02f, 0.0f, 1.0f) * m.ink[i];
    if (shown > 0) out[i] = Mix(out[i], C(22, 18, 20), shown);
  }
  // The seal comes down from above the paper and lands at frame 48.
  if (f >= 42) {
    const float t = Ease(f, 42, 48);
    LayScaled(out, m.seal, kRingX, kRingY, 1.7f - 0.7f * t, std::min(1.0f, 0.2f + t) * 0.95f);
  }
  Lay(out, m.name, 0, -176, Ease(f, 54, 68));
  Lay(out, m.sub, 0, -200, Ease(f, 60, 74));
  Emit(out, EdgeFade(k, frames, 10, 12), rgb);
}

// ========================================================== the game's logo

struct Logo {
  Layer sky, logo, bloom, tagline, mistBack, mistFront;
  std::vector<float> threshold;
};

constexpr int kLogoPx = 64, kLogoPitch = 76, kLogoY = 66;

std::shared_ptr<Logo> MakeLogo() {
  auto m = std::make_shared<Logo>();
  m->sky = Layer(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const float v = static_cast<float>(y) / kH;
      Col c = v < 0.5f ? Mix(C(8, 8, 22), C(34, 24, 48), v * 2) : Mix(C(34, 24, 48), C(12, 9, 20), (v - 0.5f) * 2);
      // A warm light behind where the name appears.
      const float d = std::hypot((static_cast<float>(x) - 160) / 1.6f, static_cast<float>(y) - 100);
      c = Mix(c, C(96, 52, 36), 0.55f * std::exp(-d / 70.0f));
      m->sky.c[m->sky.At(x, y)] = c;
      m->sky.a[m->sky.At(x, y)] = 1;
    }
  {
    Canvas cv(kW, kH);
    const auto chars = menu::Characters(kGameName);
    const float x0 = (kW - static_cast<float>(chars.size() - 1) * kLogoPitch - kLogoPx) / 2;
    for (std::size_t i = 0; i < chars.size(); ++i)
      scene::GiltLettering(cv, scene::BrushGlyph(chars[i], kLogoPx, 400 + static_cast<u32>(i)), kLogoPx,
                           x0 + static_cast<float>(i) * kLogoPitch, kLogoY);
    m->logo = FromCanvas(cv);
  }
  // The bloom at the gong: the name's light spread wide.
  m->bloom = Layer(kW, kH);
  {
    std::vector<float> a = m->logo.a, tmp(a.size());
    for (int pass = 0; pass < 3; ++pass) {
      constexpr int r = 4;
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          float s = 0;
          for (int k = -r; k <= r; ++k) s += a[static_cast<std::size_t>(y * kW + std::clamp(x + k, 0, kW - 1))];
          tmp[static_cast<std::size_t>(y * kW + x)] = s / (2 * r + 1);
        }
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          float s = 0;
          for (int k = -r; k <= r; ++k) s += tmp[static_cast<std::size_t>(std::clamp(y + k, 0, kH - 1) * kW + x)];
          a[static_cast<std::size_t>(y * kW + x)] = s / (2 * r + 1);
        }
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
      m->bloom.c[i] = C(255, 214, 140);
      m->bloom.a[i] = std::min(1.0f, a[i] * 1.4f);
    }
    m->bloom.Measure();
  }
  m->threshold.resize(static_cast<std::size_t>(kW * kH));
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      m->threshold[static_cast<std::size_t>(y * kW + x)] =
          std::clamp((Fbm(static_cast<float>(x) / 22.0f, static_cast<float>(y) / 22.0f, 31, 3) - 0.3f) / 0.4f, 0.0f, 1.0f);
  m->tagline = Caption("武 俠 角 色 扮 演", 14, 17, C(240, 212, 150), 0.8f, true);
  m->mistBack = Mist(kW + 90, kH, 90, 22, 0.45f, C(104, 106, 138), 41, 30, kH + 30);
  m->mistFront = Mist(kW + 70, kH, 70, 16, 0.5f, C(150, 150, 178), 43, 20, kH + 30);
  return m;
}

void DrawLogo(const Logo& m, u32 k, u32 frames, std::vector<u8>& rgb) {
  const float f = static_cast<float>(k);
  constexpr float kGong = 64;
  Frame out(m.sky.c);
  Lay(out, m.mistBack, 80 - f * 0.6f, 0, 0.9f);
  // The name condenses out of the mist: each pixel appears when the reveal
  // passes its own threshold, with a pale shimmer at the front of it.
  const float reveal = -0.2f + 1.45f * Ease(f, 12, kGong - 2);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float a = m.logo.a[i];
    if (a <= 0) continue;
    const float t = m.threshold[i];
    const float shown = Smooth(t - 0.12f, t + 0.12f, reveal);
    if (shown <= 0) continue;
    Col c = m.logo.c[i];
    const float front = std::max(0.0f, 1.0f - std::abs(reveal - t - 0.05f) / 0.12f);
    c = Mix(c, C(255, 246, 220), front * 0.6f);
    out[i] = Mix(out[i], c, a * shown);
  }
  // The gong: a flash of light out of the name that ebbs away.
  if (f >= kGong - 2) Lay(out, m.bloom, 0, 0, 0.85f * std::exp(-(f - kGong) / 14.0f) * Ease(f, kGong - 2, kGong) + 0.18f);
  // A gold rule opens under the name, and the tagline under it.
  const float half = 104 * Ease(f, kGong, kGong + 18);
  if (half > 0)
    for (int x = 0; x < kW; ++x) {
      const float d = std::abs(static_cast<float>(x) + 0.5f - 160);
      const float a = std::clamp(half - d, 0.0f, 1.0f) * (0.4f + 0.6f * (1 - d / 110));
      for (int y = 146; y <= 147; ++y) {
        Col& o = out[static_cast<std::size_t>(y * kW + x)];
        o = Mix(o, menu::kGold.At(y == 146 ? 0.95f : 0.6f), a);
      }
    }
  Lay(out, m.tagline, 0, -152, Ease(f, kGong + 8, kGong + 26));
  // Mist drifting across in front, thinning as the name forms.
  Lay(out, m.mistFront, f * 0.45f, 0, 0.15f + 0.55f * (1 - Ease(f, 10, kGong)));
  Emit(out, EdgeFade(k, frames, 12, 16), rgb);
}

// ============================================================== the opening

struct Opening {
  // Shot one: the title's scene in layers, each as wide as its pan needs.
  std::array<Layer, scene::kLayers> layers;
  std::array<float, scene::kLayers> layerLeft{};
  Layer driftMist;
  // Shot two: the hero on a crag against the sun, nearer the scene's
  // peaks (painted a little larger than the frame, for a slow push in).
  Layer distance, crag, mist2;
  std::array<Layer, 3> captions;
};

constexpr float kPanScale = 0.5f;
constexpr float kPushIn = 1.12f;  // shot two's distance is painted this much larger than the frame
constexpr u32 kShotTwo = 168;  // the cut (a dissolve over 14 frames)
constexpr float kHeroX = 112, kHeroY = 190;  // the hero's feet in shot two

std::shared_ptr<Opening> MakeOpening() {
  auto m = std::make_shared<Opening>();
  for (int k = 0; k < scene::kLayers; ++k) {
    const float left = scene::kSceneLeft * scene::kDepth[k] - 6;
    const int width = static_cast<int>(std::ceil((scene::kSceneRight + 6 - left) * kPanScale));
    Canvas cv(width, kH, false);
    scene::PaintLayer(cv, static_cast<scene::Layer>(k), {kPanScale, left}, true);
    m->layers[static_cast<std::size_t>(k)] = FromCanvas(cv);
    m->layerLeft[static_cast<std::size_t>(k)] = left;
  }
  m->driftMist = Mist(kW + 80, kH, 70, 14, 0.4f, C(250, 214, 176), 51, 150, kH + 30);

  // Shot two: the scene's sky and peaks round the sun, closer.
  {
    Canvas cv(static_cast<int>(kW * kPushIn), static_cast<int>(kH * kPushIn), false);
    const scene::View view{kPushIn, 226.0f, 150.0f};
    for (const scene::Layer l : {scene::Layer::Sky, scene::Layer::FarPeaks, scene::Layer::MidPeaks, scene::Layer::NearRidge})
      scene::PaintLayer(cv, l, view);
    m->distance = FromCanvas(cv);
  }
  // The crag he stands on, and a little pine on its far side: dark against
  // the light, their edges lit.
  {
    Canvas cv(kW, kH, false);
    const std::vector<std::pair<float, float>> crag = {{-10, 250}, {-10, 212}, {24, 205}, {58, 200}, {88, 194}, {100, 191},
                                                       {124, 190}, {138, 195}, {150, 207}, {170, 220}, {196, 232}, {232, 250}};
    cv.Fill(cv.All(), [&](float x, float y) { return paint::Polygon(x, y, crag); },
            [&](float x, float y) {
              const float d = -paint::Polygon(x, y, crag);
              const float ledge = Noise(x / 14, y / 3, 63) * 0.7f + Noise(x / 4, y / 7, 64) * 0.3f;
              return Mix(C(22, 17, 26), C(56, 42, 54), std::clamp((ledge - 0.45f) * 1.5f, 0.0f, 1.0f) * std::exp(-d / 24));
            });
    cv.Fill(cv.All(), [](float x, float y) { return std::min({paint::Segment(x, y, 34, 206, 28, 184, 2.6f), paint::Segment(x, y, 28, 184, 38, 166, 2.0f), paint::Segment(x, y, 38, 166, 60, 154, 1.4f)}); },
            paint::Flat(C(28, 20, 26)));
    for (const auto& pad : {std::array<float, 4>{60, 151, 20, 5.5f}, {24, 176, 15, 4.5f}, {44, 162, 16, 4.5f}, {74, 158, 12, 4}})
      cv.Fill(cv.All(), [&](float x, float y) {
        const float a = std::atan2(y - pad[1], x - pad[0]);
        const float tuft = 1.0f + 0.12f * std::sin(a * 11 + pad[0]);
        return paint::Ellipse(x, y, pad[0], pad[1], pad[2] * tuft, pad[3] * tuft * (y > pad[1] ? 0.7f : 1.0f));
      }, [&](float x, float y) { return Mix(C(18, 28, 26), C(44, 60, 44), std::clamp((pad[1] + pad[3] - y) / (2 * pad[3]), 0.0f, 1.0f) * 0.6f + 0.2f * (Noise(x / 1.5f, y, 66) - 0.5f)); });
    RimLight(cv, C(255, 200, 132), 0.85f);
    m->crag = FromCanvas(cv);
  }
  m->mist2 = Mist(kW + 80, kH, 60, 10, 0.65f, C(248, 206, 168), 65, 190, kH + 40);
  m->captions[0] = Caption("天地悠悠，江湖路遠", 16, 18, C(252, 238, 206));
  m->captions[1] = Caption("青石村外，風起雲湧", 16, 18, C(252, 238, 206));
  m->captions[2] = Caption("少年負劍，踏上征途", 16, 18, C(252, 238, 206));
  return m;
}

// The hero seen from behind, large, looking out at the sun: his robe, his
// sleeves, the sash and the ribbons in his hair blowing back in the wind
// (`t` seconds), the sword across his back.
void DrawHero(Frame& out, float t) {
  constexpr int kBoxX = 40, kBoxY = 60, kBoxW = 120, kBoxH = 136;
  Canvas cv(kBoxW, kBoxH, false);
  const float fx = kHeroX - kBoxX, fy = kHeroY - kBoxY;
  // A point `dx` right of his middle and `dy` above his feet.
  auto P = [=](float dx, float dy) { return std::pair<float, float>{fx + dx, fy - dy}; };
  auto wave = [t](float phase, float speed) { return std::sin(t * speed + phase); };
  const float w1 = wave(0.0f, 5.3f), w2 = wave(1.3f, 6.1f), w3 = wave(2.1f, 7.4f), w4 = wave(0.7f, 4.4f);
  const Col body = C(20, 16, 24), red = C(168, 44, 34);
  // The pixels round a few points, for shapes that stay near them.
  auto Around = [](std::initializer_list<std::pair<float, float>> pts, float margin) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const auto& [x, y] : pts) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    return paint::Area{static_cast<int>(x0 - margin), static_cast<int>(y0 - margin), static_cast<int>(x1 + margin) + 1, static_cast<int>(y1 + margin) + 1};
  };
  auto Shape = [&](std::initializer_list<std::pair<float, float>> pts, Col c) {
    const std::vector<std::pair<float, float>> v(pts);
    cv.Fill(Around(pts, 2), [&](float x, float y) { return paint::Polygon(x, y, v); }, paint::Flat(c));
  };
  auto Line = [&](std::pair<float, float> a, std::pair<float, float> b, float w, Col c) {
    cv.Fill(Around({a, b}, w + 2), [&](float x, float y) { return paint::Segment(x, y, a.first, a.second, b.first, b.second, w); }, paint::Flat(c));
  };
  // Ribbons from his topknot and the sash's ends, streaming to the left.
  auto Ribbon = [&](std::pair<float, float> from, float length, float width, float phase) {
    std::pair<float, float> a = from;
    for (int k = 1; k <= 5; ++k) {
      const float s = static_cast<float>(k) / 5;
      const std::pair<float, float> b{from.first - length * s, from.second + 3.0f * s + 3.5f * s * std::sin(t * 6.5f + phase - s * 4.0f)};
      Line(a, b, width * (1.0f - 0.5f * s), red);
      a = b;
    }
  };
  Ribbon(P(-2, 114), 38, 1.4f, 0.0f);
  Ribbon(P(-2, 113), 30, 1.1f, 1.7f);
  // The robe, its skirt rippling out on the left.
  Shape({P(-11, 60), P(11, 60), P(15, 28), P(17, 3), P(4, 1), P(-12, 2), P(-20 + 2 * w1, 5 + w2), P(-28 + 3 * w2, 11 + w3),
         P(-24 + 2 * w3, 22), P(-17 + w1, 36), P(-13, 48)},
        body);
  Line(P(-6, 3), P(-7, 0), 2.8f, body);
  Line(P(6, 3), P(7, 0), 2.8f, body);
  // The sword's sheath across his back, under the sleeves.
  Line(P(-16, 60), P(12, 103), 2.1f, C(36, 22, 26));
  Line(P(9, 98), P(14, 106), 1.6f, menu::kGold.At(0.55f));
  Line(P(7, 96.5f), P(11, 93.5f), 1.3f, menu::kGold.At(0.75f));
  Ribbon(P(14, 106), 18, 0.9f, 0.9f);
  // Back and shoulders.
  Shape({P(-11, 60), P(11, 60), P(14, 84), P(16.5f, 91), P(12, 95), P(-12, 95), P(-16.5f, 91), P(-14, 84)}, body);
  // Wide sleeves hanging from the shoulders, the left one lifted by the wind.
  Shape({P(-13, 93), P(-17, 90), P(-21 + w4, 70), P(-27 + 2 * w4, 52), P(-16, 50), P(-13, 66)}, body);
  Shape({P(13, 93), P(17, 90), P(19, 70), P(21, 52), P(12, 53), P(12, 70)}, body);
  // The sash round his waist, its ends flying.
  cv.Fill(Around({P(-11, 62), P(11, 56)}, 2), [&](float x, float y) { return paint::Box(x, y, fx - 11, fy - 62, fx + 11, fy - 56); }, paint::Flat(red));
  Ribbon(P(-9, 58), 26, 1.5f, 2.6f);
  Ribbon(P(-9, 57), 20, 1.2f, 3.9f);
  // Neck, head and topknot.
  Line(P(0, 94), P(0, 99), 3.2f, body);
  cv.Fill(Around({P(0, 106)}, 11), [&](float x, float y) { return paint::Ellipse(x, y, fx, fy - 106, 7.4f, 8.8f); }, paint::Flat(body));
  cv.Fill(Around({P(0, 116)}, 6), [&](float x, float y) { return paint::Ellipse(x, y, fx - 0.5f, fy - 116, 3.6f, 3.0f); }, paint::Flat(body));
  RimLight(cv, C(255, 204, 140), 0.9f);
  for (int y = 0; y < kBoxH; ++y)
    for (int x = 0; x < kBoxW; ++x) {
      const float a = cv.coverage(x, y);
      if (a <= 0) continue;
      const int ox = x + kBoxX, oy = y + kBoxY;
      if (ox < 0 || oy < 0 || ox >= kW || oy >= kH) continue;
      Col& o = out[static_cast<std::size_t>(oy * kW + ox)];
      o = Mix(o, cv.colour(x, y), std::min(a, 1.0f));
    }
}

void DrawShotTwo(const Opening& m, float f, Frame& out) {
  const float t = f / kFps;
  // A slow push in on the distance.
  out = Fill(C(0, 0, 0));
  const float zoom = 1.0f / kPushIn * (1.01f + 0.07f * Ease(f, kShotTwo, static_cast<float>(kShotTwo + 90)));
  LayScaled(out, m.distance, kW / 2.0f, kH / 2.0f, zoom, 1.0f);
  Lay(out, m.mist2, 40 - (f - kShotTwo) * 0.35f, 0, 0.6f);
  Lay(out, m.crag, 0, 0);
  DrawHero(out, t);
  Lay(out, m.mist2, (f - kShotTwo) * 0.5f, -26, 0.55f);
}

void DrawOpening(const Opening& m, u32 k, u32 frames, std::vector<u8>& rgb) {
  const float f = static_cast<float>(k);
  Frame out;
  if (k < kShotTwo + 14) {
    // Shot one: the pan from the scene's left end toward the title's view.
    out = Fill(C(0, 0, 0));
    const float p = Ease(f, 0, static_cast<float>(kShotTwo + 40));
    for (int l = 0; l < scene::kLayers; ++l) {
      const float depth = scene::kDepth[l];
      const float viewLeft = scene::kSceneLeft * depth * (1 - p);
      Lay(out, m.layers[static_cast<std::size_t>(l)], (viewLeft - m.layerLeft[static_cast<std::size_t>(l)]) * kPanScale, 0);
    }
    Lay(out, m.driftMist, 60 - f * 0.35f, 0, 0.8f);
  }
  if (k >= kShotTwo) {
    Frame two;
    DrawShotTwo(m, f, two);
    const float a = Ease(f, kShotTwo, kShotTwo + 14);
    if (out.empty()) out = std::move(two);
    else
      for (std::size_t i = 0; i < out.size(); ++i) out[i] = Mix(out[i], two[i], a);
  }
  Lay(out, m.captions[0], 0, -198, CaptionAlpha(f, 16, 84));
  Lay(out, m.captions[1], 0, -198, CaptionAlpha(f, 94, 162));
  Lay(out, m.captions[2], 0, -198, CaptionAlpha(f, 186, 242));
  Emit(out, EdgeFade(k, frames, 14, 18), rgb);
}

// =============================================================== the ending

struct Ending {
  Layer night, dawn, hills, village, lights, near, branch, blossom, mist, fin;
  Layer bird[2], puff;
};

constexpr float kEndSunX = 226;

// The river through the valley: its middle and half its width on row y,
// from where it comes out of the hills down to the bottom left.
constexpr float kRiverTop = 142;
float RiverX(float y) { return 230 - (y - kRiverTop) * 1.6f + 14 * std::sin((y - kRiverTop) / 14); }
float RiverHalf(float y) { return 1.0f + (y - kRiverTop) * 0.11f; }

// Chimneys whose smoke rises in the morning air.
constexpr float kChimneys[][2] = {{92, 152}, {240, 158}};

// A house of the village seen from the hill: plaster walls, a dark tiled
// roof with turned-up ends, a door and windows.
void House(Canvas& cv, float x, float base, float w, float h, float roof, u32 seed) {
  const float x0 = x - w / 2, x1 = x + w / 2, top = base - h;
  const paint::Area all{static_cast<int>(x0 - w * 0.2f) - 4, static_cast<int>(top - roof) - 5, static_cast<int>(x1 + w * 0.2f) + 5, static_cast<int>(base) + 2};
  // A footing of stone, the walls, a timber frame.
  cv.Fill(all, [=](float px, float py) { return paint::Box(px, py, x0, top, x1, base); },
          [=](float px, float py) {
            const Col wall = Mix(C(210, 202, 186), C(240, 232, 214), Smooth(x0, x1, px));
            return py > base - 2 ? C(120, 116, 110) : wall;
          });
  for (const float fx : {x0 + 0.6f, x1 - 0.6f, x})
    cv.Fill(all, [=](float px, float py) { return paint::Box(px, py, fx - 0.6f, top, fx + 0.6f, base - 2); }, paint::Flat(C(96, 64, 44)), 0.8f);
  cv.Fill(all, [=](float px, float py) { return paint::Box(px, py, x - w * 0.09f, base - h * 0.6f, x + w * 0.09f, base - 1); }, paint::Flat(C(70, 44, 34)));
  for (const float sx : {-0.3f, 0.3f})
    cv.Fill(all, [=](float px, float py) { return paint::Box(px, py, x + sx * w - w * 0.08f, top + h * 0.25f, x + sx * w + w * 0.08f, top + h * 0.5f); },
            paint::Flat(C(60, 46, 40)));
  const float over = std::max(2.0f, w * 0.12f), rt = top - roof;
  const std::vector<std::pair<float, float>> shape = {{x0 - over - 2.0f, top - 2.0f}, {x0 - over, top + 1.2f}, {x1 + over, top + 1.2f},
                                                      {x1 + over + 2.0f, top - 2.0f}, {x1 + over * 0.3f, rt + 1},  {x1 - over * 0.2f, rt},
                                                      {x0 + over * 0.2f, rt},          {x0 - over * 0.3f, rt + 1}};
  cv.Fill(all, [=](float px, float py) { return paint::Polygon(px, py, shape); },
          [=](float px, float py) {
            const float rows = 0.5f + 0.5f * std::sin(px * 2.2f + static_cast<float>(seed));
            return Mix(C(58, 62, 76), C(96, 100, 112), rows * 0.35f + 0.35f * Smooth(rt, top, py));
          });
  // The ridge along the top, its ends curling up.
  cv.Fill(all, [=](float px, float py) {
    return std::min({paint::Segment(px, py, x0 + over * 0.1f, rt, x1 - over * 0.1f, rt, 1.1f), paint::Segment(px, py, x0 + over * 0.1f, rt, x0 - over * 0.35f, rt - 3.0f, 0.9f),
                     paint::Segment(px, py, x1 - over * 0.1f, rt, x1 + over * 0.35f, rt - 3.0f, 0.9f)});
  }, paint::Flat(C(40, 42, 52)));
}

void RoundTree(Canvas& cv, float x, float base, float r, u32 seed) {
  const paint::Area all{static_cast<int>(x - 2 * r) - 2, static_cast<int>(base - 2.6f * r) - 2, static_cast<int>(x + 2 * r) + 3, static_cast<int>(base) + 2};
  cv.Fill(all, [=](float px, float py) { return paint::Box(px, py, x - 1, base - r, x + 1, base); }, paint::Flat(C(60, 40, 30)));
  Rng rng(seed);
  for (int k = 0; k < 6; ++k) {
    const float cx = x + (rng.Unit() - 0.5f) * r, cy = base - r * 1.3f + (rng.Unit() - 0.5f) * r * 0.7f, rr = r * (0.5f + 0.3f * rng.Unit());
    cv.Fill(all, [=](float px, float py) { return paint::Ellipse(px, py, cx, cy, rr, rr * 0.85f); },
            [=](float px, float py) {
              const float l = std::clamp(0.5f + ((px - cx) * 0.6f - (py - cy) * 0.8f) / (rr * 1.6f), 0.0f, 1.0f);
              return Mix(C(30, 64, 42), C(116, 156, 80), l * (0.8f + 0.2f * Noise(px / 2, py / 2, seed)));
            });
  }
}

std::shared_ptr<Ending> MakeEnding() {
  auto m = std::make_shared<Ending>();
  m->night = Layer(kW, kH);
  m->dawn = Layer(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const float v = static_cast<float>(y);
      const float n = Fbm(static_cast<float>(x) / 80.0f, v / 7.0f, 71, 3);
      const float cloud = std::clamp((n - 0.56f) * 3.0f, 0.0f, 1.0f) * Smooth(10, 40, v) * (1 - Smooth(80, 110, v));
      Col night = Mix(C(12, 18, 46), C(64, 62, 104), Smooth(0, 130, v));
      night = Mix(night, C(44, 46, 80), cloud * 0.5f);
      Col dawn = v < 110 ? Mix(C(96, 136, 196), C(250, 196, 160), Smooth(0, 110, v)) : Mix(C(250, 196, 160), C(255, 224, 176), Smooth(110, 140, v));
      const float sunward = std::exp(-std::abs(static_cast<float>(x) - kEndSunX) / 120.0f);
      dawn = Mix(dawn, Mix(C(255, 220, 200), C(255, 170, 120), sunward), cloud * 0.75f);
      m->night.c[m->night.At(x, y)] = night;
      m->dawn.c[m->dawn.At(x, y)] = dawn;
      m->night.a[m->night.At(x, y)] = m->dawn.a[m->dawn.At(x, y)] = 1;
    }
  // Three ridges of mountains round the valley, the farthest palest, each
  // sinking into the morning mist; the sun rises behind them.
  m->hills = Layer(kW, kH);
  struct R {
    float base, height, scale;
    Col crest, mist;
    float fade;
    u32 seed;
  };
  const R ridges[] = {{110, 40, 60, C(132, 144, 182), C(214, 214, 226), 26, 72},
                      {128, 24, 44, C(96, 118, 138), C(196, 204, 210), 22, 73},
                      {142, 12, 36, C(74, 104, 80), C(150, 170, 130), 18, 74}};
  for (const R& r : ridges)
    for (int x = 0; x < kW; ++x) {
      const float fx = static_cast<float>(x);
      const float n = Fbm(fx / r.scale, 0.5f, r.seed, 4);
      const float crest = r.base - r.height * n * n * 1.6f - 2 * Noise(fx / 4, 1.5f, r.seed + 1);
      for (int y = static_cast<int>(crest) - 1; y < kH; ++y) {
        if (y < 0) continue;
        const float fy = static_cast<float>(y) + 0.5f;
        const float cover = std::clamp(fy - crest, 0.0f, 1.0f);
        if (cover <= 0) continue;
        const std::size_t i = m->hills.At(x, y);
        const float d = fy - crest;
        Col c = Mix(r.crest, r.mist, Smooth(0, r.fade, d));
        // Soft shading across the slopes, stronger near the crest.
        c = Mix(c, paint::Scale(r.crest, 0.85f), (Noise(fx / 10, fy / 6, r.seed + 5) - 0.5f) * 0.5f * (1 - Smooth(0, r.fade, d)));
        m->hills.c[i] = Mix(m->hills.c[i], c, cover);
        m->hills.a[i] = std::max(m->hills.a[i], cover);
      }
    }
  m->hills.Measure();
  // The valley: fields, the river, the village, trees.
  {
    Canvas cv(kW, kH, false);
    cv.Each({0, 138, kW, kH}, [](int x, int y, Col& c, float& a) {
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      const float depth = Smooth(138, 240, fy);
      // Fields in strips across the valley, each its own green, furrowed.
      const float band = std::floor((fy + 5 * std::sin(fx / 40)) / (3 + 9 * depth));
      const float field = Hash01(static_cast<u32>(band + 100), static_cast<u32>(std::floor(fx / (36 + 60 * depth))), 74);
      c = Mix(Mix(C(104, 140, 84), C(160, 168, 96), field * 0.8f), C(74, 116, 60), depth * 0.45f);
      c = Mix(c, C(60, 92, 54), (0.5f + 0.5f * std::sin(fx * 1.3f + fy * 0.4f)) * 0.12f * depth);
      a = std::clamp(fy - 138.0f, 0.0f, 1.0f);
    });
    // The river, the sky in it, ripples catching the light, a dark bank.
    cv.Each({0, static_cast<int>(kRiverTop), kW, kH}, [](int x, int y, Col& c, float& a) {
      const float fy = static_cast<float>(y) + 0.5f, fx = static_cast<float>(x) + 0.5f;
      const float d = std::abs(fx - RiverX(fy)), half = RiverHalf(fy);
      const float bank = std::clamp(half + 1.3f - d + 0.5f, 0.0f, 1.0f);
      if (bank <= 0) return;
      c = Mix(c, C(64, 70, 48), bank);
      const float water = std::clamp(half - d + 0.5f, 0.0f, 1.0f);
      Col w = Mix(C(86, 122, 164), C(188, 204, 222), std::clamp(1 - d / half, 0.0f, 1.0f) * 0.7f);
      const float ripple = Noise(fx / 6, fy / 0.8f, 76);
      w = Mix(w, C(255, 244, 220), std::clamp((ripple - 0.68f) * 4, 0.0f, 1.0f) * 0.8f);
      c = Mix(c, w, water);
      a = 1;
    });
    RoundTree(cv, 62, 158, 8, 1);
    RoundTree(cv, 180, 152, 7, 2);
    RoundTree(cv, 286, 160, 9, 3);
    struct H {
      float x, base, w, h, roof;
    };
    const H houses[] = {{118, 158, 24, 9, 7},  {156, 156, 22, 9, 6},  {268, 170, 30, 11, 8}, {100, 176, 36, 14, 10},
                        {148, 179, 30, 12, 9}, {246, 184, 38, 15, 11}, {66, 198, 42, 17, 12}, {208, 202, 44, 18, 13}};
    u32 seed = 1;
    for (const H& h : houses) House(cv, h.x, h.base, h.w, h.h, h.roof, seed++);
    RoundTree(cv, 36, 186, 12, 4);
    RoundTree(cv, 292, 204, 14, 5);
    // A humped stone bridge over the river, dark under its arch.
    const float by = 190, bx = RiverX(by), span = RiverHalf(by) + 5;
    const paint::Area near{static_cast<int>(bx - span) - 3, 176, static_cast<int>(bx + span) + 4, 200};
    auto deck = [=](float x, float y) {
      const float u = (x - bx) / span;
      return std::max(paint::Box(x, y, bx - span, by - 10, bx + span, by + 3), (by - 5 - 4 * std::max(0.0f, 1 - u * u)) - y);
    };
    cv.Fill(near, [=](float x, float y) { return deck(x, y) - 0.8f; }, paint::Flat(C(52, 48, 46)));
    cv.Fill(near, deck, [](float x, float y) { return Mix(C(150, 146, 136), C(206, 198, 180), Smooth(192, 184, y) * 0.6f + Noise(x, y, 77) * 0.2f); });
    cv.Fill(near, [=](float x, float y) { return std::max(paint::Ellipse(x, y, bx, by + 4, span * 0.55f, 6.5f), y - (by + 3)); }, paint::Flat(C(36, 46, 58)));
    m->village = FromCanvas(cv);
  }
  // Lamps still lit in a few windows before the sun is up.
  m->lights = Layer(kW, kH);
  for (const auto& w : {std::array<float, 2>{89, 166}, {111, 166}, {139, 170}, {157, 170}, {235, 174}, {257, 174}, {53, 187}, {79, 187},
                        {195, 190}, {221, 190}})
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const float d = std::hypot(static_cast<float>(x) + 0.5f - w[0], (static_cast<float>(y) + 0.5f - w[1]) * 1.3f);
        if (d > 6) continue;
        const std::size_t i = m->lights.At(x, y);
        m->lights.c[i] = C(255, 196, 110);
        m->lights.a[i] = std::max(m->lights.a[i], std::clamp(1.6f - d, 0.0f, 1.0f) + 0.25f * std::exp(-d / 2.0f));
      }
  m->lights.Measure();
  // The hill we stand on, with grass and a few flowers.
  {
    Canvas cv(kW, kH, false);
    auto edge = [](float x) { return 222 + 8 * std::sin(x / 46) - 0.04f * x + 3 * Noise(x / 8, 0, 78); };
    cv.Fill({0, 200, kW, kH}, [=](float x, float y) { return edge(x) - y; },
            [](float x, float y) { return Mix(C(58, 90, 48), C(30, 52, 32), Smooth(214, 240, y) + 0.2f * (Noise(x / 2, y / 5, 79) - 0.5f)); });
    for (int k = 0; k < 70; ++k) {
      const float x = Hash01(static_cast<u32>(k), 80) * kW, base = edge(x) + 2 + Hash01(static_cast<u32>(k), 81) * 16;
      const float lean = (Hash01(static_cast<u32>(k), 82) - 0.5f) * 6, h = 5 + 8 * Hash01(static_cast<u32>(k), 83);
      cv.Fill({static_cast<int>(x) - 6, static_cast<int>(base - h) - 2, static_cast<int>(x) + 7, static_cast<int>(base) + 2},
              [=](float px, float py) { return paint::Segment(px, py, x, base, x + lean, base - h, 0.6f); }, paint::Flat(C(86, 126, 60)), 0.8f);
      if (k % 4 == 0)
        cv.Fill({static_cast<int>(x + lean) - 3, static_cast<int>(base - h) - 3, static_cast<int>(x + lean) + 4, static_cast<int>(base - h) + 3},
                [=](float px, float py) { return paint::Ellipse(px, py, x + lean, base - h, 1.3f, 1.1f); },
                paint::Flat(k % 8 == 0 ? C(250, 236, 240) : C(240, 150, 180)));
    }
    m->near = FromCanvas(cv);
  }
  // A pine bough over the top left, a blossoming branch over the top right.
  {
    Canvas cv(kW, kH, false);
    cv.Fill({0, 0, 110, 40}, [](float x, float y) { return std::min(paint::Segment(x, y, -6, 8, 50, 18, 3.0f), paint::Segment(x, y, 50, 18, 96, 12, 1.8f)); },
            paint::Flat(C(40, 30, 28)));
    for (const auto& pad : {std::array<float, 4>{20, 22, 20, 6}, {52, 26, 22, 6}, {84, 18, 18, 5}, {36, 12, 14, 4}, {70, 10, 14, 4}})
      cv.Fill({static_cast<int>(pad[0] - pad[2]) - 4, 0, static_cast<int>(pad[0] + pad[2]) + 4, static_cast<int>(pad[1] + pad[3]) + 4}, [&](float x, float y) {
        const float a = std::atan2(y - pad[1], x - pad[0]);
        return paint::Ellipse(x, y, pad[0], pad[1], pad[2] * (1 + 0.1f * std::sin(a * 11)), pad[3] * (1 + 0.1f * std::sin(a * 11)));
      }, [&](float x, float y) { return Mix(C(24, 44, 32), C(70, 100, 56), std::clamp((y - pad[1] + pad[3]) / (2 * pad[3]), 0.0f, 1.0f) * 0.5f + 0.2f * Noise(x, y, 84)); });
    m->branch = FromCanvas(cv);
  }
  {
    Canvas cv(kW, kH, false);
    const float twig[][5] = {{330, 14, 284, 24, 2.2f}, {284, 24, 252, 18, 1.5f}, {284, 24, 270, 40, 1.2f}, {300, 20, 296, 6, 1.0f}};
    for (const auto& t : twig)
      cv.Fill({240, 0, kW, 50}, [&](float x, float y) { return paint::Segment(x, y, t[0], t[1], t[2], t[3], t[4]); }, paint::Flat(C(60, 36, 32)));
    Rng rng(86);
    for (int k = 0; k < 14; ++k) {
      const auto& t = twig[k % 4];
      const float s = rng.Unit(), cx = t[0] + (t[2] - t[0]) * s + (rng.Unit() - 0.5f) * 4, cy = t[1] + (t[3] - t[1]) * s + (rng.Unit() - 0.5f) * 4;
      const float r = 2.2f + 1.2f * rng.Unit();
      cv.Fill({static_cast<int>(cx - r) - 2, static_cast<int>(cy - r) - 2, static_cast<int>(cx + r) + 3, static_cast<int>(cy + r) + 3},
              [=](float x, float y) {
                const float a = std::atan2(y - cy, x - cx);
                return paint::Ellipse(x, y, cx, cy, r, r) - 0.6f * std::cos(5 * a);
              },
              [=](float x, float y) { return Mix(C(255, 236, 242), C(234, 128, 160), std::clamp(std::hypot(x - cx, y - cy) / r, 0.0f, 1.0f)); });
      cv.Fill({static_cast<int>(cx) - 1, static_cast<int>(cy) - 1, static_cast<int>(cx) + 2, static_cast<int>(cy) + 2},
              [=](float x, float y) { return paint::Ellipse(x, y, cx, cy, 0.7f, 0.7f); }, paint::Flat(C(250, 210, 110)));
    }
    m->blossom = FromCanvas(cv);
  }
  m->mist = Mist(kW + 60, kH, 70, 7, 0.8f, C(236, 234, 238), 85, 132, 206);
  // "The end", in the gilt of the title.
  {
    Canvas cv(kW, 70);
    const auto chars = menu::Characters("全劇終");
    constexpr int px = 38, pitch = 46;
    const float x0 = (kW - static_cast<float>(chars.size() - 1) * pitch - px) / 2;
    for (std::size_t i = 0; i < chars.size(); ++i)
      scene::GiltLettering(cv, scene::BrushGlyph(chars[i], px, 500 + static_cast<u32>(i)), px, x0 + static_cast<float>(i) * pitch, 14);
    m->fin = FromCanvas(cv);
  }
  for (int w = 0; w < 2; ++w) {
    Canvas cv(11, 7);
    const float up = w == 0 ? -2.5f : 1.5f;
    cv.Fill(cv.All(), [=](float x, float y) { return std::min(paint::Segment(x, y, 1, 3 + up, 5.5f, 4, 0.6f), paint::Segment(x, y, 5.5f, 4, 10, 3 + up, 0.6f)); },
            paint::Flat(C(40, 34, 40)));
    m->bird[w] = FromCanvas(cv);
  }
  // A puff of smoke, soft and round.
  m->puff = Layer(13, 13);
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 13; ++x) {
      const float d = std::hypot(static_cast<float>(x) - 6, static_cast<float>(y) - 6) / 6;
      m->puff.c[m->puff.At(x, y)] = C(226, 226, 232);
      m->puff.a[m->puff.At(x, y)] = std::max(0.0f, 1 - d * d) * 0.5f;
    }
  return m;
}

void DrawEnding(const Ending& m, u32 k, u32 frames, std::vector<u8>& rgb) {
  const float f = static_cast<float>(k);
  const float day = Ease(f, 10, 160);
  Frame out(m.night.c);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = Mix(m.night.c[i], m.dawn.c[i], day);
  // The sun comes up behind the mountains.
  const float sy = 132 - 50 * Ease(f, 20, 190), sr = 12;
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < kW; ++x) {
      const float d = std::hypot(static_cast<float>(x) + 0.5f - kEndSunX, static_cast<float>(y) + 0.5f - sy);
      Col& o = out[static_cast<std::size_t>(y * kW + x)];
      const float glow = (0.6f * std::exp(-std::max(0.0f, d - sr) / 20.0f) + 0.3f * std::exp(-d / 90.0f)) * (0.3f + 0.7f * day);
      o = Mix(o, C(255, 224, 160), std::min(glow, 1.0f));
      const float disc = std::clamp(sr - d + 0.5f, 0.0f, 1.0f);
      if (disc > 0) o = Mix(o, C(255, 246, 214), disc);
    }
  // Everything on the ground warms from the blue before dawn into morning.
  auto tint = [&](float night, float warm) {
    const Col lo{0.3f * night, 0.34f * night, 0.52f * night};
    return Tint{Mix(lo, C(1.04f, 0.98f, 0.9f), day), C(warm * day * 18, warm * day * 8, 0)};
  };
  Lay(out, m.hills, 0, 0, 1, Tint{Mix(C(0.42f, 0.42f, 0.6f), C(1.0f, 0.97f, 0.95f), day), {}});
  Lay(out, m.village, 0, 0, 1, tint(1.0f, 1.0f));
  Lay(out, m.lights, 0, 0, 1 - Ease(f, 40, 120));
  // Smoke from the chimneys, drifting up and away with the day.
  for (const auto& c : kChimneys)
    for (int p = 0; p < 6; ++p) {
      const float age = std::fmod(f * 0.6f + static_cast<float>(p) * 9.0f, 54.0f);
      const float x = c[0] + age * 0.35f + 2 * std::sin(age / 7 + c[0]), y = c[1] - age * 0.7f;
      Lay(out, m.puff, -(x - 6), -static_cast<int>(y - 6), (1 - age / 54) * Ease(f, 30, 70), tint(1.0f, 0.5f));
    }
  Lay(out, m.mist, 30 - f * 0.2f, 4 - static_cast<int>(Ease(f, 0, 200) * 8), 0.85f - 0.6f * day, Tint{Mix(C(0.45f, 0.48f, 0.65f), C(1, 0.97f, 0.92f), day), {}});
  Lay(out, m.near, 0, 0, 1, tint(0.8f, 1.0f));
  Lay(out, m.branch, 0, 0, 1, tint(0.7f, 0.6f));
  Lay(out, m.blossom, 0, 0, 1, tint(0.8f, 0.4f));
  // Birds crossing the morning sky.
  for (int b = 0; b < 3; ++b) {
    const float start = 60 + 14 * static_cast<float>(b);
    if (f < start) continue;
    const float x = -12 + (f - start) * (1.35f + 0.1f * static_cast<float>(b)), y = 70 + 8 * static_cast<float>(b) - (f - start) * 0.12f;
    const int wing = (static_cast<int>(f) / 3 + b) % 2;
    Lay(out, m.bird[wing], -x, -static_cast<int>(y), 0.9f);
  }
  Lay(out, m.fin, 0, -16, Ease(f, 118, 140));
  Emit(out, EdgeFade(k, frames, 20, 22), rgb);
}

}  // namespace

const std::array<DemoMovie, 4>& DemoMovies() {
  static const std::array<DemoMovie, 4> movies = {{
      {"Anpg/Zovod.g_1", 4.0f},
      {"Anpg/Logo.g_1", 5.0f},
      {"Anpg/Pelk.g_1", 10.0f},
      {"Anpg/End.g_1", 8.0f},
  }};
  return movies;
}

content::MovieSpec BuildMovie(std::size_t which) {
  const DemoMovie& movie = DemoMovies().at(which);
  content::MovieSpec spec = Spec(movie.seconds);
  const u32 frames = spec.frameCount;
  switch (which) {
    case 0: {
      auto m = MakeIdent();
      spec.drawFrame = [m, frames](u32 k, std::vector<u8>& rgb) { DrawIdent(*m, k, frames, rgb); };
      break;
    }
    case 1: {
      auto m = MakeLogo();
      spec.drawFrame = [m, frames](u32 k, std::vector<u8>& rgb) { DrawLogo(*m, k, frames, rgb); };
      break;
    }
    case 2: {
      auto m = MakeOpening();
      spec.drawFrame = [m, frames](u32 k, std::vector<u8>& rgb) { DrawOpening(*m, k, frames, rgb); };
      break;
    }
    default: {
      auto m = MakeEnding();
      spec.drawFrame = [m, frames](u32 k, std::vector<u8>& rgb) { DrawEnding(*m, k, frames, rgb); };
      break;
    }
  }
  spec.sound = MovieSoundTrack(which, movie.seconds);
  return spec;
}

void WriteDemoMovie(const std::filesystem::path& out, std::size_t which) {
  const content::MovieSpec spec = BuildMovie(which);
  std::string error;
  if (!content::WriteMovie(out / DemoMovies().at(which).path, spec, error)) throw std::runtime_error(error);
}

}  // namespace velqara::demo
