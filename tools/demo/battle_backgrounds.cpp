// The battle's backgrounds: the village green with its houses and trees
// behind, a clearing among the pines, and the yard before the bandits'
// palisade between crags, each a 1280 x 500 picture of what the battle
// field shows; and the wood's foreground of ferns and a branch.
//
// The fighters stand on rows 400..440, the party around x 140..240, the
// opponents around x 1040..1140; the usual view shows rows 108..464, so the
// scenery sits above the fighters and the ground they stand on is clear.
// Painted back to front: sky, far hills, the village (or the far pines),
// the ground in perspective, then what stands on it, every solid part with
// a soft ink edge as on the map.
#include <algorithm>
#include <cmath>

#include "content/battle_files.h"
#include "demo/art.h"
#include "demo/demo.h"
#include "demo/map_kit.h"
#include "demo/paint.h"
#include "demo/places.h"

namespace velqara::demo {
namespace {

using namespace paint;
using paint::Ramp;

constexpr int kW = 1280, kH = 500;
constexpr float kPi = 3.14159265f;

float Noise(float x, float y, u32 seed) { return LatticeNoise(x, y, 4096, seed, seed); }
float Fbm(float x, float y, u32 seed, int octaves) { return FractalNoise(x, y, seed, octaves); }

Col C(float r, float g, float b) { return {r, g, b}; }

Area Around(float x0, float y0, float x1, float y1) {
  return {static_cast<int>(std::floor(x0)) - 3, static_cast<int>(std::floor(y0)) - 3, static_cast<int>(std::ceil(x1)) + 3,
          static_cast<int>(std::ceil(y1)) + 3};
}

// Light from the upper left on a round body over (cx, cy, rx, ry).
Paint Lit(const Ramp& ramp, float cx, float cy, float rx, float ry, float bias = 0.0f) {
  return [=](float x, float y) {
    const float nx = std::clamp((x - cx) / rx, -1.0f, 1.0f), ny = std::clamp((y - cy) / ry, -1.0f, 1.0f);
    const float nz = std::sqrt(std::max(0.0f, 1.0f - nx * nx - ny * ny));
    const float light = std::max(0.0f, -0.55f * nx - 0.5f * ny + 0.67f * nz);
    return ramp.At(0.15f + 0.85f * light + bias);
  };
}

// Haze: far things fade toward the sky's colour.
Col Hazed(Col c, Col haze, float k) { return Mix(c, haze, std::clamp(k, 0.0f, 1.0f)); }

// ------------------------------------------------------------- sky, hills

void Sky(Canvas& cv, Col top, Col low, int bottom, u32 seed) {
  cv.Each({0, 0, kW, bottom}, [&](int x, int y, Col& c, float& a) {
    const float t = static_cast<float>(y) / static_cast<float>(bottom);
    Col s = Mix(top, low, std::pow(t, 0.8f));
    // Soft clouds drifting in bands.
    const float n = Fbm(x / 160.0f, y / 40.0f, seed, 2);
    const float cloud = std::clamp((n - 0.52f) * 3.2f, 0.0f, 1.0f) * (1.0f - t * 0.6f);
    s = Mix(s, C(250, 250, 246), cloud * 0.8f);
    c = s;
    a = 1;
  });
}

// A ridge of hills: its top at base - height x fbm, filled down to `bottom`.
void Hills(Canvas& cv, float base, float height, float scale, u32 seed, Col colour, Col haze, int bottom) {
  std::vector<float> tops(kW);
  for (int x = 0; x < kW; ++x) tops[static_cast<std::size_t>(x)] = base - height * Fbm(x / scale, 0.5f, seed, 4);
  const int highest = static_cast<int>(*std::min_element(tops.begin(), tops.end())) - 2;
  cv.Each({0, std::max(0, highest), kW, bottom}, [&](int x, int y, Col& c, float& a) {
    const float top = tops[static_cast<std::size_t>(x)];
    const float d = static_cast<float>(y) - top;
    if (d < -1) return;
    const float cover = std::clamp(d + 1.0f, 0.0f, 1.0f);
    // Lighter toward the top, a little texture of woods on the slopes.
    const float tex = Noise(x / 18.0f, y / 9.0f, seed + 7);
    const Col shade = Mix(colour, haze, std::clamp(0.35f - d / 120.0f, 0.0f, 0.6f) + (tex - 0.5f) * 0.18f);
    c = Mix(c, shade, cover);
    a = 1;
  });
}

// ------------------------------------------------------------------ trees

const Ramp kLeaves{{20, 52, 36}, {54, 116, 56}, {168, 206, 98}};
const Ramp kLeavesDark{{12, 34, 30}, {34, 82, 48}, {98, 150, 80}};
const Ramp kBlossom{{120, 60, 86}, {214, 132, 160}, {255, 226, 234}};
const Ramp kPine{{8, 26, 30}, {26, 74, 56}, {96, 150, 92}};
const Ramp kBark{{34, 22, 16}, {92, 62, 40}, {150, 112, 78}};

// A broadleaf tree standing at (x, ground), crown radius r: a trunk and a
// crown of leafy lobes, each lit from the upper left.
void RoundTree(Canvas& cv, float x, float ground, float r, const Ramp& leaves, u32 seed, float haze = 0,
               Col hazeColour = {}) {
  const float trunkTop = ground - r * 1.1f;
  const Ramp bark{Hazed(kBark.dark, hazeColour, haze), Hazed(kBark.mid, hazeColour, haze), Hazed(kBark.light, hazeColour, haze)};
  const Ramp leaf{Hazed(leaves.dark, hazeColour, haze), Hazed(leaves.mid, hazeColour, haze), Hazed(leaves.light, hazeColour, haze)};
  cv.Part(Around(x - r * 0.2f, trunkTop, x + r * 0.2f, ground),
          [=](float px, float py) {
            const float w = r * (0.09f + 0.05f * (py - trunkTop) / (ground - trunkTop));
            return std::max(std::abs(px - x) - w, std::max(trunkTop - py, py - ground));
          },
          [=](float px, float) { return bark.At(0.7f - (px - x) / (r * 0.3f)); });
  const float cy = ground - r * 1.55f;
  Rng rng(seed);
  struct Lobe {
    float x, y, r;
  };
  std::vector<Lobe> lobes;
  lobes.push_back({x, cy, r * 0.75f});
  for (int i = 0; i < 7; ++i) {
    const float a = static_cast<float>(i) / 7.0f * 2 * kPi + rng.Unit() * 0.6f;
    lobes.push_back({x + std::cos(a) * r * 0.5f, cy + std::sin(a) * r * 0.38f, r * (0.42f + 0.16f * rng.Unit())});
  }
  // Lower lobes first, so the upper ones overlap them.
  std::sort(lobes.begin(), lobes.end(), [](const Lobe& a, const Lobe& b) { return a.y > b.y; });
  for (const Lobe& l : lobes) {
    const u32 s = seed + static_cast<u32>(l.x * 7 + l.y * 13);
    cv.Part(Around(l.x - l.r * 1.2f, l.y - l.r * 1.2f, l.x + l.r * 1.2f, l.y + l.r * 1.2f),
            [=](float px, float py) {
              const float a = std::atan2(py - l.y, px - l.x);
              const float wobble = 1.0f + 0.09f * std::sin(a * 7 + static_cast<float>(s % 7)) + 0.05f * std::sin(a * 13);
              return Ellipse(px, py, l.x, l.y, l.r * wobble, l.r * wobble * 0.9f);
            },
            [=](float px, float py) {
              const Col base = Lit(leaf, l.x, l.y - l.r * 0.1f, l.r * 1.1f, l.r)(px, py);
              const float n = Noise(px / 3.5f, py / 3.0f, s);
              return Mix(base, n > 0.5f ? leaf.light : leaf.dark, std::abs(n - 0.5f) * 0.5f);
            },
            1.2f);
  }
}

// A bush of leafy lobes sitting on the ground at (x, ground).
void Bush(Canvas& cv, float x, float ground, float r, const Ramp& leaves, u32 seed) {
  Rng rng(seed);
  struct Lobe {
    float x, y, r;
  };
  std::vector<Lobe> lobes;
  for (int i = 0; i < 6; ++i) {
    const float a = kPi * (0.1f + 0.8f * static_cast<float>(i) / 5.0f);
    lobes.push_back({x - std::cos(a) * r * 0.7f, ground - r * 0.35f - std::sin(a) * r * 0.45f, r * (0.42f + 0.15f * rng.Unit())});
  }
  std::sort(lobes.begin(), lobes.end(), [](const Lobe& a, const Lobe& b) { return a.y > b.y; });
  for (const Lobe& l : lobes) {
    const u32 s = seed + static_cast<u32>(l.x * 7 + l.y * 13);
    cv.Part(Around(l.x - l.r * 1.2f, l.y - l.r * 1.2f, l.x + l.r * 1.2f, std::min(ground, l.y + l.r * 1.2f)),
            [=](float px, float py) {
              const float a = std::atan2(py - l.y, px - l.x);
              const float wobble = 1.0f + 0.1f * std::sin(a * 7 + static_cast<float>(s % 7));
              return std::max(Ellipse(px, py, l.x, l.y, l.r * wobble, l.r * wobble * 0.85f), py - ground);
            },
            [=](float px, float py) {
              const Col base = Lit(leaves, l.x, l.y - l.r * 0.1f, l.r * 1.1f, l.r)(px, py);
              const float n = Noise(px / 3.0f, py / 2.6f, s);
              return Mix(base, n > 0.5f ? leaves.light : leaves.dark, std::abs(n - 0.5f) * 0.5f);
            },
            1.2f);
  }
}

// A pine at (x, ground), `h` tall: tiers of drooping boughs on a trunk.
void Pine(Canvas& cv, float x, float ground, float h, u32 seed, float haze = 0, Col hazeColour = {}, float ink = 1.2f) {
  const Ramp needles{Hazed(kPine.dark, hazeColour, haze), Hazed(kPine.mid, hazeColour, haze), Hazed(kPine.light, hazeColour, haze)};
  const Ramp bark{Hazed(kBark.dark, hazeColour, haze), Hazed(kBark.mid, hazeColour, haze), Hazed(kBark.light, hazeColour, haze)};
  const float w = h * 0.22f;
  cv.Part(Around(x - w * 0.3f, ground - h * 0.35f, x + w * 0.3f, ground),
          [=](float px, float py) { return std::max(std::abs(px - x) - h * 0.025f, std::max(ground - h * 0.35f - py, py - ground)); },
          [=](float px, float) { return bark.At(0.6f - (px - x) / (h * 0.05f)); }, ink);
  const int tiers = 5;
  for (int t = 0; t < tiers; ++t) {
    const float k = static_cast<float>(t) / (tiers - 1);  // 0 bottom, 1 top
    const float base = ground - h * (0.16f + 0.62f * k);
    const float top = base - h * (0.34f - 0.08f * k);
    const float half = w * (1.0f - 0.72f * k) * (1.0f + 0.06f * static_cast<float>((seed + t) % 3));
    const u32 s = seed * 31 + static_cast<u32>(t);
    cv.Part(Around(x - half - 4, top, x + half + 4, base + h * 0.06f),
            [=](float px, float py) {
              // A triangle whose lower edge droops and is cut into needle tufts.
              const float u = (px - x) / half;
              const float along = std::clamp((py - top) / (base - top), 0.0f, 1.5f);
              const float edge = std::abs(u) - along;
              // Tufts along the edge: a triangle wave, three pixels deep.
              const float wave = u * 1.43f + static_cast<float>(s % 7) * 0.159f;
              const float tuft = std::abs(wave - std::floor(wave) - 0.5f) * 6.0f;
              const float droop = base + h * 0.05f * (1.0f - u * u) - tuft;
              return std::max(edge * half * 0.5f, py - droop);
            },
            [=](float px, float py) {
              const float u = (px - x) / half, v = (py - top) / (base - top);
              const float light = 0.55f - 0.45f * u + 0.15f * (1.0f - v) - 0.2f * v * v;
              const float n = Noise(px / 2.5f, py / 2.0f, s);
              return needles.At(light + (n - 0.5f) * 0.35f);
            },
            ink);
  }
}

// ------------------------------------------------------------------ houses

struct House {
  float x, ground;   // the front's left end on the ground
  float w, wall;     // the front's width and the wall's height
  float depth;       // how far the side wall runs back (drawn to the right)
  int roof;          // 0 grey tiles, 1 red clay, 2 thatch
  bool lantern;
  u32 seed;
};

const Ramp kPlaster{{120, 112, 104}, {206, 196, 176}, {250, 244, 230}};
const Ramp kTimber{{30, 18, 14}, {70, 42, 28}, {118, 80, 52}};
const Ramp kRoofs[3] = {{{34, 38, 52}, {72, 82, 104}, {150, 164, 184}},
                        {{76, 26, 22}, {160, 64, 44}, {226, 136, 92}},
                        {{80, 58, 30}, {166, 132, 70}, {232, 206, 136}}};

void DrawHouse(Canvas& cv, const House& h, float haze, Col hazeColour) {
  auto hz = [&](Col c) { return Hazed(c, hazeColour, haze); };
  const Ramp plaster{hz(kPlaster.dark), hz(kPlaster.mid), hz(kPlaster.light)};
  const Ramp timber{hz(kTimber.dark), hz(kTimber.mid), hz(kTimber.light)};
  const Ramp roof{hz(kRoofs[h.roof].dark), hz(kRoofs[h.roof].mid), hz(kRoofs[h.roof].light)};
  const float x0 = h.x, x1 = h.x + h.w, g = h.ground, top = g - h.wall;
  const float rise = h.depth * 0.45f;  // the side runs back and up
  // The side wall, in shade.
  cv.Part(Around(x1, top - rise, x1 + h.depth, g),
          [=](float px, float py) {
            const float k = (px - x1) / h.depth;
            return std::max({x1 - px, px - (x1 + h.depth), (top - rise * k) - py, py - (g - rise * k)});
          },
          [=](float px, float py) { return plaster.At(0.32f + 0.05f * Noise(px / 6, py / 6, h.seed)); });
  // The front: plaster between timber posts and beams.
  cv.Part(Around(x0, top, x1, g), [=](float px, float py) { return Box(px, py, x0, top, x1, g); },
          [=](float px, float py) {
            const float n = Noise(px / 5, py / 5, h.seed + 3);
            Col c = plaster.At(0.62f + 0.12f * n - 0.2f * (py - top) / h.wall);
            const float bay = h.w / 3.0f;
            const float m = std::fmod(px - x0, bay);
            if (m < 4 || m > bay - 2 || py - top < 5 || g - py < 6 || std::abs(py - (top + h.wall * 0.42f)) < 2)
              c = timber.At(0.45f + 0.2f * n);
            return c;
          },
          1.0f);
  // A door and two lattice windows.
  const float doorX = x0 + h.w * 0.5f;
  cv.Part(Around(doorX - h.w * 0.1f, g - h.wall * 0.62f, doorX + h.w * 0.1f, g),
          [=](float px, float py) { return Box(px, py, doorX - h.w * 0.09f, g - h.wall * 0.6f, doorX + h.w * 0.09f, g); },
          [=](float px, float py) {
            const bool seam = std::abs(px - doorX) < 0.8f;
            return timber.At(seam ? 0.1f : 0.35f + 0.15f * Noise(px / 2, py / 9, h.seed));
          },
          1.0f);
  for (float side : {-1.0f, 1.0f}) {
    const float wx = doorX + side * h.w * 0.3f, wy = top + h.wall * 0.3f, ws = h.w * 0.09f;
    cv.Part(Around(wx - ws, wy - ws * 0.8f, wx + ws, wy + ws * 0.8f),
            [=](float px, float py) { return Box(px, py, wx - ws, wy - ws * 0.7f, wx + ws, wy + ws * 0.7f); },
            [=](float px, float py) {
              const bool bar = std::fmod(std::abs(px - wx) + 0.5f, ws * 0.5f) < 1.2f || std::fmod(std::abs(py - wy) + 0.5f, ws * 0.45f) < 1.2f;
              return bar ? timber.At(0.55f) : hz(C(60, 46, 40));
            },
            1.0f);
  }
  if (h.lantern) {
    const float lx = doorX + h.w * 0.15f, ly = g - h.wall * 0.55f;
    cv.Part(Around(lx - 6, ly - 9, lx + 6, ly + 9), [=](float px, float py) { return Ellipse(px, py, lx, ly, 5, 7.5f); },
            Lit({C(120, 20, 16), C(220, 60, 40), C(255, 190, 120)}, lx, ly, 6, 8), 1.0f);
  }
  // The roof: a tiled slope with curling eaves over front and side.
  const float eave = top + 2, over = h.w * 0.08f, ridge = top - h.wall * 0.55f - rise * 0.5f;
  const float rx0 = x0 - over, rx1 = x1 + h.depth * 0.55f + over;
  cv.Part(Around(rx0 - 10, ridge - 10, rx1 + 10, eave + 8),
          [=](float px, float py) {
            const float u = std::clamp((px - rx0) / (rx1 - rx0), 0.0f, 1.0f);
            // The eave's line dips in the middle and curls up at both ends.
            const float curl = 9.0f * (std::pow(std::abs(2 * u - 1), 6.0f));
            const float lower = eave - curl + 3.0f * std::sin(u * kPi);
            const float upper = ridge + (rx1 - rx0) * 0.04f * std::abs(2 * u - 1);
            const float inset = (lower - py) / (lower - upper) * (rx1 - rx0) * 0.05f;
            return std::max({py - lower, upper - py, rx0 + inset - px, px - (rx1 - inset)});
          },
          [=](float px, float py) {
            const float v = std::clamp((py - ridge) / (eave - ridge), 0.0f, 1.0f);
            float light = 0.35f + 0.45f * v;
            if (h.roof < 2) {
              // Rows of tiles: ridges running down the slope.
              const float s = std::fmod(px - rx0, 9.0f);
              light += s < 2.0f ? 0.18f : s > 7.0f ? -0.18f : 0.0f;
            } else {
              light += 0.3f * (Noise(px / 2, py / 6, h.seed) - 0.5f);
            }
            return roof.At(light);
          },
          1.3f);
  // The ridge beam with upturned ends.
  cv.Part(Around(rx0, ridge - 8, rx1, ridge + 6),
          [=](float px, float py) {
            const float u = std::clamp((px - rx0) / (rx1 - rx0), 0.0f, 1.0f);
            const float lift = 7.0f * std::pow(std::abs(2 * u - 1), 8.0f);
            return std::max({std::abs(py - (ridge + (rx1 - rx0) * 0.04f * std::abs(2 * u - 1) - lift)) - 2.5f,
                             rx0 + (rx1 - rx0) * 0.08f - px, px - (rx1 - (rx1 - rx0) * 0.08f)});
          },
          Flat(roof.At(0.15f)), 1.0f);
}

// ------------------------------------------------------------------ ground

// Grass seen in perspective: patches of light and shade, and blades,
// narrow and upright, growing toward the viewer.
Col GrassAt(float x, float y, float horizon, u32 seed, const Ramp& grass) {
  const float depth = std::clamp((y - horizon) / (kH - horizon), 0.02f, 1.0f);  // 0 far, 1 near
  const float patch = Fbm(x / (50 + 170 * depth), y / (14 + 60 * depth), seed, 2);
  const float blade = Noise(x / (1.1f + 2.2f * depth), y / (2.0f + 7.0f * depth), seed + 9);
  const float fine = Noise(x / (0.8f + 1.2f * depth), y / (1.2f + 3.0f * depth), seed + 17);
  const float t = 0.28f + 0.5f * patch + 0.22f * (blade - 0.5f) + 0.1f * (fine - 0.5f) + 0.1f * depth;
  return grass.At(t);
}

// Bare earth seen in perspective: trodden flat, patches a little darker or
// paler, a fine grit, and pebbles, each lit on top and shaded below.
Col EarthAt(float x, float y, float horizon, u32 seed, const Ramp& dirt) {
  const float depth = std::clamp((y - horizon) / (kH - horizon), 0.02f, 1.0f);
  const float broad = Fbm(x / (60 + 160 * depth), y / (30 + 80 * depth), seed, 2);
  const float grit = Noise(x / (0.9f + 1.6f * depth), y / (0.7f + 1.2f * depth), seed + 5);
  float t = 0.46f + 0.28f * (broad - 0.5f) + 0.16f * (grit - 0.5f) + 0.06f * depth;
  // Pebbles: cells of a grid, one stone in some of them.
  const float cw = 4 + 12 * depth, chh = 2.5f + 6 * depth;
  const float gx = x / cw, gy = y / chh;
  const float cx = std::floor(gx), cy = std::floor(gy);
  const u32 h = Hash(static_cast<u32>(static_cast<i32>(cx)), static_cast<u32>(static_cast<i32>(cy)), seed);
  if ((h & 7) == 0) {
    const float px = cx + 0.3f + 0.4f * static_cast<float>((h >> 8) & 255) / 255.0f, py = cy + 0.5f;
    const float r = 0.18f + 0.14f * static_cast<float>((h >> 16) & 255) / 255.0f;
    const float dx = (gx - px) / r, dy = (gy - py) / (r * 1.3f);
    const float d2 = dx * dx + dy * dy;
    if (d2 < 1) t = dy < -0.1f ? 0.85f - 0.2f * d2 : 0.55f;
    else if (d2 < 1.8f && dy > 0.3f) t -= 0.12f;  // its shadow below it
  }
  return dirt.At(t);
}

// Scattered on the ground: a tuft of grass blades.
void Tuft(Canvas& cv, float x, float y, float size, const Ramp& grass, u32 seed) {
  Rng rng(seed);
  const int blades = 5 + static_cast<int>(size / 3);
  for (int i = 0; i < blades; ++i) {
    const float bx = x + (rng.Unit() - 0.5f) * size, lean = (rng.Unit() - 0.5f) * size * 0.6f;
    const float tall = size * (0.6f + 0.6f * rng.Unit());
    const float shade = rng.Unit();
    cv.Fill(Around(std::min(bx, bx + lean) - 2, y - tall - 2, std::max(bx, bx + lean) + 2, y + 1),
            [=](float px, float py) {
              const float k = std::clamp((y - py) / tall, 0.0f, 1.0f);
              return std::max(std::abs(px - (bx + lean * k * k)) - 1.1f * (1.0f - k), std::max(py - y, y - tall - py));
            },
            [=](float, float py) { return grass.At(0.25f + 0.5f * shade + 0.3f * (y - py) / tall); });
  }
}

// A rock half sunk into the ground.
void Rock(Canvas& cv, float x, float y, float r, u32 seed) {
  const Ramp stone{C(58, 60, 68), C(132, 130, 126), C(216, 210, 196)};
  cv.Fill(Around(x - r * 1.3f, y - 3, x + r * 1.5f, y + r * 0.5f),
          [=](float px, float py) { return Ellipse(px, py, x + r * 0.25f, y + 1, r * 1.25f, r * 0.35f); }, Flat(C(0, 0, 0)), 0.3f);
  cv.Part(Around(x - r, y - r, x + r, y + 2),
          [=](float px, float py) { return std::max(Ellipse(px, py, x, y, r, r * 0.75f), py - y); },
          [=](float px, float py) {
            const Col c = Lit(stone, x, y - r * 0.3f, r, r * 0.7f)(px, py);
            return Mix(c, stone.dark, 0.25f * Noise(px / 3, py / 3, seed));
          });
}

// A soft shadow on the ground.
void GroundShadow(Canvas& cv, float x, float y, float rx, float ry, float strength) {
  cv.Each(Around(x - rx, y - ry, x + rx, y + ry), [=](int px, int py, Col& c, float&) {
    const float d = 1.0f - std::hypot((px + 0.5f - x) / rx, (py + 0.5f - y) / ry);
    if (d > 0) c = Scale(c, 1.0f - strength * std::min(1.0f, d * 2.5f));
  });
}

// ---------------------------------------------------------------- village

std::vector<content::Rgb> VillagePicture() {
  Canvas cv(kW, kH, false);
  const Col haze = C(206, 222, 226);
  Sky(cv, C(112, 160, 218), haze, 200, 11);
  Hills(cv, 138, 62, 300, 21, C(118, 142, 166), haze, 210);
  Hills(cv, 176, 40, 150, 23, C(70, 108, 84), haze, 230);

  // The ground: grass fading into the haze far off; a beaten earth yard
  // across the front where the fight takes place, and the lane that leads
  // back into the village between the houses.
  const float horizon = 196;
  const Ramp grass{C(36, 66, 40), C(84, 130, 56), C(176, 204, 104)};
  const Ramp dirt{C(92, 66, 46), C(166, 130, 88), C(230, 208, 164)};
  auto yard = [](float x, float y) {
    const float field = Ellipse(x, y, 640, 452, 700, 96);
    const float lane = std::max(std::abs(x - (640 + (390 - y) * 0.35f)) - (14 + (y - 262) * 0.45f), std::max(262 - y, y - 400));
    const float plain = std::min(field, lane);
    if (std::abs(plain) > 16) return plain;  // the wobble reaches 7 pixels
    const float wob = 14.0f * (Fbm(x / 70.0f, y / 30.0f, 41, 3) - 0.5f);
    return std::min(field + wob, lane + wob * 0.5f);
  };
  cv.Each({0, static_cast<int>(horizon) + 4, kW, kH}, [&](int x, int y, Col& c, float& a) {
    const float fx = x + 0.5f, fy = y + 0.5f;
    Col g = GrassAt(fx, fy, horizon, 51, grass);
    const float d = yard(fx, fy);
    if (d < 6) {
      // The grass thins out over the edge in tufts.
      const float edge = d + 5.0f * (Noise(fx / 2.5f, fy / 4.0f, 69) - 0.5f);
      g = Mix(EarthAt(fx, fy, horizon, 61, dirt), g, std::clamp((edge + 1.5f) / 3.0f, 0.0f, 1.0f));
    }
    const float far = std::clamp(1.0f - (fy - horizon) / 60.0f, 0.0f, 1.0f);
    c = Mix(c, Hazed(g, haze, far * 0.55f), std::clamp(fy - horizon - 4, 0.0f, 1.0f));
    a = 1;
  });

  // A line of trees behind the village.
  const Col farHaze = haze;
  for (int i = 0; i < 26; ++i) {
    const float x = -20 + i * 52.0f + 18 * Hash01(static_cast<u32>(i), 5);
    RoundTree(cv, x, 224 + 6 * Hash01(static_cast<u32>(i), 6), 24 + 10 * Hash01(static_cast<u32>(i), 7), kLeavesDark,
              900 + static_cast<u32>(i), 0.38f, farHaze);
  }
  // The houses, the lane running up between the middle two.
  const House houses[] = {
      {-40, 268, 200, 62, 60, 0, false, 1}, {250, 262, 170, 58, 50, 1, true, 2},  {470, 258, 120, 50, 40, 2, false, 3},
      {760, 258, 150, 54, 46, 0, true, 4},  {990, 266, 190, 60, 56, 1, false, 5}, {1200, 272, 150, 58, 50, 2, false, 6},
  };
  for (const House& h : houses) {
    GroundShadow(cv, h.x + h.w * 0.6f, h.ground + 4, h.w * 0.75f, 10, 0.35f);
    DrawHouse(cv, h, 0.12f, haze);
  }
  // Trees among the houses: a blossoming one by the lane, round ones between.
  GroundShadow(cv, 706, 300, 46, 9, 0.4f);
  RoundTree(cv, 700, 298, 40, kBlossom, 31);
  for (auto [x, g, r, seed] : {std::tuple{205.0f, 286.0f, 36.0f, 32u}, {940.0f, 284.0f, 34.0f, 33u}, {1180.0f, 296.0f, 30.0f, 34u}}) {
    GroundShadow(cv, x + 6, g + 2, r * 1.1f, 8, 0.4f);
    RoundTree(cv, x, g, r, kLeaves, seed);
  }
  // A low wooden fence along the green's far edge.
  const Ramp rail{C(60, 38, 24), C(132, 92, 56), C(196, 156, 104)};
  for (const auto& span : {std::pair{40.0f, 230.0f}, {830.0f, 1080.0f}}) {
    const float fx0 = span.first, fx1 = span.second, fy = 318;
    for (float x = fx0; x <= fx1; x += 26)
      cv.Part(Around(x - 3, fy - 26, x + 3, fy), [=](float px, float py) { return Box(px, py, x - 2.2f, fy - 24, x + 2.2f, fy); },
              [=](float px, float) { return rail.At(0.65f - (px - x) * 0.12f); }, 1.0f);
    for (float ry : {fy - 19, fy - 9})
      cv.Part(Around(fx0 - 2, ry - 3, fx1 + 2, ry + 3), [=](float px, float py) { return Box(px, py, fx0 - 1, ry - 1.8f, fx1 + 1, ry + 1.8f); },
              [=](float, float py) { return rail.At(0.7f - (py - ry) * 0.15f); }, 1.0f);
  }
  // Things at the yard's sides: barrels and a well-worn stone, flowers and
  // tufts in the grass, in front of and behind the fighters' places.
  const Ramp barrel{C(70, 40, 22), C(150, 96, 52), C(214, 164, 104)};
  for (const auto& at : {std::pair{40.0f, 372.0f}, {74.0f, 380.0f}, {1236.0f, 376.0f}}) {
    const float x = at.first, y = at.second;
    GroundShadow(cv, x + 6, y, 20, 6, 0.45f);
    cv.Part(Around(x - 17, y - 42, x + 17, y + 2),
            [=](float px, float py) { return Box(px, py, x - 14 - 2 * std::sin((py - y + 40) / 40 * kPi), y - 40, x + 14 + 2 * std::sin((py - y + 40) / 40 * kPi), y); },
            [=](float px, float py) {
              const bool hoop = std::abs(py - (y - 33)) < 2 || std::abs(py - (y - 8)) < 2;
              return hoop ? C(70, 70, 76) : Lit(barrel, x - 3, y - 22, 16, 40)(px, py);
            });
  }
  Rock(cv, 330, 365, 16, 81);
  Rock(cv, 958, 360, 12, 82);
  Rock(cv, 1210, 470, 22, 83);
  const Ramp tuftGrass{C(30, 70, 34), C(76, 134, 52), C(190, 220, 110)};
  const Col flowers[] = {C(216, 62, 58), C(248, 214, 82), C(246, 242, 230), C(152, 102, 206)};
  Rng rng(97);
  for (int i = 0; i < 70; ++i) {
    const float x = rng.Unit() * kW, y = 300 + rng.Unit() * 200;
    if (yard(x, y) < 6) continue;
    const float depth = (y - horizon) / (kH - horizon);
    Tuft(cv, x, y, 6 + 14 * depth, tuftGrass, 1000 + static_cast<u32>(i));
    if (rng.Chance(0.5f)) {
      const Col f = flowers[rng.Range(0, 3)];
      const float fx = x + (rng.Unit() - 0.5f) * 10, fy = y - 4 - 6 * depth, fr = 1.5f + 2.0f * depth;
      cv.Part(Around(fx - fr, fy - fr, fx + fr, fy + fr), [=](float px, float py) { return Ellipse(px, py, fx, fy, fr, fr * 0.8f); },
              Flat(f), 0.8f);
    }
  }
  return cv.Opaque();
}

// ------------------------------------------------------------------ wood

std::vector<content::Rgb> WoodPicture() {
  Canvas cv(kW, kH, false);
  const Col mist = C(176, 200, 176);
  Sky(cv, C(190, 216, 200), C(214, 226, 196), 230, 13);
  // Far pines in the mist, rank behind rank.
  for (int rank = 0; rank < 3; ++rank) {
    const float haze = 0.72f - 0.2f * static_cast<float>(rank);
    const float ground = 196 + 22.0f * static_cast<float>(rank);
    for (int i = 0; i < 24 - 5 * rank; ++i) {
      const u32 k = static_cast<u32>(rank * 40 + i);
      const float x = -30 + (kW + 60) * (static_cast<float>(i) + Hash01(k, 1)) / static_cast<float>(24 - 5 * rank);
      const float h = (130 + 40 * Hash01(k, 2)) * (1.0f + 0.35f * static_cast<float>(rank));
      Pine(cv, x, ground + 6 * Hash01(k, 3), h, 300 + k, haze, mist, rank == 0 ? 0.0f : 1.0f);
    }
  }
  // The clearing's floor: moss and grass, a path winding in from the back,
  // and the pond's edge on the left.
  const float horizon = 214;
  const Ramp grass{C(30, 58, 34), C(70, 116, 52), C(160, 196, 96)};
  const Ramp dirt{C(76, 56, 40), C(146, 114, 78), C(212, 188, 142)};
  const Ramp water{C(30, 64, 80), C(70, 126, 140), C(196, 226, 222)};
  auto path = [](float x, float y) {
    const float centre = 660 + 120 * std::sin((y - 230) / 90.0f) * (1 - (y - 230) / 400.0f);
    const float lane = std::abs(x - centre) - (10 + (y - 230) * 0.5f);
    // Where the path crosses the clearing it spreads into a trodden patch.
    const float clearing = Ellipse(x, y, 700, 430, 520, 46);
    const float plain = std::min(std::max(lane, 232 - y), clearing);
    if (std::abs(plain) > 20) return plain;  // the wobble reaches 12 pixels
    const float wob = 10 * (Fbm(x / 40, y / 20, 43, 2) - 0.5f);
    return std::min(std::max(lane + wob, 232 - y), clearing + wob * 2.5f);
  };
  auto pond = [](float x, float y) {
    const float plain = Ellipse(x, y, 250, 282, 190, 26);
    return plain > 8 ? plain : plain + 6 * (Fbm(x / 30, y / 10, 47, 2) - 0.5f);
  };
  cv.Each({0, static_cast<int>(horizon) + 8, kW, kH}, [&](int x, int y, Col& c, float& a) {
    const float fx = x + 0.5f, fy = y + 0.5f;
    Col g = GrassAt(fx, fy, horizon, 53, grass);
    // Moss darker under the trees at the sides.
    const float side = std::clamp((std::abs(fx - 640) - 380) / 300.0f, 0.0f, 1.0f);
    g = Mix(g, grass.dark, 0.35f * side);
    const float d = path(fx, fy);
    if (d < 6) {
      Col e = EarthAt(fx, fy, horizon, 63, dirt);
      // Pine needles strewn over it.
      if (Noise(fx / 1.5f, fy / 1.2f, 73) > 0.78f) e = dirt.At(0.12f);
      const float edge = d + 5.0f * (Noise(fx / 2.5f, fy / 4.0f, 75) - 0.5f);
      g = Mix(e, g, std::clamp((edge + 1.5f) / 3.0f, 0.0f, 1.0f));
    }
    const float w = pond(fx, fy);
    if (w < 2) {
      const float ripple = Noise(fx / 20, fy / 2, 79);
      const Col wc = water.At(0.45f + 0.35f * (fy - 256) / 52.0f + 0.2f * (ripple - 0.5f));
      g = Mix(w > -3 ? Mix(wc, C(236, 240, 230), 0.5f) : wc, g, std::clamp((w + 2) / 4, 0.0f, 1.0f));
    }
    const float far = std::clamp(1.0f - (fy - horizon) / 50.0f, 0.0f, 1.0f);
    c = Mix(c, Hazed(g, mist, far * 0.5f), std::clamp(fy - horizon - 8, 0.0f, 1.0f));
    a = 1;
  });
  // Pines nearer, framing the clearing and leaving the path open.
  const float mids[][3] = {{40, 290, 300}, {150, 272, 250}, {430, 250, 200}, {520, 246, 170}, {860, 248, 180},
                           {960, 256, 220}, {1090, 276, 260}, {1220, 300, 320}};
  for (const auto& m : mids) {
    GroundShadow(cv, m[0] + 12, m[1] + 2, m[2] * 0.18f, 7, 0.45f);
    Pine(cv, m[0], m[1], m[2], static_cast<u32>(m[0]), 0.12f, mist);
  }
  // Bushes and rocks along the clearing's rim, ferns at its front corners.
  for (auto [x, g, r, seed] : {std::tuple{330.0f, 332.0f, 22.0f, 61u}, {1010.0f, 324.0f, 18.0f, 62u}, {1160.0f, 356.0f, 26.0f, 63u},
                               {90.0f, 352.0f, 24.0f, 64u}}) {
    GroundShadow(cv, x + 4, g, r * 1.3f, 6, 0.4f);
    Bush(cv, x, g, r, kLeavesDark, seed);
  }
  Rock(cv, 470, 338, 14, 84);
  Rock(cv, 800, 330, 10, 85);
  Rock(cv, 40, 440, 20, 86);
  const Ramp tuftGrass{C(26, 60, 32), C(66, 120, 50), C(170, 206, 100)};
  Rng rng(99);
  for (int i = 0; i < 60; ++i) {
    const float x = rng.Unit() * kW, y = 290 + rng.Unit() * 210;
    if (path(x, y) < 6 || pond(x, y) < 4) continue;
    const float depth = (y - horizon) / (kH - horizon);
    Tuft(cv, x, y, 6 + 14 * depth, tuftGrass, 2000 + static_cast<u32>(i));
  }
  // Shafts of light falling through the canopy from the upper left.
  cv.Each(cv.All(), [&](int x, int y, Col& c, float&) {
    const float u = x + 0.55f * y;
    const float shaft = std::pow(std::max(0.0f, std::sin(u / 70.0f) * std::sin(u / 23.0f + 1.0f)), 4.0f);
    const float fade = std::clamp(1.0f - y / 460.0f, 0.0f, 1.0f);
    const float k = 0.22f * shaft * fade;
    c = {std::min(255.0f, c.r + k * 255), std::min(255.0f, c.g + k * 246), std::min(255.0f, c.b + k * 190)};
  });
  return cv.Opaque();
}

// The wood's foreground: ferns and grass at the bottom corners and a pine
// bough reaching in low on the left, drawn over the fighters.
paint::Indexed WoodOverlay(int& height) {
  height = 110;
  Canvas cv(kW, height, false);
  const float ground = static_cast<float>(height);
  const Ramp fern{C(14, 40, 26), C(40, 98, 50), C(130, 184, 86)};
  auto frond = [&](float x, float y, float len, float angle, u32 seed) {
    const float ex = x + std::cos(angle) * len, ey = y - std::sin(angle) * len;
    for (int i = 0; i <= 16; ++i) {
      const float t = static_cast<float>(i) / 16;
      // The stalk bends under its own weight.
      const float px = x + (ex - x) * t, py = y + (ey - y) * t + len * 0.25f * t * t;
      const float leaf = len * 0.2f * (1.0f - t * 0.85f);
      for (float side : {-1.0f, 1.0f}) {
        const float lx = px + side * leaf * std::sin(angle) * 0.6f, ly = py + side * leaf * std::cos(angle) * 0.6f - leaf * 0.2f;
        cv.Part(Around(std::min(px, lx) - 3, std::min(py, ly) - 3, std::max(px, lx) + 3, std::max(py, ly) + 3),
                [=](float qx, float qy) { return Segment(qx, qy, px, py, lx, ly, 1.6f * (1.0f - t * 0.5f)); },
                [=](float qx, float qy) { return fern.At(0.35f + 0.4f * t + 0.15f * Noise(qx / 2, qy / 2, seed)); }, 1.0f);
      }
    }
  };
  for (auto [x, n] : {std::pair{40.0f, 7}, {330.0f, 4}, {790.0f, 4}, {1240.0f, 7}}) {
    for (int i = 0; i < n; ++i) {
      const u32 k = static_cast<u32>(x) + static_cast<u32>(i);
      const float a = kPi * (0.15f + 0.7f * (static_cast<float>(i) + Hash01(k, 1) * 0.5f) / static_cast<float>(n));
      frond(x + 14 * (Hash01(k, 2) - 0.5f), ground, 40 + 40 * Hash01(k, 3) * (n > 5 ? 1.0f : 0.6f), a, k);
    }
  }
  const Ramp tuftGrass{C(20, 52, 28), C(60, 110, 46), C(160, 200, 96)};
  for (int i = 0; i < 40; ++i) {
    const float x = Hash01(static_cast<u32>(i), 9) * kW;
    if (x > 120 && x < 270) continue;  // keep the party's feet clear
    if (x > 1000 && x < 1180) continue;
    Tuft(cv, x, ground, 14 + 12 * Hash01(static_cast<u32>(i), 10), tuftGrass, 3000 + static_cast<u32>(i));
  }
  return Quantise(cv, 96, 0.5f, false);
}

// ------------------------------------------------------------------ fort

// A crag: a mass of rock with flat faces, its outline jagged, lit from the
// upper left; `side` -1 rises to the left edge, 1 to the right.
void Crag(Canvas& cv, float x0, float x1, float ground, float height, int side, u32 seed) {
  const Ramp rock{C(52, 46, 44), C(122, 110, 98), C(206, 196, 176)};
  std::vector<std::pair<float, float>> outline;
  const int n = 9;
  for (int i = 0; i <= n; ++i) {
    const float t = static_cast<float>(i) / n;
    const float x = x0 + (x1 - x0) * t;
    const float rise = side < 0 ? 1.0f - t : t;
    const float jag = 0.18f * (Hash01(seed, static_cast<u32>(i)) - 0.5f);
    outline.push_back({x, ground - height * (0.25f + 0.75f * std::pow(rise, 0.8f) + jag)});
  }
  outline.push_back({x1, ground});
  outline.push_back({x0, ground});
  cv.Part(Around(x0, ground - height * 1.2f, x1, ground),
          [=](float px, float py) { return Polygon(px, py, outline); },
          [=](float px, float py) {
            // Facets: cells of a coarse lattice, each leaning its own way.
            const float fx = std::floor(px / 46.0f + 0.3f * std::floor(py / 38.0f)), fy = std::floor(py / 38.0f);
            const float lean = Hash01(static_cast<u32>(fx + 500), static_cast<u32>(fy + 500), seed);
            float t = 0.3f + 0.45f * lean - 0.25f * (py - (ground - height)) / height;
            t += 0.08f * std::sin(py / 4.0f + 2.0f * Noise(px / 30.0f, py / 10.0f, seed + 1));
            t += 0.1f * (Noise(px / 3.0f, py / 3.0f, seed + 2) - 0.5f);
            return rock.At(t);
          },
          1.4f);
}

// A sharpened log of the palisade from (x, ground) up, `w` wide.
void Stake(Canvas& cv, float x, float ground, float h, float w, u32 seed, float haze, Col hazeColour) {
  const Ramp bark{Hazed(C(30, 20, 16), hazeColour, haze), Hazed(C(84, 58, 40), hazeColour, haze), Hazed(C(150, 116, 80), hazeColour, haze)};
  const Ramp cut{Hazed(C(120, 86, 54), hazeColour, haze), Hazed(C(196, 156, 104), hazeColour, haze), Hazed(C(236, 210, 160), hazeColour, haze)};
  const float tip = w * 1.6f;
  const std::vector<std::pair<float, float>> shape = {{x - w / 2, ground}, {x - w / 2, ground - h + tip}, {x, ground - h}, {x + w / 2, ground - h + tip}, {x + w / 2, ground}};
  cv.Part(Around(x - w, ground - h, x + w, ground), [=](float px, float py) { return Polygon(px, py, shape); },
          [=](float px, float py) {
            const float across = (px - x) / (w * 0.5f);
            if (py < ground - h + tip) return cut.At(0.7f - 0.35f * across);
            const float grain = Noise(px / 1.5f, py / 14.0f, seed);
            return bark.At(0.62f - 0.4f * across + 0.25f * (grain - 0.5f));
          },
          1.0f);
}

// A black banner on its pole, streaming to the right.
void FortBanner(Canvas& cv, float x, float ground, float h, u32 seed) {
  cv.Part(Around(x - 3, ground - h - 6, x + 3, ground), [=](float px, float py) { return Box(px, py, x - 1.8f, ground - h - 4, x + 1.8f, ground); },
          [=](float px, float) { return Mix(C(40, 26, 20), C(110, 80, 56), 0.5f - (px - x) * 0.2f); }, 1.0f);
  const float top = ground - h, bw = h * 0.28f, bh = h * 0.48f;
  cv.Part(Around(x, top - 4, x + bw + 8, top + bh + 10),
          [=](float px, float py) {
            const float a = (px - x) / bw;
            const float wave = 3.0f * a * std::sin(a * 5.0f + static_cast<float>(seed));
            const float y0 = top + wave, y1 = top + bh + wave + 4.0f * a * a;
            const float tail = a > 0.8f ? (py - (y0 + y1) * 0.5f) : 0.0f;
            return std::max({x + 1.0f - px, px - (x + bw), y0 - py, py - y1, std::fabs(tail) < 4.0f * (a - 0.8f) * 5.0f ? 0.5f : -1.0f});
          },
          [=](float px, float py) {
            const float a = (px - x) / bw, b = (py - top) / bh;
            if (a < 0.1f || b < 0.07f || b > 0.93f) return C(150, 34, 30);
            const float cov = kit::GlyphCoverage("風", (a - 0.14f) / 0.72f, (b - 0.22f) / 0.56f);
            if (cov > 0.4f) return Mix(C(110, 24, 22), C(196, 52, 40), cov);
            return Mix(C(18, 18, 24), C(52, 52, 62), 0.5f + 0.4f * std::sin(a * 5.0f + static_cast<float>(seed)));
          },
          1.0f);
}

void Torch(Canvas& cv, float x, float y) {
  cv.Part(Around(x - 3, y, x + 3, y + 16), [=](float px, float py) { return Box(px, py, x - 2, y + 2, x + 2, y + 16); }, Flat(C(60, 40, 28)), 1.0f);
  // The flame and its glow, drawn as light over what is behind.
  cv.Each(Around(x - 40, y - 46, x + 40, y + 30), [=](int px, int py, Col& c, float&) {
    const float d = std::hypot((px + 0.5f - x) / 38.0f, (py + 0.5f - (y - 6)) / 34.0f);
    if (d < 1.0f) c = Add(c, Scale(C(90, 50, 16), (1.0f - d) * (1.0f - d)));
  });
  cv.Fill(Around(x - 7, y - 22, x + 7, y + 3),
          [=](float px, float py) {
            const float k = std::clamp((y + 2 - py) / 22.0f, 0.0f, 1.0f);
            return std::fabs(px - x - 1.5f * k * std::sin(py * 0.4f)) - 5.5f * std::sqrt(1.0f - k) * (0.5f + k);
          },
          [=](float px, float py) {
            const float k = std::clamp((y + 2 - py) / 22.0f, 0.0f, 1.0f);
            const float core = 1.0f - std::fabs(px - x) / 6.0f;
            return Mix(C(220, 70, 20), C(255, 240, 170), std::clamp(core * (1.0f - k) * 1.4f, 0.0f, 1.0f));
          });
}

std::vector<content::Rgb> FortPicture() {
  Canvas cv(kW, kH, false);
  // A heavy sky late in the day, far ridges in cold haze.
  const Col haze = C(168, 150, 146);
  Sky(cv, C(66, 64, 92), C(196, 160, 138), 230, 17);
  Hills(cv, 170, 90, 120, 27, C(84, 84, 106), haze, 230);
  Hills(cv, 200, 60, 80, 29, C(70, 66, 76), haze, 270);
  // The crags that close the ravine on both sides.
  Crag(cv, -20, 330, 318, 280, -1, 31);
  Crag(cv, 950, 1300, 318, 300, 1, 33);
  Crag(cv, 230, 420, 300, 90, -1, 35);
  Crag(cv, 880, 1040, 300, 80, 1, 37);
  // The ground before the palisade: trodden earth and scree.
  const float horizon = 262;
  const Ramp earth{C(70, 58, 50), C(134, 116, 98), C(204, 190, 168)};
  cv.Each({0, static_cast<int>(horizon), kW, kH}, [&](int x, int y, Col& c, float& a) {
    const float fx = x + 0.5f, fy = y + 0.5f;
    Col g = EarthAt(fx, fy, horizon, 71, earth);
    const float scree = std::clamp((std::abs(fx - 640) - 330) / 200.0f, 0.0f, 1.0f);
    g = Mix(g, Scale(g, 0.82f), scree * (0.5f + 0.5f * Noise(fx / 6, fy / 3, 72)));
    const float far = std::clamp(1.0f - (fy - horizon) / 60.0f, 0.0f, 1.0f);
    c = Mix(c, Hazed(g, haze, far * 0.35f), std::clamp(fy - horizon, 0.0f, 1.0f));
    a = 1;
  });
  // The watch-tower behind the palisade, left of the gate.
  const Ramp timber{C(40, 26, 18), C(96, 66, 44), C(160, 124, 86)};
  for (float lx : {402.0f, 470.0f})
    cv.Part(Around(lx - 4, 112, lx + 4, 300), [=](float px, float py) { return Box(px, py, lx - 3.0f + (py - 112) * 0.02f, 112, lx + 3.0f, 300); },
            [=](float px, float) { return timber.At(0.6f - (px - lx) * 0.1f); }, 1.0f);
  cv.Part(Around(380, 100, 494, 132), [](float px, float py) { return Box(px, py, 384, 112, 490, 130); },
          [=](float px, float py) { return timber.At(0.55f + (std::fmod(px, 9.0f) < 1.5f ? -0.2f : 0.0f) - (py - 112) * 0.01f); }, 1.2f);
  cv.Part(Around(370, 56, 504, 116),
          [](float px, float py) { return Polygon(px, py, {{374, 112}, {437, 62}, {500, 112}}); },
          [](float px, float py) { return Ramp{C(60, 44, 26), C(130, 104, 60), C(196, 170, 110)}.At(0.35f + 0.3f * (py - 62) / 50.0f + 0.15f * Noise(px / 2, py / 5, 39)); }, 1.3f);
  FortBanner(cv, 437, 62, 40, 3);
  // The palisade: stakes along the back of the yard, the gate between two
  // tall posts under a beam with the band's name, torches burning.
  const float ground = 302, gateL = 566, gateR = 714;
  // Through the open gate: the camp's firelight and a tent.
  cv.Each(Around(gateL, 190, gateR, ground), [&](int, int py, Col& c, float& a) {
    const float k = (py - 190.0f) / (ground - 190.0f);
    c = Mix(C(40, 30, 34), C(120, 70, 40), k * 0.8f);
    a = 1;
  });
  cv.Part(Around(600, 236, 690, ground), [](float px, float py) { return Polygon(px, py, {{604, 298}, {648, 240}, {690, 298}}); },
          [](float px, float py) { return Ramp{C(90, 76, 56), C(176, 156, 120), C(226, 212, 176)}.At(0.3f + 0.3f * (640 - px) / 50.0f + 0.05f * Noise(px, py, 41)); }, 1.0f);
  cv.Part(Around(636, 268, 662, ground), [](float px, float py) { return Polygon(px, py, {{636, 298}, {648, 270}, {660, 298}}); }, Flat(C(24, 16, 16)), 0.0f);
  for (int side = 0; side < 2; ++side) {
    // The gate's leaves, swung open inward.
    const float hx = side ? gateR - 6 : gateL + 6, ox = side ? gateR - 40 : gateL + 40;
    cv.Part(Around(std::min(hx, ox), 196, std::max(hx, ox), ground),
            [=](float px, float py) { return Polygon(px, py, {{hx, ground}, {hx, 200}, {ox, 212}, {ox, ground - 8}}); },
            [=](float px, float py) { return timber.At(0.35f + (std::fmod(px, 11.0f) < 1.5f ? -0.15f : 0.0f) + 0.05f * Noise(px / 2, py / 9, 43)); }, 1.0f);
  }
  Rng rng(45);
  for (float x = -6; x < kW + 8; x += 15.5f) {
    if (x > gateL - 8 && x < gateR + 8) continue;
    const float h = 112 + 18 * rng.Unit() + 8 * std::sin(x * 0.02f);
    Stake(cv, x + 3 * (rng.Unit() - 0.5f), ground, h, 15.0f, 500 + static_cast<u32>(x + 10.0f), 0.0f, haze);
  }
  for (float z : {26.0f, 80.0f})
    for (const auto& span : {std::pair{-10.0f, gateL - 8}, {gateR + 8, kW + 10.0f}}) {
      const float y = ground - z;
      cv.Part(Around(span.first, y - 3, span.second, y + 3), [=](float px, float py) { return Box(px, py, span.first, y - 1.6f, span.second, y + 1.6f); },
              [](float, float py) { return Mix(C(150, 124, 84), C(214, 190, 140), 0.5f + 0.3f * std::sin(py)); }, 0.8f);
    }
  Stake(cv, gateL - 4, ground + 2, 196, 24, 601, 0, haze);
  Stake(cv, gateR + 4, ground + 2, 196, 24, 602, 0, haze);
  cv.Part(Around(gateL - 40, 118, gateR + 40, 140), [=](float px, float py) { return Box(px, py, gateL - 36, 122, gateR + 36, 136); },
          [=](float px, float py) { return timber.At(0.5f + 0.1f * Noise(px / 3, py / 8, 47) - (py - 122) * 0.015f); }, 1.2f);
  cv.Part(Around(gateL + 18, 138, gateR - 18, 176), [=](float px, float py) { return Box(px, py, gateL + 22, 140, gateR - 22, 172); },
          [=](float px, float py) {
            const float a = (px - (gateL + 22)) / (gateR - gateL - 44), b = (py - 140) / 32.0f;
            if (a < 0.03f || a > 0.97f || b < 0.08f || b > 0.92f) return C(120, 90, 50);
            static const char* const kWords[] = {"黑", "風", "寨"};
            const float slot = (a - 0.06f) / 0.88f * 3.0f;
            const int k = static_cast<int>(std::floor(slot));
            if (k >= 0 && k < 3 && kit::GlyphCoverage(kWords[k], (slot - static_cast<float>(k)) * 1.15f - 0.075f, b * 1.2f - 0.1f) > 0.45f)
              return C(226, 218, 200);
            return C(22, 20, 24);
          },
          1.2f);
  Torch(cv, gateL - 26, 190);
  Torch(cv, gateR + 26, 190);
  for (auto [x, h, seed] : {std::tuple{150.0f, 210.0f, 5u}, {330.0f, 190.0f, 6u}, {890.0f, 200.0f, 7u}, {1120.0f, 220.0f, 8u}})
    FortBanner(cv, x, ground - 4, h, seed);
  // Rocks, stones and dry tufts about the yard, clear of the fighters.
  Rock(cv, 40, 340, 26, 91);
  Rock(cv, 1240, 350, 30, 92);
  Rock(cv, 520, 332, 12, 93);
  Rock(cv, 790, 338, 14, 94);
  Rock(cv, 640, 486, 20, 95);
  const Ramp dry{C(70, 66, 40), C(136, 126, 70), C(200, 190, 120)};
  for (int i = 0; i < 40; ++i) {
    const float x = rng.Unit() * kW, y = 316 + rng.Unit() * 180;
    if ((x > 100 && x < 290 && y > 380) || (x > 1000 && x < 1180 && y > 380)) continue;
    const float depth = (y - horizon) / (kH - horizon);
    Tuft(cv, x, y, 5 + 12 * depth, dry, 4000 + static_cast<u32>(i));
  }
  // Dusk: the light falls off toward the top and the sides.
  cv.Each(cv.All(), [&](int x, int y, Col& c, float&) {
    const float vignette = 1.0f - 0.25f * std::pow(std::abs(x - 640.0f) / 640.0f, 2.0f) - 0.12f * std::max(0.0f, 1.0f - y / 240.0f);
    c = Scale(c, vignette);
  });
  return cv.Opaque();
}

}  // namespace

content::Bytes BuildBackgroundList() {
  const content::BackgroundListRecord records[] = {
      {kVillageBackground, {kVillageMap}}, {kForestBackground, {kForestMap}}, {kFortBackground, {kFortMap}}};
  return content::BuildBackgroundList(records);
}

std::vector<DataFile> BuildBattleBackground(u8 background) {
  char name[32];
  std::snprintf(name, sizeof name, "GW/BK/%03u_", background);
  std::vector<DataFile> files;
  if (background == kForestBackground) {
    files.push_back({name, content::EncodeTga(kW, kH, WoodPicture())});
    int height = 0;
    const paint::Indexed overlay = WoodOverlay(height);
    std::snprintf(name, sizeof name, "GW/BK/%03uM", background);
    files.push_back({name, content::EncodePaletteSprite(overlay.image, overlay.palette, 0, height)});
  } else if (background == kFortBackground) {
    files.push_back({name, content::EncodeTga(kW, kH, FortPicture())});
  } else {
    files.push_back({name, content::EncodeTga(kW, kH, VillagePicture())});
  }
  return files;
}

}  // namespace velqara::demo
