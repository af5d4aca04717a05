/*
 * Paints pictures from shapes given as signed distance functions onto a canvas of float colours
 * with a coverage value per pixel, then flattens or palettises the result. The shape functions
 * feed Distance callbacks to Fill and Part, which work out each pixel's coverage and pass it to
 * Over, the only blending step; Each lets a caller edit colour and coverage directly. Opaque reads
 * the canvas over black. Quantise turns covered pixels into a 555 histogram, median-cuts it into
 * boxes and maps each pixel to the nearest box mean.
 */
#include "demo/paint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace velqara::demo::paint {

Col Ramp::At(float t) const {
  t = std::clamp(t, 0.0f, 1.0f);
  // The first half runs dark to mid and the second mid to light: t = 0.75 gives Mix(mid, light,
  // 0.5).
  return t < 0.5f ? Mix(dark, mid, t * 2) : Mix(mid, light, t * 2 - 1);
}

float Ellipse(float x, float y, float cx, float cy, float rx, float ry) {
  const float dx = (x - cx) / rx, dy = (y - cy) / ry;
  // Exact when rx == ry; otherwise the normalised distance is scaled by the shorter radius.
  return (std::sqrt(dx * dx + dy * dy) - 1.0f) * std::min(rx, ry);
}

float Box(float x, float y, float x0, float y0, float x1, float y1) {
  // Outside, this is the distance to the nearest edge's line, taken as the largest of the four,
  // not the Euclidean distance to a corner.
  return std::max({x0 - x, x - x1, y0 - y, y - y1});
}

float RoundedBox(float x, float y, float x0, float y0, float x1, float y1, float r) {
  // How far the point lies beyond the box shrunk by r on each axis. With box 0..10 and r = 2, the
  // point (-1, 5) gives qx = 3 and qy = 0, so a distance of 1.
  const float qx = std::max({x0 + r - x, x - (x1 - r), 0.0f}), qy = std::max({y0 + r - y, y - (y1 - r), 0.0f});
  if (qx > 0 || qy > 0) return std::hypot(qx, qy) - r;
  return Box(x, y, x0, y0, x1, y1);
}

float Segment(float x, float y, float x0, float y0, float x1, float y1, float halfWidth) {
  const float dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
  // The point's projection onto the segment, clamped to its ends; a zero-length segment uses t = 0
  // and becomes a disc round (x0, y0).
  const float t = len2 > 0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / len2, 0.0f, 1.0f) : 0.0f;
  return std::hypot(x0 + t * dx - x, y0 + t * dy - y) - halfWidth;
}

float Polygon(float x, float y, const std::vector<std::pair<float, float>>& pts) {
  float best = 1e9f;
  bool inside = false;
  // j trails i, so each pass visits the edge from the last point back to the first too. An empty
  // list skips the loop and returns 1e9, outside.
  for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
    const auto [ax, ay] = pts[i];
    const auto [bx, by] = pts[j];
    best = std::min(best, Segment(x, y, ax, ay, bx, by, 0.0f));
    // Even-odd crossing count; the first test only passes when ay != by, so the division never
    // sees zero.
    if ((ay > y) != (by > y) && x < (bx - ax) * (y - ay) / (by - ay) + ax) inside = !inside;
  }
  return inside ? -best : best;
}

Canvas::Canvas(int width, int height, bool sampledEdges)
    : w_(width), h_(height), sampled_(sampledEdges), c_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)), a_(c_.size(), 0.0f) {}

void Canvas::Fill(Area area, const Distance& d, const Paint& paint, float opacity, float grow) {
  const int x0 = std::max(0, area.x0), y0 = std::max(0, area.y0);
  const int x1 = std::min(w_, area.x1), y1 = std::min(h_, area.y1);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      // Far from the edge: all or nothing at once.
      const float mid = d(fx + 0.5f, fy + 0.5f) - grow;
      float cover = 0;
      // Pixel centre more than 1.5 px inside: every sample would fall inside, so coverage is full.
      // At or beyond 1.5 px outside in sampled mode, coverage stays 0.
      if (mid < -1.5f) cover = 1;
      else if (!sampled_) cover = std::clamp(0.5f - mid, 0.0f, 1.0f);
      else if (mid < 1.5f)
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx)
            cover += d(fx + (static_cast<float>(sx) + 0.5f) / 4, fy + (static_cast<float>(sy) + 0.5f) / 4) - grow < 0 ? 1.0f / 16 : 0;
      if (cover <= 0) continue;
      Over(x, y, paint(fx + 0.5f, fy + 0.5f), cover * opacity);
    }
}

void Canvas::Part(Area area, const Distance& d, const Paint& paint, float ink) {
  // The ink pass is the same shape grown by `ink` pixels at 0.9 opacity, with the area widened by
  // 3 so the grown rim is not clipped; the shape itself then covers all but the rim.
  if (ink > 0) Fill({area.x0 - 3, area.y0 - 3, area.x1 + 3, area.y1 + 3}, d, Flat(kInk), 0.9f, ink);
  Fill(area, d, paint);
}

void Canvas::Each(Area area, const std::function<void(int, int, Col&, float&)>& f) {
  const int x0 = std::max(0, area.x0), y0 = std::max(0, area.y0);
  const int x1 = std::min(w_, area.x1), y1 = std::min(h_, area.y1);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const std::size_t i = Index(x, y);
      // f edits the stored colour and coverage in place, with no blending through Over.
      f(x, y, c_[i], a_[i]);
    }
}

void Canvas::Over(int x, int y, Col c, float k) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_ || k <= 0) return;
  k = std::min(k, 1.0f);
  const std::size_t i = Index(x, y);
  // Standard "over" on coverage: 0.5 over 0 gives 0.5, and 0.5 more gives 0.75.
  const float a = a_[i] + k * (1 - a_[i]);
  // The colour stays unpremultiplied: the new colour's weight is its share of the total, so the
  // second 0.5 above mixes at 0.5 / 0.75 = 2/3.
  c_[i] = Mix(c_[i], c, a > 0 ? k / a : 0);
  a_[i] = a;
}

std::vector<content::Rgb> Canvas::Opaque() const {
  std::vector<content::Rgb> out(c_.size());
  auto q = [](float v) { return static_cast<u8>(std::clamp(std::lround(v), 0L, 255L)); };
  for (std::size_t i = 0; i < c_.size(); ++i) {
    // Unpremultiplied colour times coverage is the colour over black.
    const Col c = Scale(c_[i], std::clamp(a_[i], 0.0f, 1.0f));
    out[i] = {q(c.r), q(c.g), q(c.b)};
  }
  return out;
}

// ------------------------------------------------------------------ colours

namespace {

// A box of the 5-bit colour cube and the pixels whose colours fall in it.
struct ColourBox {
  std::array<int, 3> lo{}, hi{};  // inclusive channel ranges
  u64 count = 0;
};

// Channel 0 is bits 10-14, 1 is bits 5-9, 2 is bits 0-4.
int Channel(u16 c, int ch) { return (c >> (10 - 5 * ch)) & 31; }

ColourBox Shrink(const std::vector<u32>& histogram, ColourBox b) {
  std::array<int, 3> lo{31, 31, 31}, hi{0, 0, 0};
  u64 count = 0;
  for (int r = b.lo[0]; r <= b.hi[0]; ++r)
    for (int g = b.lo[1]; g <= b.hi[1]; ++g)
      for (int bl = b.lo[2]; bl <= b.hi[2]; ++bl) {
        const u32 n = histogram[static_cast<std::size_t>(r << 10 | g << 5 | bl)];
        if (n == 0) continue;
        count += n;
        lo = {std::min(lo[0], r), std::min(lo[1], g), std::min(lo[2], bl)};
        hi = {std::max(hi[0], r), std::max(hi[1], g), std::max(hi[2], bl)};
      }
  // No pixels in the box: an empty box at its low corner with count 0.
  if (count == 0) return {b.lo, b.lo, 0};
  return {lo, hi, count};
}

}  // namespace

Indexed Quantise(const Canvas& canvas, int colours, float cut, bool dither) {
  // Index 0 is kept for transparency, so at most 255 entries fit.
  if (colours < 1 || colours > 255) throw std::invalid_argument("a palette sprite holds 1 to 255 colours");
  static constexpr float kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  const int w = canvas.width(), h = canvas.height();
  // Each covered pixel as a 555 colour, dithered by up to half a step.
  std::vector<int> stored(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), -1);
  std::vector<u32> histogram(32768, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (canvas.coverage(x, y) < cut) continue;
      const Col c = canvas.colour(x, y);
      // The Bayer cell's rank becomes an offset from -15/32 to +15/32.
      const float offset = dither ? (kBayer[y & 3][x & 3] + 0.5f) / 16.0f - 0.5f : 0.0f;
      // A channel of 255 comes out at 31; the result is clamped to 0..31.
      auto q = [offset](float v) { return std::clamp(static_cast<int>(std::lround(v / 8.2258f + offset)), 0, 31); };
      const int p = q(c.r) << 10 | q(c.g) << 5 | q(c.b);
      // Pixels below `cut` keep -1 here and are later left unwritten in the image.
      stored[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] = p;
      ++histogram[static_cast<std::size_t>(p)];
    }
  // Median cut: split the box with the most pixels times its longest side.
  std::vector<ColourBox> boxes;
  const ColourBox all = Shrink(histogram, {{0, 0, 0}, {31, 31, 31}, 0});
  // A picture with no covered pixels gets no boxes and an empty palette.
  if (all.count > 0) boxes.push_back(all);
  while (static_cast<int>(boxes.size()) < colours) {
    int best = -1;
    double bestScore = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      const ColourBox& b = boxes[i];
      const int side = std::max({b.hi[0] - b.lo[0], b.hi[1] - b.lo[1], b.hi[2] - b.lo[2]});
      // A box of a single colour scores 0 and is never chosen; when no box scores above 0, the
      // loop ends with fewer than `colours` entries.
      const double score = side == 0 ? 0.0 : static_cast<double>(side) * std::sqrt(static_cast<double>(b.count));
      if (score > bestScore) bestScore = score, best = static_cast<int>(i);
    }
    if (best < 0) break;
    ColourBox b = boxes[static_cast<std::size_t>(best)];
    int ch = 0;
    for (int k = 1; k < 3; ++k)
      if (b.hi[k] - b.lo[k] > b.hi[ch] - b.lo[ch]) ch = k;
    // The median along that channel.
    std::array<u64, 32> along{};
    for (int r = b.lo[0]; r <= b.hi[0]; ++r)
      for (int g = b.lo[1]; g <= b.hi[1]; ++g)
        for (int bl = b.lo[2]; bl <= b.hi[2]; ++bl) {
          const int v[3] = {r, g, bl};
          along[static_cast<std::size_t>(v[ch])] += histogram[static_cast<std::size_t>(r << 10 | g << 5 | bl)];
        }
    u64 seen = 0;
    int split = b.lo[ch];
    // Stops at hi - 1 at the latest, so both halves keep a value. Since Shrink left pixels at both
    // lo and hi, neither half is empty. With counts 1, 1, 5, 1 on values 0..3, split is 2: low
    // 0..2, high 3.
    for (int v = b.lo[ch]; v < b.hi[ch]; ++v) {
      seen += along[static_cast<std::size_t>(v)];
      split = v;
      if (seen * 2 >= b.count) break;
    }
    ColourBox low = b, high = b;
    low.hi[ch] = split;
    high.lo[ch] = split + 1;
    boxes[static_cast<std::size_t>(best)] = Shrink(histogram, low);
    boxes.push_back(Shrink(histogram, high));
  }
  // Each box's mean colour is an entry; each colour takes the nearest.
  Indexed out;
  out.image = content::IndexedImage(static_cast<u32>(w), static_cast<u32>(h));
  std::vector<std::array<int, 3>> entries;
  for (const ColourBox& b : boxes) {
    double sum[3] = {0, 0, 0};
    for (int r = b.lo[0]; r <= b.hi[0]; ++r)
      for (int g = b.lo[1]; g <= b.hi[1]; ++g)
        for (int bl = b.lo[2]; bl <= b.hi[2]; ++bl) {
          const u32 n = histogram[static_cast<std::size_t>(r << 10 | g << 5 | bl)];
          sum[0] += static_cast<double>(n) * r, sum[1] += static_cast<double>(n) * g, sum[2] += static_cast<double>(n) * bl;
        }
    const double n = static_cast<double>(std::max<u64>(1, b.count));
    entries.push_back({static_cast<int>(std::lround(sum[0] / n)), static_cast<int>(std::lround(sum[1] / n)),
                       static_cast<int>(std::lround(sum[2] / n))});
    // Entries fill palette slots from 1, so entry k is index k + 1.
    out.palette[entries.size()] = static_cast<u16>(entries.back()[0] << 10 | entries.back()[1] << 5 | entries.back()[2]);
  }
  std::vector<int> nearest(32768, -1);
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const int p = stored[i];
    if (p < 0) continue;
    // Cached per 555 colour, so each distinct colour searches the palette once.
    int& e = nearest[static_cast<std::size_t>(p)];
    if (e < 0) {
      int best = 0, bestD = 1 << 30;
      for (std::size_t k = 0; k < entries.size(); ++k) {
        const int dr = Channel(static_cast<u16>(p), 0) - entries[k][0], dg = Channel(static_cast<u16>(p), 1) - entries[k][1],
                  db = Channel(static_cast<u16>(p), 2) - entries[k][2];
        // Green weighs most, then red, then blue.
        const int dist = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (dist < bestD) bestD = dist, best = static_cast<int>(k);
      }
      e = best + 1;
    }
    out.image.pixels[i] = static_cast<u8>(e);
  }
  return out;
}

}  // namespace velqara::demo::paint
