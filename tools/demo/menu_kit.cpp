/*
 * Paints the menu pieces onto a paint::Canvas as signed-distance shapes, negative inside. Each
 * drawing function builds a distance function and a colour function and hands them to
 * Canvas::Fill, Part or Each, over a pixel area that Near widens out from a box. The ramps give
 * the shared palettes, while LacquerAt, Gilt and Noise add texture and light to almost every
 * piece. Later fills cover earlier ones, so the order of calls inside each function decides what
 * lies on top. The ink paintings take their randomness from an Rng built on the seed, so
 * reordering the draws changes the picture. CropBitmap, ToBitmap and ToRunBitmap then flatten the
 * canvas into 565 pixels over a background colour.
 */
#include "demo/menu_kit.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "demo/art.h"
#include "demo/fonts.h"

namespace velqara::demo::menu {

using paint::Distance;
using paint::Ellipse;
using paint::Flat;
using paint::Mix;
using paint::RoundedBox;
using paint::Segment;

namespace {
constexpr float kPi = 3.14159265f;
// Cubic smoothstep: v is mapped to 0..1 between a and b, then eased as 3t² − 2t³. For example,
// Smooth(0, 6, 3) gives t = 0.5 and returns 0.5, and Smooth(0, 6, 1.5) gives t = 0.25 and returns
// 0.156.
float Smooth(float a, float b, float v) {
  const float t = std::clamp((v - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}
}  // namespace

const Ramp kLacquer{C(26, 8, 8), C(88, 24, 20), C(156, 56, 40)};
const Ramp kGold{C(110, 68, 20), C(212, 158, 58), C(255, 236, 160)};
const Ramp kJade{C(16, 66, 50), C(64, 156, 114), C(198, 242, 212)};
const Ramp kWood{C(46, 26, 16), C(112, 70, 40), C(184, 132, 84)};
const Ramp kPaper{C(170, 146, 104), C(222, 204, 164), C(246, 236, 210)};
const Ramp kCinnabar{C(96, 16, 12), C(186, 40, 30), C(240, 110, 84)};
const Col kWell = C(30, 14, 13);

Area Near(const Box& b, float margin) {
  // The box is rounded outward on every side, so that soft edges near a fractional border are not
  // cut off. For example, x0 = 10.2 with margin 3 gives 7, and x1 = 20.7 gives 24.
  return {static_cast<int>(std::floor(b.x0 - margin)), static_cast<int>(std::floor(b.y0 - margin)),
          static_cast<int>(std::ceil(b.x1 + margin)), static_cast<int>(std::ceil(b.y1 + margin))};
}

float Noise(float x, float y, u32 seed) { return LatticeNoise(x, y, 4096, seed, seed); }

Col LacquerAt(float x, float y, float t, u32 seed) {
  // Two noises are blended 0.6/0.4. The first is stretched about fourteen times wider than it is
  // tall, which gives long horizontal streaks; the second, isotropic one breaks them up.
  // Subtracting 0.5 means a grain of 0.5 leaves the tone unchanged, and the 0.1 factor keeps the
  // shift small.
  const float grain = Noise(x / 48.0f, y / 3.5f, seed) * 0.6f + Noise(x / 11.0f, y / 11.0f, seed + 1) * 0.4f;
  return kLacquer.At(t + 0.1f * (grain - 0.5f));
}

Paint Gilt(float y0, float y1) {
  // The span is floored at 1 so that a zero-height or inverted range cannot divide by zero.
  const float h = std::max(1.0f, y1 - y0);
  return [=](float, float y) {
    // Tone runs from 0.92 + 0.12 = 1.04 at v = 0 down to 0.42 + 0.12·cos 9 ≈ 0.31 at v = 1. The
    // cosine adds about one and a half ripples of brightness along the way.
    const float v = std::clamp((y - y0) / h, 0.0f, 1.0f);
    // A bright band near the top, a warm middle, darker toward the bottom.
    return kGold.At(0.92f - 0.5f * v + 0.12f * std::cos(v * 9.0f));
  };
}

void ScreenBoard(Canvas& cv) {
  const float w = static_cast<float>(cv.width()), h = static_cast<float>(cv.height());
  // Each sets every pixel and its coverage to 1, so the board is fully opaque before the rings are
  // filled over it.
  cv.Each(cv.All(), [&](int x, int y, Col& c, float& a) {
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    // Darker toward the edges.
    const float dx = (fx - w / 2) / (w / 2), dy = (fy - h / 2) / (h / 2);
    // The vignette grows with the squared distance from the centre: 0 in the middle and 0.24 in a
    // corner, where it drops the lacquer tone from 0.3 to 0.06.
    const float vignette = 0.12f * (dx * dx + dy * dy);
    c = LacquerAt(fx, fy, 0.3f - vignette, 3);
    a = 1;
  });
  // The abs-minus-width form turns the rounded box's outline into a ring 1.6 px wide along that
  // outline. The gilt is spread over the full canvas height, so the top edge is bright and the
  // bottom edge darker.
  cv.Fill(cv.All(), [=](float x, float y) { return std::abs(RoundedBox(x, y, 3.5f, 3.5f, w - 3.5f, h - 3.5f, 4)) - 0.8f; },
          Gilt(0, h));
  // A second, thinner ring 3 px further in (half-width 0.4), in flat mid gold at 0.8 alpha, which
  // makes the rule double.
  cv.Fill(cv.All(), [=](float x, float y) { return std::abs(RoundedBox(x, y, 6.5f, 6.5f, w - 6.5f, h - 6.5f, 3)) - 0.4f; },
          Flat(kGold.At(0.35f)), 0.8f);
}

Box FormFrame(Canvas& cv, const Box& b, float radius, float band) {
  const Area all = Near(b, 1);
  // The outline sits half a pixel inside b, so its soft edge stays within the one-pixel margin of
  // `all`.
  const Distance outer = [=](float x, float y) { return RoundedBox(x, y, b.x0 + 0.5f, b.y0 + 0.5f, b.x1 - 0.5f, b.y1 - 0.5f, radius); };
  // The whole silhouette is laid in ink first. The lacquer then covers all but the outer 1.1 px,
  // leaving that rim as a dark edge.
  cv.Fill(all, outer, Flat(paint::kInk));
  cv.Fill(all, [=](float x, float y) { return outer(x, y) + 1.1f; },
          [=](float x, float y) { return LacquerAt(x, y, 0.66f - 0.22f * (y - b.y0) / b.H(), 11); });
  // A gold line centred 2.3 px inside the outline, 1.2 px wide, lit over b's rows.
  cv.Fill(all, [=](float x, float y) { return std::abs(outer(x, y) + 2.3f) - 0.6f; }, Gilt(b.y0, b.y1));
  const Box in = b.Inset(band);
  // The inner corner radius shrinks with the band but never below 2. For example, radius 12 with
  // band 10 gives max(2, 4) = 4.
  const float r = std::max(2.0f, radius - band + 2.0f);
  const Distance inner = [=](float x, float y) { return RoundedBox(x, y, in.x0, in.y0, in.x1, in.y1, r); };
  // Ink reaching 1 px beyond the inner shape, drawn before it, so it shows as a dark shadow line
  // around the sunken board.
  cv.Fill(all, [=](float x, float y) { return inner(x, y) - 1.0f; }, Flat(paint::kInk), 0.85f);
  cv.Fill(all, inner, [=](float x, float y) {
    const float v = (y - in.y0) / in.H();
    // v runs 0 at the top of the inner box to 1 at the bottom, so the board goes from tone 0.3
    // down to 0.2, darker than the band around it.
    return LacquerAt(x, y, 0.2f + 0.1f * (1 - v), 21);
  });
  cv.Fill(all, [=](float x, float y) { return std::abs(inner(x, y) + 1.7f) - 0.4f; }, Flat(kGold.At(0.45f)), 0.7f);
  // Gilt studs where the band turns.
  for (float sx : {0.0f, 1.0f})
    for (float sy : {0.0f, 1.0f}) {
      // Each stud is centred half a band in from both edges of a corner, plus half a pixel to
      // match the outline's inset.
      const float cx = sx == 0 ? b.x0 + band * 0.5f + 0.5f : b.x1 - band * 0.5f - 0.5f;
      const float cy = sy == 0 ? b.y0 + band * 0.5f + 0.5f : b.y1 - band * 0.5f - 0.5f;
      // The stud radius is a quarter of the band, at least 1.4 px. A band of 10 gives 2.6.
      const float sr = std::max(1.4f, band * 0.26f);
      cv.Fill(Near({cx - sr, cy - sr, cx + sr, cy + sr}), [=](float x, float y) { return Ellipse(x, y, cx, cy, sr, sr); },
              [=](float x, float y) { return kGold.At(0.95f - 0.4f * ((x - cx) + (y - cy)) / sr); });
    }
  // Returns the inset box itself, not the edge of the inner gold line, so the caller's content
  // meets the inner lacquer.
  return in;
}

void Panel(Canvas& cv, const Box& b, float radius, float tone) {
  const Area all = Near(b, 2);
  const Distance d = [=](float x, float y) { return RoundedBox(x, y, b.x0, b.y0, b.x1, b.y1, radius); };
  // The ink fill reaches 1 px outside b and is laid before the panel, leaving a thin dark outline.
  cv.Fill(all, [=](float x, float y) { return d(x, y) - 1.0f; }, Flat(paint::kInk), 0.9f);
  // The lacquer is 0.06 lighter at the top of the panel than at the bottom, where it reaches
  // `tone`.
  cv.Fill(all, d, [=](float x, float y) { return LacquerAt(x, y, tone + 0.06f * (1 - (y - b.y0) / b.H()), 31); });
  // The gilt rim lies 1.5 px inside the edge and is 1 px wide.
  cv.Fill(all, [=](float x, float y) { return std::abs(d(x, y) + 1.5f) - 0.5f; }, Gilt(b.y0, b.y1), 0.9f);
}

void Well(Canvas& cv, const Box& b, float radius, Col floor) {
  const Area all = Near(b, 2);
  const Distance d = [=](float x, float y) { return RoundedBox(x, y, b.x0, b.y0, b.x1, b.y1, radius); };
  // The rim: in shadow at the top, catching the light along the bottom.
  cv.Fill(all, [=](float x, float y) { return d(x, y) - 1.0f; },
          [=](float, float y) { return Mix(paint::kInk, kGold.At(0.3f), Smooth(0.35f, 0.95f, (y - b.y0) / b.H())); }, 0.9f);
  // The shade used inside the well is the floor colour at 45% brightness.
  const Col shade = paint::Scale(floor, 0.45f);
  cv.Fill(all, d, [=](float x, float y) {
    const float top = std::clamp((y - b.y0) / 4.0f, 0.0f, 1.0f), left = std::clamp((x - b.x0) / 3.0f, 0.0f, 1.0f);
    // Within 4 px of the top, the floor fades in from shade. Along the left 3 px it is at most
    // half-shaded, because of the 0.5 + 0.5·left term. For example, a pixel 1 px down and 1.5 px
    // in has top 0.25 and left 0.5, so the mix is min(0.25, 0.75) = 0.25, mostly shade.
    return Mix(shade, floor, std::min(top, 0.5f + 0.5f * left));
  });
}

void GoldRule(Canvas& cv, const Box& b, float radius, float halfWidth, float alpha) {
  // A ring of 2·halfWidth straddles the rounded outline, lit by Gilt across b's rows.
  cv.Fill(Near(b, 2), [=](float x, float y) { return std::abs(RoundedBox(x, y, b.x0, b.y0, b.x1, b.y1, radius)) - halfWidth; },
          Gilt(b.y0, b.y1), alpha);
}

void Curl(Canvas& cv, float cx, float cy, float r, float side, float alpha) {
  // Rings of the spiral are half the radius apart, with a line half-width of a tenth of r but
  // never under 0.5. For r = 4.2, spacing is 2.1 and width 0.5.
  const float spacing = r * 0.5f, width = std::max(0.5f, r * 0.1f);
  cv.Fill(Near({cx - r, cy - r, cx + r, cy + r}),
          [=](float x, float y) {
            const float d = std::hypot(x - cx, y - cy);
            // Multiplying x by `side` mirrors the angle, so a negative side turns the spiral the
            // other way.
            const float a = std::atan2(y - cy, (x - cx) * side);
            // The angle, mapped to 0..1 over a turn, pushes the bands outward by one spacing per
            // revolution, which makes a spiral rather than rings. Adding 40 spacings keeps the
            // argument of fmod positive, so the result stays in 0..spacing.
            const float spiral = std::fmod(d - spacing * (a + kPi) / (2 * kPi) + 40.0f * spacing, spacing);
            // The distance is to the band's middle line minus the width, and the max with d − r
            // clips the spiral to the disc of radius r.
            return std::max(d - r, std::abs(spiral - spacing * 0.5f) - width);
          },
          Gilt(cy - r, cy + r), alpha);
}

void CornerBracket(Canvas& cv, float x, float y, float sx, float sy, float arm) {
  // The bracket's corner is moved 3 px inward along both signs.
  const float ax = x + sx * 3.0f, ay = y + sy * 3.0f;
  // min and max order the ends, since sx and sy may be negative and the arms then run left or up.
  cv.Fill(Near({std::min(ax, ax + sx * arm), std::min(ay, ay + sy * arm), std::max(ax, ax + sx * arm), std::max(ay, ay + sy * arm)}),
          [=](float px, float py) {
            // The union of two capsules, 0.6 px in radius, one horizontal and one vertical,
            // meeting at the corner: an L shape.
            return std::min(Segment(px, py, ax, ay, ax + sx * arm, ay, 0.6f), Segment(px, py, ax, ay, ax, ay + sy * arm, 0.6f));
          },
          Flat(kGold.At(0.7f)), 0.9f);
  // The curl sits 6.5 px further in along the diagonal. Its side is sx·sy, so curls in
  // neighbouring corners spiral in opposite senses.
  Curl(cv, ax + sx * 6.5f, ay + sy * 6.5f, 4.2f, sx * sy, 0.95f);
}

void JadeDisc(Canvas& cv, float cx, float cy, float r, float hole) {
  // max with the negated hole's distance subtracts the hole from the disc, leaving a ring.
  const Distance d = [=](float x, float y) { return std::max(Ellipse(x, y, cx, cy, r, r), -Ellipse(x, y, cx, cy, hole, hole)); };
  const Area a = Near({cx - r, cy - r, cx + r, cy + r}, 4);
  cv.Part(a, d, [=](float x, float y) {
    const float nx = (x - cx) / r, ny = (y - cy) / r;
    // nx and ny are normalised offsets, and the square root gives the height of a hemisphere above
    // them. l is their dot product with a light from the upper left and in front, clamped at 0. At
    // the centre l = 0.6, so the ramp is sampled at 0.69. Outside the unit radius the height term
    // is 0.
    const float l = std::max(0.0f, -0.5f * nx - 0.6f * ny + 0.6f * std::sqrt(std::max(0.0f, 1 - nx * nx - ny * ny)));
    return kJade.At(0.15f + 0.9f * l);
  }, 1.2f);
  // A carved ring of grain round the hole.
  cv.Fill(a, [=](float x, float y) { return std::abs(Ellipse(x, y, cx, cy, (r + hole) / 2, (r + hole) / 2)) - 0.5f; },
          Flat(kJade.dark), 0.5f);
  // A small flattened ellipse up and left of centre acts as a specular highlight at 0.7 alpha.
  cv.Fill(a, [=](float x, float y) { return Ellipse(x, y, cx - r * 0.35f, cy - r * 0.45f, r * 0.18f, r * 0.12f); },
          Flat(C(240, 255, 244)), 0.7f);
}

void Tassel(Canvas& cv, float x, float y0, float y1, float length) {
  cv.Part(Near({x - 2, y0, x + 2, y1}), [=](float px, float py) { return Segment(px, py, x, y0, x, y1, 0.9f); },
          Flat(kCinnabar.mid), 0.8f);
  // The knot: a small lozenge of cord.
  const float ky = y1 + 3;
  // The L1 distance makes a diamond with a "radius" of 4.2, centred 3 px below the cord's end.
  cv.Part(Near({x - 5, ky - 5, x + 5, ky + 5}), [=](float px, float py) { return std::abs(px - x) + std::abs(py - ky) - 4.2f; },
          [=](float px, float py) { return kCinnabar.At(0.75f - 0.08f * (px - x + py - ky)); }, 1.0f);
  // The threads fan out a little toward the bottom.
  const float top = ky + 4, bottom = top + length;
  cv.Part(Near({x - 8, top - 2, x + 8, bottom + 2}),
          [=](float px, float py) {
            const float v = std::clamp((py - top) / length, 0.0f, 1.0f);
            // The half-width grows linearly from 2.2 at the top to 5.5 at the bottom.
            const float half = 2.2f + 3.3f * v;
            // Three limits intersect: the sides, the top cut, and a bottom edge scalloped by a
            // cosine up to 1.5 px.
            return std::max({std::abs(px - x) - half, top - py, py - bottom - 1.5f * std::cos((px - x) * 1.3f)});
          },
          [=](float px, float py) {
            // A sine across x makes vertical stripes of light and dark thread, about 2.4 px apart.
            // The whole fall darkens by 0.2 toward the bottom.
            const float thread = 0.5f + 0.5f * std::sin((px - x) * 2.6f);
            return kCinnabar.At(0.35f + 0.45f * thread - 0.2f * (py - top) / length);
          },
          1.0f);
  // A gold cap over the threads.
  cv.Fill(Near({x - 4, top - 2, x + 4, top + 3}), [=](float px, float py) { return paint::Box(px, py, x - 2.8f, top - 1, x + 2.8f, top + 2); },
          Gilt(top - 1, top + 2));
}

std::vector<std::string> Characters(std::string_view utf8) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < utf8.size();) {
    const u8 lead = static_cast<u8>(utf8[i]);
    // The sequence length is read from the lead byte's high bits: below 0x80 it is one byte, below
    // 0xE0 two, below 0xF0 three, and anything else four. For example, a lead of 0xE7 gives 3.
    const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // string_view::substr clamps the count at the end, so a sequence cut short at the end of the
    // text becomes a shorter string. The next step of i then ends the loop.
    out.emplace_back(utf8.substr(i, n));
    i += n;
  }
  return out;
}

void Glyph(Canvas& cv, std::string_view utf8, int x, int y, int px, const Paint& paint, float shadow) {
  // Coverage is read as px·px bytes, row-major. The loops below index it up to that size.
  const std::vector<u8> cover = DrawGlyph(utf8, static_cast<u32>(px));
  // A shadow of 0 skips the whole pass, as Seal does.
  if (shadow > 0)
    for (int j = 0; j < px; ++j)
      for (int i = 0; i < px; ++i) {
        const float a = cover[static_cast<std::size_t>(j * px + i)] / 255.0f;
        // The shadow pass runs first so that the glyph covers it. It is offset one pixel right and
        // down, in ink scaled by `shadow`.
        if (a > 0) cv.Over(x + i + 1, y + j + 1, paint::kInk, a * shadow);
      }
  for (int j = 0; j < px; ++j)
    for (int i = 0; i < px; ++i) {
      const float a = cover[static_cast<std::size_t>(j * px + i)] / 255.0f;
      // The paint is sampled at each pixel's centre, so gradients such as Gilt line up with canvas
      // coordinates rather than the glyph cell.
      if (a > 0) cv.Over(x + i, y + j, paint(static_cast<float>(x + i) + 0.5f, static_cast<float>(y + j) + 0.5f), a);
    }
}

void VerticalText(Canvas& cv, std::string_view utf8, int x, int y, int px, int pitch, const Paint& paint, float shadow) {
  int row = y;
  // Only the row advances, so every character shares the same left column x.
  for (const std::string& c : Characters(utf8)) {
    Glyph(cv, c, x, row, px, paint, shadow);
    row += pitch;
  }
}

void Seal(Canvas& cv, float x, float y, float size, std::string_view utf8) {
  const Box b{x, y, x + size, y + size};
  cv.Fill(Near(b), [=](float px, float py) {
            // A hand-cut edge: a little uneven.
            return RoundedBox(px, py, b.x0, b.y0, b.x1, b.y1, 1.5f) + 0.6f * (Noise(px / 2.0f, py / 2.0f, 71) - 0.5f);
          },
          [=](float px, float py) { return kCinnabar.At(0.45f + 0.2f * (Noise(px / 3.0f, py / 3.0f, 72) - 0.5f)); }, 0.95f);
  // The glyph cell is 80% of the seal, centred by splitting the rest evenly. For example, size 30
  // gives px 24 and offset 3.
  const int px = static_cast<int>(size * 0.8f);
  const int off = static_cast<int>((size - static_cast<float>(px)) / 2);
  // The character is drawn in pale paper colour with no shadow over the red, so it reads as cut
  // through the seal.
  Glyph(cv, utf8, static_cast<int>(x) + off, static_cast<int>(y) + off, px, Flat(kPaper.light), 0.0f);
}

void PaperWash(Canvas& cv, const Box& b, u32 seed) {
  cv.Each(Near(b, 0), [&](int x, int y, Col& c, float& a) {
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    // Near(b, 0) rounds outward, so pixels outside a fractional box are skipped here and left
    // untouched.
    if (fx < b.x0 || fy < b.y0 || fx >= b.x1 || fy >= b.y1) return;
    // The fibre noise is stretched vertically (x/1.5, y/7), so its streaks run down the paper.
    const float fibre = Noise(fx / 1.5f, fy / 7.0f, seed) * 0.5f + Noise(fx / 13.0f, fy / 13.0f, seed + 1) * 0.5f;
    // Aged a little toward the edges.
    const float edge = std::min({fx - b.x0, b.x1 - fx, fy - b.y0, b.y1 - fy});
    // Edges darken by 0.18 in tone at the border, easing off over 6 px. At 3 px in, Smooth gives
    // 0.5, so the drop is 0.09.
    c = kPaper.At(0.62f + 0.12f * (fibre - 0.5f) - 0.18f * (1 - Smooth(0, 6, edge)));
    a = 1;
  });
}

Box HangingScroll(Canvas& cv, const Box& paper) {
  // An ink shadow one pixel wider than the paper on each side is laid first, so the wash covers
  // its middle.
  cv.Fill(Near(paper, 2), [=](float x, float y) { return paint::Box(x, y, paper.x0 - 1, paper.y0, paper.x1 + 1, paper.y1); },
          Flat(paint::kInk), 0.8f);
  PaperWash(cv, paper, 41);
  // A silk mount: a band of jade brocade above and below the paper.
  for (const float y : {paper.y0, paper.y1 - 6.0f})
    cv.Fill(Near({paper.x0, y, paper.x1, y + 6}), [=](float x, float py) { return paint::Box(x, py, paper.x0, y, paper.x1, y + 6); },
            [=](float x, float py) { return kJade.At(0.3f + 0.15f * std::sin(x * 1.2f) * std::sin(py * 1.5f)); });
  // Rollers a little wider than the paper, with gilt ends.
  for (const float y : {paper.y0 - 1.0f, paper.y1 + 1.0f}) {
    // A capsule of radius 2.8 extends 2 px past the paper on each side. The rollers are drawn
    // after the paper and bands, so they lie over their edges.
    cv.Part(Near({paper.x0 - 6, y - 4, paper.x1 + 6, y + 4}),
            [=](float x, float py) { return Segment(x, py, paper.x0 - 2, y, paper.x1 + 2, y, 2.8f); },
            [=](float, float py) { return kWood.At(0.7f - 0.12f * (py - y)); }, 1.0f);
    // Gold end caps, taller than wide, are centred 4 px beyond each side of the paper.
    for (const float x : {paper.x0 - 4.0f, paper.x1 + 4.0f})
      cv.Part(Near({x - 4, y - 4, x + 4, y + 4}), [=](float px, float py) { return Ellipse(px, py, x, y, 2.6f, 3.4f); },
              [=](float, float py) { return kGold.At(0.9f - 0.15f * (py - y)); }, 0.9f);
  }
  // The returned box is the paper minus the two 6 px brocade bands.
  return {paper.x0, paper.y0 + 6, paper.x1, paper.y1 - 6};
}

namespace {

// An ink stroke: soft and a little uneven, `alpha` of ink.
void Stroke(Canvas& cv, float x0, float y0, float x1, float y1, float w0, float w1, float alpha, const Box& clip) {
  const Area a = Near({std::min(x0, x1) - w0, std::min(y0, y1) - w0, std::max(x0, x1) + w0, std::max(y0, y1) + w0});
  const Area c = Near(clip, 0);
  // The stroke's area is intersected with the clip box, so nothing is drawn outside `clip`.
  const Area both{std::max(a.x0, c.x0), std::max(a.y0, c.y0), std::min(a.x1, c.x1), std::min(a.y1, c.y1)};
  cv.Fill(both,
          [=](float x, float y) {
            const float dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
            // t is the projection of the pixel onto the segment, clamped to 0..1. A zero-length
            // segment uses t = 0 and becomes a dot of radius w0.
            const float t = len2 > 0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / len2, 0.0f, 1.0f) : 0.0f;
            // The radius is interpolated from w0 to w1 along t, so strokes can taper.
            return std::hypot(x0 + t * dx - x, y0 + t * dy - y) - (w0 + (w1 - w0) * t);
          },
          Flat(C(26, 22, 20)), alpha);
}

// A leaf of `length` from (x, y) pointing at `angle`.
void Leaf(Canvas& cv, float x, float y, float angle, float length, float width, float alpha, const Box& clip) {
  const float ca = std::cos(angle), sa = std::sin(angle);
  // The leaf's centre is half its length along `angle` from the stem point.
  const float cx = x + ca * length / 2, cy = y + sa * length / 2;
  const Area a = Near({cx - length, cy - length, cx + length, cy + length});
  const Area c = Near(clip, 0);
  cv.Fill({std::max(a.x0, c.x0), std::max(a.y0, c.y0), std::min(a.x1, c.x1), std::min(a.y1, c.y1)},
          [=](float px, float py) {
            // u is the coordinate along the leaf's axis and v the one across it.
            const float u = (px - cx) * ca + (py - cy) * sa, v = -(px - cx) * sa + (py - cy) * ca;
            const float t = std::clamp(u / (length / 2), -1.0f, 1.0f);
            // Widest a third of the way along, tapering to a point.
            const float half = width * (1 - t * t) * (1 - 0.35f * t);
            return std::max(std::abs(u) - length / 2, std::abs(v) - half);
          },
          Flat(C(26, 30, 24)), alpha);
}

}  // namespace

void PaintBamboo(Canvas& cv, const Box& b, u32 seed) {
  Rng rng(seed);
  const float w = b.W();
  // Three stalks, the nearest darkest, rising from the bottom and leaning.
  const float xs[] = {b.x0 + w * 0.3f, b.x0 + w * 0.62f, b.x0 + w * 0.82f};
  const float tones[] = {0.85f, 0.55f, 0.3f};
  // Stalks are painted from index 2 down to 0, so the darkest stalk is drawn last and lies over
  // the others.
  for (int s = 2; s >= 0; --s) {
    // Lean is horizontal drift per pixel of rise: stalk 1 tilts left and the other two right.
    const float lean = (s == 1 ? -0.06f : 0.04f);
    // Each stalk starts 4 px below the box, so the clip hides its foot.
    float y = b.y1 + 4;
    const float width = s == 0 ? 2.6f : 1.9f;
    while (y > b.y0 + 10) {
      // Segment lengths come from rng, so every later draw, including the leaves, depends on how
      // many segments were drawn before it.
      const float seg = 26.0f + static_cast<float>(rng.Range(0, 12));
      const float x0 = xs[s] + lean * (b.y1 - y), x1 = xs[s] + lean * (b.y1 - (y - seg));
      // Each segment stops 2 px short of both nodes, leaving a visible joint.
      Stroke(cv, x0, y - 2, x1, y - seg + 2, width, width * 0.95f, tones[s], b);
      // The node: a short darker tick.
      Stroke(cv, x1 - width - 1.5f, y - seg, x1 + width + 1.5f, y - seg + 0.5f, 0.8f, 0.8f, std::min(1.0f, tones[s] + 0.15f), b);
      y -= seg;
    }
  }
  // Sprays of leaves from twigs off the nodes, hanging down and outward,
  // thicker toward the top.
  for (int k = 0; k < 11; ++k) {
    const int s = k % 3;
    const float y = b.y0 + b.H() * (0.06f + 0.075f * static_cast<float>(k));
    // The twig's base uses the same lean formula as its stalk, so it stays on the leaning stalk.
    const float x = xs[s] + (s == 1 ? -0.06f : 0.04f) * (b.y1 - y);
    // Even sprays point right and odd ones left.
    const float dir = (k % 2 == 0) ? 1.0f : -1.0f;
    const float tx = x + dir * 7.0f, ty = y + 3.0f;
    Stroke(cv, x, y, tx, ty, 0.7f, 0.5f, tones[s], b);
    // The top five sprays get four leaves and the rest three.
    const int leaves = 3 + (k < 5 ? 1 : 0);
    for (int l = 0; l < leaves; ++l) {
      // In these y-down coordinates π/2 points straight down. Each leaf is swung 0.35 rad, then
      // 0.3 rad more per leaf, toward its spray's side, with ±0.1 rad of jitter.
      const float angle = kPi / 2 - dir * (0.35f + 0.3f * static_cast<float>(l)) + 0.2f * (rng.Unit() - 0.5f);
      Leaf(cv, tx, ty, angle, 16.0f + 7.0f * rng.Unit(), 2.6f, tones[s] * 0.92f, b);
    }
  }
}

void PaintPlum(Canvas& cv, const Box& b, u32 seed) {
  Rng rng(seed);
  // A gnarled branch from the lower left, forking upward, with thin twigs.
  struct Limb {
    float x0, y0, x1, y1, w;
  };
  std::vector<Limb> limbs;
  // std::function lets the lambda call itself. Each call records its limb before recursing, so
  // parents come before their children in `limbs`.
  const std::function<void(float, float, float, float, float, int)> grow = [&](float x, float y, float angle, float len, float w,
                                                                               int depth) {
    const float x1 = x + std::cos(angle) * len, y1 = y + std::sin(angle) * len;
    limbs.push_back({x, y, x1, y1, w});
    if (depth == 0) return;
    // Both children turn by the same random bend, one to each side.
    const float bend = 0.5f + 0.3f * rng.Unit();
    grow(x1, y1, angle - bend * 0.6f, len * 0.72f, w * 0.62f, depth - 1);
    // Below the top level a second branch always grows. At the last forking level it grows with
    // chance 0.7.
    if (depth > 1 || rng.Chance(0.7f)) grow(x1, y1, angle + bend * 0.7f, len * 0.6f, w * 0.55f, depth - 1);
  };
  // The trunk starts 6 px below the box, 15% in from the left, pointing up and tilted 0.35 rad to
  // the right, at 30% of the box height.
  grow(b.x0 + b.W() * 0.15f, b.y1 + 6, -kPi / 2 + 0.35f, b.H() * 0.3f, 3.4f, 4);
  for (const Limb& l : limbs) Stroke(cv, l.x0, l.y0, l.x1, l.y1, l.w, l.w * 0.8f, 0.88f, b);
  // Blossoms along the outer limbs: five petals in cinnabar round a gold heart.
  for (std::size_t i = 0; i < limbs.size(); ++i) {
    const Limb& l = limbs[i];
    // Only limbs of width 2.0 or less carry blossoms. The trunk (3.4) and its first child
    // (3.4·0.62 ≈ 2.11) are excluded, but the trunk's second child (3.4·0.55 = 1.87) is not. Thick
    // limbs take no Chance draw because of the short-circuit.
    if (l.w > 2.0f || !rng.Chance(0.8f)) continue;
    const float t = 0.4f + 0.5f * rng.Unit();
    const float cx = l.x0 + (l.x1 - l.x0) * t + 2.0f * (rng.Unit() - 0.5f), cy = l.y0 + (l.y1 - l.y0) * t;
    // Blossoms whose centre lies within 4 px of the box's edge are dropped.
    if (cx < b.x0 + 4 || cx > b.x1 - 4 || cy < b.y0 + 4 || cy > b.y1 - 4) continue;
    const float r = 3.2f + 1.2f * rng.Unit();
    const float turn = rng.Unit() * kPi;
    for (int p = 0; p < 5; ++p) {
      const float a = turn + static_cast<float>(p) * 2 * kPi / 5;
      // Five petals sit on a circle of 0.6r around the centre, each 0.55r across. The random turn
      // rotates the whole flower.
      const float px = cx + std::cos(a) * r * 0.6f, py = cy + std::sin(a) * r * 0.6f;
      cv.Fill(Near({px - r, py - r, px + r, py + r}), [=](float x, float y) { return Ellipse(x, y, px, py, r * 0.55f, r * 0.55f); },
              [=](float x, float y) { return Mix(C(250, 214, 210), kCinnabar.At(0.6f), std::clamp(std::hypot(x - cx, y - cy) / r, 0.0f, 1.0f)); },
              0.85f);
    }
    cv.Fill(Near({cx - 2, cy - 2, cx + 2, cy + 2}), [=](float x, float y) { return Ellipse(x, y, cx, cy, 1.0f, 1.0f); },
            Flat(kGold.At(0.8f)));
  }
}

void PaintLandscape(Canvas& cv, const Box& b, u32 seed) {
  // The sky: paper warming toward the horizon, a red sun low on the right.
  PaperWash(cv, b, seed);
  // The sun sits at 72% across and 30% down, with a radius of 9% of the height.
  const float sunX = b.x0 + b.W() * 0.72f, sunY = b.y0 + b.H() * 0.3f, sunR = b.H() * 0.09f;
  cv.Fill(Near({sunX - sunR, sunY - sunR, sunX + sunR, sunY + sunR}),
          [=](float x, float y) { return Ellipse(x, y, sunX, sunY, sunR, sunR); }, Flat(kCinnabar.At(0.55f)), 0.75f);
  // Ridges from the farthest to the nearest: each a wash that is darkest
  // along its crest and fades into mist below.
  struct Ridge {
    float base, height, scale, tone, fade;
  };
  // Each ridge gives a base row and a peak height as fractions of the height, a noise scale in
  // pixels, its ink tone, and how far (as a fraction of the height) it fades below the crest.
  // Nearer ridges sit lower, are flatter and darker.
  const Ridge ridges[] = {{0.6f, 0.6f, 120, 0.2f, 0.25f}, {0.7f, 0.42f, 90, 0.36f, 0.22f}, {0.82f, 0.28f, 70, 0.58f, 0.3f},
                          {0.97f, 0.16f, 55, 0.85f, 0.6f}};
  for (std::size_t r = 0; r < std::size(ridges); ++r) {
    const Ridge& rd = ridges[r];
    // Each ridge is a full pass over the paper, mixing ink into the colour left by earlier passes,
    // so nearer ridges overlay farther ones.
    cv.Each(Near(b, 0), [&](int x, int y, Col& c, float& a) {
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      if (fx < b.x0 || fy < b.y0 || fx >= b.x1 || fy >= b.y1) return;
      const float u = (fx - b.x0) / rd.scale;
      // Broad peaks with a little rock on their flanks.
      const float n = Noise(u, static_cast<float>(r) * 7.0f, seed + static_cast<u32>(r)) * 0.78f +
                      Noise(u * 4.0f, static_cast<float>(r) * 7.0f + 3.0f, seed + 11 + static_cast<u32>(r)) * 0.16f +
                      Noise(u * 12.0f, static_cast<float>(r) * 7.0f + 5.0f, seed + 23 + static_cast<u32>(r)) * 0.06f;
      // Sharpened: most of a ridge low, its peaks standing up from it.
      const float peak = std::pow(std::clamp(n * 1.4f - 0.25f, 0.0f, 1.0f), 1.6f);
      // With the first ridge's base 0.6 and height 0.6, its crest ranges from 60% of the height at
      // peak 0 up to the top edge at peak 1.
      const float crest = b.y0 + b.H() * (rd.base - rd.height * peak);
      if (fy < crest) return;
      const float depth = (fy - crest) / (b.H() * rd.fade);
      // The ink is the full tone at the crest and decays toward 35% of it well below. A fine noise
      // varies it by ±10%.
      const float ink = rd.tone * (0.35f + 0.65f * std::exp(-depth * 2.2f)) * (0.9f + 0.2f * Noise(fx / 4.0f, fy / 9.0f, seed + 50));
      c = Mix(c, C(36, 40, 44), std::clamp(ink, 0.0f, 1.0f));
      a = 1;
    });
  }
  // Pines on the nearest slope, and two birds in the sky.
  Rng rng(seed);
  for (int k = 0; k < 5; ++k) {
    // The five pines are spaced 7% of the width apart from 6% in, each jittered up to 6 px.
    const float x = b.x0 + b.W() * (0.06f + 0.07f * static_cast<float>(k)) + 6.0f * rng.Unit();
    const float foot = b.y1 - b.H() * (0.14f + 0.06f * rng.Unit());
    const float h = b.H() * (0.26f + 0.1f * rng.Unit());
    Stroke(cv, x, foot, x + 1.5f, foot - h, 1.6f, 0.8f, 0.9f, b);
    for (int t = 0; t < 5; ++t) {
      const float y = foot - h * (0.35f + 0.14f * static_cast<float>(t));
      // Tiers narrow going up, from a half-width of 12 to 4.8 before the ±20% jitter.
      const float spread = (12.0f - 1.8f * static_cast<float>(t)) * (0.8f + 0.4f * rng.Unit());
      cv.Fill(Near({x - spread, y - 6, x + spread, y + 4}, 1),
              [=](float px, float py) { return Ellipse(px, py, x + 1, y, spread, 2.6f + 0.1f * spread); },
              Flat(C(30, 40, 34)), 0.85f);
    }
  }
  for (int k = 0; k < 2; ++k) {
    // The two birds sit near the middle of the sky, the second one further right and lower.
    const float bx = b.x0 + b.W() * (0.48f + 0.07f * static_cast<float>(k)), by = b.y0 + b.H() * (0.18f + 0.06f * static_cast<float>(k));
    // Each bird is two short strokes meeting at (bx, by), which makes a shallow V of wings.
    Stroke(cv, bx - 5, by - 2, bx, by, 0.7f, 0.5f, 0.8f, b);
    Stroke(cv, bx, by, bx + 5, by - 2.5f, 0.5f, 0.7f, 0.8f, b);
  }
}

u16 Pack565(Col c) {
  // lround rounds to the nearest integer before the clamp. 255.6 becomes 256 and then 255, and −3
  // clamps to 0.
  const auto byte = [](float v) { return static_cast<u8>(std::clamp(std::lround(v), 0L, 255L)); };
  return content::To565(byte(c.r), byte(c.g), byte(c.b));
}

content::UiPicture CropBitmap(const Canvas& cv, int x0, int y0, int w, int h, Col background) {
  content::UiPicture p;
  p.width = static_cast<u32>(w);
  p.height = static_cast<u32>(h);
  p.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Coverage is clamped so that over- or under-covered pixels still blend within
      // background..colour.
      const float a = std::clamp(cv.coverage(x0 + x, y0 + y), 0.0f, 1.0f);
      // Pixels are stored row-major with stride w.
      p.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
          Pack565(Mix(background, cv.colour(x0 + x, y0 + y), a));
    }
  return p;
}

content::UiPicture ToBitmap(const Canvas& cv, Col background) {
  return CropBitmap(cv, 0, 0, cv.width(), cv.height(), background);
}

content::UiPicture ToRunBitmap(const Canvas& cv, Col edge) {
  // Partial pixels are mixed over the edge colour, so the anti-aliased border fades toward it.
  content::UiPicture p = CropBitmap(cv, 0, 0, cv.width(), cv.height(), edge);
  // The mask is sized like the pixels and starts all zero.
  p.opaque.assign(p.pixels.size(), 0);
  for (int y = 0; y < cv.height(); ++y)
    for (int x = 0; x < cv.width(); ++x)
      p.opaque[static_cast<std::size_t>(y) * static_cast<std::size_t>(cv.width()) + static_cast<std::size_t>(x)] =
          cv.coverage(x, y) >= 0.5f ? 1 : 0;
  return p;
}

}  // namespace velqara::demo::menu
