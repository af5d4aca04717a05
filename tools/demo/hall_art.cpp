// The elder's hall's pictures: floors, walls and furniture.
#include "demo/hall_art.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "demo/map_kit.h"

namespace velqara::demo {
namespace {

using kit::Box;
using kit::Cylinder;
using kit::PaintFootprint;

// Pi as a float, so the sine terms below stay in float arithmetic.
constexpr float kPi = std::numbers::pi_v<float>;

// Uses floor rather than truncation, so the result stays in [0, 1) for negative input too:
// Frac(-0.25) is 0.75.
float Frac(float v) { return v - std::floor(v); }
u32 U(int v) { return static_cast<u32>(v); }
// Floors before casting, so a coordinate maps to the index of the band it lies in. For X = 253.7,
// U(X * 2.0f) gives 507, the half-cell square that holds it.
u32 U(float v) { return static_cast<u32>(static_cast<i32>(std::floor(v))); }

}  // namespace

// ----------------------------------------------------------------- floors

IndexedImage FloorTile(int cx, int cy, const std::function<FloorKind(float, float)>& kindAt,
                       const std::function<float(float, float)>& light) {
  // The palette's ramps are fetched once per tile, not once per pixel.
  const DemoPalette& pal = Palette();
  IndexedImage img(kTileWidth, kTileHeight);
  // The callback's t and s are added to the cell's own coordinates, so X and Y are continuous map
  // coordinates. Squares, boards and stones are computed from them, so the patterns carry on
  // across tile edges without restarting.
  ForDiamond([&](int u, int v, float t, float s) {
    const float X = static_cast<float>(cx) + t, Y = static_cast<float>(cy) + s;
    // An empty std::function converts to false, so a caller without daylight gets 0 added to every
    // tone.
    const float lit = light ? light(X, Y) : 0.0f;
    // c keeps 0 only if kindAt returns a kind that none of the three cases handles.
    u8 c = 0;
    // kindAt is asked per pixel, not per cell, so a kind can change mid-tile. The hall's FloorAt
    // turns to boards at gx >= 257.5, so the partition's cells show tiles on one half and boards
    // on the other.
    switch (kindAt(X, Y)) {
      case FloorKind::ClayTiles: {
        // Squares of half a cell, each its own shade, the joints dark; lit
        // along their upper-left edges, worn in the middle.
        const float fx = Frac(X * 2.0f), fy = Frac(Y * 2.0f);
        // These are the indices of the half-cell square. Hashing them gives the square a shade
        // that stays the same on every pixel of it and on every build.
        const u32 ix = U(X * 2.0f), iy = U(Y * 2.0f);
        // A joint is the first 5.5% of a square on either axis. With half-cell squares that is
        // 0.0275 of a cell.
        if (fx < 0.055f || fy < 0.055f) {
          c = pal.rock.At(1);
          break;
        }
        // The base tone is 0.36 plus up to 0.16 from the square's hash. The noise term is centred
        // by the -0.5, so it moves the tone both ways.
        float tone = 0.36f + 0.16f * Hash01(ix, iy, 31) + 0.08f * (LatticeNoise(X * 7.0f, Y * 7.0f, 4096, 32, 32) - 0.5f);
        // The strip next to the joint on the low side of each axis is brightened and the far strip
        // darkened. The else means a pixel in both strips gets only the brightening.
        if (fx < 0.12f || fy < 0.12f) tone += 0.12f;
        else if (fx > 0.93f || fy > 0.93f) tone -= 0.08f;
        // A per-pixel speckle, seeded by the square so the grain differs from square to square.
        tone += 0.06f * (Hash01(U(u), U(v), ix + iy * 7) - 0.5f);
        // Spots 1/40 of a cell across, whose hash falls under 0.01, are darkened as pits.
        if (Hash01(ix, iy, U(X * 40.0f), U(Y * 40.0f)) < 0.01f) tone -= 0.15f;  // pits
        // Daylight is added to the tone before dithering, so the wedge inside the door brightens
        // the tiles themselves rather than overlaying them.
        c = pal.rock.Dither(tone + lit, u, v);
        break;
      }
      case FloorKind::Boards: {
        // Boards a quarter of a cell wide running along X, their butt ends
        // staggered, grain along them.
        const u32 board = U(Y * 4.0f);
        const float fy = Frac(Y * 4.0f);
        // The hash gives each board its own shift of up to 2.7 cells. This moves where its butt
        // joints fall, so the ends of neighbouring boards do not line up.
        const float offset = 2.7f * Hash01(board, 41);
        const float length = 2.2f;
        // Position along the board, counted in plank lengths of 2.2 cells. With X = 258.0 and an
        // offset of 0.5, along is 117.5: piece 117, halfway along, so not on a joint.
        const float along = (X + offset) / length;
        const u32 piece = U(along);
        // The gap between boards is 9% of a board's width. A butt joint is 1.8% of a plank, about
        // 0.04 cells.
        if (fy < 0.09f || Frac(along) < 0.018f) {
          c = pal.darkWood.At(1);
          break;
        }
        // The plank index makes the shade change at each butt joint, not just from board to board.
        float tone = 0.46f + 0.14f * (Hash01(board, piece, 42) - 0.5f);
        // The grain is a fast sine along X, bent by slow noise. Its phase is shifted by the board
        // index, so adjacent boards' grain does not match.
        tone += 0.07f * std::sin(X * 31.0f + 3.0f * LatticeNoise(X * 3.0f, Y * 14.0f, 4096, 43, 43) + static_cast<float>(board));
        // The near edge of a board is lit and the far edge shaded, as on the tiles.
        if (fy < 0.2f) tone += 0.08f;
        else if (fy > 0.88f) tone -= 0.08f;
        // The tone is scaled by 0.85 before daylight is added. Boards read darker than raw tone
        // while still taking the full light.
        c = pal.wood.Dither(tone * 0.85f + lit, u, v);
        break;
      }
      case FloorKind::Step: {
        // Dressed stone in daylight.
        const float fx = Frac(X * 1.5f + 0.3f * static_cast<float>(U(Y * 1.5f) & 1));
        const float fy = Frac(Y * 1.5f);
        // The base of 0.55 sits above the tiles' 0.36. The hall's DaylightAt also adds up to 0.25
        // on the step, so the stone outside reads brightest.
        float tone = 0.55f + 0.1f * Hash01(U(X * 1.5f), U(Y * 1.5f), 51);
        // Joints darken by 0.3, subtracted from a tone that still includes the daylight added
        // below.
        if (fx < 0.05f || fy < 0.06f) tone -= 0.3f;
        c = pal.stone.Dither(tone + lit, u, v);
        break;
      }
    }
    img.at(U(u), U(v)) = c;
  });
  return img;
}

// Fills the tile's diamond with the darkest outline colour. The hall lays this under every blocked
// cell beyond the walls.
IndexedImage VoidTile() {
  IndexedImage img(kTileWidth, kTileHeight);
  const u8 black = Palette().outline.At(0);
  ForDiamond([&](int u, int v, float, float) { img.at(U(u), U(v)) = black; });
  return img;
}

// ------------------------------------------------------------------ walls

namespace {

// The face of a wall toward the viewer at (g along the wall, z up).
u8 WallPixel(const WallDress& dress, float g, float z, float h, float light, int x, int y) {
  // g is a position along the wall in map cells, z a height in pixels above the floor, and h the
  // run's height. light depends on which way the face turns. WallRunArt derives all of these.
  const DemoPalette& pal = Palette();
  // Runs over 40 px high get the full dress: plaque, scroll, frame and windows. Door jambs are
  // tested before this split, so they appear on low and tall walls alike, within 0.09 cells of a
  // door post. Their lacquer tone falls as g passes the post, which shades them like round
  // timbers.
  const bool tall = h > 40.0f;
  // The doorway's jambs.
  for (float p : dress.doorPosts)
    if (std::fabs(g - p) < 0.09f) return pal.lacquer.Dither(0.62f - 2.0f * (g - p) + 0.1f * light, x, y);
  if (!tall) {
    // A low wall: a stone course, plaster, and the timber cap's shadow.
    if (z < 4.0f) return pal.stone.Dither(light * 0.7f - (Frac(g * 3.0f) < 0.06f ? 0.2f : 0.0f), x, y);
    // Frac(g + 0.04) < 0.08 holds for g in [n - 0.04, n + 0.04). This puts a timber upright 0.08
    // cells wide centred on each whole g.
    if (Frac(g + 0.04f) < 0.08f) return pal.darkWood.Dither(0.45f + 0.3f * light, x, y);
    // The top 4 px of plaster are darkened as the shadow of the timber cap drawn above.
    return pal.plaster.Dither(light * 0.95f - (z > h - 4.0f ? 0.18f : 0.0f), x, y);
  }
  // The plaque over the altar: gilt characters on black lacquer.
  if (g >= dress.plaqueFrom && g <= dress.plaqueTo && z > 84.0f && z < 103.0f) {
    // a runs 0..1 across the plaque. b runs 0..1 down from its top at z = 103, over 19 px.
    const float a = (g - dress.plaqueFrom) / (dress.plaqueTo - dress.plaqueFrom), b = (103.0f - z) / 19.0f;
    // The outer 3% across and 10% down form the gilt frame.
    if (a < 0.03f || a > 0.97f || b < 0.1f || b > 0.9f) return pal.gold.Dither(0.75f - 0.4f * b, x, y);
    // Read from the right, as such boards are.
    static const char* const kWords[] = {"遠", "追", "終", "慎"};
    // The four characters share the inner 88% of the plaque's width. For example, a = 0.5 gives
    // slot 2.0, so glyph k = 2, sampled at its left edge.
    const float slot = (a - 0.06f) / 0.88f * 4.0f;
    const int k = static_cast<int>(std::floor(slot));
    if (k >= 0 && k < 4) {
      // The glyph is sampled with a small margin on each side. Coverage above 0.45 becomes gold,
      // brighter where coverage is higher; the rest falls through to the ground colour.
      const float cov = kit::GlyphCoverage(kWords[k], Frac(slot) * 1.1f - 0.05f, b * 1.3f - 0.15f);
      if (cov > 0.45f) return pal.gold.Dither(0.55f + 0.4f * cov, x, y);
    }
    // This is the dark ground between and around the characters.
    return pal.cloth.Dither(0.25f + 0.1f * light, x, y);
  }
  // The ancestor's portrait: a hanging scroll on rollers, a mount of
  // brocade round a painting of an old man seated in a dark robe.
  if (dress.scrollAt > 0 && std::fabs(g - dress.scrollAt) < 0.42f && z > 36.0f && z < 82.0f) {
    // Only a dress with a positive scrollAt hangs a scroll; in the hall that is the back wall
    // along X, at 253.5. a runs 0..1 across the scroll's 0.84 cells, and b runs 0..1 up from z =
    // 36 to z = 82.
    const float a = (g - dress.scrollAt) / 0.84f + 0.5f, b = (z - 36.0f) / 46.0f;  // b up
    // The top and bottom few percent are the wooden rollers.
    if (b > 0.95f || b < 0.04f) return pal.darkWood.Dither(0.5f, x, y);
    // The mount's brocade border frames the painting on all four sides.
    if (a < 0.1f || a > 0.9f || b < 0.12f || b > 0.86f) return pal.gold.Dither(0.35f + 0.1f * std::sin(z * 1.7f), x, y);
    const float px = (a - 0.5f) / 0.4f, py = (b - 0.12f) / 0.74f;  // -1..1 across, 0..1 up the painting
    // The head is an ellipse centred 0.72 up the painting, with half-widths of 0.16 across and
    // 0.13 up.
    const float head = std::hypot(px / 0.16f, (py - 0.72f) / 0.13f);
    // The top of the head, above py = 0.78, is a dark cap. The face below it is shaded by px.
    if (head < 1.0f) return py > 0.78f ? pal.cloth.At(1) : pal.plaster.Dither(0.72f - 0.2f * px, x, y);
    // The robe widens downward from a half-width of 0.22 at py = 0.6 to 0.47 at py = 0.1, which
    // gives the seated outline.
    const float robeHalf = 0.22f + 0.5f * std::max(0.0f, 0.6f - py);
    if (py < 0.62f && py > 0.06f && std::fabs(px) < robeHalf) {
      // A thin gold line runs down the robe's middle above py = 0.3.
      if (std::fabs(px) < 0.05f && py > 0.3f) return pal.gold.At(3);
      return pal.roofTile.Dither(0.28f - 0.12f * px + 0.1f * py, x, y);
    }
    // The paper ground darkens toward the top and carries a faint per-pixel speckle.
    return pal.sand.Dither(0.72f - 0.15f * py + 0.06f * (Hash01(U(x), U(y), 61) - 0.5f), x, y);
  }
  // The frame: a stone plinth, timber wainscot, a rail, a top beam painted
  // with a red band.
  if (z < 6.0f) {
    // Joints in the plinth fall every 0.4 cell.
    const float joint = Frac(g * 2.5f);
    // The plinth is darkened at joints and on its bottom pixel row. Its top pixel row, above z =
    // 5, is lifted as a lit edge.
    return pal.stone.Dither(light * 0.75f - (joint < 0.05f || z < 1.0f ? 0.25f : 0.0f) + (z > 5.0f ? 0.1f : 0.0f), x, y);
  }
  // The top 10 px are the beam. Between h - 7 and h - 3 runs the red band, with a gold mark every
  // quarter cell.
  if (z > h - 10.0f) {
    if (z > h - 7.0f && z < h - 3.0f) {
      if (Frac(g * 4.0f) < 0.12f) return pal.gold.Dither(0.6f + 0.2f * light, x, y);
      return pal.lacquer.Dither(0.35f + 0.3f * light, x, y);
    }
    return pal.darkWood.Dither(0.3f + 0.4f * light, x, y);
  }
  // Lattice windows: paper glowing with the day behind a grid of slats.
  for (const auto& [w0, w1] : dress.windows) {
    // Windows fill z 42..84 between their two g values; a pixel outside every window falls through
    // to the rail, wainscot and plaster.
    if (g < w0 || g > w1 || z < 42.0f || z > 84.0f) continue;
    const float a = (g - w0) / (w1 - w0), wz = z - 42.0f;
    // The outer 5% of the width and 2.5 px top and bottom make the window frame.
    if (a < 0.05f || a > 0.95f || wz < 2.5f || wz > 39.5f) return pal.darkWood.Dither(0.35f + 0.3f * light, x, y);
    const float gx = Frac(a * 9.0f), gz = Frac(wz / 5.2f);
    // Slats form a grid of 9 bars across and rows every 5.2 px, plus a diagonal member that
    // crosses both.
    const bool slat = gx < 0.16f || gz < 0.2f || std::fabs(Frac(a * 4.5f + wz / 21.0f) - 0.5f) < 0.035f;
    if (slat) return pal.wood.Dither(0.3f + 0.25f * light, x, y);
    // The paper is brightest at the window's bottom and dims by 0.25 toward the top.
    return pal.plaster.Dither(0.97f - 0.25f * (wz / 40.0f) + 0.05f * (Hash01(U(x), U(y), 62) - 0.5f), x, y);
  }
  // The rail is 4 px of timber centred at z = 34, between the wainscot and the plaster.
  if (std::fabs(z - 34.0f) < 2.0f) return pal.darkWood.Dither(0.4f + 0.35f * light, x, y);
  if (z < 32.0f) {
    // Panels of boards between stiles.
    const float panel = Frac(g * 2.0f);
    float tone = 0.35f + 0.4f * light;
    if (panel < 0.06f || z < 8.0f || z > 29.0f) tone -= 0.16f;
    else if (panel < 0.12f) tone += 0.1f;
    return pal.wood.Dither(tone * 0.8f, x, y);
  }
  // Plaster takes most of the light term (0.5), so the X-facing and Y-facing walls differ clearly
  // in tone.
  float tone = 0.42f + 0.5f * light + 0.06f * (LatticeNoise(g * 6.0f, z / 8.0f, 4096, 63, 63) - 0.5f);
  // Over the 10 px below the beam, the plaster darkens linearly by up to 0.12.
  if (z > h - 20.0f) tone -= 0.12f * (z - (h - 20.0f)) / 10.0f;  // under the beam
  return pal.plaster.Dither(tone, x, y);
}

}  // namespace

// Paints one or more wall runs into a w by d footprint, all sharing one WallDress. Each run gets
// its face toward the viewer, a timber cap, and an end face where capped. Every dress post whose
// position falls on a run then becomes a column there.
Art WallRunArt(int w, int d, std::span<const WallRun> runs, const WallDress& dress) {
  const DemoPalette& pal = Palette();
  float tallest = 0;
  // The image is as tall as the tallest run plus 16 px. This leaves room for low-wall posts, which
  // rise 6 px above their wall.
  for (const WallRun& run : runs) tallest = std::max(tallest, run.height);
  return PaintFootprint(w, d, static_cast<int>(tallest) + 16, [&](Painter& p) {
    // Ids advance so faces and posts are numbered apart: a run's end uses id, its face id + 1 and
    // its cap id + 2, and each post's cylinder takes two more.
    int id = 1;
    for (const WallRun& run : runs) {
      const float h = run.height, t = run.thickness, len = run.to - run.from;
      // X runs' faces get 0.5 and Y runs' faces 0.66. An end of an X run faces the same way as a Y
      // run's face, so the end takes the other run's value.
      const float light = run.alongX ? 0.5f : 0.66f;
      const float endLight = run.alongX ? 0.66f : 0.5f;
      // a (0..1 along the face) becomes g = along + from + a * len. So a = 0.5 on a run from 0 to
      // 4 with along 250 gives g = 252. b (0..1 up the face) becomes z = b * h.
      auto face = [&](float a, float b, int x, int y) { return WallPixel(dress, run.along + run.from + a * len, b * h, h, light, x, y); };
      auto cap = [&](float, float, int x, int y) { return pal.darkWood.Dither(0.62f, x, y); };
      auto end = [&](float a, float b, int x, int y) {
        // An end face shows a stone base below 5 px, timber on its outer fifths and plaster
        // between.
        if (b * h < 5.0f) return pal.stone.Dither(endLight * 0.7f, x, y);
        return a < 0.2f || a > 0.8f ? pal.darkWood.Dither(0.45f, x, y) : pal.plaster.Dither(endLight * 0.9f, x, y);
      };
      if (run.alongX) {
        // An X run's wall body lies from face - t to face, so its end face and cap span that depth
        // at x = from.
        if (run.capStart) p.Face({run.from, run.face - t, 0}, {0, t, 0}, {0, 0, h}, id, end);
        p.Face({run.from, run.face, 0}, {len, 0, 0}, {0, 0, h}, id + 1, face);
        p.Face({run.from, run.face - t, h}, {len, 0, 0}, {0, t, 0}, id + 2, cap);
      } else {
        // A Y run's wall body lies from face to face + t, so its end face stands at y = to and its
        // cap spans t in +X.
        p.Face({run.face, run.from, 0}, {0, len, 0}, {0, 0, h}, id + 1, face);
        if (run.capEnd) p.Face({run.face, run.to, 0}, {t, 0, 0}, {0, 0, h}, id, end);
        p.Face({run.face, run.from, h}, {t, 0, 0}, {0, len, 0}, id + 2, cap);
      }
      id += 3;
      // Round red columns stand out of the wall where it carries them.
      for (float g : dress.posts) {
        // The post's coordinate is made local to the run. The 0.01 slack keeps posts that fall
        // exactly on from or to. For example, post 252 on a run with along 250 and from 0 to 11
        // lands at 2.
        const float at = g - run.along;
        if (at < run.from - 0.01f || at > run.to + 0.01f) continue;
        // The column is centred halfway into the wall's thickness, on whichever side that body
        // lies for the run's direction.
        const Vec3 base = run.alongX ? Vec3{at, run.face - t * 0.5f, 0} : Vec3{run.face + t * 0.5f, at, 0};
        const bool tall = h > 40.0f;
        // Tall walls' columns have radius 7 and end at the wall's top. Low walls' columns have
        // radius 5 and rise 6 px above their wall.
        const float r = tall ? 7.0f : 5.0f, top = h + (tall ? 0.0f : 6.0f);
        Cylinder(
            p, base, r, top, id,
            [&](float a, float z, int x, int y) {
              if (z < 4.0f) return pal.stone.Dither(0.75f - 0.5f * a, x, y);
              // Gold rings sit at 7 px and, on tall columns, 12 px below the top.
              if ((tall && std::fabs(z - (top - 12.0f)) < 1.5f) || std::fabs(z - 7.0f) < 1.0f) return pal.gold.Dither(0.8f - 0.5f * a, x, y);
              // The sin(a * kPi) term lifts the middle of the column's visible width, giving a
              // rounded sheen on the lacquer.
              return pal.lacquer.Dither(0.78f - 0.6f * a + 0.1f * std::sin(a * kPi), x, y);
            },
            [&](float dx, float, int x, int y) { return pal.darkWood.Dither(0.6f - 0.2f * dx, x, y); });
        id += 2;
      }
    }
  });
}

// -------------------------------------------------------------- furniture

namespace {

// Lacquered wood, lit from the upper left: the side facing down-left is
// the lit one.
u8 Lacquer(int side, float tone, int x, int y) {
  const DemoPalette& pal = Palette();
  // Sides 0 and 1 are the two vertical faces, and side 2 is the top, as the Box painters below use
  // them. Side 0 is the lit one. The 1.3 scale makes lacquer brighter than Timber at the same
  // tone.
  const float lit = side == 0 ? 0.62f : side == 1 ? 0.4f : 0.78f;
  return pal.lacquer.Dither(tone * lit * 1.3f, x, y);
}
u8 Timber(int side, float tone, int x, int y) {
  const DemoPalette& pal = Palette();
  // Same side weights as Lacquer, a little stronger, without the 1.3 scale.
  const float lit = side == 0 ? 0.7f : side == 1 ? 0.45f : 0.85f;
  return pal.wood.Dither(tone * lit, x, y);
}

// A candle in a brass stick at `base`: its flame leans and stretches with
// the frame.
void Candle(Painter& p, Vec3 base, int frame, int id) {
  const DemoPalette& pal = Palette();
  // The stick is 4 px tall, and the candle rises 14 px from its top. The flame below is placed to
  // match that total of 18 px.
  Cylinder(p, base, 4.0f, 4.0f, id, [&](float a, float, int x, int y) { return pal.gold.Dither(0.8f - 0.6f * a, x, y); },
           [&](float, float, int x, int y) { return pal.gold.Dither(0.7f, x, y); });
  Cylinder(p, base + Vec3{0, 0, 4}, 2.2f, 14.0f, id + 2,
           [&](float a, float z, int x, int y) { return z > 12.5f ? pal.lacquer.At(8) : pal.lacquer.Dither(0.95f - 0.55f * a, x, y); },
           [&](float, float, int x, int y) { return pal.lacquer.At(8); });
  // The flame's wick sits 19 px above the base's screen point, one pixel over the candle's top.
  const float fx = p.ScreenX(base), fy = p.ScreenY(base) - 19.0f;
  // Lean and height follow sines of the frame at different rates. The altar passes frame + 3 to
  // its second candle, so the two flames move out of step.
  const float lean = 0.9f * std::sin(static_cast<float>(frame) * 2.1f), tall = 6.5f + 1.5f * std::sin(static_cast<float>(frame) * 1.3f + 1.0f);
  for (int y = -10; y <= 1; ++y)
    for (int x = -3; x <= 3; ++x) {
      // Rows run from 10 px above the wick to 1 px below. Rows past the tip or more than a tenth
      // below the wick are skipped.
      const float k = static_cast<float>(-y) / tall;  // 0 at the wick, 1 at the tip
      if (k > 1.0f || k < -0.1f) continue;
      // The half-width follows a sine that is widest low and tapers to the tip. The 0.1 offset
      // keeps the wick visible: at k = 0 the half-width is 2 sin(0.1π), about 0.62 px, and at k =
      // 0.5 about 1.68 px.
      const float half = 2.0f * std::sin(kPi * std::clamp(k * 0.9f + 0.1f, 0.0f, 1.0f)) * (1.0f - 0.3f * k);
      const float dx = static_cast<float>(x) - lean * k;
      if (std::fabs(dx) > half + 0.2f) continue;
      // Heat is highest on the axis and near the wick, and picks a brighter flame shade there.
      const float heat = 1.0f - std::fabs(dx) / (half + 0.5f) - 0.4f * k;
      // The flame uses id + 4, after the ids taken by the stick and the candle.
      p.Set(static_cast<int>(fx) + x, static_cast<int>(fy) + y, pal.flame.Shade(0.35f + 0.75f * heat), id + 4);
    }
}

}  // namespace

// Draws the altar table with tablets, offerings, censer and candles as a 3 by 1 footprint. A
// second painting function, passed after the 2, adds the incense smoke.
Art AltarArt(int frame) {
  const DemoPalette& pal = Palette();
  return PaintFootprint(3, 1, 110, [&](Painter& p) {
    // The long table, its ends turned up, on four legs with carved aprons.
    const float x0 = 0.12f, x1 = 2.88f, y0 = 0.06f, y1 = 0.62f, top = 36.0f;
    // The legs stand inset from the table's corners, two near and two far.
    for (float lx : {x0 + 0.12f, x1 - 0.2f})
      for (float ly : {y0 + 0.05f, y1 - 0.12f})
        Box(p, {lx, ly, 0}, {0.08f, 0.08f, top}, 1, [&](int side, float, float, int x, int y) { return Lacquer(side, 0.55f, x, y); });
    Box(p, {x0 + 0.1f, y0 + 0.04f, top - 8.0f}, {x1 - x0 - 0.2f, y1 - y0 - 0.1f, 5.0f}, 4, [&](int side, float a, float, int x, int y) {
      // The apron: a carved band with a cloud scroll at each end.
      const float curl = std::fabs(a - 0.5f) > 0.42f ? 0.25f : 0.0f;
      // The outer 8% at each end of the apron is lightened as the cloud scrolls.
      return Lacquer(side, 0.5f + curl, x, y);
    });
    // The top slab's upper face carries a fine sine grain and brightens toward b = 1.
    Box(p, {x0, y0, top - 3.0f}, {x1 - x0, y1 - y0, 3.0f}, 7, [&](int side, float a, float b, int x, int y) {
      if (side == 2) return pal.lacquer.Dither(0.48f + 0.18f * b + 0.08f * std::sin(a * 30.0f), x, y);
      return Lacquer(side, 0.75f, x, y);
    });
    // The ends turn up as 4 px blocks on top of the slab at both ends.
    for (float ex : {x0, x1 - 0.1f})
      Box(p, {ex, y0, top}, {0.1f, y1 - y0, 4.0f}, 10, [&](int side, float, float, int x, int y) { return Lacquer(side, 0.7f, x, y); });
    // The stepped stand with the ancestral tablets.
    Box(p, {1.05f, 0.1f, top}, {0.9f, 0.34f, 6.0f}, 13, [&](int side, float, float, int x, int y) { return Lacquer(side, 0.6f, x, y); });
    // The second step is narrower and stands on the first at top + 6.
    Box(p, {1.15f, 0.1f, top + 6.0f}, {0.7f, 0.24f, 5.0f}, 16, [&](int side, float, float, int x, int y) { return Lacquer(side, 0.7f, x, y); });
    // Ids continue from 19 after the six boxes above, which took 1 through 18 at three apiece.
    int id = 19;
    for (float tx : {1.22f, 1.45f, 1.68f}) {
      // The middle tablet, matched by the same literal it is listed with, stands 30 px tall; the
      // other two stand 24 px.
      const float tall = tx == 1.45f ? 30.0f : 24.0f;
      Box(p, {tx, 0.16f, top + 11.0f}, {0.1f, 0.05f, tall}, id, [&](int side, float a, float b, int x, int y) -> u8 {
        if (side == 2) return pal.gold.At(4);
        // Colour 0 is used here, as for the chair's openings, for the two upper corners, which
        // rounds the tablet's top.
        if (b > 0.92f && std::fabs(a - 0.5f) > 0.3f) return 0;  // rounded tops
        if (a < 0.18f || a > 0.82f || b < 0.08f || b > 0.9f) return pal.gold.Dither(0.7f - 0.3f * side, x, y);
        // The writing on side 1 is a column of short gold dashes down the middle, between b = 0.2
        // and b = 0.8.
        if (side == 1 && std::fabs(a - 0.5f) < 0.12f && Frac(b * 6.0f) < 0.55f && b > 0.2f && b < 0.8f) return pal.gold.At(5);
        return pal.cloth.Dither(0.3f - 0.1f * side, x, y);
      });
      id += 3;
    }
    // Plates of peaches between the stand and the candles.
    for (float px : {0.78f, 2.22f}) {
      // Two plates stand at 0.78 and 2.22 across, between the tablet stand and the candles.
      const Vec3 at{px, 0.42f, top};
      Cylinder(p, at, 8.0f, 2.0f, id, [&](float a, float, int x, int y) { return pal.plaster.Dither(0.8f - 0.3f * a, x, y); },
               [&](float, float, int x, int y) { return pal.plaster.Dither(0.9f, x, y); });
      // The peaches are three pixel discs placed on screen 5 px above the plate, two side by side
      // and one above.
      const float sx = p.ScreenX(at), sy = p.ScreenY(at) - 5.0f;
      for (auto [ox, oy] : {std::pair{-3.0f, 0.0f}, {3.0f, 0.0f}, {0.0f, -3.5f}})
        for (int y = -3; y <= 3; ++y)
          for (int x = -3; x <= 3; ++x) {
            const float r = std::hypot(static_cast<float>(x), static_cast<float>(y));
            if (r > 3.0f) continue;
            const float lit = 0.55f - 0.12f * static_cast<float>(x + y);
            // Pixels toward the upper left of a disc (x + y < -2) take a yellow highlight.
            p.Set(static_cast<int>(sx + ox) + x, static_cast<int>(sy + oy) + y, x + y < -2 ? pal.flowerYellow : pal.blossom.Dither(lit, x, y), id + 2);
          }
      id += 3;
    }
    // The bronze censer in front, three sticks of incense and their smoke.
    const Vec3 censer{1.5f, 0.5f, top};
    // The censer's body brightens on its top 1.5 px as a rim.
    Cylinder(p, censer, 7.0f, 7.0f, id, [&](float a, float z, int x, int y) {
      return pal.gold.Dither(0.55f - 0.45f * a + (z > 5.5f ? 0.25f : 0.0f), x, y); }, [&](float, float, int x, int y) { return pal.darkWood.At(2); });
    const float cx = p.ScreenX(censer), cy = p.ScreenY(censer) - 7.0f;
    // Three incense sticks, 2 px apart, each 11 px tall with a glowing pixel at the tip.
    for (int k = -1; k <= 1; ++k)
      for (int z = 0; z < 11; ++z) p.Set(static_cast<int>(cx) + 2 * k, static_cast<int>(cy) - z, z == 10 ? pal.flame.At(3) : pal.roofRed.At(4), id + 2);
    // The candles at both ends.
    Candle(p, {0.45f, 0.36f, top}, frame, id + 5);
    // The second candle gets frame + 3 and ids from id + 12, clear of the five used by the first.
    Candle(p, {2.55f, 0.36f, top}, frame + 3, id + 12);
  }, 2, [&](Painter& p) {
    // The incense's smoke, a thin thread curling up, with no ink edge.
    const Vec3 censer{1.5f, 0.5f, 36.0f};
    const float cx = p.ScreenX(censer), cy = p.ScreenY(censer) - 7.0f;
    // The 64 points step half a pixel at a time, so the smoke rises 32 px.
    for (int k = 0; k < 64; ++k) {
      // Subtracting 3 px per frame from the phase makes the curl pattern move upward from frame to
      // frame.
      const float rise = 0.5f * static_cast<float>(k), drift = rise - 3.0f * static_cast<float>(frame);
      // The sway widens with height, so the thread spreads as it rises.
      const float sway = (0.6f + rise * 0.08f) * (2.5f * std::sin(drift * 0.22f + 0.5f) + 1.2f * std::sin(drift * 0.5f));
      p.Set(static_cast<int>(cx + sway), static_cast<int>(cy - 12.0f - rise), pal.plaster.At(rise < 16.0f ? 8 : 6), 99);
    }
  });
}

// A red column: a stone base of radius 15 and height 7, then a shaft of radius 10 up to
// kHallWallHeight, level with the back walls' top.
Art PillarArt() {
  const DemoPalette& pal = Palette();
  return PaintFootprint(1, 1, 140, [&](Painter& p) {
    const Vec3 base{0.5f, 0.5f, 0};
    Cylinder(p, base, 15.0f, 7.0f, 1, [&](float a, float z, int x, int y) { return pal.stone.Dither(0.8f - 0.5f * a + (z > 5.0f ? 0.1f : 0.0f), x, y); },
             [&](float dx, float, int x, int y) { return pal.stone.Dither(0.85f - 0.2f * dx, x, y); });
    Cylinder(p, base + Vec3{0, 0, 7}, 10.0f, kHallWallHeight - 7.0f, 3, [&](float a, float z, int x, int y) {
      // Gold rings circle the shaft at 6 px and 22 px below its top.
      if (std::fabs(z - (kHallWallHeight - 22.0f)) < 2.0f || std::fabs(z - 6.0f) < 1.5f) return pal.gold.Dither(0.85f - 0.55f * a, x, y);
      return pal.lacquer.Dither(0.82f - 0.62f * a + 0.12f * std::sin(a * kPi) + 0.04f * (Hash01(U(x), U(y), 81) - 0.5f), x, y);
    }, [&](float dx, float, int x, int y) { return pal.darkWood.Dither(0.6f - 0.2f * dx, x, y); });
  });
}

// A square table with a teapot and two cups on a 1 by 1 footprint.
Art TableArt() {
  const DemoPalette& pal = Palette();
  return PaintFootprint(1, 1, 60, [&](Painter& p) {
    const float top = 24.0f;
    for (float lx : {0.16f, 0.76f})
      for (float ly : {0.16f, 0.76f})
        Box(p, {lx, ly, 0}, {0.08f, 0.08f, top}, 1, [&](int side, float, float, int x, int y) { return Lacquer(side, 0.5f, x, y); });
    // The apron sits 3 px under the top, slightly inset.
    Box(p, {0.18f, 0.18f, top - 6.0f}, {0.64f, 0.64f, 3.0f}, 4, [&](int side, float, float, int x, int y) { return Lacquer(side, 0.45f, x, y); });
    Box(p, {0.12f, 0.12f, top - 3.0f}, {0.76f, 0.76f, 3.0f}, 7, [&](int side, float a, float b, int x, int y) {
      if (side == 2) return pal.lacquer.Dither(0.45f + 0.15f * (1.0f - b) + 0.05f * std::sin((a + b) * 25.0f), x, y);
      return Lacquer(side, 0.7f, x, y);
    });
    // A teapot and two cups.
    const Vec3 pot{0.42f, 0.45f, top};
    // The teapot's shade bulges with sin(kPi * z / 7), brightest at mid-height.
    Cylinder(p, pot, 6.0f, 7.0f, 10, [&](float a, float z, int x, int y) {
      return pal.roofTile.Dither(0.85f - 0.6f * a + 0.2f * std::sin(kPi * z / 7.0f), x, y); }, [&](float, float, int x, int y) { return pal.roofTile.At(9); });
    const float sx = p.ScreenX(pot), sy = p.ScreenY(pot);
    // The spout is four pixels climbing diagonally to the right of the pot's centre.
    for (int k = 0; k < 4; ++k) p.Set(static_cast<int>(sx) + 6 + k, static_cast<int>(sy) - 4 - k, pal.roofTile.At(6), 12);  // the spout
    // The lid knob is a single pixel 9 px above the pot's base point.
    p.Set(static_cast<int>(sx), static_cast<int>(sy) - 9, pal.roofTile.At(11), 12);
    for (Vec3 cup : {Vec3{0.66f, 0.32f, top}, Vec3{0.62f, 0.66f, top}})
      Cylinder(p, cup, 2.5f, 3.0f, 13, [&](float a, float, int x, int y) { return pal.plaster.Dither(0.9f - 0.4f * a, x, y); },
               [&](float, float, int x, int y) { return pal.sand.At(4); });
  });
}

// An armchair, 14 px to the seat, with a pierced back at the far side and open arms.
Art ChairArt() {
  const DemoPalette& pal = Palette();
  (void)pal;
  return PaintFootprint(1, 1, 70, [&](Painter& p) {
    const float seat = 14.0f;
    // The back and its carved splat, at the far side.
    Box(p, {0.22f, 0.16f, seat}, {0.56f, 0.07f, 22.0f}, 1, [&](int side, float a, float b, int x, int y) -> u8 {
      // On side 1, the back is cut open between 12% and 88% across and below 85% up, except for a
      // central splat of 36%. This leaves two openings.
      if (side == 1 && a > 0.12f && a < 0.88f && b < 0.85f && std::fabs(a - 0.5f) > 0.18f) return 0;  // open between rails and splat
      return Lacquer(side, 0.55f + (b > 0.85f ? 0.15f : 0.0f), x, y);
    });
    for (float lx : {0.22f, 0.72f})
      for (float ly : {0.2f, 0.72f})
        Box(p, {lx, ly, 0}, {0.06f, 0.06f, seat}, 4, [&](int side, float, float, int x, int y) { return Lacquer(side, 0.45f, x, y); });
    Box(p, {0.2f, 0.2f, seat - 3.0f}, {0.6f, 0.6f, 3.0f}, 7, [&](int side, float a, float b, int x, int y) {
      return side == 2 ? Lacquer(2, 0.6f + 0.1f * (a - b), x, y) : Lacquer(side, 0.6f, x, y);
    });
    // Arms on both sides.
    for (float ax : {0.2f, 0.74f})
      Box(p, {ax, 0.22f, seat}, {0.06f, 0.55f, 9.0f}, 10, [&](int side, float a, float b, int x, int y) -> u8 {
        // Arms are open below 75% of their height, except near their ends, and stay solid on top.
        if (side != 2 && b < 0.75f && a > 0.15f && a < 0.85f) return 0;
        return Lacquer(side, 0.6f, x, y);
      });
  });
}

// A four-panel folding screen over a 1 by 2 footprint, standing on short feet.
Art ScreenArt() {
  const DemoPalette& pal = Palette();
  return PaintFootprint(1, 2, 90, [&](Painter& p) {
    // Four panels zigzagging along Y, framed in black lacquer, painted
    // with one landscape of misty peaks and a pine across them.
    constexpr int kPanels = 4;
    constexpr float kHeight = 66.0f, kFeet = 4.0f;
    // Panels alternate between x 0.55 and 0.75 while advancing 0.44 in y. From y 0.12 they reach
    // 1.88, inside the two cells.
    const float xs[kPanels + 1] = {0.55f, 0.75f, 0.55f, 0.75f, 0.55f};
    for (int k = 0; k < kPanels; ++k) {
      const Vec3 from{xs[k], 0.12f + 0.44f * static_cast<float>(k), kFeet};
      const Vec3 to{xs[k + 1], 0.12f + 0.44f * static_cast<float>(k + 1), kFeet};
      const Vec3 dir{to.x - from.x, to.y - from.y, 0};
      // Panels whose run heads toward -X are treated as facing down-left and drawn lit.
      const bool lit = dir.x < 0;  // facing down-left
      p.Face(from + Vec3{0, 0, -kFeet}, dir, {0, 0, kHeight + kFeet}, 1 + k, [&](float a, float b, int x, int y) -> u8 {
        const float z = b * (kHeight + kFeet);
        // Below the feet' height, only the panel's edges are drawn, as two feet.
        if (z < kFeet) return (a < 0.1f || a > 0.9f) ? pal.cloth.At(1) : 0;
        const float pz = (z - kFeet) / kHeight;
        if (a < 0.05f || a > 0.95f || pz < 0.04f || pz > 0.95f) return pal.cloth.Dither(lit ? 0.45f : 0.25f, x, y);
        // The painting, by where the panel stands along the whole screen.
        const float u = (static_cast<float>(k) + a) / kPanels;
        const float ridge1 = 0.55f + 0.18f * std::sin(u * 7.0f + 1.0f) + 0.08f * std::sin(u * 19.0f);
        const float ridge2 = 0.32f + 0.12f * std::sin(u * 5.0f + 2.5f) + 0.05f * std::sin(u * 23.0f);
        float tone = 0.88f - 0.1f * pz;
        Ramp ramp = pal.sand;
        // Below the nearer ridge, the hills are darker and shade with depth under the line.
        // Between the two ridges, the farther peaks are paler.
        if (pz < ridge2) {
          tone = 0.35f + 0.25f * (ridge2 - pz);
          ramp = pal.roofTile;
        } else if (pz < ridge1) {
          tone = 0.55f + 0.2f * (pz - ridge2);
          ramp = pal.roofTile;
        }
        // The pine is a trunk at u = 0.67 whose width swells into boughs in bands set by Frac(pz *
        // 9).
        if (u > 0.62f && u < 0.72f && pz > 0.1f && pz < 0.55f && std::fabs(u - 0.67f) < 0.006f + 0.08f * (0.55f - pz) * (Frac(pz * 9.0f) < 0.4f ? 1.0f : 0.2f))
          return pal.pine.Dither(0.25f, x, y);
        // Panels facing away lose 0.12 of tone.
        return ramp.Dither(tone - (lit ? 0.0f : 0.12f), x, y);
      });
    }
  });
}

// A lacquered chest with brass corners, bands and a lock plate, under a rounded lid.
Art ChestArt() {
  const DemoPalette& pal = Palette();
  return PaintFootprint(1, 1, 50, [&](Painter& p) {
    const Vec3 at{0.24f, 0.2f, 0}, size{0.56f, 0.6f, 18.0f};
    Box(p, at, size, 1, [&](int side, float a, float b, int x, int y) {
      // Brass corners and bands, a lock plate on the front (toward -X).
      const bool edge = a < 0.08f || a > 0.92f || (side != 2 && (b < 0.1f || b > 0.9f));
      if (edge || (side != 2 && std::fabs(a - 0.3f) < 0.03f) || (side != 2 && std::fabs(a - 0.7f) < 0.03f))
        return pal.gold.Dither(side == 0 ? 0.72f : side == 1 ? 0.45f : 0.8f, x, y);
      // The lock plate is on side 0, centred, from b 0.45 to 0.85, and brighter in its upper part.
      if (side == 0 && std::fabs(a - 0.5f) < 0.1f && b > 0.45f && b < 0.85f) return pal.gold.Dither(b > 0.6f ? 0.9f : 0.6f, x, y);
      return Lacquer(side, 0.62f, x, y);
    });
    // The lid, a little proud of the body and rounded.
    p.Face(at + Vec3{-0.02f, -0.02f, 18}, {0, size.y + 0.04f, 0}, {0, 0, 5}, 4,
           [&](float a, float, int x, int y) { return a < 0.06f || a > 0.94f ? pal.gold.At(5) : Lacquer(0, 0.75f, x, y); });
    // The lid overhangs the body by 0.02 on each side and stands 5 px tall from z = 18.
    p.Face(at + Vec3{-0.02f, size.y + 0.02f, 18}, {size.x + 0.04f, 0, 0}, {0, 0, 5}, 5,
           [&](float a, float, int x, int y) { return a < 0.06f || a > 0.94f ? pal.gold.At(3) : Lacquer(1, 0.75f, x, y); });
    // The lid's top brightens toward its middle by sin(b * kPi), which gives the rounded look.
    p.Face(at + Vec3{-0.02f, -0.02f, 23}, {size.x + 0.04f, 0, 0}, {0, size.y + 0.04f, 0}, 6,
           [&](float a, float b, int x, int y) { return Lacquer(2, 0.7f + 0.15f * std::sin(b * kPi) - 0.1f * a, x, y); });
  });
}

// A platform bed across a 2 by 1 footprint.
Art BedArt() {
  const DemoPalette& pal = Palette();
  return PaintFootprint(2, 1, 70, [&](Painter& p) {
    // A platform bed against the wall: a carved head board behind, a
    // mattress under a folded quilt, a round pillow.
    Box(p, {0.1f, 0.04f, 0}, {1.8f, 0.08f, 40.0f}, 1, [&](int side, float a, float b, int x, int y) {
      // The headboard's upper band on side 1 becomes lattice. Bars fall at 1/14 across and 1/9 up,
      // with dark openings between them.
      if (side == 1 && b > 0.55f && b < 0.88f && a > 0.05f && a < 0.95f) {
        const bool lattice = Frac(a * 14.0f) < 0.18f || Frac(b * 9.0f) < 0.25f;
        return lattice ? Timber(1, 0.8f, x, y) : pal.darkWood.At(1);
      }
      return Timber(side, 0.7f, x, y);
    });
    // The frame's upper 20% on the sides is lighter, as a rail.
    Box(p, {0.1f, 0.12f, 0}, {1.8f, 0.72f, 14.0f}, 4, [&](int side, float, float b, int x, int y) {
      return side == 2 ? Timber(2, 0.65f, x, y) : Timber(side, b > 0.8f ? 0.8f : 0.55f, x, y);
    });
    Box(p, {0.14f, 0.16f, 14.0f}, {1.72f, 0.64f, 4.0f}, 7, [&](int side, float, float, int x, int y) {
      return pal.plaster.Dither(side == 0 ? 0.8f : side == 1 ? 0.6f : 0.92f, x, y);
    });
    // The quilt lies over the right part of the mattress. Hash-chosen spots on its top, about 15%
    // of the cells it is split into, become white flowers.
    Box(p, {0.7f, 0.2f, 18.0f}, {1.1f, 0.56f, 6.0f}, 10, [&](int side, float a, float b, int x, int y) {
      const bool flower = Hash01(U(a * 20.0f), U(b * 10.0f), 91) < 0.15f && side == 2;
      if (flower) return pal.flowerWhite;
      return pal.roofTile.Dither((side == 0 ? 0.55f : side == 1 ? 0.35f : 0.7f) + 0.05f * std::sin(a * 40.0f), x, y);
    });
    // The pillow stands at the left end, on the mattress's top at 18 px.
    Cylinder(p, {0.35f, 0.45f, 18.0f}, 7.0f, 5.0f, 13, [&](float a, float, int x, int y) { return pal.blossom.Dither(0.8f - 0.5f * a, x, y); },
             [&](float dx, float, int x, int y) { return pal.blossom.Dither(0.85f - 0.2f * dx, x, y); });
  });
}

// A tripod lamp whose glow changes with the frame, for four-frame loops.
Art LampArt(int frame) {
  const DemoPalette& pal = Palette();
  return PaintFootprint(1, 1, 100, [&](Painter& p) {
    // A tripod foot, a pole, a square paper lamp lit from within.
    Cylinder(p, {0.5f, 0.5f, 0}, 8.0f, 3.0f, 1, [&](float a, float, int x, int y) { return pal.darkWood.Dither(0.6f - 0.4f * a, x, y); },
             [&](float, float, int x, int y) { return pal.darkWood.At(4); });
    Box(p, {0.47f, 0.47f, 3.0f}, {0.06f, 0.06f, 50.0f}, 3, [&](int side, float, float, int x, int y) { return Timber(side, 0.4f, x, y); });
    // Two sines at different rates move the glow around 0.86, by at most 0.10.
    const float glow = 0.86f + 0.06f * std::sin(static_cast<float>(frame) * 1.9f) + 0.04f * std::sin(static_cast<float>(frame) * 3.7f);
    Box(p, {0.33f, 0.33f, 53.0f}, {0.34f, 0.34f, 20.0f}, 6, [&](int side, float a, float b, int x, int y) {
      if (side == 2) return pal.darkWood.At(2);
      if (a < 0.08f || a > 0.92f || b < 0.06f || b > 0.92f) return pal.darkWood.At(side == 0 ? 4 : 2);
      // The light falls off from a point just below the paper's middle. Side 1 is 0.08 dimmer.
      const float lamp = glow - 0.25f * std::hypot(a - 0.5f, (b - 0.45f) * 1.3f) - (side == 1 ? 0.08f : 0.0f);
      return pal.flame.Dither(0.45f + 0.55f * lamp, x, y);
    });
  });
}

// A jar with a trained pine. Rng is seeded from seed, so a given seed draws the same tree on every
// build; the hall uses 1 and 2.
Art PlantArt(u32 seed) {
  const DemoPalette& pal = Palette();
  return PaintFootprint(1, 1, 90, [&](Painter& p) {
    // A blue and white jar with a little pine trained in clouds.
    const Vec3 base{0.5f, 0.5f, 0};
    Cylinder(p, base, 11.0f, 20.0f, 1, [&](float a, float z, int x, int y) {
      // The belly term brightens the jar's middle height.
      const float belly = 0.15f * std::sin(kPi * z / 20.0f);
      // The blue pattern is diagonal strokes kept between 5 px and 16 px up.
      const bool pattern = std::fabs(std::sin(a * 14.0f + z * 0.5f)) < 0.25f && z > 5.0f && z < 16.0f;
      if (pattern) return pal.roofTile.Dither(0.35f, x, y);
      return pal.plaster.Dither(0.95f - 0.55f * a + belly, x, y);
    }, [&](float, float, int x, int y) { return pal.dirt.At(3); });
    const float sx = p.ScreenX(base), sy = p.ScreenY(base) - 20.0f;
    Rng rng(seed);
    // The trunk is 32 px of pixels wandering ±2.5 px sideways.
    for (int y = 0; y < 32; ++y) p.Set(static_cast<int>(sx) + static_cast<int>(2.5f * std::sin(static_cast<float>(y) * 0.25f)), static_cast<int>(sy) - y, pal.wood.At(3), 3);
    for (int k = 0; k < 4; ++k) {
      // Four cloud pads, each 8 px higher and 1 px narrower than the last, are shifted up to ±11
      // px by the Rng.
      const float cx = sx + (rng.Unit() - 0.5f) * 22.0f, cy = sy - 12.0f - static_cast<float>(k) * 8.0f, rx = 9.0f - static_cast<float>(k), ry = 4.0f;
      for (int y = -5; y <= 5; ++y)
        for (int x = -10; x <= 10; ++x) {
          const float d = std::hypot(static_cast<float>(x) / rx, static_cast<float>(y) / ry);
          if (d > 1.0f) continue;
          const float lit = 0.75f - 0.25f * static_cast<float>(x) / rx - 0.35f * static_cast<float>(y) / ry;
          // Here Dither gets screen coordinates, so the pine's pattern matches across its pads.
          p.Set(static_cast<int>(cx) + x, static_cast<int>(cy) + y, pal.pine.Dither(lit, static_cast<int>(cx) + x, static_cast<int>(cy) + y), 4 + k);
        }
    }
  });
}

// A narrow stand carrying a vase with plum blossom.
Art SideTableArt() {
  const DemoPalette& pal = Palette();
  return PaintFootprint(1, 1, 90, [&](Painter& p) {
    const float top = 30.0f;
    for (float ly : {0.12f, 0.8f})
      for (float lx : {0.3f, 0.62f})
        Box(p, {lx, ly, 0}, {0.06f, 0.06f, top}, 1, [&](int side, float, float, int x, int y) { return Lacquer(side, 0.45f, x, y); });
    Box(p, {0.26f, 0.06f, top - 3.0f}, {0.46f, 0.88f, 3.0f}, 4, [&](int side, float, float, int x, int y) { return Lacquer(side, 0.7f, x, y); });
    // A tall vase with a spray of plum blossom.
    const Vec3 vase{0.5f, 0.5f, top};
    Cylinder(p, vase, 5.0f, 16.0f, 7, [&](float a, float z, int x, int y) {
      return pal.roofTile.Dither(0.75f - 0.5f * a + 0.15f * std::sin(kPi * z / 16.0f), x, y); }, [&](float, float, int x, int y) { return pal.darkWood.At(1); });
    const float sx = p.ScreenX(vase), sy = p.ScreenY(vase) - 16.0f;
    // A fixed seed keeps the spray the same on every build.
    Rng rng(77);
    for (int b = 0; b < 3; ++b) {
      // Three branches lean at about -0.9, 0 and 0.9 radians from upright, plus up to 0.2 of
      // jitter. Their lengths are 14 to 20 px.
      const float ang = -0.9f + 0.9f * static_cast<float>(b) + 0.2f * rng.Unit(), len = 14.0f + 6.0f * rng.Unit();
      for (int k = 0; k < static_cast<int>(len); ++k) {
        const int x = static_cast<int>(sx + std::sin(ang) * static_cast<float>(k)), y = static_cast<int>(sy - std::cos(ang) * static_cast<float>(k));
        p.Set(x, y, pal.darkWood.At(2), 9);
        // Past the first 4 px, about a third of the branch's points carry two blossom pixels,
        // chosen by hash.
        if (k > 4 && Hash01(U(b), U(k), 92) < 0.35f) {
          p.Set(x + 1, y, pal.blossom.At(9), 10);
          p.Set(x, y - 1, pal.blossom.At(10), 10);
        }
      }
    }
  });
}

// Paints the part of the rug rectangle x0..x1, y0..y1 that falls in cell (cx, cy). A cell the rug
// misses gives an empty Art, which the hall tells by its zero width and skips.
Art RugPiece(int cx, int cy, float x0, float y0, float x1, float y1) {
  const DemoPalette& pal = Palette();
  IndexedImage img(kTileWidth, kTileHeight);
  bool any = false;
  ForDiamond([&](int u, int v, float t, float s) {
    const float X = static_cast<float>(cx) + t, Y = static_cast<float>(cy) + s;
    if (X < x0 || X > x1 || Y < y0 || Y > y1) return;
    // Distance in from the rug's edge, in cells; its centre for the medallion.
    const float in = std::min({X - x0, x1 - X, Y - y0, y1 - Y});
    // mx and my map the rug to -1..1 on both axes, so the medallion stays centred on a rectangle
    // that is not square.
    const float mx = (X - (x0 + x1) * 0.5f) / ((x1 - x0) * 0.5f), my = (Y - (y0 + y1) * 0.5f) / ((y1 - y0) * 0.5f);
    u8 c;
    // The bands run from the edge: gold to 0.05, the fret border to 0.2, a gold line to 0.25, then
    // the field.
    if (in < 0.05f) c = pal.gold.At(2);
    else if (in < 0.2f) {
      // The border: a key fret in gold on dark blue.
      const float along = (std::fabs(mx) > std::fabs(my) ? Y : X) * 6.0f;
      // The fret combines cross bars every sixth of a cell with a line along the border's middle,
      // at in = 0.125.
      const bool fret = Frac(along) < 0.3f || std::fabs(in - 0.125f) < 0.025f;
      c = fret ? pal.gold.Dither(0.6f, u, v) : pal.roofTile.Dither(0.3f, u, v);
    } else if (in < 0.25f) {
      c = pal.gold.At(3);
    } else {
      const float r = std::hypot(mx, my);
      // The medallion is an eight-lobed outline of radius 0.42 ± 0.08 in normalised units.
      const float petals = 0.42f + 0.08f * std::cos(8.0f * std::atan2(my, mx));
      // A rim 0.06 wide inside the outline is gold. Within it, rings from cos(r * 20) shade the
      // centre.
      if (r < petals && r > petals - 0.06f) c = pal.gold.Dither(0.65f, u, v);
      else if (r < petals) c = pal.roofTile.Dither(0.35f + 0.1f * std::cos(r * 20.0f), u, v);
      else c = pal.lacquer.Dither(0.42f + 0.04f * std::sin(X * 40.0f) + 0.05f * (LatticeNoise(X * 5.0f, Y * 5.0f, 4096, 93, 93) - 0.5f), u, v);
    }
    img.at(U(u), U(v)) = c;
    any = true;
  });
  // No pixel fell inside the rug, so the empty Art tells the caller to leave the cell bare.
  if (!any) return {};
  return Crop(img, 0, 0);
}

}  // namespace velqara::demo
