// The battle's command panel and the small pictures drawn on it: the panel
// itself (a lacquered board in a carved wooden frame with gold lines, dark
// recesses where the portraits, bars, gauges, cards and buttons go, and a
// hole the overview of the field shows through), the five card faces, the
// object and escape buttons, the selection marker, the glow round a card in
// use, and the digits of card values and of damage.
//
// Screen places (the panel is drawn with its top-left at (0, 324)):
// portraits 70 x 60 at y 370, x 31, 133, 437, 539; bars 53 x 7 at y 436 and
// 453 at x 14, 115, 472, 573 with their labels at y 432 and 449; gauges
// 88 x 8 at y 466 at x 14, 115, 437, 538; cards 40 x 40 at x 216 + 42 i,
// y 381; buttons 32 x 32 at (217, 432) and (250, 432); the overview 128 x 50
// at (296, 424).
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "demo/art.h"
#include "demo/demo.h"
#include "demo/light.h"
#include "demo/paint.h"

namespace velqara::demo {
namespace {

using namespace paint;
using paint::Ramp;

constexpr int kPanelTop = 324;  // the panel's row 0 on the screen
constexpr int kPanelW = 640, kPanelH = 156;
constexpr std::size_t kGroundPanelLimit = 102400;
constexpr float kPi = 3.14159265f;

Col C(float r, float g, float b) { return {r, g, b}; }
Area Around(float x0, float y0, float x1, float y1) {
  return {static_cast<int>(std::floor(x0)) - 3, static_cast<int>(std::floor(y0)) - 3, static_cast<int>(std::ceil(x1)) + 3,
          static_cast<int>(std::ceil(y1)) + 3};
}
float Noise(float x, float y, u32 seed) { return LatticeNoise(x, y, 4096, seed, seed); }

const Ramp kLacquer{C(30, 8, 8), C(92, 24, 20), C(160, 58, 42)};
const Ramp kWood{C(48, 28, 18), C(116, 72, 42), C(188, 136, 86)};
const Ramp kGold{C(112, 70, 20), C(214, 160, 60), C(255, 234, 156)};
const Col kRecess = C(14, 9, 8);

// ------------------------------------------------------------------ panel

// Panel rectangles in screen coordinates.
struct Rect {
  float x0, y0, x1, y1;  // x1, y1 past the last pixel
};

struct PanelCanvas {
  Canvas cv{kPanelW, kPanelH};
  // Screen rectangle to the canvas.
  static float Y(float y) { return y - kPanelTop; }

  void Recess(Rect r, float depth = 1.0f) {
    const float x0 = r.x0, y0 = Y(r.y0), x1 = r.x1, y1 = Y(r.y1);
    // A bevel one pixel wide: shadow above and left, light below and right.
    cv.Each({static_cast<int>(x0) - 1, static_cast<int>(y0) - 1, static_cast<int>(x1) + 1, static_cast<int>(y1) + 1},
            [&](int x, int y, Col& c, float& a) {
              const bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
              if (inside) {
                c = Mix(kRecess, c, 0.12f * (1.0f - depth));
              } else if (x == static_cast<int>(x1) || y == static_cast<int>(y1)) {
                c = Mix(c, kGold.light, 0.45f);
              } else {
                c = Mix(c, kRecess, 0.7f);
              }
              a = 1;
            });
  }
  void GoldLine(Rect r, float alpha = 1.0f) {
    const float x0 = r.x0, y0 = Y(r.y0), x1 = r.x1, y1 = Y(r.y1);
    cv.Fill(Around(x0, y0, x1, y1),
            [=](float x, float y) { return std::abs(Box(x, y, x0 + 0.5f, y0 + 0.5f, x1 - 0.5f, y1 - 0.5f)) - 0.5f; },
            [=](float, float y) { return kGold.At(0.9f - 0.5f * (y - y0) / std::max(1.0f, y1 - y0)); }, alpha);
  }
};

content::Bytes Panel() {
  PanelCanvas p;
  Canvas& cv = p.cv;
  const float top = PanelCanvas::Y(352);

  // The lacquered board: deep red, lighter toward its top, a faint grain.
  cv.Each({0, static_cast<int>(top), kPanelW, kPanelH}, [&](int x, int y, Col& c, float& a) {
    const float v = (static_cast<float>(y) - top) / (kPanelH - top);
    const float n = Noise(x / 40.0f, y / 3.0f, 5) * 0.6f + Noise(x / 9.0f, y / 9.0f, 6) * 0.4f;
    c = kLacquer.At(0.55f - 0.25f * v + 0.1f * (n - 0.5f));
    a = 1;
  });
  // The carved beam along the top, with a crest over the cards and caps at
  // both ends.
  const Distance beam = [&](float x, float y) {
    const float crest = Ellipse(x, y, 320, top + 6, 118, 20);
    const float capL = RoundedBox(x, y, 0, top - 10, 14, top + 12, 4), capR = RoundedBox(x, y, 626, top - 10, 640, top + 12, 4);
    return std::min({Box(x, y, -1, top, kPanelW + 1, top + 10), std::max(crest, y - (top + 10)), capL, capR});
  };
  cv.Part({0, 0, kPanelW, static_cast<int>(top) + 14}, beam, [&](float x, float y) {
    const float grain = Noise(x / 60.0f, y / 1.6f, 9);
    const float v = (y - (top - 14)) / 24.0f;
    return kWood.At(0.75f - 0.45f * v + 0.25f * (grain - 0.5f));
  }, 1.4f);
  // Cloud scrolls carved into the crest, and its gold rim.
  for (float side : {-1.0f, 1.0f})
    for (int k = 0; k < 3; ++k) {
      const float cx = 320 + side * (30 + 28 * k), cy = top - 1 + 2.0f * k;
      cv.Fill(Around(cx - 9, cy - 9, cx + 9, cy + 9),
              [=](float x, float y) {
                const float r = std::hypot(x - cx, y - cy);
                const float a = std::atan2(y - cy, (x - cx) * side);
                const float spiral = std::fmod(r - 1.1f * (a + kPi) + 40.0f, 3.5f);
                return std::max(r - 7.5f, std::abs(spiral - 1.75f) - 0.6f);
              },
              Flat(kWood.At(0.15f)), 0.8f);
    }
  cv.Fill(Around(200, top - 16, 440, top + 12),
          [&](float x, float y) { return std::max(std::abs(Ellipse(x, y, 320, top + 6, 115, 17.5f)) - 0.7f, y - (top + 9)); },
          [&](float, float y) { return kGold.At(1.0f - (y - top + 14) / 26.0f); });
  // A jade boss in the crest's middle.
  cv.Part(Around(310, top - 12, 330, top + 2), [&](float x, float y) { return Ellipse(x, y, 320, top - 4, 7, 6); },
          [&](float x, float y) {
            const float nx = (x - 320) / 7, ny = (y - top + 4) / 6;
            const float l = std::max(0.0f, -0.5f * nx - 0.6f * ny + 0.6f * std::sqrt(std::max(0.0f, 1 - nx * nx - ny * ny)));
            return Ramp{C(20, 80, 60), C(70, 170, 120), C(210, 250, 220)}.At(0.2f + 0.9f * l);
          }, 1.0f);
  p.GoldLine({0, 362, kPanelW, 364});
  // The bottom rail.
  constexpr int kRail = 476 - kPanelTop;
  cv.Each({0, kRail, kPanelW, kPanelH}, [&](int x, int y, Col& c, float& a) {
    c = kWood.At(0.35f - 0.08f * static_cast<float>(y - kRail) + 0.2f * (Noise(x / 50.0f, y / 1.5f, 13) - 0.5f));
    a = 1;
  });
  p.GoldLine({0, 475, kPanelW, 476});

  // The four fighters' tablets.
  struct Slot {
    float tablet0, tablet1, portrait, bar, gauge;
  };
  const Slot slots[] = {{9, 107, 31, 14, 14}, {110, 208, 133, 115, 115}, {433, 531, 437, 472, 437}, {534, 632, 539, 573, 538}};
  for (const Slot& s : slots) {
    const float y0 = PanelCanvas::Y(366), y1 = PanelCanvas::Y(478);
    cv.Each({static_cast<int>(s.tablet0), static_cast<int>(y0), static_cast<int>(s.tablet1), static_cast<int>(y1)},
            [&](int x, int y, Col& c, float&) { c = Mix(c, kLacquer.At(0.75f), 0.35f - 0.25f * (y - y0) / (y1 - y0) + 0.0f * x); });
    p.GoldLine({s.tablet0, 366, s.tablet1, 478}, 0.9f);
    p.GoldLine({s.tablet0 + 2, 368, s.tablet1 - 2, 476}, 0.35f);
    p.Recess({s.portrait - 2, 368, s.portrait + 72, 432});
    p.GoldLine({s.portrait - 3, 367, s.portrait + 73, 433}, 0.8f);
    p.Recess({s.bar - 1, 435, s.bar + 54, 444});
    p.Recess({s.bar - 1, 452, s.bar + 54, 461});
    p.Recess({s.gauge - 1, 465, s.gauge + 89, 475});
  }
  // Posts between the tablets and the middle.
  for (float x : {208.5f, 431.5f}) {
    cv.Part(Around(x - 3, PanelCanvas::Y(364), x + 3, PanelCanvas::Y(476)),
            [=](float px, float py) { return Box(px, py, x - 2.2f, PanelCanvas::Y(364), x + 2.2f, PanelCanvas::Y(476)); },
            [=](float px, float) { return kWood.At(0.7f - (px - x) * 0.15f); }, 1.0f);
  }
  // The middle: the card tray, the two buttons' pads, the overview's frame.
  p.Recess({213, 377, 428, 423}, 0.6f);
  for (int i = 0; i < 5; ++i) {
    const float x = 216 + 42.0f * i;
    p.GoldLine({x - 1, 380, x + 41, 422}, 0.45f);
  }
  for (float bx : {217.0f, 250.0f}) {
    const float cx = bx + 16, cy = PanelCanvas::Y(448);
    cv.Part(Around(cx - 18, cy - 18, cx + 18, cy + 18), [=](float x, float y) { return Ellipse(x, y, cx, cy, 17.5f, 17.5f); },
            [=](float x, float y) { return Mix(kRecess, kLacquer.dark, 0.3f + 0.3f * (y - cy + 17) / 35.0f + 0.0f * x); },
            1.0f);
  }
  p.GoldLine({292, 420, 428, 478}, 1.0f);
  p.GoldLine({294, 422, 426, 476}, 0.5f);
  p.Recess({295, 423, 425, 475});
  // The hole: clear, so that the overview drawn before the panel shows.
  cv.Each({296, 424 - kPanelTop, 424, 474 - kPanelTop}, [](int, int, Col&, float& a) { a = 0; });

  const Indexed q = Quantise(cv, 255, 0.5f, false);
  content::Bytes sprite = content::EncodeCompactSprite(q.image, q.palette);
  if (sprite.size() > kGroundPanelLimit) throw std::logic_error("the battle panel picture outgrew its buffer");
  return sprite;
}

// ------------------------------------------------------------------ cards

// A card's school symbol, centred on (cx, cy), about `r` in radius.
void Symbol(Canvas& cv, int suit, float cx, float cy, float r, const Ramp& colour) {
  const Area area = Around(cx - r - 2, cy - r - 2, cx + r + 2, cy + r + 2);
  const Paint lit = [=](float x, float y) { return colour.At(0.75f - 0.35f * (x - cx + y - cy) / r); };
  switch (suit) {
    case 0:  // inner strength: the two fishes of yin and yang
      cv.Part(area, [=](float x, float y) { return Ellipse(x, y, cx, cy, r, r); }, Flat(C(248, 242, 226)), 1.1f);
      cv.Fill(area,
              [=](float x, float y) {
                const float half = std::max(Ellipse(x, y, cx, cy, r, r), x - cx);
                const float headIn = Ellipse(x, y, cx, cy - r / 2, r / 2, r / 2), headOut = Ellipse(x, y, cx, cy + r / 2, r / 2, r / 2);
                return std::max(std::min(half, headOut), -headIn);
              },
              lit);
      cv.Fill(area, [=](float x, float y) { return Ellipse(x, y, cx, cy - r / 2, r / 6, r / 6); }, lit);
      cv.Fill(area, [=](float x, float y) { return Ellipse(x, y, cx, cy + r / 2, r / 6, r / 6); }, Flat(C(248, 242, 226)));
      break;
    case 1:  // the fist
      cv.Part(area,
              [=](float x, float y) {
                float d = RoundedBox(x, y, cx - r * 0.75f, cy - r * 0.45f, cx + r * 0.7f, cy + r * 0.8f, r * 0.3f);
                for (int k = 0; k < 4; ++k)
                  d = std::min(d, Ellipse(x, y, cx - r * 0.5f + r * 0.36f * k, cy - r * 0.45f, r * 0.22f, r * 0.25f));
                return d;
              },
              lit, 1.1f);
      // The thumb across the fingers and the finger lines.
      cv.Fill(area, [=](float x, float y) { return Segment(x, y, cx - r * 0.7f, cy + r * 0.1f, cx + r * 0.2f, cy + r * 0.05f, r * 0.14f); },
              Flat(colour.dark));
      for (int k = 1; k < 4; ++k) {
        const float fx = cx - r * 0.68f + r * 0.36f * k;
        cv.Fill(area, [=](float x, float y) { return Segment(x, y, fx, cy - r * 0.5f, fx, cy - r * 0.15f, 0.5f); }, Flat(colour.dark));
      }
      break;
    case 2:  // the straight sword
    case 3: {  // the curved sabre
      const bool curved = suit == 3;
      const float ax = cx - r * 0.85f, ay = cy + r * 0.85f, bx = cx + r * 0.85f, by = cy - r * 0.85f;
      const Distance blade = [=](float x, float y) {
        // Along the diagonal from the hilt (a) to the tip (b).
        const float dx = bx - ax, dy = by - ay, len = std::hypot(dx, dy);
        const float t = ((x - ax) * dx + (y - ay) * dy) / (len * len);
        const float across = ((x - ax) * dy - (y - ay) * dx) / len;
        const float bow = curved ? r * 0.35f * std::sin(std::clamp(t, 0.0f, 1.0f) * kPi * 0.9f) : 0.0f;
        const float width = curved ? r * (0.1f + 0.18f * std::clamp((t - 0.3f) / 0.7f, 0.0f, 1.0f) * (t < 0.92f ? 1.0f : (1.0f - t) * 12))
                                   : r * 0.11f * std::min(1.0f, (1.0f - t) * 6);
        return std::max({std::abs(across + bow) - width, 0.32f - t, t - 1.0f});
      };
      cv.Part(area, blade, [=](float x, float y) {
        return Ramp{C(90, 100, 120), C(200, 210, 226), C(255, 255, 255)}.At(0.9f - 0.5f * (x - cx + y - cy) / r);
      }, 1.0f);
      // Guard, grip and pommel in the suit's colour.
      const float gx = ax + (bx - ax) * 0.3f, gy = ay + (by - ay) * 0.3f;
      cv.Part(area, [=](float x, float y) { return Segment(x, y, gx - r * 0.28f, gy - r * 0.28f, gx + r * 0.28f, gy + r * 0.28f, r * 0.1f); },
              Flat(kGold.mid), 1.0f);
      cv.Part(area, [=](float x, float y) { return Segment(x, y, ax + r * 0.1f, ay - r * 0.1f, gx, gy, r * 0.09f); }, lit, 1.0f);
      cv.Part(area, [=](float x, float y) { return Ellipse(x, y, ax + r * 0.05f, ay - r * 0.05f, r * 0.14f, r * 0.14f); }, lit, 1.0f);
      break;
    }
    default:  // the open palm
      cv.Part(area,
              [=](float x, float y) {
                float d = Ellipse(x, y, cx, cy + r * 0.3f, r * 0.55f, r * 0.6f);
                for (int k = 0; k < 4; ++k) {
                  const float fx = cx - r * 0.42f + r * 0.28f * k, len = k == 1 || k == 2 ? r * 0.95f : r * 0.8f;
                  d = std::min(d, Segment(x, y, fx, cy, fx + (k - 1.5f) * r * 0.06f, cy - len, r * 0.13f));
                }
                return std::min(d, Segment(x, y, cx - r * 0.45f, cy + r * 0.4f, cx - r * 0.9f, cy - r * 0.05f, r * 0.14f));
              },
              lit, 1.1f);
      // A swirl of force in the palm.
      cv.Fill(area,
              [=](float x, float y) { return std::abs(Ellipse(x, y, cx, cy + r * 0.35f, r * 0.28f, r * 0.28f)) - 0.6f; },
              Flat(colour.light));
      break;
  }
}

// The card colours of the suits: inner strength jade, fist cinnabar, sword
// azure, sabre amber, palm violet.
const Ramp kSuitColour[5] = {{C(20, 80, 58), C(54, 160, 112), C(176, 240, 196)},
                             {C(96, 16, 14), C(198, 48, 38), C(255, 150, 120)},
                             {C(16, 40, 110), C(54, 110, 206), C(170, 208, 255)},
                             {C(110, 56, 10), C(206, 134, 40), C(255, 214, 130)},
                             {C(58, 22, 96), C(136, 78, 190), C(222, 186, 255)}};

content::Bytes Card(int suit) {
  Canvas cv(40, 40);
  const Ramp& c = kSuitColour[suit];
  cv.Fill(cv.All(), [](float x, float y) { return RoundedBox(x, y, 0.2f, 0.2f, 39.8f, 39.8f, 4.5f); }, Flat(kInk));
  cv.Fill(cv.All(), [](float x, float y) { return RoundedBox(x, y, 1.2f, 1.2f, 38.8f, 38.8f, 3.5f); },
          [&](float x, float y) { return c.At(0.75f - 0.4f * (x + y) / 80.0f); });
  cv.Fill(cv.All(), [](float x, float y) { return std::abs(RoundedBox(x, y, 3.0f, 3.0f, 37.0f, 37.0f, 2.5f)) - 0.5f; },
          Flat(kGold.light), 0.8f);
  // The paper inside, with a lighter place at the top for the value.
  cv.Fill(cv.All(), [](float x, float y) { return RoundedBox(x, y, 4.5f, 4.5f, 35.5f, 35.5f, 2.0f); },
          [](float, float y) { return Mix(C(250, 242, 214), C(222, 200, 150), y / 40.0f); });
  Symbol(cv, suit, 20, 26, 8.5f, c);
  const Indexed q = Quantise(cv, 255, 0.5f, false);
  return content::EncodeCompactSprite(q.image, q.palette);
}

// ---------------------------------------------------------------- buttons

// A round button: a gourd of medicine (objects) or a figure running out
// through a gate (escape); `lit` when the mouse is on it.
content::Bytes Button(bool escape, bool lit) {
  Canvas cv(32, 32);
  const Ramp face = lit ? Ramp{C(120, 70, 20), C(226, 168, 64), C(255, 240, 170)} : Ramp{C(60, 30, 20), C(132, 82, 46), C(200, 150, 96)};
  cv.Part(cv.All(), [](float x, float y) { return Ellipse(x, y, 16, 16, 14.8f, 14.8f); },
          [&](float x, float y) { return face.At(0.8f - 0.45f * (x + y - 16) / 32.0f); }, 1.2f);
  cv.Fill(cv.All(), [](float x, float y) { return std::abs(Ellipse(x, y, 16, 16, 12.5f, 12.5f)) - 0.6f; },
          Flat(lit ? C(255, 250, 210) : kGold.mid), 0.9f);
  if (!escape) {
    const Ramp gourd{C(120, 60, 16), C(220, 150, 60), C(255, 226, 150)};
    cv.Part(cv.All(),
            [](float x, float y) { return std::min(Ellipse(x, y, 16, 20, 6.5f, 6.0f), Ellipse(x, y, 16, 11.5f, 4.2f, 4.0f)); },
            [&](float x, float y) { return gourd.At(0.85f - 0.5f * (x - 13 + y - 12) / 14.0f); }, 1.1f);
    cv.Fill(cv.All(), [](float x, float y) { return Segment(x, y, 11, 16, 21, 16, 0.9f); }, Flat(C(180, 40, 30)));  // its cord
    cv.Part(cv.All(), [](float x, float y) { return Box(x, y, 14.6f, 5.5f, 17.4f, 8.2f); }, Flat(C(110, 70, 40)), 0.9f);
  } else {
    // The gate, dark, and an arrow leaving it.
    cv.Part(cv.All(), [](float x, float y) { return Box(x, y, 7.5f, 8.5f, 15.5f, 24.5f); }, Flat(C(40, 24, 20)), 1.0f);
    cv.Fill(cv.All(), [](float x, float y) { return Box(x, y, 7.0f, 7.0f, 16.0f, 9.0f); }, Flat(kGold.dark));
    const Col arrow = lit ? C(255, 255, 240) : C(240, 232, 210);
    cv.Part(cv.All(),
            [](float x, float y) {
              return Polygon(x, y, {{11, 14}, {18, 14}, {18, 10}, {25.5f, 16.5f}, {18, 23}, {18, 19}, {11, 19}});
            },
            Flat(arrow), 1.1f);
  }
  const Indexed q = Quantise(cv, 255, 0.5f, false);
  return content::EncodeCompactSprite(q.image, q.palette);
}

content::Bytes Marker() {
  Canvas cv(15, 11);
  cv.Part(cv.All(), [](float x, float y) { return Polygon(x, y, {{1.5f, 1.5f}, {13.5f, 1.5f}, {7.5f, 9.5f}}); },
          [](float x, float y) { return kGold.At(1.0f - 0.08f * y - 0.02f * x); }, 1.2f);
  const Indexed q = Quantise(cv, 255, 0.5f, false);
  return content::EncodeCompactSprite(q.image, q.palette);
}

// The glow round a card in use: a bright spark running round the card's
// edge with a trail, over a rim of light that swells and fades once.
std::vector<content::Bytes> CardGlow() {
  constexpr int kFrames = 23, kSize = 54, kC = 27;
  const content::Palette555 palette =
      light::RampPalette({{0, 0, 0}, {90, 48, 8}, {200, 140, 40}, {255, 220, 120}, {255, 252, 226}});
  std::vector<content::Bytes> frames;
  // A point at distance s along the card's edge (a 42 x 42 square round the
  // card), clockwise from the top-left corner.
  auto edge = [](float s) -> std::pair<float, float> {
    s = std::fmod(s + 168.0f, 168.0f);
    const float lo = kC - 21.0f, hi = kC + 21.0f;
    if (s < 42) return {lo + s, lo};
    if (s < 84) return {hi, lo + (s - 42)};
    if (s < 126) return {hi - (s - 84), hi};
    return {lo, hi - (s - 126)};
  };
  for (int f = 0; f < kFrames; ++f) {
    const float t = static_cast<float>(f) / kFrames;
    light::Light glow(kSize, kSize);
    const float swell = std::sin(t * kPi);
    for (float s = 0; s < 168; s += 2) {
      const auto [x, y] = edge(s);
      glow.Blob(x, y, 3.5f, 3.5f, 0.08f + 0.12f * swell);
    }
    for (int k = 0; k < 10; ++k) {
      const auto [x, y] = edge(t * 168.0f * 1.5f - static_cast<float>(k) * 3.5f);
      glow.Blob(x, y, 4.5f - 0.3f * k, 4.5f - 0.3f * k, 0.9f - 0.08f * k);
    }
    // Hot spot: the card's middle lies 2 pixels left of the point drawn at.
    const Art art = Crop(light::Quantise(glow), kC + 2, kC);
    frames.push_back(content::EncodePaletteSprite(art.image, palette, art.hotX, art.hotY));
  }
  return frames;
}

// ------------------------------------------------------------------ digits

// Digits 0..9 as 5 x 8 bitmaps, top row first, '#' ink.
constexpr const char* kDigits[10][8] = {
    {".###.", "##.##", "##.##", "##.##", "##.##", "##.##", "##.##", ".###."},
    {"..##.", ".###.", "..##.", "..##.", "..##.", "..##.", "..##.", ".####"},
    {".###.", "##.##", "...##", "..##.", ".##..", "##...", "##...", "#####"},
    {".###.", "##.##", "...##", "..##.", "...##", "...##", "##.##", ".###."},
    {"...##", "..###", ".#.##", "#..##", "#####", "...##", "...##", "...##"},
    {"#####", "##...", "##...", "####.", "...##", "...##", "##.##", ".###."},
    {".###.", "##...", "##...", "####.", "##.##", "##.##", "##.##", ".###."},
    {"#####", "...##", "...##", "..##.", "..##.", ".##..", ".##..", ".##.."},
    {".###.", "##.##", "##.##", ".###.", "##.##", "##.##", "##.##", ".###."},
    {".###.", "##.##", "##.##", "##.##", ".####", "...##", "...##", ".###."},
};

// The small digits of the card values: 7 x 10, light with a dark edge.
content::ImageSetFiles SmallDigits() {
  const Col colours[] = {C(0, 0, 0), C(36, 16, 10), C(255, 252, 236), C(250, 224, 150), C(232, 176, 80)};
  std::vector<content::Rgb> rgb;
  for (const Col& c : colours) rgb.push_back({static_cast<u8>(c.r), static_cast<u8>(c.g), static_cast<u8>(c.b)});
  const content::Palette555 palette = content::PaletteFromRgb(rgb);
  std::vector<content::SetPicture> pictures;
  for (const auto& rows : kDigits) {
    content::IndexedImage img(7, 10);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 5; ++x)
        if (rows[y][x] == '#') img.at(static_cast<u32>(x + 1), static_cast<u32>(y + 1)) = static_cast<u8>(y < 3 ? 2 : y < 6 ? 3 : 4);
    // The edge: every empty pixel next to ink.
    content::IndexedImage out = img;
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 7; ++x) {
        if (img.at(static_cast<u32>(x), static_cast<u32>(y)) != 0) continue;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < 7 && ny < 10 && img.at(static_cast<u32>(nx), static_cast<u32>(ny)) > 1)
              out.at(static_cast<u32>(x), static_cast<u32>(y)) = 1;
          }
      }
    pictures.push_back({content::EncodeCompactSprite(out, palette), false});
  }
  return content::BuildImageSetPair(pictures);
}

// The damage digits: 13 x 18 brush strokes, white-hot at the top to
// orange below, in a dark edge.
content::ImageSetFiles DamageDigits() {
  // Strokes per digit in a 9 x 14 box (from (2, 2)): polylines.
  using Line = std::vector<std::pair<float, float>>;
  const std::vector<Line> strokes[10] = {
      {{{4.5f, 0}, {1, 2.5f}, {0, 7}, {1, 11.5f}, {4.5f, 14}, {8, 11.5f}, {9, 7}, {8, 2.5f}, {4.5f, 0}}},
      {{{2, 2.5f}, {5, 0}, {5, 14}}, {{2, 14}, {8, 14}}},
      {{{0.5f, 3}, {3, 0}, {7, 0.5f}, {8.5f, 3.5f}, {6.5f, 7.5f}, {0, 14}, {9, 14}}},
      {{{0.5f, 2}, {4, 0}, {8, 2}, {8, 5}, {4, 7}, {8.5f, 9}, {8.5f, 12}, {4.5f, 14}, {0.5f, 12.5f}}},
      {{{6.5f, 14}, {6.5f, 0}, {0, 9.5f}, {9, 9.5f}}},
      {{{8.5f, 0}, {1.5f, 0}, {1, 6}, {5, 5}, {8.5f, 7.5f}, {8.5f, 11.5f}, {5, 14}, {0.5f, 12.5f}}},
      {{{7.5f, 0.5f}, {3, 1.5f}, {0.5f, 7}, {1, 12}, {4.5f, 14}, {8.5f, 11.5f}, {8, 7.5f}, {4.5f, 6}, {0.5f, 8}}},
      {{{0, 0}, {9, 0}, {3.5f, 14}}},
      {{{4.5f, 7}, {1, 4.5f}, {1.5f, 1}, {4.5f, 0}, {7.5f, 1}, {8, 4.5f}, {4.5f, 7}, {0.5f, 10}, {1.5f, 13.5f}, {4.5f, 14},
        {7.5f, 13.5f}, {8.5f, 10}, {4.5f, 7}}},
      {{{8.5f, 6}, {4.5f, 8}, {1, 6.5f}, {0.5f, 2.5f}, {4.5f, 0}, {8.5f, 2}, {8.5f, 7}, {6, 12.5f}, {1.5f, 13.5f}}},
  };
  std::vector<content::SetPicture> pictures;
  const Ramp fire{C(200, 40, 10), C(255, 160, 40), C(255, 252, 220)};
  for (const auto& digit : strokes) {
    Canvas cv(13, 18);
    const Distance d = [&digit](float x, float y) {
      float best = 1e9f;
      for (const Line& l : digit)
        for (std::size_t i = 0; i + 1 < l.size(); ++i)
          best = std::min(best, Segment(x, y, 2 + l[i].first, 2 + l[i].second, 2 + l[i + 1].first, 2 + l[i + 1].second, 1.35f));
      return best;
    };
    cv.Fill(cv.All(), d, Flat(C(40, 10, 6)), 1.0f, 1.2f);
    cv.Fill(cv.All(), d, [&](float, float y) { return fire.At(1.0f - (y - 2) / 14.0f); });
    const Indexed q = Quantise(cv, 24, 0.45f, false);
    pictures.push_back({content::EncodeCompactSprite(q.image, q.palette), false});
  }
  return content::BuildImageSetPair(pictures);
}

}  // namespace

std::vector<DataFile> BuildBattlePanel() {
  std::vector<DataFile> files;
  files.push_back({"GW/GROUND.MZP", Panel()});

  std::vector<content::SetPicture> icons;
  for (int suit = 0; suit < 5; ++suit) icons.push_back({Card(suit), false});
  icons.push_back({Button(false, false), false});
  icons.push_back({Button(false, true), false});
  icons.push_back({Button(true, false), false});
  icons.push_back({Button(true, true), false});
  icons.push_back({Marker(), false});
  for (content::Bytes& frame : CardGlow()) icons.push_back({std::move(frame), false});
  const content::ImageSetFiles many = content::BuildImageSetPair(icons);
  if (many.table.size() > 200 || many.data.size() > 69800) throw std::logic_error("the battle icons outgrew their buffer");
  files.push_back({"GW/Many.tab", many.table});
  files.push_back({"GW/Many.dat", many.data});

  const content::ImageSetFiles small = SmallDigits(), large = DamageDigits();
  if (small.data.size() > 5960 || large.data.size() > 8060) throw std::logic_error("the battle digits outgrew their buffers");
  files.push_back({"GW/Number1.tab", small.table});
  files.push_back({"GW/Number1.dat", small.data});
  files.push_back({"GW/Number2.tab", large.table});
  files.push_back({"GW/Number2.dat", large.data});
  for (DataFile& f : BuildBattleCursor()) files.push_back(std::move(f));
  return files;
}

}  // namespace velqara::demo
