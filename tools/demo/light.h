#pragma once
// Pictures painted as light, for drawing by adding their colours: a field
// of brightness summed from soft blobs, rings and streaks, mapped through a
// ramp of 64 colours from black (entries 1..64; black adds nothing, so the
// faint edges fade into what lies below).
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "content/images.h"
#include "demo/art.h"

namespace velqara::demo::light {

inline constexpr int kRampEntries = 64;  // entries 1..64: dark to bright

// A canvas of light.
struct Light {
  int w, h;
  std::vector<float> v;
  Light(int width, int height) : w(width), h(height), v(static_cast<std::size_t>(width) * height, 0.0f) {}
  float& at(int x, int y) { return v[static_cast<std::size_t>(y) * w + x]; }

  // A soft ellipse: full at the middle, nothing from its rim out.
  void Blob(float cx, float cy, float rx, float ry, float a) {
    if (rx <= 0 || ry <= 0 || a == 0) return;
    const int x0 = std::max(0, static_cast<int>(cx - rx)), x1 = std::min(w - 1, static_cast<int>(cx + rx) + 1);
    const int y0 = std::max(0, static_cast<int>(cy - ry)), y1 = std::min(h - 1, static_cast<int>(cy + ry) + 1);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
        const float d = 1.0f - (dx * dx + dy * dy);
        if (d > 0) at(x, y) += a * d * d;
      }
  }
  // A ring on the ground (an ellipse twice as wide as deep); `weight` of the
  // angle (0 to the right, clockwise on the screen) shades it around.
  template <typename Weight>
  void Ring(float cx, float cy, float r, float width, float a, Weight weight) {
    const float reach = r + width;
    const int x0 = std::max(0, static_cast<int>(cx - reach)), x1 = std::min(w - 1, static_cast<int>(cx + reach) + 1);
    const int y0 = std::max(0, static_cast<int>(cy - reach / 2)), y1 = std::min(h - 1, static_cast<int>(cy + reach / 2) + 1);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const float dx = x + 0.5f - cx, dy = (y + 0.5f - cy) * 2.0f;
        const float e = std::sqrt(dx * dx + dy * dy);
        const float k = (e - r) / width;
        const float d = 1.0f - k * k;
        if (d > 0) at(x, y) += a * d * d * weight(std::atan2(dy, dx));
      }
  }
  void Ring(float cx, float cy, float r, float width, float a) {
    Ring(cx, cy, r, width, a, [](float) { return 1.0f; });
  }
  // A streak of blobs from (x0, y0) to (x1, y1), brightening to its head.
  void Streak(float x0, float y0, float x1, float y1, float r, float a) {
    const float len = std::hypot(x1 - x0, y1 - y0);
    const int n = std::max(1, static_cast<int>(len / (r * 0.5f)));
    for (int i = 0; i <= n; ++i) {
      const float t = static_cast<float>(i) / n;
      Blob(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, r, r, a * (0.35f + 0.65f * t));
    }
  }
  // Turbulence: every pixel scaled by a noise that drifts upwards.
  void Churn(float scale, float drift, u32 seed, float lo, float hi) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const float n = LatticeNoise(x / scale, (y + drift) / scale, 64, seed, seed);
        at(x, y) *= lo + (hi - lo) * n;
      }
  }
};

inline constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// A ramp of kRampEntries colours through the stops, at entries 1..64.
inline content::Palette555 RampPalette(std::initializer_list<content::Rgb> stops) {
  std::vector<content::Rgb> colours(1 + kRampEntries);
  const std::vector<content::Rgb> s(stops);
  for (int i = 0; i < kRampEntries; ++i) {
    const float t = static_cast<float>(i) / (kRampEntries - 1) * static_cast<float>(s.size() - 1);
    const std::size_t k = std::min(s.size() - 2, static_cast<std::size_t>(t));
    const float f = t - static_cast<float>(k);
    auto mix = [&](u8 a, u8 b) { return static_cast<u8>(std::lround(a + (b - a) * f)); };
    colours[1 + static_cast<std::size_t>(i)] = {mix(s[k].r, s[k + 1].r), mix(s[k].g, s[k + 1].g), mix(s[k].b, s[k + 1].b)};
  }
  return content::PaletteFromRgb(colours);
}

// Light to ramp entries: a soft knee keeps bright middles from clipping,
// ordered dithering smooths the steps, and the faintest light is left out.
inline content::IndexedImage Quantise(const Light& light) {
  content::IndexedImage image(static_cast<u32>(light.w), static_cast<u32>(light.h));
  for (int y = 0; y < light.h; ++y)
    for (int x = 0; x < light.w; ++x) {
      const float v = light.v[static_cast<std::size_t>(y) * light.w + x];
      const float t = 1.0f - std::exp(-1.7f * std::max(0.0f, v));
      const float level = t * (kRampEntries - 1) + (kBayer[y & 3][x & 3] + 0.5f) / 16.0f - 0.5f;
      const int i = std::clamp(static_cast<int>(std::lround(level)), 0, kRampEntries - 1);
      if (i < 2) continue;
      image.at(static_cast<u32>(x), static_cast<u32>(y)) = static_cast<u8>(1 + i);
    }
  return image;
}

}  // namespace velqara::demo::light
