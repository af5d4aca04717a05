// The battle's effect animations ("GW\EFFECT\EFFTABNN", "EFFDATNN"): the
// chief's black whirlwind. Effect frames are drawn by adding their colours
// to the field, one frame each battle frame, so they are painted as light
// (see light.h): the dark wind shows as a smoulder of violet and crimson
// with a hot core, over whatever it swallows.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "content/battle_files.h"
#include "content/images.h"
#include "demo/art.h"
#include "demo/demo.h"
#include "demo/light.h"
#include "demo/places.h"

namespace velqara::demo {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
using light::Light;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// 0 before a, rising to 1 at b.
float Ramp(float a, float b, float t) { return Clamp01((t - a) / (b - a)); }

// The black whirlwind (黑風): the chief's blade strikes the ground and a
// shock runs out round the one he aims at, cracks of light split the
// ground, then a funnel of dark wind tears up round them, spinning faster as
// it climbs, with stones and leaves whirled up in it, and blows itself out.
// Its ground point is the target's feet.
content::ImageSetFiles BlackWhirlwind() {
  constexpr int kW = 340, kH = 340, gx = 170, gy = 300;
  const auto palette = light::RampPalette(
      {{0, 0, 0}, {44, 8, 56}, {112, 20, 96}, {190, 34, 72}, {240, 98, 48}, {255, 188, 108}, {255, 246, 214}});
  Rng rng(131);
  // Wisps of wind: short arcs round the column at their own heights, each
  // turning at the pace of its height and climbing slowly.
  struct Wisp {
    float height, angle, arc, width, bright;
  };
  std::vector<Wisp> wisps;
  for (int i = 0; i < 70; ++i)
    wisps.push_back({rng.Unit(), rng.Unit() * 2 * kPi, 0.7f + 1.3f * rng.Unit(), 2.0f + 3.0f * rng.Unit(), 0.5f + 0.5f * rng.Unit()});
  // Stones and leaves whirled up in it.
  struct Debris {
    float angle, height, speed, size;
  };
  std::vector<Debris> debris;
  for (int i = 0; i < 22; ++i)
    debris.push_back({rng.Unit() * 2 * kPi, rng.Unit(), 0.5f + 0.5f * rng.Unit(), 1.6f + 1.8f * rng.Unit()});
  // Cracks in the ground: jagged, each its own length.
  struct Crack {
    float angle, length;
    u32 seed;
  };
  std::vector<Crack> cracks;
  for (int i = 0; i < 6; ++i)
    cracks.push_back({2 * kPi * (static_cast<float>(i) + 0.6f * rng.Unit()) / 6, 40 + 70 * rng.Unit(), static_cast<u32>(i * 7 + 3)});

  std::vector<content::SetPicture> pictures;
  for (int f = 0; f < kChiefEffectFrames; ++f) {
    const float t = static_cast<float>(f) / (kChiefEffectFrames - 1);
    Light light(kW, kH);
    // The shock: a flash at the feet and a ring of dust racing out along the ground.
    const float shock = Ramp(0.0f, 0.35f, t);
    if (shock < 1) {
      light.Blob(gx, gy - 8, 46 + 40 * shock, 22 + 12 * shock, 1.8f * (1 - shock) * (1 - shock));
      light.Ring(gx, gy, 16 + 150 * std::sqrt(shock), 7 + 8 * shock, 1.1f * (1 - shock),
                 [&](float a) { return 0.6f + 0.4f * LatticeNoise(a * 3, shock * 4, 64, 17, 17); });
    }
    // Cracks of light splitting the ground, glowing and cooling.
    const float crackGlow = Ramp(0.0f, 0.06f, t) * (1 - Ramp(0.25f, 0.6f, t));
    for (const Crack& c : cracks) {
      const float len = c.length * (0.3f + 0.7f * Ramp(0.0f, 0.12f, t));
      float x = gx, y = gy;
      constexpr int kSteps = 7;
      for (int k = 1; k <= kSteps; ++k) {
        const float jag = 0.6f * (Hash01(c.seed, static_cast<u32>(k)) - 0.5f);
        const float along = len * static_cast<float>(k) / kSteps;
        const float nx = gx + std::cos(c.angle + jag) * along, ny = gy + std::sin(c.angle + jag) * along * 0.5f;
        light.Streak(x, y, nx, ny, 1.8f - 0.15f * static_cast<float>(k), 0.75f * crackGlow);
        x = nx, y = ny;
      }
    }
    // The funnel: wisps of wind round a column, narrow at the ground and
    // wide above, turning faster as they climb; the near side bright, the
    // far side dim. It rises, rages, and blows itself out wider and fainter.
    const float rise = Ramp(0.06f, 0.36f, t);
    const float fade = 1 - Ramp(0.76f, 1.0f, t);
    const float height = 260 * (0.3f + 0.7f * rise);
    const float spread = 1 + 0.5f * Ramp(0.72f, 1.0f, t);
    const float strength = rise * fade;
    auto radius = [&](float u) { return (16 + 88 * std::pow(u, 1.2f)) * spread; };
    if (strength > 0) {
      for (const Wisp& w : wisps) {
        const float u = std::fmod(w.height + 0.25f * t, 1.0f) * rise;
        const float turn = w.angle + t * 16.0f * (0.7f + 0.8f * u);
        float px = 0, py = 0;
        constexpr int kSteps = 8;
        for (int k = 0; k <= kSteps; ++k) {
          const float a = turn + w.arc * static_cast<float>(k) / kSteps;
          const float h = (u + 0.04f * static_cast<float>(k) / kSteps) * height;
          const float r = radius(u);
          const float x = gx + std::cos(a) * r, y = gy - h + std::sin(a) * r * 0.3f;
          const float near = 0.3f + 0.7f * (0.5f + 0.5f * std::sin(a));
          const float taper = std::sin(kPi * static_cast<float>(k) / kSteps);
          if (k > 0) light.Streak(px, py, x, y, w.width * (0.6f + 0.8f * u), 0.55f * strength * near * w.bright * (0.3f + 0.7f * taper));
          px = x, py = y;
        }
      }
      // The dark heart of the wind, a haze thickest low down.
      for (int k = 0; k <= 12; ++k) {
        const float u = static_cast<float>(k) / 12;
        light.Blob(gx + 8 * std::sin(u * 9 + t * 14), gy - u * height * 0.85f, radius(u) * 0.75f, 14 + 14 * u, 0.14f * strength * (1.3f - u));
      }
      light.Churn(13, static_cast<float>(f) * 11.0f, 1313, 0.4f, 1.6f);
      for (const Debris& d : debris) {
        const float h = std::fmod(d.height + t * d.speed * 1.4f, 1.0f);
        const float a = d.angle + t * 20.0f * (0.6f + h);
        const float r = radius(h) * 0.95f;
        light.Blob(gx + std::cos(a) * r, gy - h * height + std::sin(a) * r * 0.3f, d.size, d.size, 1.1f * strength);
      }
    }
    const Art art = Crop(light::Quantise(light), gx, gy);
    pictures.push_back({content::EncodePaletteSprite(art.image, palette, art.hotX, art.hotY), false});
  }
  // Placed on the target; the chief walks up and strikes first.
  return content::BuildEffectFiles(pictures, 0, false);
}

std::string EffectPath(const char* stem, u32 number) {
  char name[40];
  std::snprintf(name, sizeof name, "GW/EFFECT/%s%02u", stem, number);
  return name;
}

}  // namespace

std::vector<DataFile> BuildBattleEffects() {
  const content::ImageSetFiles whirlwind = BlackWhirlwind();
  return {{EffectPath("EFFTAB", kChiefEffect), whirlwind.table}, {EffectPath("EFFDAT", kChiefEffect), whirlwind.data}};
}

}  // namespace velqara::demo
