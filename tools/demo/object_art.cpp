// Houses, trees and props: the things that stand on the map.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "demo/village_art.h"

namespace velqara::demo {
namespace {

// Paints isometric sprites for houses, trees and small props. Each public builder makes a Painter
// canvas, paints flat faces, shaded balls, cylinders or single pixels through small per-pixel
// shaders that return palette indexes, outlines the result and crops it around an anchor 16 pixels
// above a grid point of the footprint. Shaders return 0 for pixels they leave out, such as outside
// the gable's triangle. Random choices come from an Rng seeded with the design's or caller's seed,
// and pixel grain comes from Hash01 and LatticeNoise on that seed and the pixel position.
constexpr float kPi = std::numbers::pi_v<float>;

// Fraction measured from the floor, so Frac(-0.25) is 0.75 and not -0.25; stripes and joints built
// on it keep the same spacing on both sides of zero.
float Frac(float v) { return v - std::floor(v); }

// Light comes from the upper left, a little toward the viewer.
struct Light {
  // The vector is nearly unit length (0.3025 + 0.36 + 0.3364 is about 0.999), so its dot product
  // with a unit normal stays within -1..1.
  float x = -0.55f, y = -0.60f, z = 0.58f;
};

// --------------------------------------------------------------- houses

struct WallFace {
  float length;    // cells
  float light;     // brightness of the plaster
  // When set, WallPixel paints a door centred doorAt cells along the face and leaves that bay
  // without a window.
  bool door;
  float doorAt;    // cells along the face
};

// Colour of one wall pixel, `along` cells from the face's start and z pixels above the ground. The
// tests run door, foundation, then plank or plaster body, and the first match returns, so the door
// covers the foundation course and windows cover the boards or plaster.
u8 WallPixel(const HouseDesign& d, const WallFace& f, float along, float z, int x, int y) {
  const DemoPalette& pal = Palette();
  const float h = static_cast<float>(d.wallHeight);
  // The door: a double door of planks in a dark frame, under a lintel.
  if (f.door) {
    // The door is 2 × 0.27 = 0.54 cells wide, with a 0.05-cell frame on each side, and 31 pixels
    // high with the lintel above 28.
    const float half = 0.27f;
    const float off = along - f.doorAt;
    if (std::fabs(off) < half + 0.05f && z < 31.0f) {
      // Frame posts are where |off| lies between 0.27 and 0.32; the lintel uses the darker shade
      // 4.
      if (std::fabs(off) > half || z > 28.0f) return pal.darkWood.At(z > 28.0f ? 4 : 3);
      if (std::fabs(off) < 0.018f) return pal.darkWood.At(1);
      // Nine planks per cell across both leaves: at the seam, off = 0 gives Frac(2.43) = 0.43,
      // inside a plank, while values below 0.15 are drawn as a groove.
      const float plank = Frac((off + half) * 9.0f);
      float tone = f.light * 0.8f + (plank < 0.15f ? -0.18f : 0.0f);
      if (std::fabs(z - 9.0f) < 1.0f || std::fabs(z - 21.0f) < 1.0f) tone -= 0.2f;  // battens
      // Ring handles sit 0.07 cells either side of the seam, about 15 pixels up.
      if (std::fabs(std::fabs(off) - 0.07f) < 0.02f && std::fabs(z - 15.0f) < 1.2f) return pal.stone.At(12);  // rings
      return pal.wood.Dither(tone, x, y);
    }
  }
  // The foundation: a course of dressed stone.
  if (z < 5.0f) {
    // Three blocks per cell; the lower course, below z = 2.5, is shifted half a block so the
    // joints stagger.
    const float block = Frac(along * 3.0f + (z < 2.5f ? 0.5f : 0.0f));
    float tone = f.light * 0.85f;
    // Vertical joints where block < 0.06, and a horizontal joint from z = 2 to 3; the top pixel
    // row is lightened as a cap.
    if (block < 0.06f || std::fabs(z - 2.5f) < 0.5f) tone -= 0.25f;
    if (z > 4.0f) tone += 0.15f;
    return pal.stone.Dither(tone, x, y);
  }
  if (d.wall == WallKind::Planks) {
    // Planks are 5 pixels high and start on the foundation: z = 17 gives 12 / 5 = 2.4, so plank 2
    // with plankZ 0.4.
    const float plankZ = Frac((z - 5.0f) / 5.0f);
    const int plank = static_cast<int>((z - 5.0f) / 5.0f);
    // Corner posts 0.07 cells wide at each end of the face.
    if (along < 0.07f || along > f.length - 0.07f) return pal.darkWood.Dither(f.light * 0.9f, x, y);
    // Each plank and each third of a cell gets its own tone, varying by ±0.06.
    float tone = f.light * 0.85f + 0.12f * (Hash01(d.seed, static_cast<u32>(plank), static_cast<u32>(along * 3.0f)) - 0.5f);
    if (plankZ < 0.2f) tone -= 0.22f;
    if (z > h - 9.0f) tone -= 0.14f;  // under the eaves
    tone += 0.05f * (Hash01(static_cast<u32>(x), static_cast<u32>(y), d.seed) - 0.5f);
    // Shuttered windows between the posts.
    const float bay = along - std::floor(along);
    // The door's bay is skipped when its centre lies within 0.8 cells of this column.
    const bool inDoorBay = f.door && std::fabs(along - f.doorAt) < 0.8f;
    // Shutters fill bays from 0.32 to 0.68 across and 12 pixels upward from 45% of the wall
    // height; with wallHeight 40 that is z 18 to 30. Bays within half a cell of either end get
    // none.
    if (!inDoorBay && along > 0.5f && along < f.length - 0.5f && bay > 0.32f && bay < 0.68f && z > h * 0.45f && z < h * 0.45f + 12.0f) {
      if (bay < 0.36f || bay > 0.64f || z < h * 0.45f + 1.5f || z > h * 0.45f + 10.5f) return pal.darkWood.At(3);
      // Every fourth pixel row is lighter, drawing the shutter slats.
      return pal.outline.At(((static_cast<int>(z) & 3) == 0) ? 3 : 1);
    }
    return pal.wood.Dither(tone, x, y);
  }
  // Plaster in a frame of dark timber.
  if (along < 0.09f || along > f.length - 0.09f) return pal.darkWood.Dither(0.35f + f.light * 0.6f, x, y);
  const float nearestPost = std::round(along);
  // Posts stand at each whole cell; the bounds keep the end posts, already painted above, from
  // being tested again.
  if (std::fabs(along - nearestPost) < 0.045f && nearestPost > 0.0f && nearestPost < f.length)
    return pal.darkWood.Dither(0.3f + f.light * 0.6f, x, y);
  if (z > h - 4.0f) return pal.darkWood.Dither(0.3f + f.light * 0.55f, x, y);
  // Middle beam at 40% of the height: h = 40 gives 16, painted from 14.4 to 17.6.
  const float midBeam = std::round(h * 0.40f);
  if (std::fabs(z - midBeam) < 1.6f) return pal.darkWood.Dither(0.3f + f.light * 0.55f, x, y);
  // Lattice windows in the bays without the door.
  const float bayStart = std::floor(along);
  const float inBay = along - bayStart;
  // A bay counts as the door's when its centre lies within 0.75 cells of doorAt.
  const bool doorBay = f.door && std::fabs(bayStart + 0.5f - f.doorAt) < 0.75f;
  // Windows start 5 pixels above the beam and end 17 above it or 8 below the top, whichever is
  // lower: h = 40 gives 21 and min(32, 33) = 32.
  const float wz0 = midBeam + 5.0f, wz1 = std::min(h - 8.0f, midBeam + 17.0f);
  if (!doorBay && inBay > 0.28f && inBay < 0.72f && z > wz0 && z < wz1) {
    if (inBay < 0.32f || inBay > 0.68f || z < wz0 + 1.5f || z > wz1 - 1.5f) return pal.darkWood.At(3);
    // The pane spans (0.68 − 0.32) × 64, about 23 columns; every fourth column and row is a
    // lattice bar.
    const int gx = static_cast<int>((inBay - 0.32f) * 64.0f), gz = static_cast<int>(z - wz0);
    if (gx % 4 == 0 || gz % 4 == 0) return pal.wood.At(7);
    return pal.outline.At(1);
  }
  // The plaster is mottled by ±0.03 of smooth noise, then darkened under the eaves and near the
  // ground.
  float tone = f.light + 0.06f * (LatticeNoise(along * 6.0f, z / 6.0f, 64, d.seed, d.seed) - 0.5f);
  if (z > h - 11.0f) tone -= 0.16f;  // the eaves' shadow
  if (z < 8.0f) tone -= 0.06f;      // splashes near the ground
  return pal.plaster.Dither(tone, x, y);
}

// lengthCells and slopePixels turn a and b into cells along the ridge and pixels down the slope,
// so bands keep their size on any roof; light is the slope's base brightness.
u8 RoofPixel(const HouseDesign& d, float a, float b, float lengthCells, float slopePixels, float light, int x, int y) {
  // a runs along the ridge (0..1), b from the ridge down to the eave (0..1).
  const DemoPalette& pal = Palette();
  const float along = a * lengthCells;
  const float down = b * slopePixels;
  if (d.roof == RoofKind::Thatch) {
    // Thatch lies in rows 9 pixels deep, each drawn darker in its lowest 18%.
    const float band = Frac(down / 9.0f);
    // Each 1/36-cell strip of each row gets a tone off by up to ±0.09, giving straw bundles.
    float tone = light + 0.18f * (Hash01(d.seed, static_cast<u32>(along * 36.0f), static_cast<u32>(down / 9.0f)) - 0.5f);
    tone += 0.10f * (Hash01(static_cast<u32>(x), static_cast<u32>(y), 41) - 0.5f);
    if (band > 0.82f) tone -= 0.2f;
    if (down < 4.0f) tone -= 0.12f;  // the ridge's binding
    // Within 3 pixels of the eave, columns whose hash falls below 0.45 return 0 and are left out.
    if (slopePixels - down < 3.0f && Hash01(static_cast<u32>(x), 5) < 0.45f) return 0;  // a ragged eave
    return pal.thatch.Dither(tone, x, y);
  }
  // Any roof that is neither thatch nor clay uses the roofTile ramp.
  const Ramp& ramp = d.roof == RoofKind::Clay ? pal.roofRed : pal.roofTile;
  // Ridge cap 4 pixels deep at 60% brightness, with its top 1.5 pixels lightened by 0.25.
  if (down < 4.0f) return ramp.Dither(light * 0.6f + (down < 1.5f ? 0.25f : 0.0f), x, y);  // the ridge cap
  const float channel = Frac(along / 0.14f);
  // Channels are 0.14 cells wide; the cosine adds +0.16 at a channel's edge and −0.16 at its
  // middle, giving rounded tiles.
  float tone = light + 0.16f * std::cos(2.0f * kPi * channel);
  // Tile courses are 5 pixels deep below the cap, darkened in their last 22%.
  const float course = Frac((down - 4.0f) / 5.0f);
  if (course > 0.78f) tone -= 0.16f;
  if (slopePixels - down < 3.0f) tone += 0.12f;  // tile ends along the eave
  tone += 0.05f * (Hash01(static_cast<u32>(x), static_cast<u32>(y), d.seed) - 0.5f);
  return ramp.Dither(tone, x, y);
}

}  // namespace

// The ridge runs along the longer-drawn axis given by ridgeAlongX, which decides the roof's span,
// which wall carries the gable and which slopes face the viewer. Faces are painted from the back
// slope forward, then the outline, then the lantern.
Art HouseArt(const HouseDesign& d) {
  const DemoPalette& pal = Palette();
  const float w = static_cast<float>(d.w), dep = static_cast<float>(d.d), h = static_cast<float>(d.wallHeight);
  // Span and run swap with the ridge's direction.
  const float span = d.ridgeAlongX ? dep : w;       // across the ridge
  const float run = d.ridgeAlongX ? w : dep;        // along the ridge
  const float slope = 21.0f;                        // pixels of rise per cell across
  // Rise is half the span times 21 pixels: w = 3, d = 2 with the ridge along x gives span 2 and
  // rise 21.
  const float rise = span * 0.5f * slope;
  const float over = 0.22f, overEnd = 0.16f;        // eaves beyond the walls, in cells
  // The eaves overhang 0.22 cells and continue the slope down 0.22 × 21 = 4.62 pixels below the
  // wall top.
  const float eaveZ = h - over * slope;
  const int margin = 24;
  // w = 3, d = 2 gives a canvas 32 × 5 + 48 = 208 pixels wide; the height adds the wall height and
  // the rise.
  const int width = static_cast<int>(32.0f * (w + dep)) + 2 * margin;
  const int height = static_cast<int>(16.0f * (w + dep) + h + rise) + 2 * margin + 16;
  // The origin's y leaves 16 pixels per cell of w plus the wall and roof height above it.
  const float ox = static_cast<float>(margin), oy = static_cast<float>(margin) + 16.0f * w + h + rise + 8.0f;
  Painter p(width, height, ox, oy);

  // Length of a slope in pixels: the horizontal run in cells and the rise turned to cells at 32
  // pixels each, combined and scaled back by 32. RoofPixel measures its bands against it.
  const float slopeLen = std::hypot(span * 0.5f + over, (rise + over * slope) / 32.0f) * 32.0f;  // pixels down a slope, roughly
  // The left face is brighter than the right, as the light comes from the upper left.
  const float leftLight = 0.70f, rightLight = 0.46f;
  // doorAt is a fraction of the face, turned here into cells; only one face gets the door.
  const WallFace left{dep, leftLight, d.doorOnLeft, d.doorAt * dep};
  const WallFace right{w, rightLight, !d.doorOnLeft, d.doorAt * w};

  // The back slope, seen over the ridge when the roof is low enough.
  if (d.ridgeAlongX) {
    // The back slope starts at eave height on the far side, and 1 − b keeps RoofPixel's b running
    // from ridge to eave.
    p.Face({-overEnd, -over, eaveZ}, {w + 2 * overEnd, 0, 0}, {0, dep * 0.5f + over, rise + over * slope}, 1,
           [&](float a, float b, int x, int y) { return RoofPixel(d, a, 1.0f - b, run + 2 * overEnd, slopeLen, 0.62f, x, y); });
  } else {
    p.Face({w + over, -overEnd, eaveZ}, {0, dep + 2 * overEnd, 0}, {-(w * 0.5f + over), 0, rise + over * slope}, 1,
           [&](float a, float b, int x, int y) { return RoofPixel(d, a, 1.0f - b, run + 2 * overEnd, slopeLen, 0.56f, x, y); });
  }
  // The two walls facing the viewer, with the gable above one of them.
  p.Face({0, 0, 0}, {0, dep, 0}, {0, 0, h}, 2,
         [&](float a, float b, int x, int y) { return WallPixel(d, left, a * dep, b * h, x, y); });
  // The right wall starts at y = dep and runs along x.
  p.Face({0, dep, 0}, {w, 0, 0}, {0, 0, h}, 3,
         [&](float a, float b, int x, int y) { return WallPixel(d, right, a * w, b * h, x, y); });
  // a runs across the gable face, b from the wall top up to the ridge.
  auto gable = [&](float a, float b, float length, float light, int x, int y) -> u8 {
    // Pixels outside the triangle are left out: at a = 0.25 the gable reaches b = 0.5, at a = 0.5
    // the full rise.
    if (b > 1.0f - std::fabs(2.0f * a - 1.0f)) return 0;
    const float z = h + b * rise;
    // Plank walls and thatched roofs get boarded gables; plaster houses get plaster with a vent.
    if (d.wall == WallKind::Planks || d.roof == RoofKind::Thatch) {
      const float tone = light * 0.8f + (Frac(a * length * 5.0f) < 0.12f ? -0.2f : 0.0f);
      return pal.wood.Dither(tone, x, y);
    }
    // A round vent in the gable.
    const float vx = (a - 0.5f) * length * 32.0f, vz = z - (h + rise * 0.38f);
    if (vx * vx + vz * vz * 1.6f < 20.0f) return pal.outline.At(1);
    return pal.plaster.Dither(light - 0.05f, x, y);
  };
  // The gable stands over the wall at the ridge's end: the left face when the ridge runs along x,
  // the right face otherwise.
  if (d.ridgeAlongX) {
    p.Face({0, 0, h}, {0, dep, 0}, {0, 0, rise}, 2, [&](float a, float b, int x, int y) { return gable(a, b, dep, leftLight, x, y); });
  } else {
    p.Face({0, dep, h}, {w, 0, 0}, {0, 0, rise}, 3, [&](float a, float b, int x, int y) { return gable(a, b, w, rightLight, x, y); });
  }
  // The front slope, its eave board and the board along its end.
  if (d.ridgeAlongX) {
    // The front slope runs from the ridge toward the viewer and past the wall by the overhang.
    p.Face({-overEnd, dep * 0.5f, h + rise}, {w + 2 * overEnd, 0, 0}, {0, dep * 0.5f + over, -(rise + over * slope)}, 4,
           [&](float a, float b, int x, int y) { return RoofPixel(d, a, b, run + 2 * overEnd, slopeLen, 0.50f, x, y); });
    // A 3-pixel board along the front slope's lower edge at eave height.
    p.Face({-overEnd, dep + over, eaveZ}, {w + 2 * overEnd, 0, 0}, {0, 0, -3}, 5,
           [&](float, float, int, int) { return pal.darkWood.At(3); });
    // Boards along both ends of the slope, from the ridge down to the eave, 3 pixels deep.
    for (float side : {-1.0f, 1.0f}) {
      const Vec3 top{-overEnd, dep * 0.5f, h + rise};
      const Vec3 dir{0, side * (dep * 0.5f + over), -(rise + over * slope)};
      p.Face(top, dir, {0, 0, -3}, 6, [&](float, float, int, int) { return pal.darkWood.At(4); });
    }
  } else {
    p.Face({w * 0.5f, -overEnd, h + rise}, {0, dep + 2 * overEnd, 0}, {-(w * 0.5f + over), 0, -(rise + over * slope)}, 4,
           [&](float a, float b, int x, int y) { return RoofPixel(d, a, b, run + 2 * overEnd, slopeLen, 0.74f, x, y); });
    p.Face({-over, -overEnd, eaveZ}, {0, dep + 2 * overEnd, 0}, {0, 0, -3}, 5,
           [&](float, float, int, int) { return pal.darkWood.At(4); });
    for (float side : {-1.0f, 1.0f}) {
      const Vec3 top{w * 0.5f, dep + overEnd, h + rise};
      const Vec3 dir{side * (w * 0.5f + over), 0, -(rise + over * slope)};
      p.Face(top, dir, {0, 0, -3}, 6, [&](float, float, int, int) { return pal.darkWood.At(3); });
    }
  }
  // The lantern comes after the outline, so it is not outlined.
  p.Outline(2);
  // A red lantern by the door, drawn after the outline so that it keeps its glow.
  if (d.lantern) {
    // 0.36 cells beside the door, divided by the face's length to stay a fraction like doorAt.
    const float along = d.doorAt + 0.36f / (d.doorOnLeft ? dep : w);
    const Vec3 at = d.doorOnLeft ? Vec3{0, along * dep, h - 9} : Vec3{along * w, dep, h - 9};
    // The lantern hangs 9 pixels below the wall top, moved 3 pixels out from the wall.
    const int cx = static_cast<int>(p.ScreenX(at)) + (d.doorOnLeft ? -3 : 3), cy = static_cast<int>(p.ScreenY(at));
    for (int yy = -3; yy <= 4; ++yy)
      for (int xx = -3; xx <= 3; ++xx) {
        // An ellipse about 3.2 pixels wide on each side and 4 high, centred half a pixel down.
        const float e = (xx * xx) / 10.0f + (yy - 0.5f) * (yy - 0.5f) / 16.0f;
        if (e > 1.0f) continue;
        // The rim (e > 0.7) is red; the upper-left quarter takes windowGlow as a highlight.
        u8 c = e > 0.7f ? pal.roofRed.At(3) : (xx < 0 && yy < 1 ? pal.windowGlow : pal.lantern);
        // The top and bottom rows are drawn as dark caps.
        if (yy == -3 || yy == 4) c = pal.darkWood.At(1);
        p.Set(cx + xx, cy + yy, c, 9);
      }
    // A 5-pixel hanger line above the lantern.
    for (int yy = -8; yy < -3; ++yy) p.Set(cx, cy + yy, pal.darkWood.At(1), 9);
  }
  // The footprint's front cell is (0, d - 1): its anchor lies 16 pixels above
  // its left corner, the grid point (0, d - 1).
  return Crop(p.image(), static_cast<i32>(std::lround(p.ScreenX({0, dep - 1, 0}))),
              static_cast<i32>(std::lround(p.ScreenY({0, dep - 1, 0})) - 16));
}

// ---------------------------------------------------------------- trees

namespace {

struct Ball {
  // r is the ball's radius in pixels.
  float x, y, z, r;  // screen offsets from the canopy's centre; z toward the viewer
};

// A canopy of overlapping balls, lit from the upper left, with leaf clumps.
void DrawCanopy(Painter& p, int cx, int cy, const std::vector<Ball>& balls, const Ramp& ramp, u32 seed, int faceId,
                float dots) {
  const DemoPalette& pal = Palette();
  const Light light;
  float reach = 0;
  // The half-size of the square to scan is the farthest ball edge from the centre, on either axis.
  for (const Ball& b : balls) reach = std::max(reach, std::max(std::fabs(b.x), std::fabs(b.y)) + b.r);
  const int n = static_cast<int>(reach) + 2;
  for (int y = -n; y <= n; ++y)
    for (int x = -n; x <= n; ++x) {
      // For each pixel, the ball whose surface is nearest the viewer (largest z) gives the colour
      // and normal.
      float bestZ = -1e9f;
      float nx = 0, ny = 0, nz = 0;
      for (const Ball& b : balls) {
        const float dx = static_cast<float>(x) + 0.5f - b.x, dy = static_cast<float>(y) + 0.5f - b.y;
        // A ragged rim: the radius wobbles with the angle.
        const float ang = std::atan2(dy, dx);
        // The radius wobbles by up to ±13% in 7 and 13 lobes, with phases taken from the ball's
        // position so neighbouring balls differ.
        const float r = b.r * (1.0f + 0.08f * std::sin(ang * 7.0f + b.x) + 0.05f * std::sin(ang * 13.0f + b.y));
        const float d2 = dx * dx + dy * dy;
        if (d2 >= r * r) continue;
        // dz is the height of the sphere's surface above the ball's centre at this pixel.
        const float dz = std::sqrt(r * r - d2);
        if (b.z + dz > bestZ) {
          bestZ = b.z + dz;
          nx = dx / r;
          ny = dy / r;
          nz = dz / r;
        }
      }
      // No ball covers the pixel, so it stays unpainted.
      if (bestZ < -1e8f) continue;
      // Lambert shading, clamped at 0 so surfaces turned from the light are not made darker than
      // ambient.
      const float diffuse = std::max(0.0f, nx * light.x + ny * light.y + nz * light.z);
      const float clump = LatticeNoise(static_cast<float>(x + 400) / 3.5f, static_cast<float>(y + 400) / 3.5f, 4096, seed, seed);
      // Tone is 0.12 ambient plus up to 0.80 diffuse, with ±0.21 from leaf clumps; deep gaps in
      // the noise, below 0.22, go 0.18 darker.
      float tone = 0.12f + 0.80f * diffuse + 0.42f * (clump - 0.5f);
      if (clump < 0.22f) tone -= 0.18f;
      const int px = cx + x, py = cy + y;
      u8 c = ramp.Dither(tone, px, py);
      // dots is the share of pixels turned into flowers: white in light, a middle shade of the
      // ramp in shadow.
      if (dots > 0 && Hash01(seed, static_cast<u32>(x + 100), static_cast<u32>(y + 100)) < dots)
        c = diffuse > 0.45f ? pal.flowerWhite : ramp.At(ramp.count / 2 + 1);
      p.Set(px, py, c, faceId);
    }
}

// Fills a trunk `height` rows up from (bx, by), its half-width tapering linearly from baseHalf to
// topHalf.
void DrawTrunk(Painter& p, int bx, int by, int height, float baseHalf, float topHalf, u32 seed) {
  const DemoPalette& pal = Palette();
  for (int y = 0; y <= height; ++y) {
    const float k = static_cast<float>(y) / static_cast<float>(height);
    float half = baseHalf + (topHalf - baseHalf) * k;
    // Roots widen the three bottom rows by 2.7, 1.8 and 0.9 pixels.
    if (y < 3) half += static_cast<float>(3 - y) * 0.9f;  // roots
    for (int x = static_cast<int>(-half - 0.5f); x <= static_cast<int>(half + 0.5f); ++x) {
      // across goes from 0 at the left edge to about 1 at the right, so tone falls from 0.70 to
      // 0.15, before the final × 0.8.
      const float across = (static_cast<float>(x) + half) / (2.0f * half + 0.001f);
      float tone = 0.70f - 0.55f * across;
      // Bark: one in five column and three-row blocks is darker.
      if (Hash01(seed, static_cast<u32>(x + 20), static_cast<u32>(y / 3)) < 0.2f) tone -= 0.2f;  // bark
      p.Set(bx + x, by - y, pal.wood.Dither(tone * 0.8f, bx + x, by - y), 1);
    }
  }
}

}  // namespace

Art TreeArt(TreeKind kind, u32 seed) {
  const DemoPalette& pal = Palette();
  // The generator is seeded from both the seed and the kind.
  Rng rng(Hash(seed, static_cast<u32>(kind), 0x7EE));
  const int width = 112, height = 168;
  // Grid origin such that the cell's centre (0.5, 0.5) stands at (56, 150).
  Painter p(width, height, 56.0f - 32.0f, 150.0f);
  // The cell's centre on screen, where trunks stand.
  const int bx = 56, by = 150;
  if (kind == TreeKind::Pine) {
    // The trunk is drawn 6 pixels taller than the gap under the first tier, so it reaches into the
    // foliage.
    const int trunk = 12 + rng.Range(0, 4);
    DrawTrunk(p, bx, by, trunk + 6, 3.5f, 2.5f, seed);
    const int tiers = 4;
    const float baseHalf = 24.0f + static_cast<float>(rng.Range(0, 5));
    const float tierHeight = 22.0f + static_cast<float>(rng.Range(0, 4));
    // The first tier's lower edge sits at the top of the bare trunk.
    float bottom = static_cast<float>(by - trunk);
    for (int t = 0; t < tiers; ++t) {
      // Each tier is 20% narrower: baseHalf 24 gives 24, 19.2, 14.4 and 9.6.
      const float half = baseHalf * (1.0f - 0.2f * static_cast<float>(t));
      // Tiers also get 8% shorter each; the last gets 8 more pixels for a pointed tip.
      const float top = bottom - tierHeight * (1.0f - 0.08f * static_cast<float>(t)) - (t == tiers - 1 ? 8.0f : 0.0f);
      // Rows run 3 pixels past the lower edge to leave room for the skirt's points.
      for (int y = static_cast<int>(top); y <= static_cast<int>(bottom) + 3; ++y) {
        const float k = (static_cast<float>(y) - top) / (bottom - top);  // 0 at the tip
        // min caps the width at `half`, so rows below the lower edge keep the full width.
        const float rowHalf = half * std::min(1.0f, k);
        for (int x = static_cast<int>(-rowHalf) - 1; x <= static_cast<int>(rowHalf) + 1; ++x) {
          const float fx = static_cast<float>(x) / (half + 0.001f);
          // The skirt hangs in points: a zigzag under each tier.
          const float skirt = bottom + 2.5f * std::fabs(std::sin(static_cast<float>(x) * 0.55f + static_cast<float>(t)));
          if (static_cast<float>(y) > skirt || std::fabs(static_cast<float>(x)) > rowHalf + 0.5f) continue;
          // Lighter on the left, darker on the right, and darker in the lowest 45% of the tier.
          float tone = 0.62f - 0.55f * fx - 0.28f * std::max(0.0f, k - 0.55f);
          tone += 0.25f * (LatticeNoise(static_cast<float>(x + 200) / 2.5f, static_cast<float>(y + 200) / 2.0f, 4096, seed, seed) - 0.5f);
          // Each tier has its own face id, 2 to 5.
          p.Set(bx + x, y, pal.pine.Dither(tone, bx + x, y), 2 + t);
        }
      }
      // The next tier begins 45% of a tier height below this one's tip, so the tiers overlap.
      bottom = top + tierHeight * 0.45f;
    }
  } else {
    const int trunk = 26 + rng.Range(0, 8);
    DrawTrunk(p, bx, by, trunk + 10, 4.0f, 2.6f, seed);
    // Two branches into the canopy.
    for (int side : {-1, 1}) {
      // Branches climb one pixel per pixel outward, two pixels thick; the left one uses the
      // lighter shade.
      const int len = 8 + rng.Range(0, 4);
      for (int k = 0; k < len; ++k)
        for (int th = 0; th < 2; ++th)
          p.Set(bx + side * (2 + k), by - trunk + 4 - k - th, pal.wood.At(side < 0 ? 5 : 2), 1);
    }
    // Blossom trees get a smaller canopy, 22 instead of 25 pixels, plus a random amount.
    const float radius = (kind == TreeKind::Blossom ? 22.0f : 25.0f) + static_cast<float>(rng.Range(0, 6));
    std::vector<Ball> balls;
    // A central ball at 72% of the radius, then extra balls around it.
    balls.push_back({0, 0, 0, radius * 0.72f});
    const int extra = 6 + rng.Range(0, 3);
    for (int k = 0; k < extra; ++k) {
      const float ang = rng.Unit() * 2.0f * kPi;
      const float dist = radius * (0.35f + 0.3f * rng.Unit());
      // Extra balls lie 35–65% of the radius out, squashed to 70% vertically and lifted 2 pixels.
      // Their z runs from −0.15 to +0.25 of the radius and their radii from 42% to 58%.
      balls.push_back({std::cos(ang) * dist, std::sin(ang) * dist * 0.7f - 2.0f, rng.Unit() * radius * 0.4f - radius * 0.15f,
                       radius * (0.42f + 0.16f * rng.Unit())});
    }
    // The canopy's centre sits 55% of the radius above the trunk's top.
    const int cy = by - trunk - static_cast<int>(radius * 0.55f);
    DrawCanopy(p, bx, cy, balls, kind == TreeKind::Blossom ? pal.blossom : pal.leaves, seed, 5,
               kind == TreeKind::Blossom ? 0.05f : 0.0f);
  }
  p.Outline(1);
  // As for houses, the anchor is 16 pixels above the grid point (0, 0).
  return Crop(p.image(), static_cast<i32>(std::lround(p.ScreenX({0, 0, 0}))), static_cast<i32>(std::lround(p.ScreenY({0, 0, 0})) - 16));
}

// ---------------------------------------------------------------- props

namespace {

// An upright cylinder standing on (bx, by): `side(angle01, z)` shades its wall
// (angle01 0 at the left edge, 1 at the right), `top(dx, dy)` its top.
void DrawCylinder(Painter& p, int bx, int by, float rx, float height, int faceId,
                  const std::function<u8(float, float, int, int)>& side, const std::function<u8(float, float, int, int)>& top) {
  // The rim ellipse is half as tall as it is wide, matching the 2:1 ground.
  const float ry = rx * 0.5f;
  for (int x = static_cast<int>(-rx); x <= static_cast<int>(rx); ++x) {
    // fx is the column's centre as a fraction of the radius; columns past the rim are skipped.
    const float fx = (static_cast<float>(x) + 0.5f) / rx;
    if (std::fabs(fx) > 1.0f) continue;
    // e is the ellipse's half-height in this column: rx = 22 gives e of about 11 near the centre.
    const float e = ry * std::sqrt(1.0f - fx * fx);
    // Rows run from the top ellipse's upper edge, height + e above the base, to the base rim's
    // lower edge.
    for (int y = static_cast<int>(std::floor(-height - e)); y <= static_cast<int>(std::ceil(e)); ++y) {
      const float fy = static_cast<float>(y) + 0.5f;
      if (fy > e) continue;
      // Rows below the top ellipse's lower edge are wall; the rows above, within the top ellipse,
      // are the lid.
      if (fy >= -height + e) {  // on the wall
        // z = e − fy runs from 0 on the base rim to `height` at the lid's front edge.
        p.Set(bx + x, by + y, side((fx + 1.0f) * 0.5f, -fy + e, bx + x, by + y), faceId);
      } else if (fy >= -height - e) {  // on the top
        // The lid gets dx = fx and dy from about −1 to 1, and the id faceId + 1, so callers set
        // aside two ids per cylinder.
        p.Set(bx + x, by + y, top(fx, (fy + height) / ry, bx + x, by + y), faceId + 1);
      }
    }
  }
}

}  // namespace

Art PropArt(PropKind kind, u32 seed) {
  const DemoPalette& pal = Palette();
  Rng rng(Hash(seed, static_cast<u32>(kind), 0x960));
  // A 96 × 112 canvas with the cell's centre at (48, 96), placed as in TreeArt.
  Painter p(96, 112, 48.0f - 32.0f, 96.0f);
  const int bx = 48, by = 96;  // the cell's centre
  switch (kind) {
    case PropKind::Well: {
      // A 22-pixel radius gives an 11-pixel-deep rim ellipse; the wall is 16 pixels high.
      const float rx = 22.0f, h = 16.0f;
      DrawCylinder(
          p, bx, by, rx, h, 1,
          [&](float a, float z, int x, int y) {
            const int course = static_cast<int>(z / 4.0f);
            // Courses are 4 pixels deep with 7 blocks across the visible side, and odd courses are
            // offset by half a block.
            const float joint = Frac(a * 7.0f + (course % 2 ? 0.5f : 0.0f));
            float tone = 0.78f - 0.55f * a;
            if (joint < 0.08f || Frac(z / 4.0f) < 0.2f) tone -= 0.25f;
            return pal.stone.Dither(tone, x, y);
          },
          [&](float dx, float dy, int x, int y) {
            const float r2 = dx * dx + dy * dy;
            // Water fills r² < 0.45 and a stone lip runs to 0.55; the rest is the wall's top.
            if (r2 < 0.55f) return r2 < 0.45f ? pal.water.Dither(0.12f + 0.1f * dy, x, y) : pal.stone.At(3);
            return pal.stone.Dither(0.8f - 0.3f * dx, x, y);
          });
      // Two posts and a crossbar with a rope and a bucket.
      for (int side : {-1, 1}) {
        // Posts stand 17 pixels either side, 3 pixels wide with shades 8, 5 and 2, from 8 to 47
        // pixels above the base.
        const int px = bx + side * 17;
        for (int y = by - 8; y > by - 48; --y)
          for (int x = 0; x < 3; ++x) p.Set(px + x - 1, y, pal.wood.At(x == 0 ? 8 : (x == 1 ? 5 : 2)), 3);
      }
      // A crossbar 41 pixels wide, 46 to 48 pixels above the base.
      for (int x = bx - 20; x <= bx + 20; ++x)
        for (int y = 0; y < 3; ++y) p.Set(x, by - 48 + y, pal.wood.At(y == 0 ? 8 : 4 - y), 4);
      // The rope hangs from 45 to 27 pixels up, with a 7 × 6 bucket below it.
      for (int y = by - 45; y < by - 26; ++y) p.Set(bx, y, pal.sand.At(4), 5);
      for (int y = 0; y < 6; ++y)
        for (int x = -3; x <= 3; ++x) p.Set(bx + x, by - 26 + y, pal.wood.At(x < 0 ? 7 : 4), 6);
      // A little roof over the crossbar.
      for (int y = 0; y < 9; ++y)
        for (int x = -26 + y * 2; x <= 26 - y * 2; ++x) p.Set(bx + x, by - 50 - y, pal.roofTile.Dither(0.55f - 0.02f * static_cast<float>(x), bx + x, by - 50 - y), 7);
      break;
    }
    case PropKind::Barrel: {
      DrawCylinder(
          p, bx, by - 2, 10.0f, 20.0f, 1,
          [&](float a, float z, int x, int y) {
            // Two iron hoops, 2.4 pixels wide, at z = 4 and z = 16.
            if (std::fabs(z - 4.0f) < 1.2f || std::fabs(z - 16.0f) < 1.2f) return pal.darkWood.Dither(0.7f - 0.5f * a, x, y);
            // The sine adds up to 0.15 at mid-height, so the barrel looks bulged.
            float tone = 0.85f - 0.65f * a + 0.15f * std::sin(kPi * (z / 20.0f));
            // Six staves across the visible side.
            if (Frac(a * 6.0f) < 0.12f) tone -= 0.2f;
            return pal.wood.Dither(tone, x, y);
          },
          [&](float dx, float dy, int x, int y) {
            const float r2 = dx * dx + dy * dy;
            // The outer ring of the lid, beyond r² = 0.7, is the dark rim.
            return r2 > 0.7f ? pal.darkWood.At(4) : pal.wood.Dither(0.72f - 0.1f * dx, x, y);
          });
      break;
    }
    case PropKind::Crates: {
      // Crates are 0.42 cells across and 14 pixels tall.
      const float size = 0.42f, hgt = 14.0f;
      // Draws a box's three visible sides, left, right and top, with ids face to face + 2.
      auto box = [&](Vec3 at, float s, float hh, int face) {
        auto planks = [&](float a, float b, float light, int x, int y) {
          float tone = light;
          // A 10% border, a diagonal brace where a ≈ b, and three boards across b.
          if (a < 0.1f || a > 0.9f || b < 0.1f || b > 0.9f) tone -= 0.15f;
          else if (std::fabs(a - b) < 0.08f) tone += 0.08f;  // the brace
          else if (Frac(b * 3.0f) < 0.1f) tone -= 0.1f;
          return pal.wood.Dither(tone, x, y);
        };
        p.Face(at, {0, s, 0}, {0, 0, hh}, face, [&](float a, float b, int x, int y) { return planks(a, b, 0.72f, x, y); });
        p.Face(at + Vec3{0, s, 0}, {s, 0, 0}, {0, 0, hh}, face + 1, [&](float a, float b, int x, int y) { return planks(a, b, 0.45f, x, y); });
        p.Face(at + Vec3{0, 0, hh}, {s, 0, 0}, {0, s, 0}, face + 2, [&](float a, float b, int x, int y) { return planks(a, b, 0.9f, x, y); });
      };
      // Ids 1, 4 and 7 give each box its own three; the third box, 85% size, sits on the first two
      // at z = hgt.
      box({0.12f, 0.45f, 0}, size, hgt, 1);
      box({0.5f, 0.1f, 0}, size, hgt, 4);
      box({0.3f, 0.38f, hgt}, size * 0.85f, hgt * 0.85f, 7);
      break;
    }
    case PropKind::Stall: {
      // Two posts at the back carry the awning, which slopes down toward the
      // customer; under it the counter with the wares on top.
      for (const float y : {0.1f, 0.84f})
        p.Face({0.8f, y, 0}, {0, 0.06f, 0}, {0, 0, 46.0f}, 1,
               [&](float a, float, int x, int yy) { return pal.darkWood.Dither(0.75f - 0.3f * a, x, yy); });
      // The counter spans cw cells along x and cd along y and stands 17 pixels high.
      const float cx = 0.14f, cy = 0.12f, cw = 0.62f, cd = 0.76f, ch = 17.0f;
      p.Face({cx, cy, 0}, {0, cd, 0}, {0, 0, ch}, 2, [&](float a, float b, int x, int y) {
        // The counter's front: planks, and a red cloth hung along its top.
        if (b > 0.62f) return pal.roofRed.Dither(b > 0.92f ? 0.35f : 0.62f - 0.2f * a, x, y);
        // Five planks across the front.
        float tone = 0.7f - 0.15f * a;
        if (Frac(a * 5.0f) < 0.1f) tone -= 0.2f;
        return pal.wood.Dither(tone, x, y);
      });
      // The counter's side along x, darker, with the same cloth above b = 0.62.
      p.Face({cx, cy + cd, 0}, {cw, 0, 0}, {0, 0, ch}, 3,
             [&](float a, float b, int x, int y) { return b > 0.62f ? pal.roofRed.Dither(0.38f, x, y) : pal.wood.Dither(0.42f - 0.1f * a, x, y); });
      p.Face({cx, cy, ch}, {cw, 0, 0}, {0, cd, 0}, 4, [&](float, float b, int x, int y) { return pal.wood.Dither(0.88f - 0.1f * b, x, y); });
      // The wares: jars of medicine and wine, and a bundle of cloth.
      const struct Ware {
        float x, y, r, h;
        bool jar;
        // Picks the ware's ramp, as chosen below.
        int tone;
      } wares[] = {{0.3f, 0.28f, 5.0f, 9.0f, true, 0}, {0.28f, 0.52f, 4.0f, 7.0f, true, 1}, {0.5f, 0.68f, 6.0f, 6.0f, false, 2},
                   {0.32f, 0.76f, 3.5f, 8.0f, true, 3}};
      // Each ware takes two ids, wall and top, starting at 5, so the awning gets the next free id.
      int face = 5;
      for (const Ware& w : wares) {
        // Each ware stands on the counter top at its grid position.
        const int wx = static_cast<int>(std::lround(p.ScreenX({w.x, w.y, ch}))), wy = static_cast<int>(std::lround(p.ScreenY({w.x, w.y, ch})));
        // 0 is roofTile, 1 sand, 2 roofRed, and any other value stone.
        const Ramp& ramp = w.tone == 0 ? pal.roofTile : w.tone == 1 ? pal.sand : w.tone == 2 ? pal.roofRed : pal.stone;
        DrawCylinder(
            p, wx, wy, w.r, w.h, face,
            [&, w](float a, float z, int x, int y) {
              // Jars swell at the belly; the bundle is tied with a cord.
              float tone = 0.85f - 0.6f * a + (w.jar ? 0.12f * std::sin(kPi * z / w.h) : 0.0f);
              // The bundle's cord is a 2-pixel band at half its height.
              if (!w.jar && std::fabs(z - w.h * 0.5f) < 1.0f) return pal.sand.At(6);
              return ramp.Dither(tone, x, y);
            },
            [&](float dx, float, int x, int y) { return w.jar ? pal.darkWood.At(3) : ramp.Dither(0.8f - 0.2f * dx, x, y); });
        // Skip past the wall and top ids this ware used.
        face += 2;
      }
      // The awning: red and white stripes from the back posts' tops down
      // over the counter's front edge.
      p.Face({0.86f, 0.04f, 46.0f}, {0, 0.92f, 0}, {-0.84f, 0, -12.0f}, face, [&](float a, float b, int x, int y) {
        // Seven stripes along the awning, the even ones red.
        const bool red = static_cast<int>(a * 7.0f) % 2 == 0;
        const float tone = 0.8f - 0.25f * b;
        // The last 10% down the slope forms a darker hem.
        if (b > 0.9f) return red ? pal.roofRed.Dither(tone - 0.25f, x, y) : pal.plaster.Dither(tone - 0.3f, x, y);
        return red ? pal.roofRed.Dither(tone, x, y) : pal.plaster.Dither(tone + 0.05f, x, y);
      });
      break;
    }
    case PropKind::Rock:
    case PropKind::Bush: {
      std::vector<Ball> balls;
      const bool rock = kind == PropKind::Rock;
      // Rocks are 9 pixels in radius and bushes 12, plus a random amount.
      const float r = rock ? 9.0f + static_cast<float>(rng.Range(0, 4)) : 12.0f + static_cast<float>(rng.Range(0, 4));
      balls.push_back({0, 0, 0, r});
      // Rocks get 2 extra balls and bushes 4.
      for (int k = 0; k < (rock ? 2 : 4); ++k)
        balls.push_back({(rng.Unit() - 0.5f) * r * 1.2f, (rng.Unit() - 0.3f) * r * 0.5f, rng.Unit() * r * 0.3f, r * (0.55f + 0.2f * rng.Unit())});
      if (rock) {
        // A low heap of balls sunk into the ground, cut off along it.
        DrawCanopy(p, bx, by - static_cast<int>(r * 0.45f), balls, pal.stone, seed, 1, 0.0f);
        // Every pixel from 2 below the base to the canvas's bottom is cleared to 0, cutting the
        // rock off along the ground.
        for (int y = by + 2; y < static_cast<int>(p.image().height); ++y)
          for (int x = 0; x < static_cast<int>(p.image().width); ++x) p.image().at(static_cast<u32>(x), static_cast<u32>(y)) = 0;
      } else {
        // Bushes sit higher, 80% of the radius up, with 3% flower dots.
        DrawCanopy(p, bx, by - static_cast<int>(r * 0.8f), balls, pal.leaves, seed, 1, 0.03f);
      }
      break;
    }
  }
  p.Outline(1);
  // As for trees, the anchor is 16 pixels above the grid point (0, 0).
  return Crop(p.image(), static_cast<i32>(std::lround(p.ScreenX({0, 0, 0}))), static_cast<i32>(std::lround(p.ScreenY({0, 0, 0})) - 16));
}

}  // namespace velqara::demo
