// The fort's pictures: hill ground, the palisade and its gate, and what
// stands in the camp.
#include "demo/fort_art.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>

#include "demo/map_kit.h"
#include "demo/village_art.h"

namespace velqara::demo {
namespace {

using kit::Box;
using kit::Cylinder;
using kit::PaintFootprint;

constexpr float kPi = std::numbers::pi_v<float>;
// Base of the second seed given to LatticeNoise by TileNoise; the period is added to it, so each
// period draws from its own seed.
constexpr u32 kEdgeSeed = 0x5EED + 113;

// Fractional part in [0, 1), also for negatives because of floor: Frac(-0.25) is 0.75.
float Frac(float v) { return v - std::floor(v); }
u32 U(int v) { return static_cast<u32>(v); }
// Floors first, so -0.5 becomes -1 and then wraps to the top of the u32 range; negative ints wrap
// the same way, which keeps every hash input defined.
u32 U(float v) { return static_cast<u32>(static_cast<i32>(std::floor(v))); }

// Noise that meets itself across the borders of every variant.
float TileNoise(float t, float s, int period, u32 seed) {
  // t and s are scaled to lattice units, so one tile spans period cells; the period goes both to
  // LatticeNoise and into its second seed.
  return LatticeNoise(t * static_cast<float>(period), s * static_cast<float>(period), period, seed, kEdgeSeed + static_cast<u32>(period));
}

// Each ground kind and variant gets its own seed: for example ground value 1 and variant 2 give
// 700 + 26 + 101 = 827. The per-pixel tone is built from two noise scales plus a pixel hash, then
// dithered through the rock ramp.
IndexedImage DrawHillGround(HillGround ground, int variant) {
  const DemoPalette& pal = Palette();
  IndexedImage img(kTileWidth, kTileHeight);
  const u32 seed = 700 + static_cast<u32>(variant) * 13 + static_cast<u32>(ground) * 101;
  ForDiamond([&](int u, int v, float t, float s) {
    float tone;
    if (ground == HillGround::Scree) {
      // Grey gravel: broad patches, then stones a pixel or two across,
      // each lit on top with its shadow under it.
      tone = 0.46f + 0.18f * (TileNoise(t, s, 2, seed) - 0.5f) + 0.12f * (TileNoise(t, s, 5, seed + 1) - 0.5f);
      // Per-pixel grain on top of the two noise scales.
      tone += 0.12f * (Hash01(seed, U(u), U(v)) - 0.5f);
      // A stone sits on about 6% of pixels; the extra hash argument 9 keeps stones independent of
      // the grain hash drawn from the same seed.
      auto stone = [&](int su, int sv) { return Hash01(seed, U(su), U(sv), 9) < 0.06f; };
      // Checking u and u - 1 makes each stone two pixels wide; the row at v - 1 having a stone
      // darkens row v, which puts the shadow one row under the lit stone.
      if (stone(u, v) || stone(u - 1, v)) tone += 0.28f;
      else if (stone(u, v - 1) || stone(u - 1, v - 1)) tone -= 0.2f;
    } else {
      // Bare rock: slabs with cracks along a second noise's ridges.
      tone = 0.34f + 0.22f * (TileNoise(t, s, 2, seed) - 0.5f);
      // Distance of a second, finer noise from its middle value; it is near zero along the lines
      // where the noise crosses 0.5, and those lines become cracks.
      const float crack = std::fabs(TileNoise(t, s, 4, seed + 2) - 0.5f);
      // Below 0.025 is the dark crack itself; from 0.025 to 0.05 a lighter rim runs along each
      // side of it.
      if (crack < 0.025f) tone -= 0.22f;
      else if (crack < 0.05f) tone += 0.08f;
      tone += 0.08f * (Hash01(seed, U(u), U(v)) - 0.5f);
    }
    img.at(U(u), U(v)) = pal.rock.Dither(tone, u, v);
  });
  return img;
}

void Flame(Painter& p, float cx, float baseY, float height, float width, int frame, u32 seed, int faceId);

}  // namespace

// Looks up the cached tile under the mutex, then draws outside the lock so other lookups are not
// held up while a tile is painted. If two threads miss on the same key, both draw; emplace keeps
// whichever entry went in first and returns it. The result is returned by value, so callers get
// their own copy of the cached image.
IndexedImage HillGroundTile(HillGround ground, int variant) {
  static std::mutex mutex;
  static std::map<std::pair<HillGround, int>, IndexedImage> drawn;
  const auto key = std::make_pair(ground, variant);
  {
    const std::lock_guard lock(mutex);
    if (auto it = drawn.find(key); it != drawn.end()) return it->second;
  }
  IndexedImage img = DrawHillGround(ground, variant);
  const std::lock_guard lock(mutex);
  return drawn.emplace(key, std::move(img)).first->second;
}

// light is the facet's base tone; z matters only for upright faces. The result is a single
// rock-ramp index per pixel, so callers can shade whole faces pixel by pixel.
u8 RockShade(float light, float z, int x, int y, bool upright) {
  // Flat shades, a facet one tone with a few grains lighter or darker, so
  // that the faces read as planes rather than as hatching.
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  float tone = light + 0.06f * (LatticeNoise(fx / 13.0f, fy / 9.0f, 4096, 713, 713) - 0.5f);
  if (upright) {
    // Soft banding that follows height, bent sideways by noise, so upright faces show strata
    // rather than straight stripes.
    tone += 0.05f * std::sin(z * 0.7f + 2.5f * LatticeNoise(fx / 14.0f, z / 4.0f, 4096, 711, 711));
    // The noise is sampled with x divided by 3 and y by 40, so it changes fast across and slowly
    // down, and its 0.5 crossings become near-vertical cracks.
    if (std::fabs(LatticeNoise(fx / 3.0f, fy / 40.0f, 4096, 714, 714) - 0.5f) < 0.025f) tone -= 0.14f;  // cracks
  }
  // About 6% of pixels go a grain darker and 5% a grain lighter; the rest keep the facet's tone.
  const float grain = Hash01(U(x), U(y), 712);
  if (grain < 0.06f) tone -= 0.09f;
  else if (grain > 0.95f) tone += 0.09f;
  return Palette().rock.Shade(tone);
}

namespace {

// A tongue of fire rising from (cx, baseY): layers from a red rim to a
// white heart, licking upward in tongues that move with the frame.
void Flame(Painter& p, float cx, float baseY, float height, float width, int frame, u32 seed, int faceId) {
  const DemoPalette& pal = Palette();
  // One full turn of phase over kFireFrames frames, so frame kFireFrames looks the same as frame
  // 0.
  const float phase = static_cast<float>(frame) * 2.0f * kPi / static_cast<float>(kFireFrames);
  // The loop box is padded two pixels past the flame's height and half-width so that sway and
  // tongues never reach outside it.
  const int h = static_cast<int>(height) + 2, w = static_cast<int>(width) + 2;
  // Rows run upward from baseY (negative y) to one row below it.
  for (int y = -h; y <= 1; ++y)
    for (int x = -w; x <= w; ++x) {
      const float k = static_cast<float>(-y) / height;  // 0 at the base, 1 at the tip
      // The base may reach a little below baseY: with height 40, the row y = 1 gives k = -0.025
      // and is drawn; with height 13 it gives about -0.077 and is skipped.
      if (k > 1.0f || k < -0.05f) continue;
      // Sway grows with k, so the base stays put while the tip moves.
      const float sway = 0.22f * width * k * std::sin(phase + k * 3.0f + static_cast<float>(seed));
      const float tongues = 0.5f + 0.5f * std::sin(static_cast<float>(x) * 0.9f + phase * 2.0f + static_cast<float>(seed) * 1.7f);
      // Half-width tapers as (1 - k)^0.8, with tongues trimming it to between 75% and 100%. The
      // last factor narrows the foot: it is 0.4 at k = 0 and reaches 1 at k = 0.2.
      const float half = width * std::pow(std::max(0.0f, 1.0f - k), 0.8f) * (0.75f + 0.25f * tongues) * std::min(1.0f, 0.4f + k * 3.0f);
      const float dx = static_cast<float>(x) - sway;
      if (std::fabs(dx) > half) continue;
      // Heat is 1 on the centre line at the base and falls toward the edges and with height, down
      // to 0.3 of that at the tip. Noise adds up to ±0.125, scrolling upward with the phase. It
      // maps to shades from 0.15 (heat 0) to 1.1 (heat 1).
      const float heat = (1.0f - std::fabs(dx) / (half + 0.5f)) * (1.0f - 0.7f * k) +
                         0.25f * (LatticeNoise(static_cast<float>(x) / 3.0f, (static_cast<float>(y) + phase * 4.0f) / 3.0f, 4096, seed, seed) - 0.5f);
      p.Set(static_cast<int>(cx) + x, static_cast<int>(baseY) + y, pal.flame.Shade(0.15f + 0.95f * heat), faceId);
    }
}

// A log standing upright, sharpened to a point, drawn flat on the screen
// (the palisade is seen square on): its left edge lit.
void Stake(Painter& p, float cx, float baseY, float radius, float height, u32 seed, int faceId) {
  const DemoPalette& pal = Palette();
  // The sharpened point is 2.4 radii long: 9.6 px for a radius of 4.
  const float tip = radius * 2.4f;
  for (int y = 0; y <= static_cast<int>(height); ++y) {
    const float z = static_cast<float>(y);
    // Full radius along the shaft, then a linear taper to zero over the point.
    const float half = z > height - tip ? radius * (height - z) / tip : radius;
    for (int x = static_cast<int>(std::floor(-half)); x <= static_cast<int>(std::ceil(half)); ++x) {
      // Measured at pixel centres, from -1 at the left edge to 1 at the right; the 0.01 keeps the
      // division defined where the point's half-width reaches zero.
      const float across = (static_cast<float>(x) + 0.5f) / (half + 0.01f);
      if (std::fabs(across) > 1.0f) continue;
      // Tone runs from 1.04 at the left edge to 0.2 at the right, which lights the left side.
      float tone = 0.62f - 0.42f * across;
      if (z > height - tip) tone += 0.12f;  // fresh-cut wood at the point
      // Hashing y / 3 makes the bark marks streaks three rows tall; x + 8 keeps the argument
      // non-negative for every radius used here (the posts reach x = -7).
      if (Hash01(seed, U(x + 8), U(y / 3)) < 0.18f) tone -= 0.18f;  // bark
      // The point uses the light wood ramp, the shaft the dark one.
      const u8 c = z > height - tip ? pal.wood.Dither(tone, static_cast<int>(cx) + x, static_cast<int>(baseY) - y)
                                    : pal.darkWood.Dither(tone + 0.1f, static_cast<int>(cx) + x, static_cast<int>(baseY) - y);
      p.Set(static_cast<int>(cx) + x, static_cast<int>(baseY) - y, c, faceId);
    }
  }
}

}  // namespace

// cells is the palisade's length in 64 px cells; gate is the cell index of the gate, and a
// negative gate draws an unbroken wall. Things are drawn from back to front: gate leaves, stakes,
// ropes, then posts, beam, board and torches. The image is outlined and cropped at the end.
Art PalisadeArt(int cells, int gate, int frame) {
  const DemoPalette& pal = Palette();
  constexpr int kMargin = 24, kTall = 150;
  // For example, 3 cells give a canvas 240 px wide and 150 + 32 + 48 = 230 px tall.
  const int width = 64 * cells + 2 * kMargin, height = kTall + 32 + 2 * kMargin;
  const float ox = kMargin, oy = kMargin + kTall;  // the first cell's left corner: grid (0, 0)
  Painter p(width, height, ox, oy);
  // The gate opening spans exactly one 64 px cell.
  const float gateLeft = ox + 64.0f * static_cast<float>(gate), gateRight = gateLeft + 64.0f;
  // The gate's leaves, swung open inward behind the opening.
  if (gate >= 0) {
    for (int side = 0; side < 2; ++side) {
      const float g = static_cast<float>(gate) + static_cast<float>(side);
      // Hinges sit at grid points gate and gate + 1, nudged 0.08 toward each other; the two leaves
      // mirror one another.
      const Vec3 hinge{g + (side ? -0.08f : 0.08f), g + (side ? -0.08f : 0.08f), 0};
      const Vec3 open = side ? Vec3{0.32f, -0.05f, 0} : Vec3{0.05f, -0.32f, 0};
      p.Face(hinge, open, {0, 0, 62}, 1 + side, [&](float a, float b, int x, int y) {
        // Four planks per leaf, dark at each seam, with battens across them at a quarter and three
        // quarters of the height. The right leaf is drawn at 0.8 of the left's tone.
        float tone = 0.42f + (Frac(a * 4.0f) < 0.15f ? -0.15f : 0.0f);
        if (std::fabs(b - 0.25f) < 0.04f || std::fabs(b - 0.75f) < 0.04f) tone -= 0.12f;
        return pal.wood.Dither(tone * (side ? 0.8f : 1.0f), x, y);
      });
    }
  }
  // The stakes, one after another along the line, a little uneven.
  int id = 10;
  // One stake every 7 px, stopping just short of the far end of the line.
  for (float sx = ox + 3.0f; sx < ox + 64.0f * static_cast<float>(cells) - 2.0f; sx += 7.0f) {
    // Leaves a 2 px gap on either side of the opening, where the gate posts go.
    if (gate >= 0 && sx > gateLeft - 2.0f && sx < gateRight + 2.0f) continue;
    // The stake's x position is its seed, so each stake keeps the same height, jitter and bark on
    // every frame.
    const u32 k = U(sx);
    // Height runs from 62 to 72 px, plus a ±4 px swell that rolls slowly along the line.
    const float h = 62.0f + 10.0f * Hash01(k, 1) + 4.0f * std::sin(sx * 0.05f);
    // Up to ±0.75 px of sideways jitter, and a radius between 3.8 and 4.4 px.
    Stake(p, sx + 1.5f * (Hash01(k, 2) - 0.5f), oy + 1.0f, 3.8f + 0.6f * Hash01(k, 3), h, k, id);
    // Alternating ids mean neighbouring stakes never share one.
    id = id == 10 ? 11 : 10;
  }
  // Lashings across the stakes: two ropes.
  for (float z : {16.0f, 46.0f})
    for (int x = static_cast<int>(ox); x < static_cast<int>(ox) + 64 * cells; ++x) {
      if (gate >= 0 && x > gateLeft - 3.0f && x < gateRight + 3.0f) continue;
      for (int t = 0; t < 2; ++t) {
        // Each rope is two rows thick and steps down one row for half of every 7 px, which gives
        // it a twisted look.
        const int y = static_cast<int>(oy - z) + t + (Frac(static_cast<float>(x) / 7.0f) < 0.5f ? 0 : 1);
        // Rope is drawn only over pixels already painted, so it shows on the stakes and not in the
        // gaps between them.
        if (p.image().at(U(x), U(y)) == 0) continue;
        p.Set(x, y, pal.sand.At(t == 0 ? 7 : 4), 12);
      }
    }
  if (gate >= 0) {
    // Two posts, a cross-beam with the band's name on a board, and a torch
    // on each post.
    for (float cx : {gateLeft, gateRight}) Stake(p, cx, oy + 2.0f, 6.5f, 104.0f, U(cx), 20);
    // The cross-beam is 9 rows tall, starting 92 px above the base and reaching 14 px past each
    // post; it darkens row by row, with grain in 5 px blocks.
    for (int y = 0; y < 9; ++y)
      for (int x = static_cast<int>(gateLeft) - 14; x <= static_cast<int>(gateRight) + 14; ++x) {
        const float tone = 0.55f - 0.06f * static_cast<float>(y) + 0.06f * (Hash01(U(x / 5), 21) - 0.5f);
        p.Set(x, static_cast<int>(oy) - 92 + y, pal.darkWood.Dither(tone, x, y), 21);
      }
    // The board is inset 8 px from each post and is 17 rows tall, hanging under the beam.
    const float bx0 = gateLeft + 8.0f, bx1 = gateRight - 8.0f, by0 = oy - 83.0f, by1 = oy - 66.0f;
    static const char* const kWords[] = {"黑", "風", "寨"};
    for (int y = static_cast<int>(by0); y <= static_cast<int>(by1); ++y)
      for (int x = static_cast<int>(bx0); x <= static_cast<int>(bx1); ++x) {
        const float a = (static_cast<float>(x) - bx0) / (bx1 - bx0), b = (static_cast<float>(y) - by0) / (by1 - by0);
        u8 c = pal.cloth.Dither(0.2f, x, y);
        if (a < 0.04f || a > 0.96f || b < 0.1f || b > 0.9f) c = pal.wood.At(4);
        // slot maps a from 0.06–0.94 onto 0–3, so k picks the glyph cell and Frac(slot) is the
        // position inside it. That position is stretched so the glyph fills only its middle. For
        // example, a = 0.5 gives slot 1.5 and k = 1, the middle glyph. Because of kWords[2 - k],
        // the leftmost cell shows kWords[2].
        const float slot = (a - 0.06f) / 0.88f * 3.0f;
        const int k = static_cast<int>(std::floor(slot));
        // Read from the right, as a signboard is.
        if (k >= 0 && k < 3 && kit::GlyphCoverage(kWords[2 - k], Frac(slot) * 1.15f - 0.075f, b * 1.2f - 0.1f) > 0.45f)
          c = pal.plaster.At(10);
        p.Set(x, y, c, 22);
      }
    // Each torch hangs 9 px outside its post: a 12-row bracket, a stone cup 72 px up, and a flame
    // rising from just above the cup.
    for (int side = 0; side < 2; ++side) {
      const float cx = side ? gateRight + 9.0f : gateLeft - 9.0f;
      for (int y = 0; y < 12; ++y)
        for (int x = -2; x <= 2; ++x) p.Set(static_cast<int>(cx) + x, static_cast<int>(oy) - 60 - y, pal.darkWood.At(x < 0 ? 5 : 2), 23);
      for (int x = -3; x <= 3; ++x) p.Set(static_cast<int>(cx) + x, static_cast<int>(oy) - 72, pal.stone.At(4), 23);
      // The second torch runs two frames ahead of the first and uses its own seed, so the two
      // never flicker in step.
      Flame(p, cx, oy - 73.0f, 13.0f, 4.5f, frame + 2 * side, 31 + U(side), 24);
    }
  }
  p.Outline(1);
  return Crop(p.image(), static_cast<i32>(ox), static_cast<i32>(oy) - 16);
}

// ------------------------------------------------------------ the camp

namespace {

// Side 0 and side 1 get fixed light factors; any other side, such as Box's top (2), gets the
// brightest. DarkWood uses the same scheme on the dark ramp.
u8 Wood(int side, float tone, int x, int y) {
  const float lit = side == 0 ? 0.7f : side == 1 ? 0.45f : 0.85f;
  return Palette().wood.Dither(tone * lit, x, y);
}
u8 DarkWood(int side, float tone, int x, int y) {
  const float lit = side == 0 ? 0.8f : side == 1 ? 0.5f : 0.95f;
  return Palette().darkWood.Dither(tone * lit, x, y);
}

// A black banner with a red edge and the band's character, hanging from a
// cross-bar at (cx, top) and streaming to the right, flapping.
void Banner(Painter& p, float cx, float top, float w, float h, int frame, u32 seed, int faceId) {
  const DemoPalette& pal = Palette();
  // The seed is added to the phase, so banners with different seeds flap out of step.
  const float phase = static_cast<float>(frame) * 2.0f * kPi / kBannerFrames + static_cast<float>(seed);
  for (int y = 0; y <= static_cast<int>(h); ++y)
    for (int x = 0; x <= static_cast<int>(w) + 4; ++x) {
      const float a = static_cast<float>(x) / w, b = static_cast<float>(y) / h;
      // The wave's amplitude grows from 0 at the pole to 2.5 px at the free end.
      const float wave = 2.5f * a * std::sin(phase + a * 4.0f - b * 1.5f);
      // At the free end (a = 1) the droop reaches 3 px.
      const float fall = a * a * 3.0f;  // the free corner droops
      // by is the cloth row that lands on this screen pixel once wave and droop are applied;
      // pixels whose cloth row falls outside 0..h stay empty.
      const float by = static_cast<float>(y) - wave - fall;
      // The notch cuts only the lower part of the fly: at b = 1, everything past a = 0.82 is
      // removed.
      if (a > 1.0f - 0.18f * b * b && b > 0.55f) continue;  // a swallow-tail cut
      if (by < 0 || by > h) continue;
      // The shading uses the same argument as the wave, so light and dark follow its folds.
      const float shade = 0.35f + 0.25f * std::cos(phase + a * 4.0f - b * 1.5f);
      u8 c = pal.cloth.Dither(shade, x, y);
      // The red edge covers the hoist, 2.5 px along the top and bottom, and a band running 0.08
      // inside the swallow-tail cut.
      if (a < 0.08f || by < 2.5f || by > h - 2.5f || a > 0.9f - 0.18f * b * b) c = pal.lacquer.Dither(0.55f + 0.3f * shade, x, y);
      else {
        // The glyph fills the cloth from 0.12 to 0.86 across and from 0.2 to 0.8 down.
        const float cov = kit::GlyphCoverage("風", (a - 0.12f) / 0.74f, (by / h - 0.2f) / 0.6f);
        if (cov > 0.45f) c = pal.lacquer.Dither(0.7f + 0.2f * shade, x, y);
      }
      p.Set(static_cast<int>(cx) + x, static_cast<int>(top) + y, c, faceId);
    }
  // The cross-bar sits one row above the cloth and uses the next id.
  for (int x = -2; x <= static_cast<int>(w) + 2; ++x) p.Set(static_cast<int>(cx) + x, static_cast<int>(top) - 1, pal.darkWood.At(3), faceId + 1);
}

}  // namespace

// Draws a 2×2 tower, 220 px tall, with the faces toward -X and +Y showing. The far legs and the
// braces go first; leg 2, at the corner nearest the eye, comes after them. Then the ladder, the
// deck, the posts, the railing, the two visible roof slopes and the flag on the peak.
Art WatchTowerArt(int frame) {
  const DemoPalette& pal = Palette();
  return PaintFootprint(2, 2, 220, [&](Painter& p) {
    constexpr float kDeck = 96.0f, kRail = 16.0f, kRoof = 128.0f;
    // Four legs leaning in a little, cross-braced on the faces we see.
    const Vec3 feet[] = {{0.25f, 0.25f, 0}, {1.75f, 0.25f, 0}, {0.25f, 1.75f, 0}, {1.75f, 1.75f, 0}};
    const Vec3 heads[] = {{0.4f, 0.4f, kDeck}, {1.6f, 0.4f, kDeck}, {0.4f, 1.6f, kDeck}, {1.6f, 1.6f, kDeck}};
    auto leg = [&](int k, int id) {
      // From each foot to its head: the inward lean, plus the full deck height.
      const Vec3 d{heads[k].x - feet[k].x, heads[k].y - feet[k].y, heads[k].z};
      // Two faces, 0.08 wide along X and along Y, make each leg a thin square post.
      p.Face(feet[k] + Vec3{-0.04f, 0, 0}, {0.08f, 0, 0}, d, id, [&](float a, float, int x, int y) { return DarkWood(0, 0.7f - 0.4f * a, x, y); });
      p.Face(feet[k] + Vec3{-0.04f, 0, 0}, {0, 0.08f, 0}, d, id, [&](float a, float, int x, int y) { return DarkWood(0, 0.75f - 0.3f * a, x, y); });
    };
    leg(1, 1);
    leg(0, 2);
    leg(3, 3);
    auto brace = [&](Vec3 a, Vec3 b, int id) {
      const Vec3 d{b.x - a.x, b.y - a.y, b.z - a.z};
      // Each brace is a strip 3 px tall running from a to b.
      p.Face(a, d, {0, 0, 3.0f}, id, [&](float, float, int x, int y) { return pal.wood.Dither(0.45f, x, y); });
    };
    // Braces on the face toward -X and the face toward +Y.
    brace({0.28f, 0.28f, 10}, {0.36f, 1.64f, 80}, 4);
    brace({0.28f, 1.72f, 10}, {0.36f, 0.36f, 80}, 4);
    brace({0.28f, 1.72f, 12}, {1.64f, 1.64f, 82}, 5);
    brace({1.72f, 1.72f, 12}, {0.36f, 1.64f, 82}, 5);
    leg(2, 6);
    // A ladder up the face toward -X.
    for (float ly : {0.85f, 1.15f})
      p.Face({0.22f, ly, 0}, {0.18f, 0, kDeck}, {0, 0.04f, 0}, 7, [&](float, float, int x, int y) { return pal.wood.Dither(0.6f, x, y); });
    // Rungs every 10 px; their x follows the ladder rails' lean of 0.18 over the deck's height.
    for (float z = 8.0f; z < kDeck; z += 10.0f)
      p.Face({0.22f + 0.18f * z / kDeck, 0.85f, z}, {0, 0.34f, 0}, {0, 0, 2.0f}, 8, [&](float, float, int x, int y) { return pal.wood.Dither(0.7f, x, y); });
    // The deck, its railing of planks, the posts and the roof.
    Box(p, {0.1f, 0.1f, kDeck - 5.0f}, {1.8f, 1.8f, 5.0f}, 10, [&](int side, float a, float, int x, int y) {
      return Wood(side, 0.65f + (Frac(a * 9.0f) < 0.12f ? -0.15f : 0.0f), x, y);
    });
    for (const Vec3& c : {Vec3{0.12f, 0.12f, kDeck}, Vec3{1.8f, 0.12f, kDeck}, Vec3{0.12f, 1.8f, kDeck}, Vec3{1.8f, 1.8f, kDeck}})
      Box(p, c, {0.08f, 0.08f, kRoof - kDeck}, 13, [&](int side, float, float, int x, int y) { return DarkWood(side, 0.6f, x, y); });
    Box(p, {0.1f, 0.1f, kDeck}, {1.8f, 1.8f, kRail}, 16, [&](int side, float a, float b, int x, int y) -> u8 {
      // The railing's top returns 0, leaving it unpainted, so the deck shows through.
      if (side == 2) return 0;
      float tone = 0.6f + (Frac(a * 7.0f) < 0.1f ? -0.2f : 0.0f);
      if (b > 0.8f) tone += 0.15f;
      return Wood(side, tone, x, y);
    });
    // A pyramid roof of planks, dark with age.
    const Vec3 apex{1.0f, 1.0f, kRoof + 26.0f};
    // Only the -X and +Y slopes are seen, so the fourth corner is not needed.
    const Vec3 r0{-0.05f, -0.05f, kRoof}, r2{2.05f, 2.05f, kRoof}, r3{-0.05f, 2.05f, kRoof};
    auto slope = [&](Vec3 a, Vec3 b, float light, int id) {
      // The triangle a, b, apex as a face from a along (b - a) and up to the apex.
      const Vec3 ab{b.x - a.x, b.y - a.y, b.z - a.z}, aa{apex.x - a.x, apex.y - a.y, apex.z - a.z};
      // The face spans a + u·ab + v·aa; pixels with u + v > 1 are dropped, which leaves the
      // triangle.
      p.Face(a, ab, aa, id, [&](float u, float v, int x, int y) -> u8 {
        if (u + v > 1.0f) return 0;
        // u is divided by the slope's width at height v, so plank seams converge on the apex; the
        // max keeps the division defined at the apex itself.
        const float along = u / std::max(0.001f, 1.0f - v);
        float tone = light + (Frac(along * 8.0f) < 0.12f ? -0.12f : 0.0f) + 0.06f * (Hash01(U(x), U(y), 731) - 0.5f);
        if (v < 0.08f) tone -= 0.1f;
        return pal.thatch.Dither(tone * 0.75f, x, y);
      });
    };
    slope(r0, r3, 0.85f, 20);  // toward -X
    slope(r3, r2, 0.55f, 21);  // toward +Y
    // A flag on the roof's peak.
    for (int z = 0; z < 26; ++z) p.Set(static_cast<int>(p.ScreenX(apex)), static_cast<int>(p.ScreenY(apex)) - z, pal.darkWood.At(2), 22);
    Banner(p, p.ScreenX(apex) + 1.0f, p.ScreenY(apex) - 25.0f, 18.0f, 12.0f, frame, 7, 23);
  });
}

// store picks the taller ridge, the thatch ramp instead of sand, and more patches. The far slope,
// the low near wall and the gabled -X end are drawn in that order, then the pole, a guy rope and a
// peg.
Art TentArt(bool store, u32 seed) {
  const DemoPalette& pal = Palette();
  return PaintFootprint(2, 2, 90, [&](Painter& p) {
    const float ridge = store ? 54.0f : 44.0f, x0 = 0.12f, x1 = 1.9f, y0 = 0.08f, y1 = 1.92f, wall = 5.0f;
    const float ym = (y0 + y1) * 0.5f;
    const Ramp& cloth = store ? pal.thatch : pal.sand;
    auto canvas = [&](float light, float a, float b, int x, int y) {
      // Weathered canvas in panels, stained along the hem; patches.
      float tone = light + 0.05f * (LatticeNoise(static_cast<float>(x) / 7.0f, static_cast<float>(y) / 7.0f, 4096, seed, seed) - 0.5f);
      if (Frac(a * 4.0f) < 0.04f) tone -= 0.12f;  // seams
      if (b < 0.08f) tone -= 0.12f;
      // Patches are hashed on a 5×4 grid of panels: 22% are darkened for a store tent, 8%
      // otherwise.
      if (Hash01(seed, U(a * 5.0f), U(b * 4.0f)) < (store ? 0.22f : 0.08f)) tone -= 0.1f;  // patches
      return cloth.Dither(tone, x, y);
    };
    // The far slope shows only past the ridge; the near slope toward +Y.
    p.Face({x0, ym, ridge}, {x1 - x0, 0, 0}, {0, y1 - ym, wall - ridge}, 1,
           [&](float a, float b, int x, int y) { return canvas(0.5f, a, 1.0f - b, x, y); });
    // b is scaled to at most 0.1, so the hem darkening covers the lower four fifths of the wall.
    p.Face({x0, y1, 0}, {x1 - x0, 0, 0}, {0, 0, wall}, 2, [&](float a, float b, int x, int y) { return canvas(0.42f, a, b * 0.1f, x, y); });
    // The end toward -X: a triangle with the door, its flaps tied back.
    p.Face({x0, y0, 0}, {0, y1 - y0, 0}, {0, 0, ridge}, 3, [&](float a, float b, int x, int y) -> u8 {
      const float z = b * ridge;
      // Full width up to the wall top, then narrowing linearly to nothing at the ridge.
      const float roofAt = z <= wall ? 1.0f : 1.0f - (z - wall) / (ridge - wall);
      if (std::fabs(a - 0.5f) > 0.5f * roofAt) return 0;
      // The door's half-width is 0.34 at the ground and shrinks to zero at b = 0.8; at b = 0.4 it
      // is 0.17. The tied-back flaps are a 0.05 band around it.
      const float door = 0.34f * (1.0f - b * 1.25f);
      if (std::fabs(a - 0.5f) < door) return pal.darkWood.At(b < 0.1f ? 0 : 1);
      if (std::fabs(a - 0.5f) < door + 0.05f) return cloth.Dither(0.35f, x, y);
      return canvas(0.72f, a, b, x, y);
    });
    // The ridge pole sticking out at the front, and guy ropes to pegs.
    const Vec3 pole{x0 - 0.08f, ym, ridge + 3.0f};
    p.Face(pole, {0.2f, 0, 0}, {0, 0, 3}, 4, [&](float, float, int x, int y) { return pal.darkWood.Dither(0.6f, x, y); });
    // The front upright pole, one pixel per unit of height, from the ground to 6 above the ridge.
    for (float z = 0; z < ridge + 6.0f; z += 1.0f) p.Set(static_cast<int>(p.ScreenX({x0, ym, z})), static_cast<int>(p.ScreenY({x0, ym, z})), pal.darkWood.At(3), 5);
    const float sx = p.ScreenX({x0, ym, ridge}), sy = p.ScreenY({x0, ym, ridge});
    const float gx = p.ScreenX({-0.1f, ym, 0}), gy = p.ScreenY({-0.1f, ym, 0}) + 6.0f;
    // The guy rope runs in 41 samples from the top of the front pole to a point 14 px left of the
    // ground spot in front of the tent.
    for (int k = 0; k <= 40; ++k) {
      const float t = static_cast<float>(k) / 40.0f;
      p.Set(static_cast<int>(sx + (gx - 14.0f - sx) * t), static_cast<int>(sy + (gy - sy) * t), pal.sand.At(8), 6);
    }
    p.Face({-0.18f, ym + 0.35f, 0}, {0.06f, 0, 0}, {0, 0, 6}, 7, [&](float, float, int x, int y) { return pal.wood.Dither(0.6f, x, y); });
  });
}

// The seeded Rng decides each weapon's lean, length and kind, so a given seed always draws the
// same rack. Six weapons are placed, at y = 0.24 and every 0.11 after, each with its own pair of
// ids.
Art WeaponRackArt(u32 seed) {
  const DemoPalette& pal = Palette();
  return PaintFootprint(1, 1, 110, [&](Painter& p) {
    // Two uprights along Y and two bars; spears, a halberd and sabres lean
    // against it from the side toward -X.
    for (float y : {0.18f, 0.78f})
      Box(p, {0.56f, y, 0}, {0.07f, 0.07f, 46.0f}, 1, [&](int side, float, float, int x, int y2) { return DarkWood(side, 0.6f, x, y2); });
    for (float z : {18.0f, 40.0f})
      Box(p, {0.52f, 0.14f, z}, {0.06f, 0.74f, 3.0f}, 3, [&](int side, float, float, int x, int y2) { return Wood(side, 0.7f, x, y2); });
    Rng rng(seed);
    int id = 10;
    for (float y = 0.24f; y < 0.8f; y += 0.11f) {
      const float lean = 0.08f + 0.04f * rng.Unit(), length = 78.0f + 14.0f * rng.Unit();
      // A quarter are halberds, and 30% of the rest are sabres, about 22.5% overall.
      const bool halberd = rng.Chance(0.25f), sabre = !halberd && rng.Chance(0.3f);
      // The foot stands out toward -X; the head rests at x = 0.5, against the bars. A sabre
      // reaches only 44 px up.
      const Vec3 foot{0.34f - lean, y, 0}, head{0.5f, y + 0.03f, sabre ? 44.0f : length};
      const int x0 = static_cast<int>(p.ScreenX(foot)), y0 = static_cast<int>(p.ScreenY(foot));
      const int x1 = static_cast<int>(p.ScreenX(head)), y1 = static_cast<int>(p.ScreenY(head));
      // The sample count is the larger of the screen spans, so the line leaves no gaps.
      const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
      for (int k = 0; k <= n; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(n);
        const int x = x0 + static_cast<int>(std::lround(static_cast<float>(x1 - x0) * t)), yy = y0 + static_cast<int>(std::lround(static_cast<float>(y1 - y0) * t));
        if (sabre) {
          // A curved blade on a short grip: the grip low, the blade above.
          if (t < 0.25f) p.Set(x, yy, pal.lacquer.At(3), id);
          else for (int w = 0; w < 3; ++w) p.Set(x + w - static_cast<int>(3.0f * (t - 0.25f) * (t - 0.25f) * 4.0f), yy, pal.stone.At(w == 0 ? 12 : 9 - w), id);
        } else {
          p.Set(x, yy, pal.wood.At(t < 0.5f ? 3 : 5), id);
          p.Set(x + 1, yy, pal.wood.At(2), id);
        }
      }
      if (!sabre) {
        // The steel head: a leaf for a spear, a crescent for a halberd, and
        // a red tassel under it.
        for (int k = 0; k < 10; ++k) {
          // A spear head's half-width rises to 2 at rows 5 and 6, then falls back to 0 at its tip.
          // A halberd keeps a narrow spike and adds the crescent below.
          const int half = halberd ? 0 : (k < 7 ? (k + 1) / 3 : (10 - k) / 2);
          for (int w = -half; w <= half + 1; ++w) p.Set(x1 + w, y1 - k, pal.stone.At(w <= 0 ? 12 : 8), id + 1);
        }
        if (halberd)
          for (int k = 0; k < 12; ++k) {
            const float a = static_cast<float>(k) / 11.0f * kPi;
            // A half-circle in 12 samples, bulging up to 6 px right while climbing half a row per
            // sample.
            const int bx = x1 + 2 + static_cast<int>(6.0f * std::sin(a)), by = y1 - 2 - k / 2 + 3;
            for (int w = 0; w < 3; ++w) p.Set(bx + w, by, pal.stone.At(w == 0 ? 12 : 7), id + 1);
          }
        // A four-pixel tassel under the head, zigzagging one column.
        for (int k = 0; k < 4; ++k) p.Set(x1 - 1 + k % 2, y1 + 1 + k, pal.lacquer.At(7), id + 1);
      }
      id += 2;
    }
  });
}

// The first painter draws ash, the far stones, logs, two flames and then the near stones over the
// fire's foot. The second draws the sparks.
Art BonfireArt(int frame) {
  const DemoPalette& pal = Palette();
  return PaintFootprint(1, 1, 80, [&](Painter& p) {
    const Vec3 centre{0.5f, 0.5f, 0};
    const float cx = p.ScreenX(centre), cy = p.ScreenY(centre);
    // Ash and embers in the ring, the ring's far stones.
    for (int y = -7; y <= 7; ++y)
      for (int x = -16; x <= 16; ++x)
        if (std::hypot(static_cast<float>(x) / 15.0f, static_cast<float>(y) / 7.5f) < 1.0f)
          p.Set(static_cast<int>(cx) + x, static_cast<int>(cy) + y,
                Hash01(U(x + 20), U(y + 20), U(frame / 2), 741) < 0.12f ? pal.flame.At(2) : pal.stone.At(2 + (x + y) % 2), 1);
    auto stone = [&](float a, int id) {
      const float sx = cx + 17.0f * std::cos(a), sy = cy + 8.0f * std::sin(a);
      for (int y = -4; y <= 3; ++y)
        for (int x = -4; x <= 4; ++x) {
          const float d = std::hypot(static_cast<float>(x) / 4.5f, static_cast<float>(y) / 3.6f);
          if (d > 1.0f) continue;
          p.Set(static_cast<int>(sx) + x, static_cast<int>(sy) + y, pal.rock.Dither(0.75f - 0.1f * static_cast<float>(x + 2 * y) - 0.2f * d, x, y), id);
        }
    };
    // Angles from π to 2π put these five stones on the far side of the ring; the three near ones,
    // at π/4 to 3π/4, come after the flames.
    for (int k = 0; k < 5; ++k) stone(kPi + kPi * static_cast<float>(k) / 4.0f, 2);
    // Logs leaning together.
    for (int k = 0; k < 4; ++k) {
      // Four logs, 90° apart, run from an ellipse 11×5 px to a point 14 px above the centre; their
      // top 30% is charred.
      const float a = static_cast<float>(k) * kPi * 0.5f + 0.4f;
      const float fx = cx + 11.0f * std::cos(a), fy = cy + 5.0f * std::sin(a);
      for (int s = 0; s <= 16; ++s) {
        const float t = static_cast<float>(s) / 16.0f;
        const int x = static_cast<int>(fx + (cx - fx) * t), y = static_cast<int>(fy + (cy - 14.0f - fy) * t);
        for (int w = -1; w <= 1; ++w) p.Set(x + w, y, t > 0.7f ? pal.outline.At(1) : pal.wood.At(w < 0 ? 5 : 2), 3);
      }
    }
    Flame(p, cx - 1.0f, cy - 2.0f, 40.0f, 12.0f, frame, 5, 4);
    // A smaller second tongue, two frames ahead, so the fire never repeats as one shape.
    Flame(p, cx + 5.0f, cy - 1.0f, 26.0f, 7.0f, frame + 2, 9, 4);
    // The near stones of the ring, over the fire's foot.
    for (int k = 1; k < 4; ++k) stone(kPi * static_cast<float>(k) / 4.0f, 6);
  }, 1, [&](Painter& p) {
    // Sparks rising, bright with no edge.
    const Vec3 centre{0.5f, 0.5f, 0};
    const float cx = p.ScreenX(centre), cy = p.ScreenY(centre);
    for (int k = 0; k < 7; ++k) {
      // Each spark has its own offset and loops once over kFireFrames frames, climbing from 38 to
      // 64 px above the centre and dimming halfway up.
      const float rise = Frac(static_cast<float>(k) * 0.37f + static_cast<float>(frame) / kFireFrames);
      const int x = static_cast<int>(cx + 10.0f * std::sin(static_cast<float>(k) * 2.3f + rise * 3.0f)), y = static_cast<int>(cy - 38.0f - rise * 26.0f);
      p.Set(x, y, pal.flame.At(rise < 0.5f ? 7 : 5), 5);
    }
  });
}

Art BannerArt(int frame, u32 seed) {
  const DemoPalette& pal = Palette();
  // A stone heap, a 116 px pole, a gold cap and a banner hung from just below the cap.
  return PaintFootprint(1, 1, 130, [&](Painter& p) {
    const Vec3 foot{0.5f, 0.5f, 0};
    const float cx = p.ScreenX(foot), cy = p.ScreenY(foot);
    // A heap of stones holding the pole.
    for (int y = -5; y <= 2; ++y)
      for (int x = -8; x <= 8; ++x) {
        const float d = std::hypot(static_cast<float>(x) / 8.5f, static_cast<float>(y) / 5.0f);
        if (d > 1.0f) continue;
        p.Set(static_cast<int>(cx) + x, static_cast<int>(cy) + y, pal.rock.Dither(0.7f - 0.04f * static_cast<float>(x + 2 * y) - 0.25f * d, x, y), 1);
      }
    for (int z = 0; z < 116; ++z)
      for (int x = -1; x <= 1; ++x) p.Set(static_cast<int>(cx) + x, static_cast<int>(cy) - 3 - z, pal.darkWood.At(x < 0 ? 5 : x == 0 ? 3 : 1), 2);
    for (int k = 0; k < 5; ++k) p.Set(static_cast<int>(cx) - 2 + k, static_cast<int>(cy) - 120, pal.gold.At(4), 3);
    Banner(p, cx + 1.0f, cy - 112.0f, 22.0f, 54.0f, frame, seed, 4);
  });
}

// Three rows of 4, 3 and 2 logs make nine logs. Each row is shifted half a log along Y and raised
// 7 px, so it rests in the grooves of the row below. Every log takes ids id and id + 3.
Art FirewoodArt() {
  const DemoPalette& pal = Palette();
  return PaintFootprint(1, 1, 50, [&](Painter& p) {
    // Split logs stacked along Y, their cut ends toward -X.
    int id = 1;
    for (int row = 0; row < 3; ++row)
      for (int k = 0; k < 4 - row; ++k) {
        const float y = 0.2f + 0.17f * static_cast<float>(k) + 0.085f * static_cast<float>(row);
        const float z = 3.0f + 7.0f * static_cast<float>(row);
        const Vec3 end{0.22f, y, z};
        // The box is centred on the log's axis: ±0.06 along Y and ±3 px in height, running 0.6
        // along +X from the cut end.
        Box(p, end + Vec3{0, -0.06f, -3.0f}, {0.6f, 0.12f, 6.0f}, id, [&](int side, float, float, int x, int yy) { return DarkWood(side, 0.75f, x, yy); });
        const float ex = p.ScreenX(end), ey = p.ScreenY(end);
        for (int yy = -4; yy <= 4; ++yy)
          for (int x = -4; x <= 4; ++x) {
            const float d = std::hypot(static_cast<float>(x), static_cast<float>(yy));
            if (d > 4.0f) continue;
            // Growth rings where Frac(d·0.7) < 0.25; beyond a radius of 3.2 px is the bark rim.
            const bool ring = Frac(d * 0.7f) < 0.25f;
            p.Set(static_cast<int>(ex) + x, static_cast<int>(ey) + yy, d > 3.2f ? pal.darkWood.At(2) : pal.sand.At(ring ? 5 : 8), id + 3);
          }
        id += 4;
      }
  });
}

// Builds the hall through HouseArt, then paints the name board straight into the finished image,
// using the door face's mapping from grid to pixels.
Art ChiefHallArt() {
  const DemoPalette& pal = Palette();
  HouseDesign design;
  design.w = 4;
  design.d = 3;
  design.wallHeight = 58;
  design.ridgeAlongX = false;
  design.roof = RoofKind::Tiles;
  design.wall = WallKind::Planks;
  design.doorOnLeft = true;
  design.doorAt = 0.5f;
  design.seed = 131;
  Art art = HouseArt(design);
  // The board over the door: the hall's name in gilt on black. On the face
  // toward -X, grid (0, y, z) lies 32 (y - 2) right of and 16 (y - 2) - z
  // below the front cell's left corner.
  const float ly = 1.5f;
  static const char* const kWords[] = {"聚", "義", "廳"};
  // Steps of 0.004 and 0.01 move a sample about 0.14 px, so the board has no holes; samples
  // landing on the same pixel just write it again.
  for (float a = 0.0f; a <= 1.0f; a += 0.004f)
    for (float b = 0.0f; b <= 1.0f; b += 0.01f) {
      // The board spans 1.1 cells along the face, centred on ly, and runs from 48 down to 34 in
      // height.
      const float gy = ly - 0.55f + 1.1f * a, z = 34.0f + 14.0f * (1.0f - b);
      const int x = art.hotX + static_cast<int>(std::lround(32.0f * (gy - 2.0f)));
      const int y = art.hotY + 16 + static_cast<int>(std::lround(16.0f * (gy - 2.0f) - z));
      // Pixels are written straight into the image here, so points outside it are skipped.
      if (x < 0 || y < 0 || x >= static_cast<int>(art.image.width) || y >= static_cast<int>(art.image.height)) continue;
      u8 c = pal.cloth.Dither(0.22f, x, y);
      if (a < 0.03f || a > 0.97f || b < 0.1f || b > 0.9f) c = pal.gold.Dither(0.6f, x, y);
      const float slot = (a - 0.06f) / 0.88f * 3.0f;
      const int k = static_cast<int>(std::floor(slot));
      // Same glyph-cell layout as the gate's board, with kWords read from the right.
      if (k >= 0 && k < 3 && kit::GlyphCoverage(kWords[2 - k], Frac(slot) * 1.15f - 0.075f, b * 1.25f - 0.12f) > 0.45f) c = pal.gold.At(5);
      art.image.at(U(x), U(y)) = c;
    }
  return art;
}

// A 1×1 cage floor with straw, and bars along the far sides (along X at y = 0.1 and along Y at x =
// 0.9). Each side has five bars and two rails.
Art CageBackArt() {
  const DemoPalette& pal = Palette();
  return PaintFootprint(1, 1, 70, [&](Painter& p) {
    // A floor of planks with straw, then the bars along the far sides.
    Box(p, {0.08f, 0.08f, 0}, {0.84f, 0.84f, 3.0f}, 1, [&](int side, float a, float b, int x, int y) {
      // About 30% of the floor's top, hashed in 1/30 cells, is straw.
      if (side == 2 && Hash01(U(a * 30.0f), U(b * 30.0f), 751) < 0.3f) return pal.thatch.At(9);
      return Wood(side, 0.6f, x, y);
    });
    auto bars = [&](Vec3 from, Vec3 along, int id) {
      for (int k = 0; k <= 4; ++k) {
        const Vec3 at = from + along * (static_cast<float>(k) / 4.0f);
        Box(p, at + Vec3{-0.02f, -0.02f, 0}, {0.04f, 0.04f, 50.0f}, id, [&](int side, float, float b, int x, int y) {
          return pal.thatch.Dither((side == 0 ? 0.7f : 0.45f) - (Frac(b * 4.0f) < 0.06f ? 0.2f : 0.0f), x, y);
        });
      }
      for (float z : {6.0f, 46.0f})
        p.Face(from + Vec3{0, 0, z}, along, {0, 0, 3.0f}, id + 3, [&](float, float, int x, int y) { return pal.darkWood.Dither(0.5f, x, y); });
    };
    bars({0.1f, 0.1f, 0}, {0.8f, 0, 0}, 2);
    bars({0.9f, 0.1f, 0}, {0, 0.8f, 0}, 6);
  });
}

// Draws the near sides of the cage: bars along Y at x = 0.1, and along X at y = 0.9, where the
// locked door is. Six roof poles go on top, alternating ids 12 and 13.
Art CageFrontArt() {
  const DemoPalette& pal = Palette();
  // Footprint (x, y) to (x, y + 1): the cage on its first cell, drawn from
  // the second.
  return PaintFootprint(1, 2, 80, [&](Painter& p) {
    auto bars = [&](Vec3 from, Vec3 along, int id, bool door) {
      for (int k = 0; k <= 4; ++k) {
        const Vec3 at = from + along * (static_cast<float>(k) / 4.0f);
        Box(p, at + Vec3{-0.02f, -0.02f, 0}, {0.04f, 0.04f, 50.0f}, id, [&](int side, float, float b, int x, int y) {
          return pal.thatch.Dither((side == 0 ? 0.75f : 0.5f) - (Frac(b * 4.0f) < 0.06f ? 0.2f : 0.0f), x, y);
        });
      }
      for (float z : {6.0f, 46.0f})
        p.Face(from + Vec3{0, 0, z}, along, {0, 0, 3.0f}, id + 3, [&](float, float, int x, int y) { return pal.darkWood.Dither(0.6f, x, y); });
      if (door) {
        // A chain and a padlock on the door's bars.
        const Vec3 lock = from + along * 0.5f + Vec3{0, 0, 26};
        const int lx = static_cast<int>(p.ScreenX(lock)), ly = static_cast<int>(p.ScreenY(lock));
        // A padlock 5 px wide: its top two rows are the shackle, and its body is darker on the
        // left.
        for (int y = -2; y <= 3; ++y)
          for (int x = -2; x <= 2; ++x) p.Set(lx + x, ly + y, y < 0 ? pal.stone.At(6) : pal.stone.At(x < 0 ? 11 : 7), id + 4);
      }
    };
    bars({0.1f, 0.1f, 0}, {0, 0.8f, 0}, 1, false);
    bars({0.1f, 0.9f, 0}, {0.8f, 0, 0}, 6, true);
    // The roof: poles lashed across the top.
    for (int k = 0; k < 6; ++k)
      Box(p, {0.04f, 0.06f + 0.16f * static_cast<float>(k), 50.0f}, {0.92f, 0.1f, 3.0f}, 12 + k % 2, [&](int side, float, float, int x, int y) {
        return pal.thatch.Dither(side == 0 ? 0.7f : side == 1 ? 0.45f : 0.85f, x, y);
      });
  });
}

}  // namespace velqara::demo
