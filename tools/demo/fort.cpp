// Map 113: the fort of the Black Wind band. From the edge of the pine wood
// at the bottom of the map a ravine of scree climbs between walls of rock
// to a landing before the palisade; its one gate opens on the camp, a
// hollow in the crags: a watch-tower by the gate, weapon racks, the
// bonfire, tents, a store tent with a chest, a cage against the rock, and
// at the back the chief's hall under black banners.
//
// The layout is written in screen terms: for a grid point (gx, gy) of the
// map, U = (gx - 256) + (gy - 256) runs across the screen (32 pixels a
// unit) and V = (gy - 256) - (gx - 256) down it (16 pixels a unit); one
// unit of either is the same length on the ground. The cells of a row of
// equal V sit level across the screen, so the palisade runs along a row.
//
// The rock is one height field, cut into flat facets and drawn column by
// column from the back to the front on one canvas, then split among the
// cells that carry it: each cell's part sorts with the people as the view
// draws the rows.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <stdexcept>

#include "demo/demo.h"
#include "demo/fort_art.h"
#include "demo/hall_art.h"
#include "demo/map_kit.h"
#include "demo/places.h"
#include "demo/village_art.h"

namespace velqara::demo {
namespace {

using kit::Footprint;

constexpr int kPalisadeRow = -9;     // V of the palisade's cells
constexpr int kPalisadeHalf = 10;    // its cells run over U -10..10
constexpr float kRegionHalfU = 20.0f, kRegionTopV = -44.0f, kRegionBottomV = 27.0f;
constexpr float kExitRow = 19.0f;    // the path's end, toward the wood
constexpr float kFootV = 13.0f;      // below this the hills give way to the wood

struct UV {
  float u, v;
};
UV UVOf(float gx, float gy) { return {(gx - 256.0f) + (gy - 256.0f), (gy - 256.0f) - (gx - 256.0f)}; }
// The centre of cell (x, y).
UV CellUV(int x, int y) { return UVOf(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f); }
// The cell whose centre is at (u, v) (u and v of opposite parity).
std::pair<int, int> CellAt(int u, int v) { return {(u - v + 511) / 2, (u + v + 511) / 2}; }

// ------------------------------------------------------------- the shape

// The camp: wider toward the back, its back wall deepest behind the hall.
float CampHalfWidth(float v) { return 11.0f + 0.4f * (-10.0f - v); }
float CampBack(float u) { return -27.5f - 5.5f * std::exp(-((u - 3.0f) / 6.0f) * ((u - 3.0f) / 6.0f)); }

// The ravine's path from the landing down to the wood.
constexpr std::array<UV, 8> kRavine = {{{0, -7}, {3, -3}, {1, 1}, {-3, 5}, {-2, 9}, {2, 12}, {4, 16}, {5, 24}}};
constexpr float kRavineHalf = 2.3f;

float SegmentDistance(UV p, UV a, UV b) {
  const float lx = b.u - a.u, ly = b.v - a.v;
  const float k = std::clamp(((p.u - a.u) * lx + (p.v - a.v) * ly) / (lx * lx + ly * ly), 0.0f, 1.0f);
  return std::hypot(p.u - (a.u + k * lx), p.v - (a.v + k * ly));
}
float RavineCentreDistance(UV p) {
  float best = 1e9f;
  for (std::size_t i = 0; i + 1 < kRavine.size(); ++i) best = std::min(best, SegmentDistance(p, kRavine[i], kRavine[i + 1]));
  return best;
}

// Signed distance to the open ground (negative on it), in ground units,
// with a little wobble so that the rock's foot is not ruled.
float CampDistance(UV p) {
  return std::max({std::fabs(p.u) - CampHalfWidth(p.v), CampBack(p.u) - p.v, p.v - (kPalisadeRow - 0.5f)});
}
float OpenDistance(UV p) {
  const float camp = CampDistance(p);
  const float landing = (std::hypot(p.u / 7.0f, (p.v + 6.0f) / 3.4f) - 1.0f) * 3.0f;
  float ravine = RavineCentreDistance(p) - kRavineHalf - 0.5f * std::clamp((p.v - 12.0f) / 6.0f, 0.0f, 1.0f);
  const float d = std::min({camp, landing, ravine});
  return d + 0.5f * (LatticeNoise(p.u * 0.45f, p.v * 0.45f, 4096, 811, 811) - 0.5f);
}
bool InPalisadeBand(UV p) { return std::fabs(p.v - kPalisadeRow) < 1.0f && std::fabs(p.u) < kPalisadeHalf + 1.0f; }
bool InRegion(UV p) { return std::fabs(p.u) <= kRegionHalfU && p.v >= kRegionTopV && p.v <= kRegionBottomV; }

// ------------------------------------------------------------- the rock

// How high the rock stands at a point, in pixels: rising from the open
// ground's edge, tall where it rises behind the open ground (up the screen)
// and low where it stands in front of it, so that it never hides the paths;
// lower toward the wood at the bottom.
float SmoothHeight(UV p) {
  const float d = OpenDistance(p);
  if (d <= 0.0f) return 0.0f;
  const float e = 0.25f;
  const float gu = (OpenDistance({p.u + e, p.v}) - OpenDistance({p.u - e, p.v})) / (2 * e);
  const float gv = (OpenDistance({p.u, p.v + e}) - OpenDistance({p.u, p.v - e})) / (2 * e);
  const float len = std::max(1e-3f, std::hypot(gu, gv));
  const float behind = SmoothStep(-0.3f, 0.7f, -gv / len);  // 1 where the open ground lies below
  const float top = 120.0f + 60.0f * SmoothStep(-12.0f, -30.0f, p.v);
  const float fade = 1.0f - SmoothStep(10.0f, 17.0f, p.v);
  const float back = top * (1.0f - std::exp(-d / 1.6f));
  const float front = std::min(top, 9.0f * d);
  return fade * (front + (back - front) * behind) + 10.0f * (FractalNoise(p.u * 0.3f, p.v * 0.3f, 812, 3) - 0.5f);
}

// The facets: the plane of the nearest of a jittered lattice of seeds,
// tilted a little at random; a facet id for the outlines. The planes are
// worked out once per seed.
struct Facet {
  float h;
  int id;
  float su, sv;  // slope, pixels a unit
};
class Facets {
 public:
  Facet At(UV p) {
    constexpr float kSpacing = 1.7f;
    const int cu = static_cast<int>(std::floor(p.u / kSpacing)), cv = static_cast<int>(std::floor(p.v / kSpacing));
    float best = 1e9f;
    UV seed{};
    int id = 0;
    for (int j = cv - 1; j <= cv + 1; ++j)
      for (int i = cu - 1; i <= cu + 1; ++i) {
        const u32 h = Hash(static_cast<u32>(i + 1000), static_cast<u32>(j + 1000), 813);
        const UV s{(static_cast<float>(i) + 0.15f + 0.7f * Hash01(h, 1)) * kSpacing, (static_cast<float>(j) + 0.15f + 0.7f * Hash01(h, 2)) * kSpacing};
        const float d = std::hypot(p.u - s.u, p.v - s.v);
        if (d < best) {
          best = d;
          seed = s;
          id = (i + 1000) * 4096 + (j + 1000);
        }
      }
    auto it = planes_.find(id);
    if (it == planes_.end()) {
      const float e = 0.3f;
      Plane plane{seed, SmoothHeight(seed), (SmoothHeight({seed.u + e, seed.v}) - SmoothHeight({seed.u - e, seed.v})) / (2 * e),
                  (SmoothHeight({seed.u, seed.v + e}) - SmoothHeight({seed.u, seed.v - e})) / (2 * e)};
      plane.su += 18.0f * (Hash01(static_cast<u32>(id), 3) - 0.5f);
      plane.sv += 18.0f * (Hash01(static_cast<u32>(id), 4) - 0.5f);
      it = planes_.emplace(id, plane).first;
    }
    const Plane& q = it->second;
    return {q.h0 + q.su * (p.u - q.seed.u) + q.sv * (p.v - q.seed.v), id, q.su, q.sv};
  }

 private:
  struct Plane {
    UV seed;
    float h0, su, sv;
  };
  std::map<int, Plane> planes_;
};

// ------------------------------------------------------------- the map

class Fort {
 public:
  MapFiles Build();

 private:
  bool Walkable(int x, int y) const { return walkable_[Index(x, y)]; }
  static std::size_t Index(int x, int y) { return static_cast<std::size_t>(y) * kMapWidth + static_cast<std::size_t>(x); }
  void Plan();
  void Ground();
  void Rock();
  void Palisade();
  void Camp();
  void Occupy(const Footprint& at);

  kit::MapBuilder map_;
  std::vector<bool> region_ = std::vector<bool>(kMapWidth * kMapHeight, false);
  std::vector<bool> walkable_ = std::vector<bool>(kMapWidth * kMapHeight, false);
  std::vector<bool> rock_ = std::vector<bool>(kMapWidth * kMapHeight, false);
  std::vector<bool> occupied_ = std::vector<bool>(kMapWidth * kMapHeight, false);
  Facets facets_;
  int minX_ = 512, maxX_ = 0, minY_ = 512, maxY_ = 0;
};

void Fort::Plan() {
  for (int y = 180; y < 330; ++y)
    for (int x = 180; x < 330; ++x) {
      const UV c = CellUV(x, y);
      if (!InRegion(c)) continue;
      region_[Index(x, y)] = true;
      minX_ = std::min(minX_, x), maxX_ = std::max(maxX_, x), minY_ = std::min(minY_, y), maxY_ = std::max(maxY_, y);
      const bool palisade = std::lround(c.v) == kPalisadeRow;
      const bool open = !palisade && OpenDistance(c) < -0.35f && c.v < kExitRow + 0.5f;
      walkable_[Index(x, y)] = open || (x == kFortGateX && y == kFortGateY);
      rock_[Index(x, y)] = !walkable_[Index(x, y)] && !(palisade && std::fabs(c.u) <= kPalisadeHalf);
    }
}

void Fort::Occupy(const Footprint& at) {
  for (int y = at.y0; y < at.y0 + at.d; ++y)
    for (int x = at.x0; x < at.x0 + at.w; ++x) {
      if (!Walkable(x, y) || occupied_[Index(x, y)]) throw std::logic_error("something in the fort stands off the open ground");
      occupied_[Index(x, y)] = true;
    }
}

// Layer 0: scree in the ravine and at the rock's foot, trodden earth in the
// camp, grass toward the wood, bare rock under the crags. Cells all of one
// ground share its variant tiles; the others are drawn pixel by pixel.
void Fort::Ground() {
  enum Kind { kScree, kRock, kDirt, kGrass };
  auto kindAt = [&](float gx, float gy) {
    const UV p = UVOf(gx, gy);
    const float open = OpenDistance(p);
    if (open > 0.15f) return p.v > kFootV && FractalNoise(p.u * 0.6f, p.v * 0.6f, 824, 2) < 0.3f + 0.1f * (p.v - kFootV) ? kGrass : kRock;
    if (p.v < kPalisadeRow - 0.7f && open < -0.7f) return kDirt;
    if (p.v > 12.0f) {
      const float path = RavineCentreDistance(p) - 1.1f + 0.4f * (LatticeNoise(p.u, p.v, 4096, 821, 821) - 0.5f);
      const float grassy = SmoothStep(12.0f, 17.0f, p.v);
      if (path > 0.0f && Hash01(static_cast<u32>(gx * 9.0f), static_cast<u32>(gy * 9.0f), 822) < grassy + 0.2f) return kGrass;
      if (path < 0.0f) return kDirt;
    }
    return kScree;
  };
  auto picture = [&](int kind, int variant) -> IndexedImage {
    switch (kind) {
      case kScree: return HillGroundTile(HillGround::Scree, variant);
      case kRock: return HillGroundTile(HillGround::Rock, variant);
      case kDirt: return GroundTile(Ground::Dirt, variant);
      default: return GroundTile(Ground::Grass, variant);
    }
  };
  for (int y = minY_; y <= maxY_; ++y)
    for (int x = minX_; x <= maxX_; ++x) {
      if (!region_[Index(x, y)]) continue;
      const int variant = static_cast<int>(Hash(static_cast<u32>(x), static_cast<u32>(y), 823) % kGroundVariants);
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      const int k0 = kindAt(fx + 0.5f, fy + 0.5f);
      bool one = true;
      for (auto [t, s] : {std::pair{0.05f, 0.05f}, {0.95f, 0.05f}, {0.05f, 0.95f}, {0.95f, 0.95f}, {0.5f, 0.05f}, {0.05f, 0.5f}, {0.95f, 0.5f}, {0.5f, 0.95f}})
        one = one && kindAt(fx + t, fy + s) == k0;
      IndexedImage tile = picture(k0, variant);
      if (!one) {
        ForDiamond([&](int u, int v, float t, float s) {
          tile.at(static_cast<u32>(u), static_cast<u32>(v)) = picture(kindAt(fx + t, fy + s), variant).at(static_cast<u32>(u), static_cast<u32>(v));
        });
      }
      map_.Put(0, x, y, {tile, 0, 0});
      if (!Walkable(x, y)) map_.Block(x, y);
    }
}

// The crags: every rock cell's columns, back to front on one canvas.
void Fort::Rock() {
  const DemoPalette& pal = Palette();
  constexpr int kSamples = 16;  // per cell side
  constexpr int kTallest = 260;
  int left = 1 << 30, right = 0, top = 1 << 30, bottom = 0;
  for (int y = minY_; y <= maxY_; ++y)
    for (int x = minX_; x <= maxX_; ++x)
      if (region_[Index(x, y)]) {
        left = std::min(left, static_cast<int>(kit::AnchorX(x, y)));
        right = std::max(right, static_cast<int>(kit::AnchorX(x, y)));
        top = std::min(top, static_cast<int>(kit::AnchorY(x, y)));
        bottom = std::max(bottom, static_cast<int>(kit::AnchorY(x, y)));
      }
  left -= 8;
  right += 72;
  top -= kTallest;
  bottom += 40;
  const int width = right - left, height = bottom - top;
  Painter canvas(width, height, 0, 0);
  std::vector<std::pair<int, int>> owner(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), {-1, -1});
  struct Column {
    float gx, gy;
    int x, y;
  };
  std::vector<Column> columns;
  for (int y = minY_; y <= maxY_; ++y)
    for (int x = minX_; x <= maxX_; ++x) {
      if (!rock_[Index(x, y)]) continue;
      for (int j = 0; j < kSamples; ++j)
        for (int i = 0; i < kSamples; ++i)
          columns.push_back({static_cast<float>(x) + (static_cast<float>(i) + 0.5f) / kSamples, static_cast<float>(y) + (static_cast<float>(j) + 0.5f) / kSamples, x, y});
    }
  std::sort(columns.begin(), columns.end(), [](const Column& a, const Column& b) {
    const float da = a.gy - a.gx, db = b.gy - b.gx;
    if (da != db) return da < db;
    return a.gx + a.gy < b.gx + b.gy;
  });
  // Rock in front of open ground stands no higher than the ground behind
  // it on the screen: for every quarter unit of the map, how far below the
  // nearest open point above it (within a unit either side) it lies.
  constexpr float kStep = 0.25f;
  const int bu = static_cast<int>(2.0f * (kRegionHalfU + 2.0f) / kStep), bv = static_cast<int>((kRegionBottomV - kRegionTopV + 4.0f) / kStep);
  auto binV = [&](float v) { return std::clamp(static_cast<int>((v - kRegionTopV + 2.0f) / kStep), 0, bv - 1); };
  std::vector<bool> open(static_cast<std::size_t>(bu * bv));
  for (int j = 0; j < bv; ++j)
    for (int i = 0; i < bu; ++i) {
      const UV q{(static_cast<float>(i) + 0.5f) * kStep - kRegionHalfU - 2.0f, (static_cast<float>(j) + 0.5f) * kStep + kRegionTopV - 2.0f};
      open[static_cast<std::size_t>(j * bu + i)] = OpenDistance(q) < 0.0f || InPalisadeBand(q);
    }
  std::vector<float> clearance(static_cast<std::size_t>(bu * bv), 1e9f);
  constexpr int kReach = static_cast<int>(1.0f / kStep);
  for (int i = 0; i < bu; ++i) {
    float last = -1e9f;
    for (int j = 0; j < bv; ++j) {
      for (int k = std::max(0, i - kReach); k <= std::min(bu - 1, i + kReach); ++k)
        if (open[static_cast<std::size_t>(j * bu + k)]) last = static_cast<float>(j);
      if (last > -1e8f) clearance[static_cast<std::size_t>(j * bu + i)] = 16.0f * kStep * (static_cast<float>(j) - last);
    }
  }
  const float lu = -0.55f, lv = -0.2f, lz = 0.81f;  // the light, from the upper left
  // The rock's height at a grid point and the facet it lies on.
  auto rockAt = [&](float gx, float gy) {
    const UV p = UVOf(gx, gy);
    Facet f = facets_.At(p);
    if (InPalisadeBand(p)) {
      f.h = 0;
      return f;
    }
    // Between the bins the room is interpolated along U, so that the rock's
    // edge follows the open ground smoothly; each facet stops its own way
    // short of it, so that the rock below open ground is a jumble of low
    // crags rather than one shelf; beside the palisade's ends the crags may
    // stand tall over the camp's empty corners.
    const float fu = (p.u + kRegionHalfU + 2.0f) / kStep - 0.5f;
    const int u0 = std::clamp(static_cast<int>(std::floor(fu)), 0, bu - 2);
    const float ku = std::clamp(fu - static_cast<float>(u0), 0.0f, 1.0f);
    const std::size_t row = static_cast<std::size_t>(binV(p.v) * bu);
    float room = clearance[row + static_cast<std::size_t>(u0)] * (1.0f - ku) + clearance[row + static_cast<std::size_t>(u0) + 1] * ku - 6.0f;
    room *= 0.45f + 0.45f * Hash01(static_cast<u32>(f.id), 5);
    const float beside = std::fabs(p.u) - static_cast<float>(kPalisadeHalf) - 1.5f;
    if (beside > 0.0f && p.v > kPalisadeRow - 3.0f && p.v < kPalisadeRow + 4.0f) room = std::max(room, std::min(90.0f, 40.0f + 25.0f * beside));
    f.h = std::min({static_cast<float>(kTallest - 10), f.h, room});
    return f;
  };
  constexpr float kDelta = 1.0f / kSamples;
  for (const Column& c : columns) {
    const Facet f = rockAt(c.gx, c.gy);
    const float h = f.h;
    if (h < 1.0f) continue;
    // What shows of the column below its top: down to where the next
    // columns toward the viewer rise, the slope of its own facet; past that,
    // where a lower facet lies in front, a face of rock standing upright.
    // (The columns a sample toward the viewer along Y and against X stand
    // a pixel lower and two to the side; the one along both, two lower.)
    float surface = 2.0f;
    for (auto [dx, dy, drop] : {std::tuple{0.0f, kDelta, 1.5f}, {-kDelta, 0.0f, 1.5f}, {-kDelta, kDelta, 2.5f}}) {
      const Facet g = rockAt(c.gx + dx, c.gy + dy);
      if (g.id == f.id) surface = std::max(surface, h - std::max(0.0f, g.h) + drop);
    }
    const float nu = -f.su / 32.0f, nv = -f.sv / 32.0f;
    const float nl = std::sqrt(nu * nu + nv * nv + 1.0f);
    const float lit = std::max(0.0f, (nu * lu + nv * lv + lz) / nl);
    const int px = static_cast<int>(32.0f * (c.gx + c.gy)) - left;
    const int base = static_cast<int>(16.0f * (c.gy - c.gx + 1024.0f)) + 16 - top;
    const int head = base - static_cast<int>(h);
    for (int y = head; y <= base; ++y)
      for (int x = px - 1; x <= px + 1; ++x) {
        if (x < 0 || y < 0 || x >= width || y >= height) continue;
        const float z = static_cast<float>(base - y);
        u8 colour;
        int face;
        if (static_cast<float>(y - head) < surface) {
          colour = RockShade(0.15f + 0.75f * lit, z, x + left, y + top, false);
          // Tufts of dry grass where the rock lies flat enough to hold soil.
          if (lit > 0.75f && nl < 1.25f && Hash01(static_cast<u32>(x + left), static_cast<u32>(y + top), 831) < 0.08f)
            colour = pal.grass.At(4 + static_cast<int>(Hash(static_cast<u32>(x), static_cast<u32>(y)) % 5));
          face = 2 * (f.id % 100000);
        } else {
          colour = RockShade(0.2f + 0.22f * lit, z, x + left, y + top, true);
          face = 2 * (f.id % 100000) + 1;
        }
        canvas.Set(x, y, colour, face);
        owner[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = {c.x, c.y};
      }
  }
  canvas.Outline(2);
  const auto pieces = kit::SplitByOwner(canvas.image(), left, top, [&](int x, int y) {
    return owner[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  });
  map_.PutPieces({pieces});
}

// The palisade along its row, the gate open in the middle of it, each cell
// carrying its 64 pixels of the whole picture.
void Fort::Palisade() {
  const auto first = CellAt(-kPalisadeHalf, kPalisadeRow);
  const int cells = kPalisadeHalf + 1;
  const int gate = kFortGateX - first.first;
  if (first.first + gate != kFortGateX || first.second + gate != kFortGateY) throw std::logic_error("the gate is off the palisade");
  std::vector<std::vector<kit::Piece>> frames;
  for (int f = 0; f < kGateFrames; ++f) {
    const Art art = PalisadeArt(cells, gate, f);
    const int left = static_cast<int>(kit::AnchorX(first.first, first.second)) - art.hotX;
    const int top = static_cast<int>(kit::AnchorY(first.first, first.second)) - art.hotY;
    frames.push_back(kit::SplitByOwner(art.image, left, top, [&](int x, int) {
      const int k = std::clamp((left + x - static_cast<int>(kit::AnchorX(first.first, first.second))) / 64, 0, cells - 1);
      return std::pair{first.first + k, first.second + k};
    }));
  }
  map_.PutPieces(frames);
  for (int k = 0; k < cells; ++k)
    if (k != gate) map_.Block(first.first + k, first.second + k);
}

void Fort::Camp() {
  auto stand = [&](const Art& art, Footprint at) {
    Occupy(at);
    map_.Stand(art, at);
    for (int y = at.y0; y < at.y0 + at.d; ++y)
      for (int x = at.x0; x < at.x0 + at.w; ++x) map_.Block(x, y);
  };
  auto animated = [&](const std::vector<Art>& frames, Footprint at) {
    Occupy(at);
    map_.StandAnimated(frames, at);
    for (int y = at.y0; y < at.y0 + at.d; ++y)
      for (int x = at.x0; x < at.x0 + at.w; ++x) map_.Block(x, y);
  };
  {
    std::vector<Art> tower, fire;
    for (int f = 0; f < kBannerFrames; ++f) tower.push_back(WatchTowerArt(f));
    animated(tower, {258, 246, 2, 2});
    for (int f = 0; f < kFireFrames; ++f) fire.push_back(BonfireArt(f));
    animated(fire, {264, 247, 1, 1});
  }
  stand(WeaponRackArt(1), {264, 253, 1, 1});
  stand(WeaponRackArt(2), {265, 254, 1, 1});
  stand(TentArt(false, 11), {259, 241, 2, 2});
  stand(TentArt(false, 12), {265, 241, 2, 2});
  stand(TentArt(true, 13), {269, 251, 2, 2});
  stand(ChestArt(), {kFortChestX + 1, kFortChestY, 1, 1});
  stand(PropArt(PropKind::Crates, 5), {269, 254, 1, 1});
  stand(PropArt(PropKind::Barrel, 6), {268, 254, 1, 1});
  stand(FirewoodArt(), {267, 247, 1, 1});
  stand(TentArt(false, 14), {272, 246, 2, 2});
  stand(PropArt(PropKind::Well, 7), {260, 239, 1, 1});
  stand(PropArt(PropKind::Crates, 8), {257, 245, 1, 1});
  stand(PropArt(PropKind::Barrel, 9), {268, 240, 1, 1});
  stand(ChiefHallArt(), {270, 241, 4, 3});
  // Nobody walks behind the hall, where it would hide him: its back is
  // against the rock.
  for (int y = 236; y <= 246; ++y)
    for (int x = 268; x <= 278; ++x)
      if (((x >= 274 && y <= 245) || (y <= 240 && x >= 270)) && Walkable(x, y) && !occupied_[Index(x, y)]) {
        walkable_[Index(x, y)] = false;
        map_.Block(x, y);
      }
  for (auto [x, y, seed] : {std::tuple{269, 240, 1u}, {269, 245, 2u}}) {
    std::vector<Art> banner;
    for (int f = 0; f < kBannerFrames; ++f) banner.push_back(BannerArt(f, seed));
    animated(banner, {x, y, 1, 1});
  }
  // Pines where the hills meet the wood, on the grass beside the path.
  {
    std::vector<std::pair<Art, u16>> pines;
    for (u32 i = 0; i < 4; ++i) {
      Art a = TreeArt(TreeKind::Pine, 900 + i);
      const u16 t = map_.tiles().Add(a);
      pines.push_back({std::move(a), t});
    }
    Rng rng(0xF00D);
    for (int y = minY_; y <= maxY_; ++y)
      for (int x = minX_; x <= maxX_; ++x) {
        const UV c = CellUV(x, y);
        if (!region_[Index(x, y)] || Walkable(x, y) || c.v < kFootV + 1.0f || OpenDistance(c) < 0.8f) continue;
        if (facets_.At(c).h > 4.0f && c.v < 17.0f) continue;
        if (!rng.Chance(0.35f)) continue;
        map_.SetTile(2, x, y, pines[static_cast<std::size_t>(rng.Range(0, 3))].second);
        rock_[Index(x, y)] = false;
      }
  }
  // The cage: its far half on its own cell, its near half drawn from the
  // cell in front, so that the prisoner stands between them.
  map_.Put(2, kCageX, kCageY, CageBackArt());
  map_.Put(2, kCageX, kCageY + 1, CageFrontArt());
}

MapFiles Fort::Build() {
  Plan();
  Ground();
  Camp();
  Palisade();
  Rock();
  MapFiles files = map_.Files(kFortTileSet, kFortMusic, kFortName, {120, 48, 120, 100});
  for (EntryPoint& e : files.header.entries) e = {static_cast<u32>(kFortFootX), static_cast<u32>(kFortFootY)};
  files.header.entries[kFortInnerEntry] = {static_cast<u32>(kFortInnerX), static_cast<u32>(kFortInnerY)};
  return files;
}

}  // namespace

MapFiles BuildFort() { return Fort().Build(); }

}  // namespace velqara::demo
