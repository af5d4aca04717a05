// Map 110: Bluestone Village. Six houses around a paved square, fields to
// the south-west, a lake with a pier to the south-east, woods all round.
//
// The layout is written in cells. On screen +X runs up and to the right, +Y
// down and to the right: cell (x, y) lies (32 (x + y), 16 (y - x)) pixels
// from cell (0, 0). Lanes and the shore are smooth shapes drawn pixel by
// pixel over the cells they cross.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>

#include "demo/demo.h"
#include "demo/village_art.h"
#include "world/map.h"

namespace velqara::demo {
namespace {

using content::Bytes;

constexpr int kCx = 256, kCy = 256;  // the square's centre cell: entry point 10
constexpr int kHalfWidth = 1088;     // the filled region around it, in map pixels
constexpr int kHalfHeight = 1008;
constexpr u32 kScrollMargin = 400;   // the scroll bounds lie this far inside the filled region
constexpr int kWalkMargin = 440;     // nobody walks this close to the region's edge
// Houses and trees go in layer 3, drawn after the people; props that
// people pass in front of go in layer 2, drawn in row order with them.
constexpr u32 kObjectLayer = 3;
constexpr u32 kPropLayer = 2;
constexpr u8 kBlockedCode = 1;
constexpr int kPierX = 257;                  // the pier runs out along Y from here
constexpr int kBoatX = 258, kBoatY = 266;    // moored beside it

// The centre cell's anchor, in map pixels.
constexpr float kOriginX = 32.0f * (kCx + kCy);
constexpr float kOriginY = 16.0f * (kCy + 1024 - kCx);

int ScreenDx(int x, int y) { return 32 * ((x - kCx) + (y - kCy)); }
int ScreenDy(int x, int y) { return 16 * ((y - kCy) - (x - kCx)); }
bool InMapCells(int x, int y) { return x >= 0 && y >= 0 && x < static_cast<int>(kMapWidth) && y < static_cast<int>(kMapHeight); }
bool InRegion(int x, int y) {
  return InMapCells(x, y) && std::abs(ScreenDx(x, y)) <= kHalfWidth && std::abs(ScreenDy(x, y)) <= kHalfHeight;
}
std::size_t Index(int x, int y) { return static_cast<std::size_t>(y) * kMapWidth + static_cast<std::size_t>(x); }

// A point of the grid from a map pixel (taken at the pixel's centre).
struct GridPoint {
  float x, y;
};
GridPoint GridOfPixel(float px, float py) {
  const float sum = (px + 0.5f) / 32.0f, diff = (py + 0.5f) / 16.0f - 1025.0f;
  return {(sum - diff) * 0.5f, (sum + diff) * 0.5f};
}

// The lake: positive over the water, about the distance in pixels from the
// shoreline, which runs from the upper right to the lower left.
float Shore(float px, float py) {
  const float dx = px - kOriginX, dy = py - kOriginY;
  const float wobble = 55.0f * std::sin(dy / 150.0f + 0.5f) + 28.0f * std::sin(dx / 83.0f + 1.0f) + 10.0f * std::sin((dx + dy) / 37.0f);
  return 0.745f * dx + 0.667f * dy - 300.0f - wobble;
}

// ---------------------------------------------------------------- tile set

class TileSet {
 public:
  // Adds a picture once: the same picture asked for twice gets one number.
  u16 Add(const Art& art) {
    Bytes bytes = content::EncodePaletteSprite(art.image, Palette().Stored(), art.hotX, art.hotY);
    auto it = seen_.find(bytes);
    if (it != seen_.end()) return it->second;
    const u16 n = Push(bytes);
    seen_.emplace(std::move(bytes), n);
    return n;
  }
  // Adds a picture that must get the next number (animation frames).
  u16 AddNew(const Art& art) { return Push(content::EncodePaletteSprite(art.image, Palette().Stored(), art.hotX, art.hotY)); }
  content::ImageSetFiles Files() const { return content::BuildImageSetPair(pictures_); }

 private:
  u16 Push(Bytes bytes) {
    pictures_.push_back({std::move(bytes), false});
    if (pictures_.size() > content::kTileNumberMask) throw std::logic_error("too many tiles");
    return static_cast<u16>(pictures_.size());  // tile numbers count from 1
  }
  std::vector<content::SetPicture> pictures_;
  std::map<Bytes, u16> seen_;
};

// ---------------------------------------------------------------- objects

// Something standing on the map: its footprint, its picture's tile and the
// box the picture covers in map pixels.
struct Standing {
  int x0, y0, w, d;
  u32 layer;
  u16 tile;
  int left, top, right, bottom;
  // The front cell, which carries the picture.
  int fx() const { return x0; }
  int fy() const { return y0 + d - 1; }
};

bool Overlap(const Standing& a, const Standing& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Whether b lies wholly in front of a (nearer the viewer), wholly behind
// it, or neither.
enum class Depth { Front, Behind, Tangled };
Depth DepthOf(const Standing& a, const Standing& b) {
  if (b.x0 + b.w <= a.x0 || b.y0 >= a.y0 + a.d) return Depth::Front;
  if (b.x0 >= a.x0 + a.w || b.y0 + b.d <= a.y0) return Depth::Behind;
  return Depth::Tangled;
}

// The map view draws layer by layer, each in rows of equal y - x from the
// top, left to right along a row.
bool DrawnBefore(const Standing& a, const Standing& b) {
  if (a.layer != b.layer) return a.layer < b.layer;
  const int ra = a.fy() - a.fx(), rb = b.fy() - b.fx();
  if (ra != rb) return ra < rb;
  return a.fx() + a.fy() < b.fx() + b.fy();
}

struct HousePlan {
  int x0, y0;
  HouseDesign design;
  GridPoint lane;  // where the lane from the door joins the others
};

const HousePlan kHouses[] = {
    // North-west of the square, its door toward it.
    {253, 247, {4, 3, 46, true, RoofKind::Tiles, WallKind::Plaster, false, 0.62f, true, 11}, {255.48f, 253.0f}},
    // East: the inn, with a red roof and a lantern.
    {263, 253, {3, 3, 50, false, RoofKind::Clay, WallKind::Plaster, true, 0.5f, true, 12}, {260.0f, 254.5f}},
    // West, by the road.
    {246, 249, {3, 3, 42, true, RoofKind::Thatch, WallKind::Planks, false, 0.55f, false, 13}, {247.65f, 256.0f}},
    // South-west, over the fields.
    {244, 258, {2, 3, 40, false, RoofKind::Tiles, WallKind::Plaster, false, 0.5f, false, 14}, {248.5f, 262.2f}},
    // North: the barn.
    {262, 243, {3, 4, 44, false, RoofKind::Thatch, WallKind::Planks, true, 0.5f, false, 15}, {258.0f, 245.0f}},
    // By the lake: the fisher's hut.
    {262, 259, {2, 2, 38, true, RoofKind::Thatch, WallKind::Planks, false, 0.5f, false, 16}, {257.5f, 262.2f}},
};

struct Lane {
  GridPoint a, b;
  float halfWidth;
};

// ----------------------------------------------------------------- village

class Village {
 public:
  Village()
      : ground_(kMapWidth * kMapHeight, Ground::None),
        blocked_(kMapWidth * kMapHeight, false),
        occupied_(kMapWidth * kMapHeight, false),
        pier_(kMapWidth * kMapHeight, false) {}

  MapFiles Build();

 private:
  Ground Get(int x, int y) const { return InMapCells(x, y) ? ground_[Index(x, y)] : Ground::None; }
  void SetGround(int x, int y, Ground g) { ground_[Index(x, y)] = g; }

  void AddWaterTiles();
  void PlanLanes();
  float LaneDistance(GridPoint p) const;
  void LayGround();
  void PlaceHouses();
  void PlaceProps();
  void PlaceTrees();
  void PlaceStall();
  bool TryPlace(int x, int y, int w, int d, u32 layer, const Art& art, u16 tile, bool onStone);
  // Grass with nothing on it, not in front of a door, no paving, field or
  // water next to it, and lanes at least `laneClearance` cells away.
  bool FreeGrass(int x, int y, float laneClearance) const;
  bool InBand(float px, float py) const;  // under a house's band of shade
  void Dress();
  MapFiles Files();

  std::vector<Ground> ground_;
  std::vector<bool> blocked_;   // collision
  std::vector<bool> occupied_;  // something stands here
  std::vector<bool> pier_;
  std::vector<Lane> lanes_;
  std::vector<Standing> standing_;
  std::vector<std::pair<int, int>> doors_;
  // Shadows on the ground: ellipses in map pixels, bands on the grid.
  struct Ellipse {
    float cx, cy, rx, ry;
  };
  struct Band {
    float x0, x1, y0, y1;
  };
  std::vector<Ellipse> shadows_;
  std::vector<Band> bands_;
  std::array<u16, kWaterVariants> waterFirst_{};
  TileSet tiles_;
  content::MapCells cells_;
};

// The water's frames take the first numbers, four to a variant, each
// variant's in a row for its animation record.
void Village::AddWaterTiles() {
  for (int v = 0; v < kWaterVariants; ++v)
    for (int f = 0; f < kWaterFrames; ++f) {
      const u16 n = tiles_.AddNew({WaterTile(v, f), 0, 0});
      if (f == 0) waterFirst_[static_cast<std::size_t>(v)] = n;
    }
}

void Village::PlanLanes() {
  lanes_ = {
      {{253.0f, 256.0f}, {234.0f, 256.0f}, 0.9f},    // the west road
      {{258.0f, 253.0f}, {258.0f, 234.0f}, 0.85f},   // the north road
      {{260.0f, 257.5f}, {272.0f, 257.5f}, 0.8f},    // along the shore to the east
      {{257.5f, 260.0f}, {257.5f, 265.5f}, 0.8f},    // down to the pier
      {{253.0f, 258.5f}, {248.5f, 262.2f}, 0.7f},    // to the fields
      {{248.5f, 262.2f}, {248.5f, 270.0f}, 0.65f},   // along the fields
  };
  for (const HousePlan& h : kHouses) {
    const HouseDesign& d = h.design;
    GridPoint door, out;
    if (d.doorOnLeft) {
      door = {static_cast<float>(h.x0), static_cast<float>(h.y0) + d.doorAt * static_cast<float>(d.d)};
      out = {door.x - 1.2f, door.y};
      doors_.push_back({h.x0 - 1, static_cast<int>(door.y)});
    } else {
      door = {static_cast<float>(h.x0) + d.doorAt * static_cast<float>(d.w), static_cast<float>(h.y0 + d.d)};
      out = {door.x, door.y + 1.2f};
      doors_.push_back({static_cast<int>(door.x), h.y0 + d.d});
    }
    lanes_.push_back({door, out, 0.5f});
    lanes_.push_back({out, h.lane, 0.6f});
  }
}

float Village::LaneDistance(GridPoint p) const {
  float best = std::numeric_limits<float>::max();
  for (const Lane& l : lanes_) {
    const float lx = l.b.x - l.a.x, ly = l.b.y - l.a.y;
    const float len2 = std::max(1e-6f, lx * lx + ly * ly);
    const float k = std::clamp(((p.x - l.a.x) * lx + (p.y - l.a.y) * ly) / len2, 0.0f, 1.0f);
    best = std::min(best, std::hypot(p.x - (l.a.x + k * lx), p.y - (l.a.y + k * ly)) - l.halfWidth);
  }
  // Worn edges: the lanes widen and narrow a little.
  return best + 0.22f * (LatticeNoise(p.x * 1.7f, p.y * 1.7f, 4096, 71, 71) - 0.5f);
}

void Village::LayGround() {
  for (int y = 0; y < static_cast<int>(kMapHeight); ++y)
    for (int x = 0; x < static_cast<int>(kMapWidth); ++x) {
      if (!InRegion(x, y)) continue;
      // Water wherever any of the cell is under water: the shore's land part
      // is drawn over it.
      const MapPixel a = CellToPixel(static_cast<u32>(x), static_cast<u32>(y));
      const float ax = static_cast<float>(a.x), ay = static_cast<float>(a.y);
      float wettest = -1e9f;
      for (auto [u, v] : {std::pair{1.0f, 16.0f}, {32.0f, 1.0f}, {63.0f, 16.0f}, {32.0f, 31.0f}, {32.0f, 16.0f}})
        wettest = std::max(wettest, Shore(ax + u, ay + v));
      Ground g = Ground::Grass;
      if (wettest >= -2.0f) g = Ground::Water;
      else if (LaneDistance(GridOfPixel(ax + 32.0f, ay + 16.0f)) < 0.0f) g = Ground::Dirt;
      SetGround(x, y, g);
      if (g == Ground::Water && Shore(ax + 32.0f, ay + 16.0f) > -6.0f) blocked_[Index(x, y)] = true;
    }
  // The square, its corners left to the grass.
  for (int y = kCy - 3; y <= kCy + 3; ++y)
    for (int x = kCx - 3; x <= kCx + 3; ++x)
      if (std::abs(x - kCx) + std::abs(y - kCy) < 6) SetGround(x, y, Ground::Stone);
  // The fields south-west of the square.
  for (int y = 263; y <= 268; ++y)
    for (int x = 242; x <= 247; ++x) SetGround(x, y, Ground::Field);
  // The pier, from the lane's end straight out over the water.
  for (int y = 262, n = 0; y < 280 && n < 7; ++y) {
    if (Get(kPierX, y) != Ground::Water) continue;
    pier_[Index(kPierX, y)] = true;
    blocked_[Index(kPierX, y)] = false;
    ++n;
  }
  // Nobody walks out of what the view can show.
  for (int y = 0; y < static_cast<int>(kMapHeight); ++y)
    for (int x = 0; x < static_cast<int>(kMapWidth); ++x) {
      if (Get(x, y) == Ground::None || std::abs(ScreenDx(x, y)) > kHalfWidth - kWalkMargin ||
          std::abs(ScreenDy(x, y)) > kHalfHeight - kWalkMargin)
        blocked_[Index(x, y)] = true;
    }
}

bool Village::TryPlace(int x, int y, int w, int d, u32 layer, const Art& art, u16 tile, bool onStone) {
  for (int yy = y; yy < y + d; ++yy)
    for (int xx = x; xx < x + w; ++xx) {
      const Ground g = Get(xx, yy);
      if (!InRegion(xx, yy) || occupied_[Index(xx, yy)] || g == Ground::Water || (g == Ground::Stone && !onStone)) return false;
    }
  Standing s{x, y, w, d, layer, tile, 0, 0, 0, 0};
  const MapPixel anchor = CellToPixel(static_cast<u32>(s.fx()), static_cast<u32>(s.fy()));
  s.left = static_cast<int>(anchor.x) - art.hotX;
  s.top = static_cast<int>(anchor.y) - art.hotY;
  s.right = s.left + static_cast<int>(art.image.width);
  s.bottom = s.top + static_cast<int>(art.image.height);
  // Where two pictures overlap, the one in front must be drawn later.
  for (const Standing& o : standing_) {
    if (!Overlap(o, s)) continue;
    const Depth depth = DepthOf(o, s);
    if (depth == Depth::Tangled || (depth == Depth::Front) != DrawnBefore(o, s)) return false;
  }
  standing_.push_back(s);
  for (int yy = y; yy < y + d; ++yy)
    for (int xx = x; xx < x + w; ++xx) {
      occupied_[Index(xx, yy)] = true;
      blocked_[Index(xx, yy)] = true;
    }
  return true;
}

void Village::PlaceHouses() {
  for (const HousePlan& p : kHouses) {
    const Art art = HouseArt(p.design);
    if (!TryPlace(p.x0, p.y0, p.design.w, p.design.d, kObjectLayer, art, tiles_.Add(art), false))
      throw std::logic_error("a village house does not fit");
    // The shadow lies along the side facing down and to the right.
    bands_.push_back({static_cast<float>(p.x0) + 0.3f, static_cast<float>(p.x0 + p.design.w) + 0.3f,
                      static_cast<float>(p.y0 + p.design.d), static_cast<float>(p.y0 + p.design.d) + 0.7f});
  }
}

bool Village::FreeGrass(int x, int y, float laneClearance) const {
  if (!InRegion(x, y) || Get(x, y) != Ground::Grass || occupied_[Index(x, y)]) return false;
  for (auto [dx, dy] : doors_)
    if (std::abs(dx - x) <= 1 && std::abs(dy - y) <= 1) return false;
  // Nothing at the water's edge, by the fences or on the square's rim.
  for (int yy = y - 1; yy <= y + 1; ++yy)
    for (int xx = x - 1; xx <= x + 1; ++xx) {
      const Ground g = Get(xx, yy);
      if (g == Ground::Stone || g == Ground::Water || g == Ground::Field) return false;
    }
  const MapPixel a = CellToPixel(static_cast<u32>(x), static_cast<u32>(y));
  return LaneDistance(GridOfPixel(static_cast<float>(a.x) + 32.0f, static_cast<float>(a.y) + 16.0f)) > laneClearance;
}

void Village::PlaceProps() {
  auto prop = [&](int x, int y, PropKind kind, u32 seed, float shadow) {
    const Art art = PropArt(kind, seed);
    if (Get(x, y) != Ground::Stone && !FreeGrass(x, y, 0.25f)) return false;
    if (!TryPlace(x, y, 1, 1, kPropLayer, art, tiles_.Add(art), true)) return false;
    if (shadow > 0) {
      const MapPixel a = CellToPixel(static_cast<u32>(x), static_cast<u32>(y));
      shadows_.push_back({static_cast<float>(a.x) + 32.0f + shadow * 0.45f, static_cast<float>(a.y) + 18.0f, shadow, shadow * 0.42f});
    }
    return true;
  };
  prop(kCx + 2, kCy - 2, PropKind::Well, 1, 24.0f);
  prop(262, 252, PropKind::Barrel, 1, 10.0f);
  prop(262, 251, PropKind::Barrel, 2, 10.0f);
  prop(264, 262, PropKind::Barrel, 4, 10.0f);
  prop(261, 252, PropKind::Crates, 1, 16.0f);
  prop(252, 251, PropKind::Barrel, 3, 10.0f);
  prop(265, 261, PropKind::Crates, 2, 16.0f);
  // Bushes about the village and rocks along the shore.
  Rng rng(0xB05);
  for (int y = 236; y < 280; ++y)
    for (int x = 236; x < 280; ++x) {
      if (!InRegion(x, y) || Get(x, y) != Ground::Grass) continue;
      bool crowded = false;
      for (int yy = y - 1; yy <= y + 1; ++yy)
        for (int xx = x - 1; xx <= x + 1; ++xx) crowded = crowded || occupied_[Index(xx, yy)];
      if (crowded) continue;
      bool shore = false;
      for (int k = 0; k < 4; ++k)
        if (Get(x + (k == 0) - (k == 1), y + (k == 2) - (k == 3)) == Ground::Water) shore = true;
      if (shore) {
        if (rng.Chance(0.2f)) prop(x, y, PropKind::Rock, static_cast<u32>(x * 512 + y), 0.0f);
      } else if (rng.Chance(0.03f)) {
        prop(x, y, PropKind::Bush, static_cast<u32>(x * 512 + y), 12.0f);
      }
    }
}

void Village::PlaceTrees() {
  std::vector<std::pair<Art, u16>> round, pine, blossom;
  auto make = [&](TreeKind kind, u32 seed, std::vector<std::pair<Art, u16>>& pool) {
    Art art = TreeArt(kind, seed);
    const u16 tile = tiles_.Add(art);
    pool.push_back({std::move(art), tile});
  };
  for (u32 i = 0; i < 5; ++i) {
    make(TreeKind::Round, 100 + i, round);
    make(TreeKind::Pine, 200 + i, pine);
  }
  for (u32 i = 0; i < 3; ++i) make(TreeKind::Blossom, 300 + i, blossom);
  auto plant = [&](int x, int y, const std::pair<Art, u16>& tree) {
    if (!FreeGrass(x, y, 0.9f) || !TryPlace(x, y, 1, 1, kObjectLayer, tree.first, tree.second, false)) return false;
    const MapPixel a = CellToPixel(static_cast<u32>(x), static_cast<u32>(y));
    shadows_.push_back({static_cast<float>(a.x) + 32.0f + 14.0f, static_cast<float>(a.y) + 16.0f + 6.0f, 30.0f, 12.0f});
    return true;
  };
  // A few trees chosen for the village itself.
  const std::pair<int, int> blossoms[] = {{251, 260}, {261, 249}, {250, 246}, {266, 258}};
  for (std::size_t i = 0; i < std::size(blossoms); ++i) plant(blossoms[i].first, blossoms[i].second, blossom[i % blossom.size()]);
  const std::pair<int, int> shade[] = {{260, 262}, {249, 263}, {267, 250}, {252, 266}, {242, 254}, {268, 255}, {254, 243}};
  for (std::size_t i = 0; i < std::size(shade); ++i) plant(shade[i].first, shade[i].second, round[i % round.size()]);
  // The woods: thick toward the region's edge, thinning toward the village.
  Rng rng(0x7A11);
  for (int y = 0; y < static_cast<int>(kMapHeight); ++y)
    for (int x = 0; x < static_cast<int>(kMapWidth); ++x) {
      if (!InRegion(x, y) || Get(x, y) != Ground::Grass) continue;
      const float dx = static_cast<float>(std::abs(ScreenDx(x, y))), dy = static_cast<float>(std::abs(ScreenDy(x, y)));
      // How far into the woods: 0 at the village's edge, 1 where the view stops.
      const float edge = std::max((dx - 360.0f) / 220.0f, (dy - 330.0f) / 200.0f);
      const float chance = edge <= 0 ? 0.01f : std::min(0.6f, 0.08f + 0.5f * edge);
      if (!rng.Chance(chance)) continue;
      const bool conifer = LatticeNoise(static_cast<float>(x) / 5.0f, static_cast<float>(y) / 5.0f, 4096, 5, 5) < 0.45f;
      const auto& pool = conifer ? pine : round;
      plant(x, y, pool[static_cast<std::size_t>(rng.Range(0, static_cast<int>(pool.size()) - 1))]);
    }
}

// The peddler's stall by the west road, placed last so that nothing else
// moves for it.
void Village::PlaceStall() {
  const Art art = PropArt(PropKind::Stall, 1);
  if (!FreeGrass(kStallX, kStallY, 0.25f) || !TryPlace(kStallX, kStallY, 1, 1, kPropLayer, art, tiles_.Add(art), false))
    throw std::logic_error("the peddler's stall does not fit");
  const MapPixel a = CellToPixel(static_cast<u32>(kStallX), static_cast<u32>(kStallY));
  shadows_.push_back({static_cast<float>(a.x) + 40.0f, static_cast<float>(a.y) + 18.0f, 24.0f, 10.0f});
}

bool Village::InBand(float px, float py) const {
  const GridPoint g = GridOfPixel(px, py);
  for (const Band& b : bands_)
    if (g.x >= b.x0 && g.x < b.x1 && g.y >= b.y0 && g.y < b.y1) return true;
  return false;
}

void Village::Dress() {
  std::map<std::pair<int, int>, u16> groundTiles;
  auto groundTile = [&](Ground g, int variant) {
    const auto key = std::make_pair(static_cast<int>(g), variant);
    auto it = groundTiles.find(key);
    if (it != groundTiles.end()) return it->second;
    return groundTiles[key] = tiles_.Add({GroundTile(g, variant), 0, 0});
  };
  Rng rng(0xF10E);
  for (int y = 0; y < static_cast<int>(kMapHeight); ++y)
    for (int x = 0; x < static_cast<int>(kMapWidth); ++x) {
      const Ground g = Get(x, y);
      if (g == Ground::None) continue;
      // Water and paving repeat over 2 x 2 cells; the rest picks a variant.
      const bool byPlace = g == Ground::Water || g == Ground::Stone;
      const int variant = byPlace ? (x & 1) + 2 * (y & 1) : static_cast<int>(Hash(static_cast<u32>(x), static_cast<u32>(y), 17) % kGroundVariants);
      cells_.Set(0, static_cast<u32>(x), static_cast<u32>(y),
                 g == Ground::Water ? waterFirst_[static_cast<std::size_t>(variant)] : groundTile(g, variant));

      // Layer 1: edges, lanes, the shore, small things, the pier, shadows.
      CellDress dress;
      dress.ground = g;
      dress.variant = variant;
      dress.seed = Hash(static_cast<u32>(x), static_cast<u32>(y), 99);
      auto grassAt = [&](int dx, int dy) {
        const Ground n = Get(x + dx, y + dy);
        return n == Ground::Grass || n == Ground::Dirt;
      };
      if (g == Ground::Field || g == Ground::Stone) {
        u8 m = 0;
        if (grassAt(1, 0)) m |= kSideNE;
        if (grassAt(0, 1)) m |= kSideSE;
        if (grassAt(-1, 0)) m |= kSideSW;
        if (grassAt(0, -1)) m |= kSideNW;
        if (!(m & (kSideNE | kSideNW)) && grassAt(1, -1)) m |= kCornerN;
        if (!(m & (kSideNE | kSideSE)) && grassAt(1, 1)) m |= kCornerE;
        if (!(m & (kSideSW | kSideSE)) && grassAt(-1, 1)) m |= kCornerS;
        if (!(m & (kSideSW | kSideNW)) && grassAt(-1, -1)) m |= kCornerW;
        dress.grassEdge = m;
      }
      if (pier_[Index(x, y)]) {
        dress.pier = true;
        dress.pierEnd = !pier_[Index(x, y + 1)];
      }
      if (g == Ground::Field) {
        dress.decoration = Decoration::Crops;
        // A fence round the fields, open where the lane passes.
        u8 f = 0;
        if (Get(x + 1, y) != Ground::Field && y != 265) f |= kSideNE;
        if (Get(x, y + 1) != Ground::Field) f |= kSideSE;
        if (Get(x - 1, y) != Ground::Field) f |= kSideSW;
        if (Get(x, y - 1) != Ground::Field) f |= kSideNW;
        dress.fence = f;
      }
      dress.boat = x == kBoatX && y == kBoatY;
      const MapPixel anchor = CellToPixel(static_cast<u32>(x), static_cast<u32>(y));
      const float ax = static_cast<float>(anchor.x), ay = static_cast<float>(anchor.y);
      const float laneAtCentre = LaneDistance(GridOfPixel(ax + 32.0f, ay + 16.0f));
      if (g == Ground::Grass && !occupied_[Index(x, y)] && laneAtCentre > 0.6f) {
        const float r = rng.Unit();
        if (r < 0.05f) dress.decoration = Decoration::Flowers;
        else if (r < 0.12f) dress.decoration = Decoration::Tufts;
        else if (r < 0.14f) dress.decoration = Decoration::Pebbles;
      }
      if (g == Ground::Water && std::abs(x - kPierX) > 1) {
        const float f = Shore(ax + 32.0f, ay + 16.0f);
        const float r = rng.Unit();
        if (f > -12.0f && f < 30.0f && r < 0.3f) dress.decoration = Decoration::Reeds;
        else if (f > 30.0f && f < 160.0f && r < 0.07f) dress.decoration = Decoration::Lilies;
      }
      GroundFields fields;
      // Only the shadows that can reach this cell's overlay are tried (a
      // generous margin round the cell: an overlay may reach past it).
      std::vector<const Ellipse*> near;
      for (const Ellipse& e : shadows_)
        if (std::abs(e.cx - (ax + 32.0f)) < std::abs(e.rx) + 96.0f && std::abs(e.cy - (ay + 16.0f)) < std::abs(e.ry) + 80.0f)
          near.push_back(&e);
      fields.shaded = [&, near = std::move(near)](int u, int v) {
        const float px = ax + static_cast<float>(u), py = ay + static_cast<float>(v);
        for (const Ellipse* e : near) {
          const float ex = (px + 0.5f - e->cx) / e->rx, ey = (py + 0.5f - e->cy) / e->ry;
          if (ex * ex + ey * ey < 1.0f) return true;
        }
        return InBand(px, py);
      };
      if (Shore(ax + 32.0f, ay + 16.0f) > -60.0f)
        fields.shore = [&](int u, int v) { return Shore(ax + static_cast<float>(u) + 0.5f, ay + static_cast<float>(v) + 0.5f); };
      if (laneAtCentre < 1.6f)
        fields.lane = [&](int u, int v) { return LaneDistance(GridOfPixel(ax + static_cast<float>(u), ay + static_cast<float>(v))); };
      const Art overlay = DressOverlay(dress, fields);
      if (overlay.image.width != 0) cells_.Set(1, static_cast<u32>(x), static_cast<u32>(y), tiles_.Add(overlay));
    }
  for (const Standing& s : standing_) cells_.Set(s.layer, static_cast<u32>(s.fx()), static_cast<u32>(s.fy()), s.tile);
  for (int y = 0; y < static_cast<int>(kMapHeight); ++y)
    for (int x = 0; x < static_cast<int>(kMapWidth); ++x)
      if (blocked_[Index(x, y)]) cells_.SetCollision(static_cast<u32>(x), static_cast<u32>(y), kBlockedCode);
}

MapFiles Village::Files() {
  MapFiles files;
  files.header.tileSet = kVillageTileSet;
  files.header.musicNumber = kVillageMusic;
  content::SetMapName(files.header, kVillageName);
  for (EntryPoint& e : files.header.entries) e = {static_cast<u32>(kCx), static_cast<u32>(kCy)};
  // Scroll bounds: the filled cells' pixels, a margin inside.
  u32 minX = ~0u, minY = ~0u, maxX = 0, maxY = 0;
  for (int y = 0; y < static_cast<int>(kMapHeight); ++y)
    for (int x = 0; x < static_cast<int>(kMapWidth); ++x) {
      if (Get(x, y) == Ground::None) continue;
      const MapPixel p = CellToPixel(static_cast<u32>(x), static_cast<u32>(y));
      minX = std::min(minX, p.x);
      minY = std::min(minY, p.y);
      maxX = std::max(maxX, p.x);
      maxY = std::max(maxY, p.y);
    }
  files.header.scrollMinX = minX + kScrollMargin;
  files.header.scrollMinY = minY + kScrollMargin;
  files.header.scrollMaxX = maxX - kScrollMargin;
  files.header.scrollMaxY = maxY - kScrollMargin;
  for (u16 first : waterFirst_) files.anims.push_back({0, first, first + kWaterFrames - 1u, 1000 / 12, 0});
  cells_.SetSize(static_cast<u16>(kMapWidth), static_cast<u16>(kMapHeight));
  files.cells = std::move(cells_);
  files.tiles = tiles_.Files();
  return files;
}

MapFiles Village::Build() {
  AddWaterTiles();
  PlanLanes();
  LayGround();
  PlaceHouses();
  PlaceProps();
  PlaceTrees();
  PlaceStall();
  Dress();
  return Files();
}

}  // namespace

MapFiles BuildVillage() { return Village().Build(); }

}  // namespace velqara::demo
