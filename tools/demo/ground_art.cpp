// Ground tiles, water and the dressing of cells.
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>

#include "demo/village_art.h"

namespace velqara::demo {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr u32 kEdgeSeed = 0x5EED;  // lattice values shared by every variant's borders
constexpr int kOverlayTop = 14;    // rows above the diamond in a dressing picture

float Noise(float t, float s, int period, u32 seed) {
  return LatticeNoise(t * static_cast<float>(period), s * static_cast<float>(period), period, seed, kEdgeSeed + static_cast<u32>(period));
}

// The grass everywhere (variants differ inside the diamond only).
float GrassTone(int u, int v, float t, float s, int variant) {
  const u32 seed = 100 + static_cast<u32>(variant);
  float tone = 0.50f + 0.30f * (Noise(t, s, 2, seed) - 0.5f) + 0.22f * (Noise(t, s, 5, seed + 7) - 0.5f);
  // Blades: a light stroke two pixels tall with a darker pixel under it.
  auto blade = [&](int bu, int bv) { return Hash01(seed, static_cast<u32>(bu), static_cast<u32>(bv), 3) < 0.085f; };
  if (blade(u, v) || blade(u, v + 1)) tone += 0.20f;
  else if (blade(u, v - 1)) tone -= 0.16f;
  tone += 0.08f * (Hash01(seed, static_cast<u32>(u), static_cast<u32>(v), 9) - 0.5f);
  return tone;
}

float DirtTone(int u, int v, float t, float s, int variant) {
  const u32 seed = 200 + static_cast<u32>(variant);
  float tone = 0.50f + 0.26f * (Noise(t, s, 2, seed) - 0.5f) + 0.16f * (Noise(t, s, 6, seed + 1) - 0.5f);
  tone += 0.10f * (Hash01(seed, static_cast<u32>(u), static_cast<u32>(v)) - 0.5f);
  // Pebbles: a light pixel with its shadow to the right and below.
  auto pebble = [&](int pu, int pv) { return Hash01(seed, static_cast<u32>(pu), static_cast<u32>(pv), 5) < 0.02f; };
  if (pebble(u, v)) tone = 0.86f;
  else if (pebble(u - 1, v) || pebble(u, v - 1)) tone -= 0.22f;
  return tone;
}

// The grass and dirt tones of every diamond pixel of every variant, worked
// out once: the dressing of the cells asks for them pixel by pixel, cell
// after cell. Other variants are worked out when asked.
class ToneTables {
 public:
  static const ToneTables& Get() {
    static const ToneTables tables;
    return tables;
  }
  float Grass(int u, int v, float t, float s, int variant) const {
    return Known(variant) ? grass_[Slot(u, v, variant)] : GrassTone(u, v, t, s, variant);
  }
  float Dirt(int u, int v, float t, float s, int variant) const {
    return Known(variant) ? dirt_[Slot(u, v, variant)] : DirtTone(u, v, t, s, variant);
  }

 private:
  ToneTables() : grass_(kSlots), dirt_(kSlots) {
    for (int variant = 0; variant < kGroundVariants; ++variant)
      ForDiamond([&](int u, int v, float t, float s) {
        grass_[Slot(u, v, variant)] = GrassTone(u, v, t, s, variant);
        dirt_[Slot(u, v, variant)] = DirtTone(u, v, t, s, variant);
      });
  }
  static constexpr std::size_t kSlots = static_cast<std::size_t>(kGroundVariants) * kTileWidth * kTileHeight;
  static bool Known(int variant) { return variant >= 0 && variant < kGroundVariants; }
  static std::size_t Slot(int u, int v, int variant) {
    return (static_cast<std::size_t>(variant) * kTileHeight + static_cast<std::size_t>(v)) * kTileWidth + static_cast<std::size_t>(u);
  }
  std::vector<float> grass_, dirt_;
};

// Paving over a 2 x 2 cell period (variant (x & 1) + 2 (y & 1) of cell
// (x, y)): courses across Y, each of stones of its own lengths along X,
// every stone its own shade, lit along its upper-left edges.
float StoneTone(int u, int v, float t, float s, int variant) {
  constexpr int kCourses = 6;  // per period
  constexpr float kPeriod = 2.0f;
  const float X = t + static_cast<float>(variant & 1), Y = s + static_cast<float>(variant >> 1);
  const float courseF = Y * kCourses / kPeriod;
  const int course = static_cast<int>(courseF) % kCourses;
  const float inCourse = courseF - std::floor(courseF);
  // The joints of this course along X, wrapping around the period.
  float joints[8];
  int n = 0;
  float at = 0.5f * Hash01(600, static_cast<u32>(course));
  while (n < 8) {
    joints[n++] = at;
    at += 0.42f + 0.3f * Hash01(601, static_cast<u32>(course), static_cast<u32>(n));
    if (at > joints[0] + kPeriod - 0.35f) break;
  }
  int stone = n - 1;
  float from = joints[n - 1] - kPeriod, to = joints[0];
  for (int i = 0; i < n; ++i) {
    const float next = i + 1 < n ? joints[i + 1] : joints[0] + kPeriod;
    if (X >= joints[i] && X < next) {
      stone = i;
      from = joints[i];
      to = next;
    }
  }
  if (X < joints[0]) {
    from = joints[n - 1] - kPeriod;
    to = joints[0];
    stone = n - 1;
  }
  // Distances to the stone's sides in pixels (a cell's side is ~36 pixels).
  constexpr float kSide = 35.8f;
  const float dLowX = (X - from) * kSide, dHighX = (to - X) * kSide;
  const float dLowY = inCourse * kSide * kPeriod / kCourses, dHighY = (1.0f - inCourse) * kSide * kPeriod / kCourses;
  if (dLowX < 1.0f || dLowY < 1.0f) return 0.14f;
  float tone = 0.40f + 0.26f * Hash01(602, static_cast<u32>(course), static_cast<u32>(stone));
  if (dLowY < 2.2f) tone += 0.20f;
  else if (dHighX < 2.0f) tone += 0.10f;
  else if (dHighY < 1.8f) tone -= 0.16f;
  else if (dLowX < 1.8f) tone -= 0.08f;
  tone += 0.10f * (LatticeNoise(X * 5.0f, Y * 5.0f, 10, 603, 603) - 0.5f);
  tone += 0.10f * (Hash01(604, static_cast<u32>(u), static_cast<u32>(v), static_cast<u32>(variant)) - 0.5f);
  if (Hash01(605, static_cast<u32>(u), static_cast<u32>(v), static_cast<u32>(variant)) < 0.012f) tone -= 0.22f;
  return tone;
}

float FieldTone(int u, int v, float t, float s, int variant) {
  // Furrows along X: four ridges a cell, lit on their upper side.
  const float phase = s * 4.0f - std::floor(s * 4.0f);
  float tone = 0.55f + 0.28f * std::sin(phase * 2.0f * kPi);
  const u32 seed = 400 + static_cast<u32>(variant);
  tone += 0.14f * (Hash01(seed, static_cast<u32>(u), static_cast<u32>(v)) - 0.5f);
  tone += 0.14f * (Noise(t, s, 3, seed) - 0.5f);
  return tone;
}

// Water over a 2 x 2 cell period: calm bands, ripples, and glints that move
// with the frame.
u8 WaterPixel(float X, float Y, int frame, int u, int v) {
  const DemoPalette& pal = Palette();
  const float a = Y - X, b = X + Y;  // down the screen, across the screen
  const float f = 2.0f * kPi * static_cast<float>(frame) / kWaterFrames;
  float tone = 0.40f + 0.07f * std::sin(kPi * (2.0f * a + b)) + 0.05f * std::sin(kPi * (a - 3.0f * b) + 1.3f);
  tone += 0.10f * (LatticeNoise(X * 3.0f, Y * 3.0f, 6, 500, 500) - 0.5f);
  const float ripple = std::sin(kPi * (8.0f * a + b) + f) * std::sin(kPi * (a + 3.0f * b) - f);
  if (ripple > 0.55f) tone += 0.20f;
  else if (ripple < -0.6f) tone -= 0.08f;
  const float glint = std::sin(kPi * (12.0f * a + 2.0f * b) - 2.0f * f) * std::sin(kPi * (2.0f * a - 5.0f * b) + f);
  if (glint > 0.92f) return pal.foam;
  return pal.water.Dither(tone, u, v);
}

float SideWidth(float along, float base, u32 salt) {
  // Zero at both ends of the side, so that sides and corners meet.
  const float k = 0.5f + 0.5f * Hash01(salt);
  return base + 0.07f * (k * std::sin(2.0f * kPi * along) + (1.0f - k) * std::sin(4.0f * kPi * along));
}

// How far inside the band along the given sides and corners a point is
// (negative inside), in cells.
float EdgeDistance(u8 sides, float t, float s, float base, u32 salt) {
  float best = 1e9f;
  if (sides & kSideNE) best = std::min(best, (1.0f - t) - SideWidth(s, base, salt + 1));
  if (sides & kSideSW) best = std::min(best, t - SideWidth(s, base, salt + 1));
  if (sides & kSideSE) best = std::min(best, (1.0f - s) - SideWidth(t, base, salt + 2));
  if (sides & kSideNW) best = std::min(best, s - SideWidth(t, base, salt + 2));
  auto corner = [&](float ct, float cs) { return std::hypot(t - ct, s - cs) - base; };
  if (sides & kCornerN) best = std::min(best, corner(1, 0));
  if (sides & kCornerE) best = std::min(best, corner(1, 1));
  if (sides & kCornerS) best = std::min(best, corner(0, 1));
  if (sides & kCornerW) best = std::min(best, corner(0, 0));
  return best;
}

}  // namespace

namespace {

IndexedImage DrawGroundTile(Ground ground, int variant) {
  const DemoPalette& pal = Palette();
  IndexedImage img(kTileWidth, kTileHeight);
  ForDiamond([&](int u, int v, float t, float s) {
    u8 c = 0;
    switch (ground) {
      case Ground::Grass: c = pal.grass.Dither(GrassTone(u, v, t, s, variant), u, v); break;
      case Ground::Dirt: c = pal.dirt.Dither(DirtTone(u, v, t, s, variant), u, v); break;
      case Ground::Stone: c = pal.stone.Dither(StoneTone(u, v, t, s, variant), u, v); break;
      case Ground::Field: c = pal.field.Dither(FieldTone(u, v, t, s, variant), u, v); break;
      case Ground::Water: c = WaterPixel(t + static_cast<float>(variant & 1), s + static_cast<float>(variant >> 1), 0, u, v); break;
      case Ground::None: break;
    }
    img.at(static_cast<u32>(u), static_cast<u32>(v)) = c;
  });
  return img;
}

}  // namespace

// Every dressed cell starts from its ground tile: each one is drawn once and
// kept (the builders may run on several threads).
IndexedImage GroundTile(Ground ground, int variant) {
  static std::mutex mutex;
  static std::map<std::pair<Ground, int>, IndexedImage> drawn;
  const auto key = std::make_pair(ground, variant);
  {
    const std::lock_guard lock(mutex);
    if (auto it = drawn.find(key); it != drawn.end()) return it->second;
  }
  IndexedImage img = DrawGroundTile(ground, variant);
  const std::lock_guard lock(mutex);
  return drawn.emplace(key, std::move(img)).first->second;
}

IndexedImage WaterTile(int variant, int frame) {
  IndexedImage img(kTileWidth, kTileHeight);
  ForDiamond([&](int u, int v, float t, float s) {
    img.at(static_cast<u32>(u), static_cast<u32>(v)) =
        WaterPixel(t + static_cast<float>(variant & 1), s + static_cast<float>(variant >> 1), frame, u, v);
  });
  return img;
}

namespace {

// Where a small thing may stand: a tile pixel inside the diamond's middle
// that `fits` accepts, in overlay canvas coordinates.
using Fits = std::function<bool(int u, int v)>;
bool Spot(Rng& rng, const Fits& fits, int& u, int& v) {
  for (int tries = 0; tries < 16; ++tries) {
    const float t = 0.18f + 0.64f * rng.Unit(), s = 0.18f + 0.64f * rng.Unit();
    u = static_cast<int>(32.0f * (t + s));
    v = static_cast<int>(16.0f * (s - t) + 16.0f);
    if (!fits || fits(u, v)) {
      v += kOverlayTop;
      return true;
    }
  }
  return false;
}

void Put(IndexedImage& c, int x, int y, u8 i) {
  if (x >= 0 && y >= 0 && x < static_cast<int>(c.width) && y < static_cast<int>(c.height)) c.at(static_cast<u32>(x), static_cast<u32>(y)) = i;
}

void DrawFlowers(IndexedImage& c, Rng& rng, const Fits& fits) {
  const DemoPalette& pal = Palette();
  const u8 colours[] = {pal.flowerRed, pal.flowerYellow, pal.flowerWhite, pal.flowerViolet, pal.flowerBlue};
  const u8 colour = colours[rng.Range(0, 4)];
  const int n = rng.Range(3, 6);
  for (int k = 0, u, v; k < n; ++k) {
    if (!Spot(rng, fits, u, v)) continue;
    for (int h = 0; h < 3; ++h) Put(c, u, v - h, pal.grass.At(h == 0 ? 3 : 5));
    Put(c, u, v - 4, colour == pal.flowerYellow ? pal.flowerWhite : pal.flowerYellow);
    Put(c, u - 1, v - 4, colour);
    Put(c, u + 1, v - 4, colour);
    Put(c, u, v - 5, colour);
    Put(c, u, v - 3, colour);
  }
}

// Blades in a fan; reeds are taller, with a brown head on some.
void DrawBlades(IndexedImage& c, Rng& rng, const Fits& fits, bool reeds) {
  const DemoPalette& pal = Palette();
  const int n = reeds ? rng.Range(2, 3) : rng.Range(2, 4);
  for (int k = 0, u, v; k < n; ++k) {
    if (!Spot(rng, fits, u, v)) continue;
    const int blades = reeds ? rng.Range(4, 6) : rng.Range(3, 5);
    for (int b = 0; b < blades; ++b) {
      const int height = reeds ? rng.Range(7, 12) : rng.Range(3, 6);
      const float lean = (static_cast<float>(b) - static_cast<float>(blades - 1) / 2.0f) * (reeds ? 0.25f : 0.45f);
      for (int h = 0; h < height; ++h) {
        const int x = u + static_cast<int>(std::lround(lean * static_cast<float>(h))) + b - blades / 2;
        u8 colour = pal.grass.At(h == height - 1 ? 13 : (b % 2 ? 9 : 6));
        if (reeds) colour = h == 0 ? pal.water.At(2) : pal.grass.At(b % 2 ? 8 : 5);
        if (reeds && b % 3 == 1 && h >= height - 3) colour = pal.wood.At(h == height - 1 ? 6 : 3);
        Put(c, x, v - h, colour);
      }
    }
  }
}

void DrawPebbles(IndexedImage& c, Rng& rng, const Fits& fits) {
  const DemoPalette& pal = Palette();
  const int n = rng.Range(2, 4);
  for (int k = 0, u, v; k < n; ++k) {
    if (!Spot(rng, fits, u, v)) continue;
    const int w = rng.Range(2, 4), h = 2;
    for (int y = 0; y < h + 1; ++y)
      for (int x = 0; x < w + 1; ++x) {
        if (x == 0 && y == 0) continue;
        Put(c, u + x, v + y - h, (y == h || x == w) ? pal.grass.At(1) : pal.stone.At(y == 0 ? 11 : 7));
      }
  }
}

// Lily pads: flat green discs with a notch, now and then a flower.
void DrawLilies(IndexedImage& c, Rng& rng, const Fits& fits) {
  const DemoPalette& pal = Palette();
  const int n = rng.Range(1, 3);
  for (int k = 0, u, v; k < n; ++k) {
    if (!Spot(rng, fits, u, v)) continue;
    const float r = 3.0f + 1.5f * rng.Unit();
    const float notch = rng.Unit() * 6.28f;
    for (int y = -3; y <= 3; ++y)
      for (int x = -6; x <= 6; ++x) {
        const float dx = static_cast<float>(x) / r, dy = static_cast<float>(y) / (r * 0.5f);
        if (dx * dx + dy * dy > 1.0f) continue;
        const float ang = std::atan2(dy, dx);
        if (std::fabs(std::remainder(ang - notch, 6.2832f)) < 0.35f) continue;
        Put(c, u + x, v + y, pal.leaves.At(y < 0 ? 10 : (y > 0 ? 5 : 8)));
      }
    if (rng.Chance(0.4f)) {
      Put(c, u, v - 1, pal.blossom.At(9));
      Put(c, u - 1, v - 1, pal.blossom.At(7));
      Put(c, u + 1, v - 1, pal.blossom.At(7));
      Put(c, u, v - 2, pal.blossom.At(11));
    }
  }
}

void DrawCrops(IndexedImage& c, Rng& rng) {
  // Cabbages on the ridges of the furrows: two rows of two.
  const DemoPalette& pal = Palette();
  for (float s : {0.30f, 0.80f})
    for (float t : {0.25f, 0.75f}) {
      const int u = static_cast<int>(32.0f * (t + s)), v = static_cast<int>(16.0f * (s - t) + 16.0f) + kOverlayTop;
      const float r = 3.2f + rng.Unit();
      for (int y = -5; y <= 1; ++y)
        for (int x = -5; x <= 5; ++x) {
          const float dx = static_cast<float>(x) / r, dy = (static_cast<float>(y) + 2.0f) / (r * 0.75f);
          const float d2 = dx * dx + dy * dy;
          if (d2 > 1.0f) continue;
          const float nz = std::sqrt(1.0f - d2);
          float light = 0.35f + 0.55f * std::max(0.0f, -0.55f * dx - 0.5f * dy + 0.65f * nz);
          if (((x + y) & 3) == 0) light -= 0.15f;
          Put(c, u + x, v + y, d2 > 0.8f ? pal.leaves.At(2) : pal.leaves.Dither(light, u + x, v + y));
        }
    }
}

void DrawPier(IndexedImage& c, bool end) {
  const DemoPalette& pal = Palette();
  Painter p(static_cast<int>(c.width), static_cast<int>(c.height), 0.0f, 16.0f + kOverlayTop);
  constexpr float kT0 = 0.14f, kT1 = 0.86f, kDeck = 5.0f;
  // Posts under the deck's outer corners, then the visible sides, then the deck.
  for (float s : {0.15f, 0.85f}) {
    p.Face({kT0, s, -6}, {0, 0.08f, 0}, {0, 0, kDeck + 6}, 1, [&](float, float, int, int) { return pal.darkWood.At(2); });
  }
  p.Face({kT0, 0, 0}, {0, 1, 0}, {0, 0, kDeck}, 2, [&](float a, float b, int, int) {
    return pal.wood.At(b > 0.7f ? 4 : 2 + (static_cast<int>(a * 8) & 1));
  });
  if (end) p.Face({kT0, 1, 0}, {kT1 - kT0, 0, 0}, {0, 0, kDeck}, 3, [&](float, float, int, int) { return pal.wood.At(1); });
  p.Face({kT0, 0, kDeck}, {kT1 - kT0, 0, 0}, {0, 1, 0}, 4, [&](float a, float b, int x, int y) {
    // Planks across the pier: a gap every 1/6 cell.
    const float along = b * 6.0f;
    if (a > 0.95f) return pal.darkWood.At(2);
    if (along - std::floor(along) < 0.12f) return pal.wood.At(2);
    const float grain = 0.55f + 0.12f * std::sin(a * 40.0f + std::floor(along) * 2.0f) + 0.1f * (Hash01(static_cast<u32>(x), static_cast<u32>(y)) - 0.5f);
    return pal.wood.Dither(grain, x, y);
  });
  const IndexedImage& deck = p.image();
  for (u32 y = 0; y < c.height; ++y)
    for (u32 x = 0; x < c.width; ++x)
      if (deck.at(x, y)) c.at(x, y) = deck.at(x, y);
}

// A split-rail fence along the given sides: posts at the ends and the
// middle of each side, two rails between them.
void DrawFence(IndexedImage& c, u8 sides) {
  const DemoPalette& pal = Palette();
  Painter p(static_cast<int>(c.width), static_cast<int>(c.height), 0.0f, 16.0f + kOverlayTop);
  struct Side {
    u8 bit;
    Vec3 from, along;
  } all[] = {
      // Far sides first: the near ones cover them at the corners.
      {kSideNE, {0.95f, 0.0f, 0}, {0, 1, 0}},
      {kSideNW, {0.0f, 0.05f, 0}, {1, 0, 0}},
      {kSideSW, {0.05f, 0.0f, 0}, {0, 1, 0}},
      {kSideSE, {0.0f, 0.95f, 0}, {1, 0, 0}},
  };
  for (const Side& side : all) {
    if (!(sides & side.bit)) continue;
    for (float z : {4.0f, 8.0f})
      p.Face(side.from + Vec3{0, 0, z}, side.along, {0, 0, 1.6f}, 1,
             [&](float, float b, int, int) { return pal.wood.At(b > 0.5f ? 8 : 4); });
    for (float k : {0.04f, 0.5f, 0.96f}) {
      const Vec3 at = side.from + side.along * k;
      p.Face(at + Vec3{-0.03f, 0, 0}, {0, 0.06f, 0}, {0, 0, 10}, 2, [&](float, float, int, int) { return pal.wood.At(7); });
      p.Face(at + Vec3{-0.03f, 0.06f, 0}, {0.06f, 0, 0}, {0, 0, 10}, 3, [&](float, float, int, int) { return pal.wood.At(3); });
      p.Face(at + Vec3{-0.03f, 0, 10}, {0.06f, 0, 0}, {0, 0.06f, 0}, 4, [&](float, float, int, int) { return pal.wood.At(9); });
    }
  }
  const IndexedImage& fence = p.image();
  for (std::size_t i = 0; i < c.pixels.size(); ++i)
    if (fence.pixels[i]) c.pixels[i] = fence.pixels[i];
}

// A rowing boat lying along Y, its bow away from the viewer.
void DrawBoat(IndexedImage& c) {
  const DemoPalette& pal = Palette();
  Painter p(static_cast<int>(c.width), static_cast<int>(c.height), 0.0f, 16.0f + kOverlayTop);
  struct P2 {
    float x, y;
  };
  const P2 rim[] = {{0.52f, -0.25f}, {0.24f, 0.12f}, {0.24f, 0.86f}, {0.34f, 1.08f}, {0.70f, 1.08f}, {0.80f, 0.86f}, {0.80f, 0.12f}};
  constexpr int kRim = 7;
  auto inside = [&](float x, float y) {
    for (int i = 0; i < kRim; ++i) {
      const P2 a = rim[i], b = rim[(i + 1) % kRim];
      if ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x) > 0) return false;
    }
    return true;
  };
  constexpr float kHeight = 6.0f;
  // The far walls' insides, then the floor, a thwart, then the near walls' outsides.
  for (int i : {6, 5, 0}) {
    const P2 a = rim[i], b = rim[(i + 1) % kRim];
    p.Face({a.x, a.y, 0}, {b.x - a.x, b.y - a.y, 0}, {0, 0, kHeight}, 1,
           [&](float, float v, int x, int y) { return pal.wood.Dither(0.35f + 0.3f * v, x, y); });
  }
  p.Face({0.24f, -0.25f, 1.5f}, {0.56f, 0, 0}, {0, 1.33f, 0}, 2, [&](float a, float b, int x, int y) -> u8 {
    if (!inside(0.24f + a * 0.56f, -0.25f + b * 1.33f)) return 0;
    return pal.wood.Dither(0.5f + (std::fmod(b * 9.0f, 1.0f) < 0.15f ? -0.15f : 0.0f), x, y);
  });
  p.Face({0.24f, 0.5f, 4.0f}, {0.56f, 0, 0}, {0, 0.12f, 0}, 3, [&](float, float, int x, int y) { return pal.wood.Dither(0.8f, x, y); });
  for (int i : {0, 1, 2, 3, 4}) {
    const P2 a = rim[i], b = rim[(i + 1) % kRim];
    p.Face({a.x, a.y, 0}, {b.x - a.x, b.y - a.y, 0}, {0, 0, kHeight}, 4 + i, [&](float, float v, int x, int y) {
      if (v > 0.82f) return pal.wood.At(9);  // the gunwale
      if (v < 0.3f) return pal.darkWood.At(2);  // wet below the waterline
      return pal.roofRed.Dither(0.35f + 0.15f * static_cast<float>(i % 2), x, y);
    });
  }
  p.Outline(1);
  const IndexedImage& boat = p.image();
  for (std::size_t i = 0; i < c.pixels.size(); ++i)
    if (boat.pixels[i]) c.pixels[i] = boat.pixels[i];
}

}  // namespace

Art DressOverlay(const CellDress& dress, const GroundFields& fields) {
  const DemoPalette& pal = Palette();
  const ToneTables& tones = ToneTables::Get();
  const IndexedImage ground = GroundTile(dress.ground, dress.variant);
  IndexedImage base(kTileWidth, kTileHeight + kOverlayTop);
  for (u32 y = 0; y < kTileHeight; ++y)
    for (u32 x = 0; x < kTileWidth; ++x) base.at(x, y + kOverlayTop) = ground.at(x, y);
  IndexedImage c = base;
  std::vector<bool> water(c.pixels.size(), false);  // pixels where the animated water shows
  const bool grassy = dress.ground == Ground::Grass || dress.ground == Ground::Dirt || dress.ground == Ground::Water;
  const int grassVariant = dress.ground == Ground::Grass ? dress.variant : 0;
  const int dirtVariant = dress.ground == Ground::Dirt ? dress.variant : 0;
  ForDiamond([&](int u, int v, float t, float s) {
    const std::size_t at = static_cast<std::size_t>(v + kOverlayTop) * c.width + static_cast<std::size_t>(u);
    u8& px = c.pixels[at];
    // What the ground is at this pixel away from the water: lanes are drawn
    // from their own shape, not from the cells they cross.
    auto land = [&]() -> u8 {
      if (!grassy) return px;
      const float lane = fields.lane ? fields.lane(u, v) : (dress.ground == Ground::Dirt ? -1.0f : 1.0f);
      if (lane < 0.0f) return pal.dirt.Dither(tones.Dirt(u, v, t, s, dirtVariant) - (lane > -0.07f ? 0.14f : 0.0f), u, v);
      return pal.grass.Dither(tones.Grass(u, v, t, s, grassVariant) + (lane < 0.06f ? 0.12f : 0.0f), u, v);
    };
    if (fields.shore) {
      constexpr float kBeach = 13.0f;  // pixels of sand above the waterline
      const float f = fields.shore(u, v);
      if (f >= 0.0f) {
        water[at] = dress.ground == Ground::Water;
        if (!water[at]) px = pal.water.Dither(0.4f, u, v);
      } else if (f > -1.6f) {
        px = pal.foam;
      } else if (f > -kBeach) {
        const float dry = -f / kBeach;
        px = pal.sand.Dither(0.30f + 0.42f * dry + 0.12f * (Hash01(7, static_cast<u32>(u), static_cast<u32>(v)) - 0.5f), u, v);
      } else {
        px = land();
      }
    } else if (dress.ground == Ground::Water) {
      water[at] = true;
    } else {
      px = land();
    }
    if (dress.grassEdge) {
      const float d = EdgeDistance(dress.grassEdge, t, s, dress.ground == Ground::Stone ? 0.12f : 0.20f, 900);
      if (d < 0.0f) px = pal.grass.Dither(tones.Grass(u, v, t, s, 0) + (d > -0.035f ? 0.12f : 0.0f), u, v);
      else if (d < 0.05f) px = pal.Darken(px, 3);
    }
  });
  // Small things: on the land part of a cell, or (reeds and lilies) on its
  // water, away from the bank.
  Rng rng(Hash(dress.seed, static_cast<u32>(dress.decoration)));
  auto shoreAt = [&](int u, int v) { return fields.shore ? fields.shore(u, v) : (dress.ground == Ground::Water ? 1e9f : -1e9f); };
  const Fits onLand = [&](int u, int v) { return shoreAt(u, v) < -16.0f; };
  switch (dress.decoration) {
    case Decoration::Flowers: DrawFlowers(c, rng, onLand); break;
    case Decoration::Tufts: DrawBlades(c, rng, onLand, false); break;
    case Decoration::Pebbles: DrawPebbles(c, rng, onLand); break;
    case Decoration::Crops: DrawCrops(c, rng); break;
    case Decoration::Reeds: DrawBlades(c, rng, [&](int u, int v) { const float f = shoreAt(u, v); return f > 2.0f && f < 22.0f; }, true); break;
    case Decoration::Lilies: DrawLilies(c, rng, [&](int u, int v) { return shoreAt(u, v) > 14.0f; }); break;
    case Decoration::None: break;
  }
  if (dress.pier) DrawPier(c, dress.pierEnd);
  if (dress.fence) DrawFence(c, dress.fence);
  if (dress.boat) DrawBoat(c);
  for (std::size_t i = 0; i < c.pixels.size(); ++i)
    if (c.pixels[i] != base.pixels[i]) water[i] = false;
  if (fields.shaded) {
    ForDiamond([&](int u, int v, float, float) {
      const std::size_t at = static_cast<std::size_t>(v + kOverlayTop) * c.width + static_cast<std::size_t>(u);
      if (!water[at] && fields.shaded(u, v)) c.pixels[at] = pal.Darken(c.pixels[at], 3);
    });
  }
  // Keep what differs from the bare ground: the rest shows through.
  bool any = false;
  for (std::size_t i = 0; i < c.pixels.size(); ++i) {
    if (c.pixels[i] == base.pixels[i] || water[i]) c.pixels[i] = 0;
    else any = true;
  }
  if (!any) return {};
  return Crop(c, 0, kOverlayTop);
}

}  // namespace velqara::demo
