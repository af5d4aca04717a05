// The world effects' image sets under Misc. Most are drawn by adding their
// colours to the map, so they are painted as light: each frame is a field of
// brightness summed from soft blobs, rings and streaks, then mapped through
// the set's own colour ramp (black adds nothing, so faint edges fade into the
// ground). The show effect is drawn opaque with darkening shadow entries: a
// shaded puff of smoke that swallows a person and thins away.
//
// Every picture's reference point lies 32 left of and 16 above the middle of
// the effect's ground, as a character's feet stand from its map pixel.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "demo/art.h"
#include "demo/demo.h"
#include "demo/light.h"

namespace velqara::demo {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
using light::kBayer;
using light::kRampEntries;
using light::Light;
using light::Quantise;
using light::RampPalette;

// A picture of the set: cropped, its reference point (groundX - 32,
// groundY - 16) on the canvas.
content::SetPicture Picture(const IndexedImage& image, const content::Palette555& palette, int groundX, int groundY) {
  const Art art = Crop(image, groundX - kFeetFromPixelX, groundY - kFeetFromPixelY);
  return {content::EncodePaletteSprite(art.image, palette, art.hotX, art.hotY), false};
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float EaseOut(float t) { return 1.0f - (1.0f - t) * (1.0f - t); }

// ------------------------------------------------------------ the sets

// A soft violet ring round a person's feet, two bright arcs chasing round it,
// breathing; the cycle closes on itself.
content::ImageSetFiles ShadowRing() {
  const auto palette = RampPalette({{0, 0, 0}, {34, 12, 76}, {84, 52, 176}, {152, 142, 255}, {238, 232, 255}});
  std::vector<content::SetPicture> pictures;
  const int w = 100, h = 60, gx = 50, gy = 30;
  for (int f = 0; f < kEffectShadowFrames; ++f) {
    const float phase = 2 * kPi * f / kEffectShadowFrames;
    Light light(w, h);
    light.Blob(gx, gy, 26, 13, 0.16f + 0.06f * std::sin(phase));
    light.Ring(gx, gy, 30, 3.5f, 0.34f + 0.12f * std::sin(phase), [&](float a) {
      const float c1 = std::max(0.0f, std::cos(a - phase)), c2 = std::max(0.0f, std::cos(a - phase - kPi));
      return 0.45f + 1.6f * (std::pow(c1, 10.0f) + std::pow(c2, 10.0f));
    });
    light.Ring(gx, gy, 22, 1.6f, 0.18f, [&](float a) { return 0.5f + 0.5f * std::cos(3 * a + 2 * phase); });
    pictures.push_back(Picture(Quantise(light), palette, gx, gy));
  }
  return content::BuildImageSetPair(pictures);
}

// The arrival's light: a golden column rising from a ring of rays that turns
// round it, with motes climbing it; it swells, holds and fades once.
content::ImageSetFiles RotatingLight() {
  const auto palette = RampPalette({{0, 0, 0}, {86, 44, 6}, {196, 128, 30}, {255, 210, 96}, {255, 248, 214}, {255, 255, 255}});
  std::vector<content::SetPicture> pictures;
  const int w = 132, h = 220, gx = 66, gy = 186;
  const int n = kEffectArrivalFrames;
  for (int f = 0; f < n; ++f) {
    const float env = Clamp01(std::min({(f + 1) / 5.0f, (n - 0.5f - f) / 5.0f, 1.0f}));
    const float rise = EaseOut(Clamp01((f + 1) / 6.0f));
    const float turn = 2 * kPi * f / n * 0.75f;
    Light light(w, h);
    // The column: bright at its foot, thinning upwards.
    const float top = 170 * rise;
    for (int y = 0; y < h; ++y) {
      const float up = gy - (y + 0.5f);
      if (up < -6 || up > top) continue;
      const float along = Clamp01(1.0f - up / std::max(top, 1.0f));
      const float halfWidth = 6 + 7 * env + 4 * along;
      for (int x = 0; x < w; ++x) {
        const float d = (x + 0.5f - gx) / halfWidth;
        const float k = 1.0f - d * d;
        if (k > 0) light.at(x, y) += env * (0.25f + 0.75f * along) * k * k * 1.1f;
      }
    }
    // Rays along the ground, turning.
    for (int k = 0; k < 8; ++k) {
      const float a = turn + 2 * kPi * k / 8;
      const float len = (30 + 14 * (k % 2)) * (0.5f + 0.5f * rise);
      light.Streak(gx, gy, gx + std::cos(a) * len, gy + std::sin(a) * len / 2, 2.2f, 0.55f * env);
    }
    light.Ring(gx, gy, 40 * rise, 2.5f, 0.6f * env, [&](float a) { return 0.6f + 0.4f * std::cos(4 * (a - turn)); });
    light.Blob(gx, gy, 28, 14, 0.5f * env);
    // Motes climbing the column on a helix.
    for (int m = 0; m < 16; ++m) {
      const float seed = Hash01(static_cast<u32>(m), 71);
      const float up = std::fmod(seed * 160 + f * 9.0f, 160.0f) * rise;
      const float a = seed * 2 * kPi + f * 0.7f;
      const float x = gx + std::cos(a) * (10 + 6 * seed), y = gy - up + std::sin(a) * 3;
      light.Blob(x, y, 2.6f, 2.6f, 1.0f * env);
    }
    pictures.push_back(Picture(Quantise(light), palette, gx, gy));
  }
  return content::BuildImageSetPair(pictures);
}

// The arrival's figure: the hero as a figure of pale blue light, turning
// round once a cycle, shimmering.
content::ImageSetFiles RotatingFigure() {
  const auto palette = RampPalette({{0, 0, 0}, {8, 36, 72}, {36, 116, 186}, {132, 214, 255}, {236, 252, 255}});
  std::vector<content::SetPicture> pictures;
  constexpr u32 kHero = 2;
  constexpr int kMargin = 10;
  for (int f = 0; f < kEffectArrivalFrames; ++f) {
    const int facing = f * 8 / kEffectArrivalFrames;
    const CharacterFrame frame = RenderCharacterFrame(kHero, facing, 0, 0);
    const int w = static_cast<int>(frame.image.width) + 2 * kMargin, h = static_cast<int>(frame.image.height) + 2 * kMargin;
    Light body(w, h);
    for (u32 y = 0; y < frame.image.height; ++y)
      for (u32 x = 0; x < frame.image.width; ++x) {
        const u8 i = frame.image.at(x, y);
        if (i == 0 || i >= 252) continue;  // the clear and the shadow entries
        const u16 c = frame.palette[i];
        const float lum = (0.3f * ((c >> 10) & 31) + 0.55f * ((c >> 5) & 31) + 0.15f * (c & 31)) / 31.0f;
        const float shimmer = 0.8f + 0.2f * std::sin(static_cast<float>(y) * 0.55f - f * 1.3f);
        body.at(static_cast<int>(x) + kMargin, static_cast<int>(y) + kMargin) = (0.35f + 0.9f * lum) * shimmer;
      }
    // A glow around it: the body blurred and added back, fainter.
    Light light = body;
    constexpr int r = 4;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        float sum = 0;
        for (int dy = -r; dy <= r; dy += 2)
          for (int dx = -r; dx <= r; dx += 2) {
            const int sx = x + dx, sy = y + dy;
            if (sx >= 0 && sy >= 0 && sx < w && sy < h) sum += body.at(sx, sy);
          }
        light.at(x, y) = 0.55f * light.at(x, y) + 0.06f * sum;
      }
    pictures.push_back(Picture(Quantise(light), palette, frame.feetX + kMargin, frame.feetY + kMargin));
  }
  return content::BuildImageSetPair(pictures);
}

// An explosion: a white flash, a churning fireball rising as it cools, a
// ring of dust light racing out along the ground, embers falling.
content::ImageSetFiles Explosion(int frames, int w, int h, int gx, int gy, float size, bool column, u32 seed,
                                 std::initializer_list<Rgb> ramp) {
  const auto palette = RampPalette(ramp);
  std::vector<content::SetPicture> pictures;
  struct Puff {
    float angle, speed, rise, size;
  };
  std::vector<Puff> puffs;
  Rng rng(seed);
  for (int i = 0; i < 18; ++i)
    puffs.push_back({rng.Unit() * 2 * kPi, 0.3f + 0.7f * rng.Unit(), 0.4f + 0.6f * rng.Unit(), 0.6f + 0.5f * rng.Unit()});
  struct Ember {
    float vx, vy, life;
  };
  std::vector<Ember> embers;
  for (int i = 0; i < 28; ++i) {
    const float a = rng.Unit() * 2 * kPi;
    const float s = (1.5f + 3.0f * rng.Unit()) * size;
    embers.push_back({std::cos(a) * s, -(2.0f + 4.5f * rng.Unit()) * size, 0.5f + 0.5f * rng.Unit()});
  }
  for (int f = 0; f < frames; ++f) {
    const float t = static_cast<float>(f) / (frames - 1);
    const float grow = EaseOut(Clamp01(t * 1.8f));
    const float heat = Clamp01(1.25f - 1.15f * t);  // the last frame keeps a glow
    Light light(w, h);
    // With a column, a pillar of fire thrown up from the ground carries the
    // fireball on its head.
    const float height = column ? 80 * size * EaseOut(Clamp01(t * 2.5f)) : 0;
    if (column) {
      for (int k = 0; k <= 24; ++k) {
        const float u = k / 24.0f;
        const float r = (7 + 6 * u) * size;
        light.Blob(gx + std::sin(u * 7 + t * 5) * 2, gy - u * height, r, r, 0.3f * heat);
      }
    }
    // The fireball.
    const float cy = column ? gy - 8 * size - 10 * size * t - height : gy - 12 * size - 26 * size * t;
    const float spread = column ? 1.4f : 1.0f;
    for (const Puff& p : puffs) {
      const float r = (7 + 18 * grow * p.size) * size;
      const float x = gx + std::cos(p.angle) * p.speed * 34 * spread * size * grow;
      const float y = cy + std::sin(p.angle) * p.speed * 12 * size * grow - p.rise * (column ? 10 : 24) * size * grow;
      light.Blob(x, y, r, r * 0.85f, (column ? 0.5f : 0.9f) * heat);
    }
    light.Churn(11 * size, f * 4.0f * size, seed, 0.35f, 1.45f);
    // The flash.
    if (f < 5) light.Blob(gx, gy - 14 * size, (10 + 7 * f) * size, (9 + 6 * f) * size, 2.2f - 0.42f * f);
    // The ring along the ground.
    const float ringT = Clamp01(t * 1.6f);
    if (ringT < 1) light.Ring(gx, gy, (8 + 58 * EaseOut(ringT)) * size, 5 * size, 0.9f * (1 - ringT));
    light.Blob(gx, gy, 30 * size * grow, 14 * size * grow, 0.35f * heat);
    // Embers: thrown out, falling, going out as they land.
    for (const Ember& e : embers) {
      const float s = static_cast<float>(f) * 1.1f;
      const float x = gx + e.vx * s, y = gy - 10 * size + e.vy * s + 0.22f * size * s * s;
      const float px = gx + e.vx * (s - 1.5f), py = gy - 10 * size + e.vy * (s - 1.5f) + 0.22f * size * (s - 1.5f) * (s - 1.5f);
      const float fade = Clamp01(1.0f - t / e.life);
      if (fade <= 0 || y > gy + 6 * size) continue;
      light.Streak(px, py, x, y, 1.6f, 0.9f * fade);
    }
    pictures.push_back(Picture(Quantise(light), palette, gx, gy));
  }
  return content::BuildImageSetPair(pictures);
}

// Blood: a burst of drops from a wound at chest height that arc down and
// lie as dark splashes; the last frame is the splashes alone.
content::ImageSetFiles Blood() {
  const auto palette = RampPalette({{0, 0, 0}, {72, 0, 6}, {150, 8, 14}, {222, 32, 30}, {255, 128, 112}});
  std::vector<content::SetPicture> pictures;
  const int w = 110, h = 84, gx = 55, gy = 60;
  struct Drop {
    float vx, vy, ground, size;
  };
  std::vector<Drop> drops;
  Rng rng(4403);
  for (int i = 0; i < 24; ++i)
    drops.push_back({(rng.Unit() - 0.5f) * 5.0f, -0.5f - 3.0f * rng.Unit(), (rng.Unit() - 0.5f) * 16, 0.7f + 0.6f * rng.Unit()});
  for (int f = 0; f <= kEffectBloodFrames; ++f) {
    Light light(w, h);
    if (f < 5) light.Blob(gx, gy - 26, 6 + 2.0f * f, 5 + 1.5f * f, 1.1f - 0.2f * f);
    for (const Drop& d : drops) {
      // Where the drop is at step s (gravity pulls 0.35 a step).
      auto x = [&](float s) { return gx + d.vx * s; };
      auto y = [&](float s) { return gy - 26 + d.vy * s + 0.175f * s * s; };
      const float landY = gy + d.ground;
      // The step at which it lands: y(s) = landY.
      const float a = 0.175f, b = d.vy, c = -26 - d.ground;
      const float land = (-b + std::sqrt(b * b - 4 * a * c)) / (2 * a);
      const float s = static_cast<float>(f);
      if (s < land) {
        light.Streak(x(std::max(0.0f, s - 1.2f)), y(std::max(0.0f, s - 1.2f)), x(s), y(s), 1.1f * d.size, 1.2f);
      } else {
        const float age = Clamp01((s - land) / 8.0f);
        const float spread = 1.0f + 0.6f * age;
        light.Blob(x(land), landY, 3.2f * d.size * spread, 1.5f * d.size * spread, 0.95f - 0.5f * age);
      }
    }
    pictures.push_back(Picture(Quantise(light), palette, gx, gy));
  }
  return content::BuildImageSetPair(pictures);
}

// The show: a puff of smoke that bursts up round a person, hides them, and
// thins away in wisps, with gold sparks at first and a shadow under it.
content::ImageSetFiles ShowPuff() {
  constexpr int kSmoke = 48, kGold = 16;  // smoke at 1..48, gold at 49..64
  std::vector<Rgb> colours(1 + kSmoke + kGold);
  for (int i = 0; i < kSmoke; ++i) {
    const float t = static_cast<float>(i) / (kSmoke - 1);
    colours[1 + static_cast<std::size_t>(i)] = {static_cast<u8>(64 + 186 * t), static_cast<u8>(58 + 190 * t), static_cast<u8>(86 + 168 * t)};
  }
  for (int i = 0; i < kGold; ++i) {
    const float t = static_cast<float>(i) / (kGold - 1);
    colours[1 + kSmoke + static_cast<std::size_t>(i)] = {static_cast<u8>(200 + 55 * t), static_cast<u8>(140 + 110 * t), static_cast<u8>(40 + 180 * t)};
  }
  const content::Palette555 palette = content::PaletteFromRgb(colours);
  std::vector<content::SetPicture> pictures;
  const int w = 128, h = 140, gx = 64, gy = 116;
  struct Ball {
    float x, y, z, r, rise;
  };
  std::vector<Ball> balls;
  Rng rng(9120);
  for (int i = 0; i < 11; ++i) {
    const float a = 2 * kPi * i / 11 + rng.Unit() * 0.5f;
    balls.push_back({std::cos(a) * (10 + 8 * rng.Unit()), 8 + 46 * rng.Unit(), std::sin(a) * 10, 13 + 8 * rng.Unit(),
                     0.5f + rng.Unit()});
  }
  const float lx = -0.55f, ly = -0.6f, lz = 0.58f;  // light from the upper left, towards the viewer
  for (int f = 0; f < kEffectShowFrames; ++f) {
    const float t = static_cast<float>(f) / (kEffectShowFrames - 1);
    const float grow = EaseOut(Clamp01(t * 3.0f));
    const float thin = Clamp01((t - 0.3f) / 0.7f);  // 0 while whole, 1 gone
    IndexedImage image(static_cast<u32>(w), static_cast<u32>(h));
    // The shadow on the ground, shrinking as the smoke thins.
    const float sr = 34 * grow * (1 - 0.8f * thin);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const float dx = (x + 0.5f - gx) / std::max(sr, 1.0f), dy = (y + 0.5f - gy) / std::max(sr * 0.5f, 0.5f);
        const float d = dx * dx + dy * dy;
        if (d < 1 && thin < 0.8f) image.at(static_cast<u32>(x), static_cast<u32>(y)) = d < 0.45f ? 254 : 253;
      }
    // The smoke: of all balls over a pixel, the nearest face shades it.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        float bestZ = -1e9f, shade = 0;
        for (const Ball& b : balls) {
          const float r = b.r * (0.35f + 0.65f * grow) * (1 + 0.3f * thin);
          const float bx = gx + b.x * (0.6f + 0.8f * grow), by = gy - b.y * (0.5f + 0.5f * grow) - b.rise * 30 * thin;
          const float dx = (x + 0.5f - bx) / r, dy = (y + 0.5f - by) / r;
          const float d2 = dx * dx + dy * dy;
          if (d2 >= 1) continue;
          const float nz = std::sqrt(1 - d2);
          const float z = b.z + nz * r;
          if (z <= bestZ) continue;
          bestZ = z;
          shade = Clamp01(0.28f + 0.8f * std::max(0.0f, dx * lx + dy * ly + nz * lz) + 0.12f * nz);
        }
        if (bestZ < -1e8f) continue;
        // Thinning: the smoke breaks into wisps from the noise up.
        const float n = LatticeNoise(x / 9.0f, (y + f * 3.0f) / 9.0f, 64, 77, 77);
        if (n < thin * 0.85f + (kBayer[y & 3][x & 3] / 16.0f - 0.5f) * 0.12f) continue;
        const int i = std::clamp(static_cast<int>(shade * (kSmoke - 1) + kBayer[y & 3][x & 3] / 16.0f), 0, kSmoke - 1);
        image.at(static_cast<u32>(x), static_cast<u32>(y)) = static_cast<u8>(1 + i);
      }
    // Gold sparks flying out of it at first: four-pointed stars.
    if (f < 12) {
      for (int k = 0; k < 9; ++k) {
        const float a = 2 * kPi * k / 9 + 0.4f;
        const float dist = 8 + 5.5f * f;
        const int x = static_cast<int>(gx + std::cos(a) * dist), y = static_cast<int>(gy - 34 + std::sin(a) * dist * 0.7f - f);
        const int arm = f < 8 ? 3 : 2;
        for (int d = -arm; d <= arm; ++d) {
          const u8 c = static_cast<u8>(1 + kSmoke + (kGold - 1) - std::abs(d) * 4);
          for (auto [px, py] : {std::pair{x + d, y}, {x, y + d}})
            if (px >= 0 && py >= 0 && px < w && py < h) image.at(static_cast<u32>(px), static_cast<u32>(py)) = c;
        }
      }
    }
    pictures.push_back(Picture(image, palette, gx, gy));
  }
  return content::BuildImageSetPair(pictures);
}

// ------------------------------------------------------------ hit sparks

// A picture of a spark set: cropped, its reference point the burst's
// middle.
content::SetPicture Spark(const Light& light, const content::Palette555& palette, int cx, int cy) {
  const Art art = Crop(Quantise(light), cx, cy);
  return {content::EncodePaletteSprite(art.image, palette, art.hotX, art.hotY), false};
}

// 0: a round flash that blooms and fades.
content::ImageSetFiles SparkFlash() {
  const auto palette = RampPalette({{0, 0, 0}, {90, 60, 20}, {220, 180, 90}, {255, 244, 200}, {255, 255, 255}});
  std::vector<content::SetPicture> pictures;
  constexpr int kFrames = 6, kS = 64;
  for (int f = 0; f < kFrames; ++f) {
    const float t = static_cast<float>(f) / (kFrames - 1);
    Light light(kS, kS);
    light.Blob(kS / 2, kS / 2, 8 + 22 * EaseOut(t), 8 + 22 * EaseOut(t), 1.6f * (1 - t));
    light.Blob(kS / 2, kS / 2, 5, 5, 2.0f * (1 - t) * (1 - t));
    pictures.push_back(Spark(light, palette, kS / 2, kS / 2));
  }
  return content::BuildImageSetPair(pictures);
}

// 1: a burst of rays where a blade or fist lands, white at the heart, gold
// and orange outward; 2: a ring of force with two crossing slashes, blue.
content::ImageSetFiles SparkBurst(bool ring) {
  const auto palette = ring ? RampPalette({{0, 0, 0}, {16, 40, 110}, {60, 130, 230}, {170, 220, 255}, {255, 255, 255}})
                            : RampPalette({{0, 0, 0}, {120, 30, 6}, {240, 120, 20}, {255, 220, 110}, {255, 255, 240}});
  std::vector<content::SetPicture> pictures;
  constexpr int kFrames = 8, kS = 96, kC = kS / 2;
  Rng rng(ring ? 7702 : 7701);
  float angles[12], lengths[12];
  for (int i = 0; i < 12; ++i) angles[i] = 2 * kPi * (i + 0.6f * rng.Unit()) / 12, lengths[i] = 0.6f + 0.4f * rng.Unit();
  for (int f = 0; f < kFrames; ++f) {
    const float t = static_cast<float>(f) / (kFrames - 1), grow = EaseOut(Clamp01(t * 1.6f)), fade = 1 - t;
    Light light(kS, kS);
    light.Blob(kC, kC, 6 + 10 * grow, 6 + 10 * grow, 1.8f * fade * fade);
    if (ring) {
      const float r = 8 + 34 * grow;
      for (int k = 0; k < 120; ++k) {
        const float a = 2 * kPi * k / 120;
        light.Blob(kC + std::cos(a) * r, kC + std::sin(a) * r * 0.8f, 3.5f, 3.5f, 0.22f * fade);
      }
      const float len = 14 + 26 * grow;
      light.Streak(kC - len, kC - len * 0.6f, kC + len, kC + len * 0.6f, 2.5f, 0.9f * fade);
      light.Streak(kC - len * 0.8f, kC + len * 0.7f, kC + len * 0.8f, kC - len * 0.7f, 2.2f, 0.7f * fade);
    } else {
      for (int i = 0; i < 12; ++i) {
        const float inner = 6 + 14 * grow, outer = inner + 30 * lengths[i] * (0.4f + grow);
        light.Streak(kC + std::cos(angles[i]) * inner, kC + std::sin(angles[i]) * inner, kC + std::cos(angles[i]) * outer,
                     kC + std::sin(angles[i]) * outer, 2.2f * (1 - 0.5f * t), 0.9f * fade);
      }
    }
    pictures.push_back(Spark(light, palette, kC, kC));
  }
  return content::BuildImageSetPair(pictures);
}

// 3 and 4: an ember that flies off a blow, glowing then dying down (orange,
// or a white-blue spark).
content::ImageSetFiles SparkEmber(bool blue) {
  const auto palette = blue ? RampPalette({{0, 0, 0}, {20, 50, 120}, {90, 160, 255}, {230, 245, 255}})
                            : RampPalette({{0, 0, 0}, {110, 30, 6}, {250, 140, 30}, {255, 240, 170}});
  std::vector<content::SetPicture> pictures;
  constexpr int kFrames = 6, kS = 16, kC = kS / 2;
  for (int f = 0; f < kFrames; ++f) {
    const float t = static_cast<float>(f) / (kFrames - 1);
    Light light(kS, kS);
    light.Blob(kC, kC, 4.5f - 2.0f * t, 4.5f - 2.0f * t, 1.6f * (1 - 0.75f * t));
    light.Blob(kC, kC + 2.5f * t, 2.0f, 3.5f, 0.4f * t);  // a little tail as it cools
    pictures.push_back(Spark(light, palette, kC, kC));
  }
  return content::BuildImageSetPair(pictures);
}

}  // namespace

std::vector<DataFile> BuildHitSparks() {
  const content::ImageSetFiles sets[kHitSparkSets] = {SparkFlash(), SparkBurst(false), SparkBurst(true), SparkEmber(false),
                                                      SparkEmber(true)};
  std::vector<DataFile> files;
  for (u32 n = 0; n < kHitSparkSets; ++n) {
    char name[24];
    std::snprintf(name, sizeof name, "GW/H/HITB%03u", n);
    files.push_back({name, sets[n].data});
    files.push_back({std::string(name) + "T", sets[n].table});
  }
  return files;
}

std::vector<EffectSetArt> BuildEffectSets() {
  std::vector<EffectSetArt> sets;
  sets.push_back({"Misc/ShadowT.dc", "Misc/ShadowD.dc", ShadowRing()});
  sets.push_back({"Misc/RotLight.tbl", "Misc/RotLight.dat", RotatingLight()});
  sets.push_back({"Misc/RotRole.tbl", "Misc/RotRole.dat", RotatingFigure()});
  sets.push_back({"Misc/Bomb.tab", "Misc/Bomb.dat",
                  Explosion(kEffectBombFrames, 170, 160, 85, 124, 1.0f, false, 2501,
                            {{0, 0, 0}, {96, 14, 4}, {210, 70, 10}, {255, 160, 40}, {255, 236, 150}, {255, 255, 240}})});
  sets.push_back({"Misc/Blood.tab", "Misc/Blood.dat", Blood()});
  sets.push_back({"Misc/Show.tab", "Misc/Show.dat", ShowPuff()});
  sets.push_back({"Misc/BigBomb.tab", "Misc/Bigbomb.dat",
                  Explosion(kEffectShowFrames, 280, 300, 140, 250, 1.5f, true, 5102,
                            {{0, 0, 0}, {84, 10, 40}, {200, 50, 16}, {255, 140, 30}, {255, 228, 140}, {255, 255, 255}})});
  return sets;
}

}  // namespace velqara::demo
