// The talk's pictures: a portrait for everyone who speaks (head and
// shoulders in the colours of the figure on the map, lit from the upper
// left like the figures, outlined in ink), the stand-in portrait, and the
// two talk frames (a dark lacquer panel with a gold border and a jade halo
// behind the portrait's side).
//
// Shapes are signed distances painted on a colour canvas with 4 x 4 samples
// a pixel; every part gets a soft ink outline before its colour.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "content/battle_files.h"
#include "content/talk_files.h"
#include "content/ui_files.h"
#include "demo/demo.h"
#include "demo/paint.h"
#include "demo/places.h"

namespace velqara::demo {
namespace {

struct Col {
  float r = 0, g = 0, b = 0;
};
Col Mix(Col a, Col b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Col Scale(Col a, float k) { return {a.r * k, a.g * k, a.b * k}; }

// Dark, middle and light of one material.
struct Ramp {
  Col dark, mid, light;
  Col At(float t) const {
    t = std::clamp(t, 0.0f, 1.0f);
    return t < 0.5f ? Mix(dark, mid, t * 2) : Mix(mid, light, t * 2 - 1);
  }
};

constexpr Col kInk{30, 20, 18};

using Distance = std::function<float(float x, float y)>;  // < 0 inside
using Paint = std::function<Col(float x, float y)>;

float Ellipse(float x, float y, float cx, float cy, float rx, float ry) {
  const float dx = (x - cx) / rx, dy = (y - cy) / ry;
  return (std::sqrt(dx * dx + dy * dy) - 1.0f) * std::min(rx, ry);
}
float Box(float x, float y, float x0, float y0, float x1, float y1) {
  return std::max({x0 - x, x - x1, y0 - y, y - y1});
}
// A stroke from (x0, y0) to (x1, y1), `r0` thick at its start and `r1` at its end.
float Stroke(float x, float y, float x0, float y0, float x1, float y1, float r0, float r1) {
  const float dx = x1 - x0, dy = y1 - y0;
  const float t = std::clamp(((x - x0) * dx + (y - y0) * dy) / std::max(1e-4f, dx * dx + dy * dy), 0.0f, 1.0f);
  return std::hypot(x - x0 - dx * t, y - y0 - dy * t) - (r0 + (r1 - r0) * t);
}

// Light from the upper left on the ellipsoid over (cx, cy, rx, ry).
Paint Lit(const Ramp& ramp, float cx, float cy, float rx, float ry, float bias = 0.0f) {
  return [=](float x, float y) {
    const float nx = std::clamp((x - cx) / rx, -1.0f, 1.0f), ny = std::clamp((y - cy) / ry, -1.0f, 1.0f);
    const float nz = std::sqrt(std::max(0.0f, 1.0f - nx * nx - ny * ny));
    const float light = std::max(0.0f, -0.55f * nx - 0.5f * ny + 0.67f * nz);
    return ramp.At(0.18f + 0.82f * light + bias);
  };
}
Paint Flat(Col c) {
  return [c](float, float) { return c; };
}

class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h), c_(static_cast<std::size_t>(w) * h), a_(c_.size(), 0.0f) {}

  // Coverage by 4 x 4 samples; the colour at the pixel's middle.
  void Fill(const Distance& d, const Paint& paint, float opacity = 1.0f, float grow = 0.0f) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        // Far from the edge: all or nothing at once.
        const float mid = d(x + 0.5f, y + 0.5f) - grow;
        float cover = 0;
        if (mid < -1.5f) cover = 1;
        else if (mid < 1.5f)
          for (int sy = 0; sy < 4; ++sy)
            for (int sx = 0; sx < 4; ++sx) cover += d(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4) - grow < 0 ? 1.0f / 16 : 0;
        if (cover <= 0) continue;
        const float k = cover * opacity;
        const std::size_t i = static_cast<std::size_t>(y) * w_ + x;
        const Col c = paint(x + 0.5f, y + 0.5f);
        const float a = a_[i] + k * (1 - a_[i]);
        c_[i] = Mix(c_[i], c, a > 0 ? k / a : 0);
        a_[i] = a;
      }
  }
  // The part with an ink edge `ink` pixels wide around it.
  void Part(const Distance& d, const Paint& paint, float ink = 1.6f) {
    Fill(d, Flat(kInk), 0.9f, ink);
    Fill(d, paint);
  }

  // The mean colour and coverage of the pixels in [x0, x1) x [y0, y1).
  void Mean(int x0, int y0, int x1, int y1, Col& colour, float& coverage) const {
    Col sum;
    float a = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x, ++n) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) continue;
        const std::size_t i = static_cast<std::size_t>(y) * w_ + x;
        sum = {sum.r + c_[i].r * a_[i], sum.g + c_[i].g * a_[i], sum.b + c_[i].b * a_[i]};
        a += a_[i];
      }
    colour = a > 0 ? Scale(sum, 1.0f / a) : Col{};
    coverage = n > 0 ? a / static_cast<float>(n) : 0.0f;
  }

  // The colour and coverage at (x, y), bilinear between pixel middles.
  void Sample(float x, float y, Col& colour, float& coverage) const {
    const float fx = std::clamp(x - 0.5f, 0.0f, static_cast<float>(w_ - 1)), fy = std::clamp(y - 0.5f, 0.0f, static_cast<float>(h_ - 1));
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    const int x1 = std::min(x0 + 1, w_ - 1), y1 = std::min(y0 + 1, h_ - 1);
    const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
    Col sum;
    float a = 0;
    const int xs[2] = {x0, x1}, ys[2] = {y0, y1};
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i) {
        const float k = (i ? tx : 1 - tx) * (j ? ty : 1 - ty);
        const std::size_t n = static_cast<std::size_t>(ys[j]) * w_ + static_cast<std::size_t>(xs[i]);
        sum = {sum.r + c_[n].r * a_[n] * k, sum.g + c_[n].g * a_[n] * k, sum.b + c_[n].b * a_[n] * k};
        a += a_[n] * k;
      }
    colour = a > 0 ? Scale(sum, 1.0f / a) : Col{};
    coverage = a;
  }

  std::vector<u8> Rap() const { return RapOf(0, 0, w_, h_); }

  // The part (x0, y0, w, h) as a .rap picture.
  std::vector<u8> RapOf(int x0, int y0, int w, int h) const {
    std::vector<u16> pixels(static_cast<std::size_t>(w) * h);
    std::vector<u8> alpha(pixels.size());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const std::size_t i = static_cast<std::size_t>(y0 + y) * w_ + static_cast<std::size_t>(x0 + x), o = static_cast<std::size_t>(y) * w + x;
        auto q = [](float v) { return static_cast<u32>(std::clamp(v, 0.0f, 255.0f)); };
        pixels[o] = static_cast<u16>((q(c_[i].r) >> 3) << 11 | (q(c_[i].g) >> 2) << 5 | (q(c_[i].b) >> 3));
        alpha[o] = static_cast<u8>(std::lround(std::clamp(a_[i], 0.0f, 1.0f) * 255));
      }
    return content::EncodeTalkPicture(static_cast<u16>(w), static_cast<u16>(h), pixels, alpha);
  }

 private:
  int w_, h_;
  std::vector<Col> c_;
  std::vector<float> a_;
};

enum class HairStyle { Short, Topknot, BunTail, GreyBun, Shaggy, Hood, TwinBuns, Bald, Tuft };
enum class Headwear { None, Headband, Straw, Cap };
enum class Mouth { Line, Smile, Frown, Open };

struct Sitter {
  Ramp skin, hair, top, trim, hat, fur;
  HairStyle hair_ = HairStyle::Short;
  Headwear wear = Headwear::None;
  Mouth mouth = Mouth::Line;
  bool beard = false;
  bool longBeard = false;   // down over the chest
  bool moustache = false;
  bool wrinkles = false;
  bool bareArms = false;
  bool child = false;       // a round face, large eyes, rosy cheeks
  bool fierce = false;      // brows drawn down at the middle
  bool scar = false;        // across the left eye
  bool hairpin = false;
  bool furCollar = false;
  bool spear = false;       // a spear's shaft and head behind the right shoulder
  float bulk = 1.0f;
  float headScale = 1.0f;
};

Ramp R(Col d, Col m, Col l) { return {d, m, l}; }

constexpr int kPortraitW = 168, kPortraitH = 200;

Canvas PaintPortrait(const Sitter& s) {
  Canvas cv(kPortraitW, kPortraitH);
  const float cx = 84, hy = 84;                 // the head's middle
  const float hrx = 31 * s.headScale, hry = 39 * s.headScale;
  const float sw = 74 * s.bulk;                 // half the shoulders' width

  // A soft glow behind the head, so that dark hair stands out of the frame.
  cv.Fill([&](float x, float y) { return Ellipse(x, y, cx, hy + 10, 70, 78); },
          [&](float x, float y) { return Mix(Col{250, 236, 200}, Col{180, 150, 110}, std::min(1.0f, std::hypot(x - cx, y - hy) / 80)); },
          0.28f);
  // A spear held upright behind the right shoulder.
  if (s.spear) {
    const float bx = cx + sw * 0.78f, topY = 6;
    cv.Part([&](float x, float y) { return Stroke(x, y, bx + 6, 201, bx - 10, topY + 30, 3.2f, 2.8f); },
            Lit(R({50, 32, 18}, {112, 76, 44}, {170, 130, 86}), bx, 100, 10, 120));
    cv.Part([&](float x, float y) { return Ellipse(x, y, bx - 9, topY + 34, 7, 8); }, Lit(R({80, 10, 10}, {170, 32, 26}, {240, 100, 76}), bx - 9, topY + 32, 8, 8));
    cv.Part([&](float x, float y) { return std::max(Stroke(x, y, bx - 9.5f, topY + 28, bx - 12, topY, 4.5f, 0.5f), y - (topY + 29)); },
            Lit(R({70, 76, 90}, {170, 178, 192}, {250, 252, 255}), bx - 12, topY + 12, 6, 18));
  }
  // Long hair behind the shoulders.
  if (s.hair_ == HairStyle::BunTail)
    cv.Part([&](float x, float y) { return Ellipse(x, y, cx, hy + 40, hrx + 12, 70); }, Lit(s.hair, cx, hy + 10, hrx + 30, 90));
  // Shoulders and chest.
  const Distance body = [&](float x, float y) {
    return std::max(Ellipse(x, y, cx, 214, sw, 84), y - 201);
  };
  cv.Part(body, Lit(s.top, cx - 10, 160, sw * 1.2f, 90));
  if (s.bareArms) {
    for (float side : {-1.0f, 1.0f})
      cv.Part([&, side](float x, float y) { return std::max(Ellipse(x, y, cx + side * (sw - 14), 186, 20, 36), y - 201); },
              Lit(s.skin, cx + side * (sw - 20), 176, 30, 40));
  }
  // The collar: a crossed neckline in the trim colour.
  cv.Part([&](float x, float y) {
            const float v = std::abs(x - cx) * 0.9f - (y - 140);  // the V
            const float band = std::abs(v) - 6;
            return std::max({band, 140 - y, y - 201, Ellipse(x, y, cx, 214, sw - 6, 80)});
          },
          Lit(s.trim, cx, 160, 60, 60), 1.2f);
  // Neck.
  cv.Part([&](float x, float y) { return std::max(Box(x, y, cx - 14, hy + 20, cx + 14, 150), -Ellipse(x, y, cx, 160, 40, 14) - 8); },
          Lit(s.skin, cx - 6, hy + 40, 24, 40, -0.12f));
  // A shaggy collar of fur across the shoulders, open at the throat.
  if (s.furCollar) {
    const Distance fur = [&](float x, float y) {
      const float a = std::atan2(y - 214, x - cx);
      const float shag = 2.6f * std::sin(a * 23) + 1.8f * std::sin(a * 41 + 1.0f) + 1.2f * std::sin(a * 67 + 2.0f);
      const float outer = Ellipse(x, y, cx, 214, sw + 6 + shag, 92 + shag);
      const float inner = -Ellipse(x, y, cx, 246, sw - 16 + shag, 92 + shag);
      const float throat = 20 - std::abs(x - cx) + (y - 130) * 0.25f;
      return std::max({outer, inner, y - 201, throat});
    };
    cv.Part(fur, [&](float x, float y) {
      // Strands running out from the neck, in tufts.
      const float a = std::atan2(y - 214, x - cx), r = std::hypot(x - cx, y - 214);
      const float strand = 0.5f + 0.3f * std::sin(a * 70 + 0.12f * r + 2.5f * std::sin(a * 11)) +
                           0.2f * std::sin(a * 131 - 0.31f * r + 4.0f * std::sin(a * 7 + r * 0.05f));
      const float tuft = 0.5f + 0.5f * std::sin(a * 17 + 1.3f + 0.06f * r);
      return s.fur.At(0.2f + 0.5f * (1 - (y - 124) / 80.0f) + 0.22f * strand + 0.12f * tuft - 0.2f * std::abs(x - cx) / sw);
    });
  }
  // Ears, then the head.
  for (float side : {-1.0f, 1.0f})
    cv.Part([&, side](float x, float y) { return Ellipse(x, y, cx + side * hrx, hy + 4, 7, 11); }, Lit(s.skin, cx + side * hrx, hy, 9, 12, -0.08f));
  cv.Part([&](float x, float y) { return Ellipse(x, y, cx, hy, hrx, hry); }, Lit(s.skin, cx, hy, hrx * 1.1f, hry * 1.1f));
  // The face: brows, eyes, nose, mouth.
  const Col brow = Scale(s.hair.mid, 0.8f);
  const float eyeW = s.child ? 6.2f : 5.5f, eyeH = s.child ? 4.0f : 3.2f;
  for (float side : {-1.0f, 1.0f}) {
    const float ex = cx + side * 12 * s.headScale, ey = hy + 2;
    if (s.fierce)  // drawn down hard toward the nose
      cv.Fill([&](float x, float y) { return Stroke(x, y, ex + side * 8, ey - 13, ex - side * 7, ey - 6, 1.6f, 2.8f); }, Flat(brow));
    else
      cv.Fill([&](float x, float y) { return std::max(Ellipse(x, y, ex, ey - 9, 8, s.wrinkles ? 3.0f : 2.4f), -(side * (x - ex)) - 9); },
              Flat(brow));
    cv.Fill([&](float x, float y) { return Ellipse(x, y, ex, ey, eyeW, eyeH); }, Flat(Col{248, 244, 236}));
    cv.Fill([&](float x, float y) { return Ellipse(x, y, ex + 0.5f, ey + 0.3f, eyeH * 0.88f, eyeH * 0.94f); }, Flat(Col{40, 28, 26}));
    cv.Fill([&](float x, float y) { return Ellipse(x, y, ex - 1.0f, ey - 1.0f, 0.9f, 0.9f); }, Flat(Col{255, 255, 255}));
    if (s.child)
      cv.Fill([&](float x, float y) { return Ellipse(x, y, ex + 1.6f, ey + 1.5f, 0.6f, 0.6f); }, Flat(Col{255, 255, 255}));
    cv.Fill([&](float x, float y) { return std::max(Ellipse(x, y, ex, ey - 1.5f, eyeW + 1, eyeH + 0.4f), -Ellipse(x, y, ex, ey - 0.5f, eyeW + 1, eyeH + 0.4f)); },
            Flat(kInk), 0.85f);
    if (s.fierce)  // the lid heavy over the eye
      cv.Fill([&](float x, float y) { return std::max(Ellipse(x, y, ex, ey - 1.0f, eyeW + 0.5f, eyeH), y - (ey - 1.0f + side * (x - ex) * 0.25f)); },
              Flat(s.skin.dark), 0.9f);
    if (s.wrinkles)
      cv.Fill([&](float x, float y) { return std::max(Ellipse(x, y, ex, ey + 6, 6, 1.0f), -0.1f); }, Flat(s.skin.dark), 0.5f);
    if (s.child)
      cv.Fill([&](float x, float y) { return Ellipse(x, y, ex + side * 3, ey + 11, 6, 3.5f); }, Flat(Col{250, 120, 120}), 0.35f);
  }
  if (s.wrinkles) {  // lines from the nose to the mouth's corners
    for (float side : {-1.0f, 1.0f})
      cv.Fill([&](float x, float y) { return Stroke(x, y, cx + side * 8, hy + 14, cx + side * 11, hy + 26, 0.6f, 0.5f); }, Flat(s.skin.dark), 0.5f);
  }
  if (s.scar) {  // an old cut across the left brow and cheek
    const Distance cut = [&](float x, float y) { return Stroke(x, y, cx - 21, hy - 17, cx - 5, hy + 11, 1.3f, 0.9f); };
    cv.Fill(cut, Flat(s.skin.dark), 0.8f, 0.8f);
    cv.Fill(cut, Flat(Col{232, 168, 150}));
  }
  cv.Fill([&](float x, float y) { return Ellipse(x, y, cx + 1.5f, hy + 15, s.child ? 2.6f : 3.2f, s.child ? 1.8f : 2.2f); }, Flat(s.skin.dark), 0.6f);
  const Col lips{140, 60, 56};
  switch (s.mouth) {
    case Mouth::Line:
      cv.Fill([&](float x, float y) { return Ellipse(x, y, cx, hy + 25, 7.5f, 1.4f); }, Flat(lips));
      break;
    case Mouth::Smile:
      cv.Fill([&](float x, float y) { return std::max(std::abs(Ellipse(x, y, cx, hy + 19, 8.5f, 6.5f)) - 1.0f, hy + 22 - y); }, Flat(lips));
      break;
    case Mouth::Frown:
      cv.Fill([&](float x, float y) { return std::max(std::abs(Ellipse(x, y, cx, hy + 31, 8.5f, 5.5f)) - 1.1f, y - (hy + 28)); }, Flat(lips));
      break;
    case Mouth::Open:
      cv.Fill([&](float x, float y) { return std::max(Ellipse(x, y, cx, hy + 22, 7.0f, 6.0f), hy + 22 - y); }, Flat(Col{110, 40, 40}));
      cv.Fill([&](float x, float y) { return std::max(Ellipse(x, y, cx, hy + 22, 6.0f, 2.0f), hy + 22 - y); }, Flat(Col{250, 246, 240}));
      break;
  }
  // Beard.
  if (s.longBeard)
    cv.Part([&](float x, float y) {
              const float sway = 2.0f * std::sin(y * 0.12f);
              return std::max(Ellipse(x - sway * (y - hy) / 80.0f, y, cx, hy + 52, hrx * 0.72f * (1.15f - (y - hy) / 160.0f), 44),
                              -Ellipse(x, y, cx, hy + 23, 9, 4.5f));
            },
            [&](float x, float y) {
              const float strand = 0.08f * std::sin(x * 1.7f + y * 0.2f);
              return s.hair.At(0.45f + 0.4f * (1 - std::abs(x - cx) / 20) - 0.2f * (y - hy) / 90 + strand);
            },
            1.2f);
  else if (s.beard)
    cv.Part([&](float x, float y) { return std::max(Ellipse(x, y, cx, hy + 30, hrx * 0.82f, 22), -Ellipse(x, y, cx, hy + 24, 9, 4)); },
            Lit(s.hair, cx, hy + 24, hrx, 30), 1.2f);
  if (s.moustache)
    for (float side : {-1.0f, 1.0f})
      cv.Part([&](float x, float y) { return Stroke(x, y, cx + side * 1.5f, hy + 19, cx + side * 12, hy + 26, 2.8f, 1.2f); },
              Lit(s.hair, cx, hy + 18, 14, 8), 1.0f);
  // Hair on the head.
  const Distance crown = [&](float x, float y) {
    const float cap = Ellipse(x, y, cx, hy - 8, hrx + 4, hry - 2);
    // The hairline: above the brows, lower at the temples.
    const float line = (hy - 14 + std::abs(x - cx) * 0.45f) - y;
    return std::max(cap, -line);
  };
  switch (s.hair_) {
    case HairStyle::Topknot:
      cv.Part(crown, Lit(s.hair, cx, hy - 20, hrx + 6, hry));
      cv.Part([&](float x, float y) { return Ellipse(x, y, cx, hy - hry - 8, 12, 11); }, Lit(s.hair, cx, hy - hry - 8, 14, 13));
      break;
    case HairStyle::BunTail:
    case HairStyle::GreyBun:
      cv.Part([&](float x, float y) { return Ellipse(x, y, cx + 4, hy - hry - 2, 16, 13); }, Lit(s.hair, cx + 4, hy - hry - 2, 18, 15));
      cv.Part(crown, Lit(s.hair, cx, hy - 20, hrx + 6, hry));
      if (s.hairpin) {  // through the bun, a red bead at its end
        cv.Part([&](float x, float y) { return Stroke(x, y, cx - 14, hy - hry - 6, cx + 26, hy - hry + 2, 1.6f, 1.2f); },
                Lit(s.trim, cx, hy - hry - 4, 24, 8), 1.0f);
        cv.Part([&](float x, float y) { return Ellipse(x, y, cx - 15, hy - hry - 6, 3.8f, 3.8f); },
                Lit(R({120, 20, 30}, {210, 50, 60}, {255, 150, 150}), cx - 16, hy - hry - 7, 4, 4), 1.0f);
      }
      break;
    case HairStyle::TwinBuns:
      for (float side : {-1.0f, 1.0f}) {
        const float bx = cx + side * (hrx - 4), by = hy - hry + 2;
        cv.Part([&](float x, float y) { return Ellipse(x, y, bx, by, 13, 12); }, Lit(s.hair, bx, by, 15, 14));
        // A ribbon tied round the bun's foot.
        cv.Part([&](float x, float y) { return Ellipse(x, y, bx + side * 9, by + 8, 6, 4); }, Lit(s.trim, bx + side * 9, by + 7, 7, 5), 1.2f);
      }
      cv.Part([&](float x, float y) { return std::max(crown(x, y), -((hy - 6 + std::abs(x - cx) * 0.2f) - y)); },
              Lit(s.hair, cx, hy - 20, hrx + 6, hry));
      // A fringe over the brow.
      cv.Part([&](float x, float y) { return std::max(Ellipse(x, y, cx, hy - 22, hrx - 2, 14), (hy - 24 + 4 * std::sin((x - cx) * 0.5f)) - y - 6); },
              Lit(s.hair, cx, hy - 26, hrx, 14), 1.0f);
      break;
    case HairStyle::Bald:
      // Shaven: a shine on the crown, stubble over the ears.
      cv.Fill([&](float x, float y) { return Ellipse(x, y, cx - 10, hy - 22, 10, 6); }, Flat(s.skin.light), 0.45f);
      for (float side : {-1.0f, 1.0f})
        cv.Fill([&](float x, float y) {
                  return std::max(Ellipse(x, y, cx, hy, hrx, hry), Ellipse(x, y, cx + side * (hrx - 2), hy - 5, 9, 15));
                },
                Flat(s.hair.mid), 0.3f);
      break;
    case HairStyle::Tuft:
      // A shaven crown with the tuft a boy keeps over his brow.
      cv.Fill([&](float x, float y) { return std::max(Ellipse(x, y, cx, hy - 10, hrx + 1, hry - 2), -((hy - 18 + std::abs(x - cx) * 0.45f) - y)); },
              Flat(s.hair.light), 0.28f);
      cv.Part([&](float x, float y) { return Ellipse(x, y, cx + 2, hy - hry + 2, 10, 8); }, Lit(s.hair, cx + 2, hy - hry, 12, 10));
      cv.Part([&](float x, float y) { return Stroke(x, y, cx + 2, hy - hry + 4, cx + 6, hy - hry - 10, 4.0f, 1.5f); }, Lit(s.hair, cx, hy - hry - 4, 8, 10),
              1.0f);
      break;
    case HairStyle::Shaggy:
      cv.Part([&](float x, float y) {
                const float a = std::atan2(y - (hy - 6), x - cx);
                const float r = 1 + 0.1f * std::sin(a * 9) + 0.05f * std::sin(a * 23);
                return std::max(Ellipse(x, y, cx, hy - 6, (hrx + 8) * r, (hry + 2) * r), -((hy - 10 + std::abs(x - cx) * 0.5f) - y));
              },
              Lit(s.hair, cx, hy - 20, hrx + 8, hry));
      break;
    case HairStyle::Short:
    case HairStyle::Hood:
      cv.Part(crown, Lit(s.hair, cx, hy - 20, hrx + 6, hry));
      break;
  }
  // What is worn on the head.
  switch (s.wear) {
    case Headwear::Headband: {
      const Distance band = [&](float x, float y) {
        return std::max({std::abs(y - (hy - 17 + (x - cx) * (x - cx) / 260.0f)) - 4.0f, Ellipse(x, y, cx, hy - 6, hrx + 6, hry + 6)});
      };
      cv.Part(band, Lit(s.hat, cx, hy - 18, hrx, 10));
      cv.Part([&](float x, float y) { return Ellipse(x, y, cx + hrx + 8, hy - 8, 10, 4.5f); }, Lit(s.hat, cx + hrx + 8, hy - 8, 12, 6), 1.2f);
      break;
    }
    case Headwear::Straw:
      cv.Part([&](float x, float y) { return Ellipse(x, y, cx, hy - 30, hrx + 46, 15); }, Lit(s.hat, cx - 10, hy - 36, hrx + 50, 24));
      cv.Part([&](float x, float y) { return std::max(Ellipse(x, y, cx, hy - 34, hrx + 2, 24), y - (hy - 28)); },
              Lit(s.hat, cx - 6, hy - 44, hrx + 8, 26));
      break;
    case Headwear::Cap:
      cv.Part([&](float x, float y) { return std::max(Ellipse(x, y, cx, hy - 22, hrx + 3, 24), y - (hy - 16)); },
              Lit(s.hat, cx - 4, hy - 34, hrx + 8, 26));
      break;
    case Headwear::None:
      break;
  }
  return cv;
}

std::vector<u8> DrawPortrait(const Sitter& s) { return PaintPortrait(s).Rap(); }

Sitter SitterFor(u32 portrait) {
  Sitter s;
  const Ramp skinLight = R({120, 70, 46}, {222, 168, 128}, {255, 216, 184});
  switch (portrait) {
    case 2:  // 林逸風: the young swordsman in blue, a red headband
      s.skin = skinLight;
      s.hair = R({8, 8, 14}, {32, 30, 44}, {96, 94, 124});
      s.top = R({16, 26, 66}, {44, 84, 160}, {132, 176, 232});
      s.trim = R({120, 116, 120}, {222, 218, 210}, {255, 255, 250});
      s.hat = R({70, 16, 16}, {178, 44, 40}, {246, 126, 96});
      s.hair_ = HairStyle::Topknot;
      s.wear = Headwear::Headband;
      break;
    case 3:  // 蘇晴: light robes, long hair
      s.skin = R({130, 80, 58}, {236, 184, 150}, {255, 228, 204});
      s.hair = R({12, 10, 16}, {38, 30, 42}, {110, 92, 118});
      s.top = R({70, 66, 118}, {168, 170, 216}, {246, 244, 255});
      s.trim = R({40, 96, 108}, {96, 176, 182}, {190, 240, 232});
      s.hair_ = HairStyle::BunTail;
      s.headScale = 0.94f;
      s.bulk = 0.86f;
      break;
    case 4:  // 石虎: the grey-bearded master of the fist
      s.skin = R({110, 64, 40}, {206, 150, 110}, {246, 200, 160});
      s.hair = R({92, 92, 100}, {178, 178, 184}, {250, 250, 248});
      s.top = R({70, 42, 14}, {164, 110, 46}, {236, 190, 112});
      s.trim = R({40, 30, 24}, {96, 76, 58}, {160, 136, 110});
      s.hair_ = HairStyle::GreyBun;
      s.beard = true;
      s.wrinkles = true;
      s.bulk = 1.1f;
      break;
    case 60:  // 王大娘: a kindly old woman, grey hair in a bun with a red-tipped pin
      s.skin = R({116, 70, 48}, {214, 160, 124}, {250, 206, 172});
      s.hair = R({100, 100, 108}, {186, 184, 190}, {250, 250, 250});
      s.top = R({44, 22, 52}, {110, 62, 120}, {186, 140, 190});
      s.trim = R({120, 110, 90}, {210, 200, 170}, {250, 246, 226});
      s.hair_ = HairStyle::GreyBun;
      s.mouth = Mouth::Smile;
      s.wrinkles = true;
      s.hairpin = true;
      s.headScale = 0.92f;
      s.bulk = 0.9f;
      break;
    case 61:  // 李漁夫: the fisherman, weathered, a moustache, a bamboo hat
      s.skin = R({100, 56, 32}, {188, 122, 80}, {234, 176, 132});
      s.hair = R({12, 10, 10}, {40, 32, 28}, {96, 84, 74});
      s.top = R({30, 48, 66}, {70, 106, 136}, {150, 184, 206});
      s.trim = R({60, 56, 46}, {150, 142, 120}, {220, 214, 190});
      s.hat = R({96, 72, 28}, {208, 172, 90}, {255, 236, 168});
      s.wear = Headwear::Straw;
      s.mouth = Mouth::Smile;
      s.moustache = true;
      s.bulk = 1.05f;
      break;
    case 62:  // 小順子: a small boy, his tuft of hair, a red jacket
      s.skin = R({130, 80, 56}, {232, 176, 136}, {255, 222, 190});
      s.hair = R({10, 8, 10}, {36, 30, 32}, {100, 90, 94});
      s.top = R({96, 20, 12}, {212, 66, 36}, {255, 160, 110});
      s.trim = R({120, 90, 10}, {236, 190, 60}, {255, 240, 160});
      s.hair_ = HairStyle::Tuft;
      s.mouth = Mouth::Open;
      s.child = true;
      s.headScale = 0.9f;
      s.bulk = 0.7f;
      break;
    case 63:  // 老樵夫: the old woodcutter, weathered, a straw hat and a grey beard
      s.skin = R({96, 56, 32}, {184, 124, 82}, {228, 172, 128});
      s.hair = R({84, 80, 78}, {160, 156, 150}, {228, 224, 216});
      s.top = R({52, 44, 30}, {118, 100, 70}, {186, 166, 126});
      s.trim = R({40, 52, 30}, {92, 112, 70}, {160, 180, 120});
      s.hat = R({90, 66, 26}, {190, 156, 80}, {246, 224, 156});
      s.wear = Headwear::Straw;
      s.beard = true;
      s.wrinkles = true;
      break;
    case 130:  // the bandit: shaggy hair, a beard, bare arms, a red headband
      s.skin = R({98, 58, 34}, {190, 124, 84}, {236, 178, 136});
      s.hair = R({8, 8, 10}, {30, 26, 26}, {84, 76, 70});
      s.top = R({30, 18, 12}, {92, 60, 36}, {156, 112, 70});
      s.trim = R({40, 36, 30}, {100, 92, 80}, {160, 150, 130});
      s.hat = R({70, 10, 10}, {160, 30, 24}, {236, 96, 70});
      s.hair_ = HairStyle::Shaggy;
      s.wear = Headwear::Headband;
      s.beard = true;
      s.bareArms = true;
      s.bulk = 1.2f;
      break;
    case 64:  // 村長: the village elder, white-haired under a black cap, a long white beard, a maroon robe
      s.skin = R({112, 68, 46}, {214, 158, 120}, {250, 206, 172});
      s.hair = R({140, 140, 146}, {216, 216, 220}, {255, 255, 255});
      s.top = R({50, 24, 22}, {122, 62, 50}, {196, 132, 110});
      s.trim = R({120, 106, 70}, {214, 196, 150}, {252, 244, 214});
      s.hat = R({6, 6, 10}, {30, 30, 40}, {96, 96, 112});
      s.wear = Headwear::Cap;
      s.hair_ = HairStyle::Short;
      s.longBeard = true;
      s.moustache = true;
      s.wrinkles = true;
      s.headScale = 0.96f;
      s.bulk = 0.95f;
      break;
    case 65:  // 小蝶: a girl of twelve, two buns tied with ribbons, a rose jacket
      s.skin = R({136, 86, 62}, {240, 190, 156}, {255, 232, 210});
      s.hair = R({10, 8, 12}, {36, 28, 38}, {104, 86, 110});
      s.top = R({120, 30, 60}, {232, 96, 136}, {255, 196, 214});
      s.trim = R({150, 110, 10}, {248, 206, 70}, {255, 246, 180});
      s.hair_ = HairStyle::TwinBuns;
      s.mouth = Mouth::Smile;
      s.child = true;
      s.headScale = 0.9f;
      s.bulk = 0.78f;
      break;
    case 131:  // 黑風寨主: shaven, a black beard, a scar, glaring; a black coat with a wolf-fur collar
      s.skin = R({90, 52, 30}, {176, 112, 76}, {226, 166, 124});
      s.hair = R({6, 6, 8}, {28, 24, 24}, {80, 72, 70});
      s.top = R({8, 8, 12}, {34, 34, 44}, {92, 92, 110});
      s.trim = R({60, 8, 8}, {140, 24, 20}, {220, 80, 60});
      s.fur = R({30, 24, 18}, {96, 82, 64}, {184, 170, 144});
      s.hair_ = HairStyle::Bald;
      s.mouth = Mouth::Frown;
      s.beard = true;
      s.moustache = true;
      s.fierce = true;
      s.scar = true;
      s.furCollar = true;
      s.bulk = 1.3f;
      s.headScale = 1.04f;
      break;
    case 132:  // a guard of the Black Wind band: a black headband, a dark jacket, his spear
      s.skin = R({104, 64, 40}, {198, 136, 96}, {240, 186, 146});
      s.hair = R({8, 8, 10}, {30, 26, 26}, {84, 76, 70});
      s.top = R({16, 18, 24}, {52, 58, 72}, {120, 128, 146});
      s.trim = R({10, 10, 12}, {36, 36, 40}, {90, 90, 96});
      s.hat = R({4, 4, 6}, {26, 26, 32}, {86, 86, 98});
      s.wear = Headwear::Headband;
      s.mouth = Mouth::Frown;
      s.fierce = true;
      s.spear = true;
      s.bulk = 1.05f;
      break;
    case 5:  // 白雲子: the white-haired Taoist elder in grey-blue, a long beard
      s.skin = R({112, 70, 50}, {212, 160, 124}, {250, 208, 176});
      s.hair = R({150, 150, 158}, {220, 220, 226}, {255, 255, 255});
      s.top = R({36, 46, 70}, {92, 110, 150}, {176, 192, 222});
      s.trim = R({130, 130, 130}, {226, 226, 220}, {255, 255, 252});
      s.hair_ = HairStyle::Topknot;
      s.beard = true;
      s.wrinkles = true;
      s.headScale = 0.96f;
      break;
    default:  // the stand-in: a hooded stranger in grey
      s.skin = R({90, 70, 60}, {170, 140, 120}, {220, 196, 176});
      s.hair = R({30, 30, 36}, {70, 70, 80}, {130, 130, 146});
      s.top = R({30, 30, 36}, {76, 76, 88}, {140, 140, 156});
      s.trim = s.hair;
      s.hair_ = HairStyle::Hood;
      break;
  }
  return s;
}

// The talk frame: 616 x 112 at screen (12, 360), the halo behind the
// portrait on the left (Tlk001) or on the right (Tlk002).
std::vector<u8> DrawFrame(bool portraitLeft) {
  constexpr int W = 616, H = 112;
  Canvas cv(W, H);
  const auto rounded = [](float x, float y, float x0, float y0, float x1, float y1, float r) {
    const float qx = std::max({x0 + r - x, x - (x1 - r), 0.0f}), qy = std::max({y0 + r - y, y - (y1 - r), 0.0f});
    const float outside = std::hypot(qx, qy) - r;
    return qx > 0 || qy > 0 ? outside : std::max(x0 - x, std::max(x - x1, std::max(y0 - y, y - y1)));
  };
  const Col gold{228, 176, 64}, goldLight{255, 236, 160}, lacquer{40, 14, 16}, lacquerLight{84, 34, 30};
  // The panel, translucent, a little lighter at its top.
  cv.Fill([&](float x, float y) { return rounded(x, y, 1, 1, W - 1, H - 1, 10); },
          [&](float, float y) { return Mix(lacquerLight, lacquer, y / H); }, 0.8f);
  // The halo behind the portrait.
  const float hx = portraitLeft ? 84 : W - 84;
  cv.Fill([&](float x, float y) { return std::max(Ellipse(x, y, hx, H + 10, 90, 100), rounded(x, y, 4, 4, W - 4, H - 4, 8)); },
          [&](float x, float y) { return Mix(Col{150, 220, 180}, Col{40, 110, 86}, std::min(1.0f, std::hypot(x - hx, y - H - 10) / 100)); },
          0.35f);
  // Gold border: an outer line and a fine inner one.
  cv.Fill([&](float x, float y) { return std::abs(rounded(x, y, 2, 2, W - 2, H - 2, 10)) - 1.3f; },
          [&](float, float y) { return Mix(goldLight, gold, y / H); });
  cv.Fill([&](float x, float y) { return std::abs(rounded(x, y, 7, 7, W - 7, H - 7, 6)) - 0.6f; }, Flat(gold), 0.8f);
  // Corner knots.
  for (float kx : {7.0f, W - 7.0f})
    for (float ky : {7.0f, H - 7.0f})
      cv.Fill([&](float x, float y) { return std::abs(x - kx) + std::abs(y - ky) - 5; }, Flat(goldLight));
  return cv.Rap();
}

// The battle's portrait of a sitter: 70 x 60, the head and shoulders of
// the talk's portrait at half its size over a wash of colour, in an ink and
// gold frame.
content::Bytes BattlePortrait(const Sitter& s, Col wash, Col washLow) {
  constexpr int W = 70, H = 60, kLeft = 14, kTop = 22;  // the part of the talk portrait shown, at half size
  const Canvas talk = PaintPortrait(s);
  paint::Canvas cv(W, H);
  cv.Each(cv.All(), [&](int x, int y, paint::Col& c, float& a) {
    const float k = static_cast<float>(y) / H;
    const Col back = Mix(wash, washLow, k);
    Col sitter;
    float cover = 0;
    talk.Mean(kLeft + 2 * x, kTop + 2 * y, kLeft + 2 * x + 2, kTop + 2 * y + 2, sitter, cover);
    const Col out = Mix(back, sitter, cover);
    c = {out.r, out.g, out.b};
    a = 1;
  });
  const paint::Col gold{228, 180, 80}, ink{24, 14, 12};
  cv.Each(cv.All(), [&](int x, int y, paint::Col& c, float&) {
    const int edge = std::min({x, y, W - 1 - x, H - 1 - y});
    if (edge == 0) c = ink;
    else if (edge == 1) c = gold;
    else if (edge == 2) c = paint::Mix(c, ink, 0.5f);
  });
  const paint::Indexed q = paint::Quantise(cv, 255, 0.5f, true);
  return content::EncodeCompactSprite(q.image, q.palette);
}

}  // namespace

std::vector<DataFile> BuildBattlePortraits() {
  struct Battle {
    u32 number;   // GW\Photo\NNN.MZP
    u32 sitter;   // the talk portrait it shows
    std::vector<u8> sets;
  };
  // The hero (sets 21 and 20), the companion (80), the master (40 and 41),
  // the bandit (130), the chief and the fort's guard; then the stand-ins,
  // grown-up faces from the villages.
  const Battle portraits[] = {{2, 2, {21, 20}},
                              {3, 3, {80}},
                              {4, 4, {40, 41}},
                              {130, 130, {130}},
                              {kChiefFighterSet, kChiefPortrait, {static_cast<u8>(kChiefFighterSet)}},
                              {kLackeyFighterSet, kLackeyPortrait, {static_cast<u8>(kLackeyFighterSet)}},
                              {250, 107, {}},
                              {251, 63, {}},
                              {252, 61, {}},
                              {253, 64, {}},
                              {254, 60, {}}};
  std::vector<DataFile> files;
  std::vector<content::PortraitListRecord> list;
  for (const Battle& b : portraits) {
    const bool foe = b.number >= 130 && b.number < 250;
    const bool standIn = b.number >= 250;
    const Col wash = foe ? Col{120, 40, 34} : standIn ? Col{96, 108, 124} : Col{70, 132, 124};
    const Col low = foe ? Col{40, 12, 14} : standIn ? Col{34, 38, 50} : Col{22, 54, 60};
    char name[32];
    std::snprintf(name, sizeof name, "GW/Photo/%03u.MZP", b.number);
    files.push_back({name, BattlePortrait(SitterFor(b.sitter), wash, low)});
    if (!b.sets.empty()) list.push_back({static_cast<u8>(b.number), b.sets});
  }
  files.push_back({"GW/Photo/Plist", content::BuildPortraitList(list)});
  return files;
}

std::vector<DataFile> BuildMenuPortraits() {
  // faceId 1..5: the hero, his companion, the master of the fist and 小蝶
  // wear their talk portraits' faces; 白雲子 has none of his own.
  constexpr u32 kSitters[] = {2, 3, 4, 5, kXiaodiePortrait};
  constexpr int kStatusW = 158, kStatusH = 192, kStatusLeft = 5, kStatusTop = 8;
  constexpr int kStripW = 120, kStripH = 72;
  constexpr float kStripScale = 1.45f, kStripCx = 84, kStripCy = 78;
  std::vector<DataFile> files;
  for (u32 face = 1; face <= std::size(kSitters); ++face) {
    const Canvas portrait = PaintPortrait(SitterFor(kSitters[face - 1]));
    char name[24];
    // The status screen's portrait: the talk portrait with its empty margins trimmed.
    std::snprintf(name, sizeof name, "Forms/H%02u.bin", face);
    files.push_back({name, portrait.RapOf(kStatusLeft, kStatusTop, kStatusW, kStatusH)});
    // The items screen's strip: the face, over a jade wash darkening at the sides.
    content::UiPicture strip;
    strip.width = kStripW;
    strip.height = kStripH;
    for (int y = 0; y < kStripH; ++y)
      for (int x = 0; x < kStripW; ++x) {
        const float side = std::abs(static_cast<float>(x) + 0.5f - kStripW / 2.0f) / (kStripW / 2.0f);
        const Col back = Mix(Col{92, 160, 140}, Col{18, 48, 50}, std::clamp(0.25f + 0.75f * side * side + 0.2f * y / kStripH, 0.0f, 1.0f));
        Col sum{};
        for (int j = 0; j < 2; ++j)
          for (int i = 0; i < 2; ++i) {
            Col c;
            float a = 0;
            portrait.Sample(kStripCx + (static_cast<float>(x) + 0.25f + 0.5f * i - kStripW / 2.0f) * kStripScale,
                            kStripCy + (static_cast<float>(y) + 0.25f + 0.5f * j - kStripH / 2.0f) * kStripScale, c, a);
            const Col over = Mix(back, c, std::clamp(a, 0.0f, 1.0f));
            sum = {sum.r + over.r / 4, sum.g + over.g / 4, sum.b + over.b / 4};
          }
        auto q = [](float v) { return static_cast<u8>(std::clamp(std::lround(v), 0L, 255L)); };
        strip.pixels.push_back(content::To565(q(sum.r), q(sum.g), q(sum.b)));
      }
    std::snprintf(name, sizeof name, "Forms/S%02u.bin", face);
    files.push_back({name, content::PackLzo(content::EncodeUiBitmap(strip))});
  }
  return files;
}

constexpr bool Drawn(u32 portrait) {
  for (u32 p : kPortraitNumbers)
    if (p == portrait) return true;
  return false;
}
static_assert(Drawn(kElderPortrait) && Drawn(kXiaodiePortrait) && Drawn(kChiefPortrait) && Drawn(kLackeyPortrait) &&
              Drawn(kWoodcutterPortrait));

std::vector<TalkArt> BuildTalkArt() {
  std::vector<TalkArt> art;
  for (u32 portrait : kPortraitNumbers) {
    char name[24];
    std::snprintf(name, sizeof name, "Root/%03u.rap", portrait);
    art.push_back({name, DrawPortrait(SitterFor(portrait))});
  }
  art.push_back({"Misc/Tlk001.rap", DrawFrame(true)});
  art.push_back({"Misc/Tlk002.rap", DrawFrame(false)});
  return art;
}

}  // namespace velqara::demo
