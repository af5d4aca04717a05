// Map 111: the Pine Wood Path. A dirt path comes in from the east edge of
// the map (where the road from Bluestone Village's west side would join),
// winds west through pine and broadleaf woods, and opens on a clearing by a
// pond with a few rocks and bushes. From the clearing a narrow track runs
// north through the trees, up toward the hills.
//
// Cells as in the village: cell (x, y) lies (32 (x + y), 16 (y - x)) pixels
// from cell (0, 0); the path and the pond's shore are smooth shapes drawn
// pixel by pixel over the cells they cross.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <stdexcept>

#include "demo/demo.h"
#include "demo/places.h"
#include "demo/village_art.h"
#include "world/map.h"

namespace velqara::demo {
namespace {

using content::Bytes;

constexpr int kCx = 256, kCy = 256;  // the clearing's centre
constexpr int kHalfWidth = 960, kHalfHeight = 720;
constexpr int kWalkMargin = 400;
constexpr u32 kScrollMargin = 100;  // the view reaches the path's east end
constexpr u8 kBlocked = 1;

int ScreenDx(int x, int y) { return 32 * ((x - kCx) + (y - kCy)); }
int ScreenDy(int x, int y) { return 16 * ((y - kCy) - (x - kCx)); }
bool InRegion(int x, int y) {
  return x >= 0 && y >= 0 && x < static_cast<int>(kMapWidth) && y < static_cast<int>(kMapHeight) &&
         std::abs(ScreenDx(x, y)) <= kHalfWidth && std::abs(ScreenDy(x, y)) <= kHalfHeight;
}
std::size_t Index(int x, int y) { return static_cast<std::size_t>(y) * kMapWidth + static_cast<std::size_t>(x); }

struct GridPoint {
  float x, y;
};
GridPoint GridOfPixel(float px, float py) {
  const float sum = (px + 0.5f) / 32.0f, diff = (py + 0.5f) / 16.0f - 1025.0f;
  return {(sum - diff) * 0.5f, (sum + diff) * 0.5f};
}

// The path: through these points (grid), from the east edge to the clearing.
const GridPoint kPath[] = {{283.0f, 263.0f}, {277.0f, 262.0f}, {270.0f, 261.0f}, {265.0f, 257.5f}, {260.0f, 258.5f}, {257.0f, 256.5f}};
constexpr float kPathHalfWidth = 0.75f;

float PathDistance(GridPoint p) {
  float best = 1e9f;
  for (std::size_t i = 0; i + 1 < std::size(kPath); ++i) {
    const GridPoint a = kPath[i], b = kPath[i + 1];
    const float lx = b.x - a.x, ly = b.y - a.y;
    const float k = std::clamp(((p.x - a.x) * lx + (p.y - a.y) * ly) / (lx * lx + ly * ly), 0.0f, 1.0f);
    best = std::min(best, std::hypot(p.x - (a.x + k * lx), p.y - (a.y + k * ly)) - kPathHalfWidth);
  }
  // The clearing round the path's end.
  best = std::min(best, std::hypot(p.x - 255.0f, p.y - 256.0f) - 2.6f);
  return best + 0.2f * (LatticeNoise(p.x * 1.6f, p.y * 1.6f, 4096, 91, 91) - 0.5f);
}

// The north track: a narrow way through the trees from the clearing up to
// the hills, toward the bandits' fort. It was laid over the wood after the
// rest, so the trees and bushes it passes close to are cleared from it.
const GridPoint kTrack[] = {{256.3f, 254.6f}, {258.8f, 251.0f}, {261.0f, 247.0f}, {264.8f, 245.0f}, {268.6f, 241.4f}, {277.0f, 233.0f}};
constexpr float kTrackHalfWidth = 0.9f;

float TrackDistance(GridPoint p) {
  float best = 1e9f;
  for (std::size_t i = 0; i + 1 < std::size(kTrack); ++i) {
    const GridPoint a = kTrack[i], b = kTrack[i + 1];
    const float lx = b.x - a.x, ly = b.y - a.y;
    const float k = std::clamp(((p.x - a.x) * lx + (p.y - a.y) * ly) / (lx * lx + ly * ly), 0.0f, 1.0f);
    best = std::min(best, std::hypot(p.x - (a.x + k * lx), p.y - (a.y + k * ly)) - kTrackHalfWidth);
  }
  return best + 0.25f * (LatticeNoise(p.x * 1.9f, p.y * 1.9f, 4096, 93, 93) - 0.5f);
}

// The pond south-west of the clearing: positive over the water, in pixels.
constexpr float kPondX = 32.0f * (251 + 258) + 32.0f, kPondY = 16.0f * (258 + 1024 - 251) + 16.0f;
float Pond(float px, float py) {
  const float dx = (px - kPondX) / 210.0f, dy = (py - kPondY) / 110.0f;
  const float a = std::atan2(dy, dx);
  const float r = std::hypot(dx, dy);
  const float edge = 1.0f + 0.12f * std::sin(3.0f * a + 0.7f) + 0.07f * std::sin(5.0f * a + 2.0f);
  return (edge - r) * 80.0f;
}

class TileSet {
 public:
  u16 Add(const Art& art) {
    Bytes bytes = content::EncodePaletteSprite(art.image, Palette().Stored(), art.hotX, art.hotY);
    auto it = seen_.find(bytes);
    if (it != seen_.end()) return it->second;
    const u16 n = Push(bytes);
    seen_.emplace(std::move(bytes), n);
    return n;
  }
  u16 AddNew(const Art& art) { return Push(content::EncodePaletteSprite(art.image, Palette().Stored(), art.hotX, art.hotY)); }
  content::ImageSetFiles Files() const { return content::BuildImageSetPair(pictures_); }

 private:
  u16 Push(Bytes bytes) {
    pictures_.push_back({std::move(bytes), false});
    if (pictures_.size() > content::kTileNumberMask) throw std::logic_error("too many tiles");
    return static_cast<u16>(pictures_.size());
  }
  std::vector<content::SetPicture> pictures_;
  std::map<Bytes, u16> seen_;
};

}  // namespace

MapFiles BuildForestPath() {
  TileSet tiles;
  content::MapCells cells;
  std::vector<Ground> ground(kMapWidth * kMapHeight, Ground::None);
  std::vector<bool> blocked(kMapWidth * kMapHeight, false), occupied(kMapWidth * kMapHeight, false);
  auto get = [&](int x, int y) { return InRegion(x, y) ? ground[Index(x, y)] : Ground::None; };

  std::array<u16, kWaterVariants> waterFirst{};
  for (int v = 0; v < kWaterVariants; ++v)
    for (int f = 0; f < kWaterFrames; ++f) {
      const u16 n = tiles.AddNew({WaterTile(v, f), 0, 0});
      if (f == 0) waterFirst[static_cast<std::size_t>(v)] = n;
    }

  // Ground: grass, the path, the pond.
  for (int y = 0; y < static_cast<int>(kMapHeight); ++y)
    for (int x = 0; x < static_cast<int>(kMapWidth); ++x) {
      if (!InRegion(x, y)) continue;
      const MapPixel a = CellToPixel(static_cast<u32>(x), static_cast<u32>(y));
      const float ax = static_cast<float>(a.x), ay = static_cast<float>(a.y);
      float wettest = -1e9f;
      for (auto [u, v] : {std::pair{1.0f, 16.0f}, {32.0f, 1.0f}, {63.0f, 16.0f}, {32.0f, 31.0f}, {32.0f, 16.0f}})
        wettest = std::max(wettest, Pond(ax + u, ay + v));
      Ground g = Ground::Grass;
      if (wettest >= -2.0f) g = Ground::Water;
      else if (PathDistance(GridOfPixel(ax + 32.0f, ay + 16.0f)) < 0.0f) g = Ground::Dirt;
      ground[Index(x, y)] = g;
      if (g == Ground::Water && Pond(ax + 32.0f, ay + 16.0f) > -6.0f) blocked[Index(x, y)] = true;
      // Nobody walks out of what the view shows, except along the path out east.
      const bool nearEdge = std::abs(ScreenDx(x, y)) > kHalfWidth - kWalkMargin || std::abs(ScreenDy(x, y)) > kHalfHeight - kWalkMargin;
      if (nearEdge && g != Ground::Dirt) blocked[Index(x, y)] = true;
    }

  // Trees: thick everywhere but on the path, the clearing and the shore;
  // shadows fall to their lower right.
  struct Ellipse {
    float cx, cy, rx, ry;
  };
  std::vector<Ellipse> shadows;
  std::vector<std::pair<Art, u16>> pines, rounds;
  for (u32 i = 0; i < 5; ++i) {
    Art p = TreeArt(TreeKind::Pine, 400 + i);
    const u16 pt = tiles.Add(p);
    pines.push_back({std::move(p), pt});
    Art r = TreeArt(TreeKind::Round, 500 + i);
    const u16 rt = tiles.Add(r);
    rounds.push_back({std::move(r), rt});
  }
  auto clearOfThings = [&](int x, int y, int r) {
    for (int yy = y - r; yy <= y + r; ++yy)
      for (int xx = x - r; xx <= x + r; ++xx) {
        const Ground g = get(xx, yy);
        if (g == Ground::Water || g == Ground::Dirt || (InRegion(xx, yy) && occupied[Index(xx, yy)])) return false;
      }
    return true;
  };
  Rng rng(0xF0E57);
  for (int y = 0; y < static_cast<int>(kMapHeight); ++y)
    for (int x = 0; x < static_cast<int>(kMapWidth); ++x) {
      if (get(x, y) != Ground::Grass) continue;
      const MapPixel a = CellToPixel(static_cast<u32>(x), static_cast<u32>(y));
      const float pathAway = PathDistance(GridOfPixel(static_cast<float>(a.x) + 32.0f, static_cast<float>(a.y) + 16.0f));
      const float chance = pathAway < 1.4f ? 0.0f : std::min(0.45f, 0.06f + 0.1f * pathAway);
      if (!rng.Chance(chance) || !clearOfThings(x, y, 0)) continue;
      bool crowded = false;
      for (int yy = y - 1; yy <= y; ++yy)
        for (int xx = x - 1; xx <= x + 1; ++xx) crowded = crowded || (InRegion(xx, yy) && occupied[Index(xx, yy)] && rng.Chance(0.6f));
      if (crowded) continue;
      const bool conifer = LatticeNoise(static_cast<float>(x) / 4.0f, static_cast<float>(y) / 4.0f, 4096, 17, 17) < 0.6f;
      const auto& pool = conifer ? pines : rounds;
      const auto& tree = pool[static_cast<std::size_t>(rng.Range(0, static_cast<int>(pool.size()) - 1))];
      cells.Set(3, static_cast<u32>(x), static_cast<u32>(y), tree.second);
      occupied[Index(x, y)] = blocked[Index(x, y)] = true;
      shadows.push_back({static_cast<float>(a.x) + 46.0f, static_cast<float>(a.y) + 22.0f, 30.0f, 12.0f});
    }
  // Rocks along the pond and bushes at the clearing's rim, in layer 2.
  for (int y = 0; y < static_cast<int>(kMapHeight); ++y)
    for (int x = 0; x < static_cast<int>(kMapWidth); ++x) {
      if (get(x, y) != Ground::Grass || occupied[Index(x, y)]) continue;
      bool shore = false;
      for (int k = 0; k < 4; ++k) shore = shore || get(x + (k == 0) - (k == 1), y + (k == 2) - (k == 3)) == Ground::Water;
      const MapPixel a = CellToPixel(static_cast<u32>(x), static_cast<u32>(y));
      const float pathAway = PathDistance(GridOfPixel(static_cast<float>(a.x) + 32.0f, static_cast<float>(a.y) + 16.0f));
      PropKind kind;
      if (shore && rng.Chance(0.25f)) kind = PropKind::Rock;
      else if (pathAway > 0.6f && pathAway < 2.5f && rng.Chance(0.08f)) kind = PropKind::Bush;
      else continue;
      cells.Set(2, static_cast<u32>(x), static_cast<u32>(y), tiles.Add(PropArt(kind, static_cast<u32>(x * 512 + y))));
      occupied[Index(x, y)] = blocked[Index(x, y)] = true;
    }
  // The north track: earth where it runs, and nothing standing on it or
  // beside it (the trees stand in the layer drawn over the people, so none
  // may lean over the way); open up to the map's edge like the path east.
  const std::vector<Ground> laidGround = ground;  // before the track, for the dressing's draws below
  std::vector<bool> cleared(kMapWidth * kMapHeight, false);
  for (int y = 0; y < static_cast<int>(kMapHeight); ++y)
    for (int x = 0; x < static_cast<int>(kMapWidth); ++x) {
      if (!InRegion(x, y) || ground[Index(x, y)] == Ground::Water) continue;
      const MapPixel a = CellToPixel(static_cast<u32>(x), static_cast<u32>(y));
      const float track = TrackDistance(GridOfPixel(static_cast<float>(a.x) + 32.0f, static_cast<float>(a.y) + 16.0f));
      if (track < 0.0f) ground[Index(x, y)] = Ground::Dirt;
      if (track < 1.1f && occupied[Index(x, y)]) {
        cells.Set(2, static_cast<u32>(x), static_cast<u32>(y), 0);
        cells.Set(3, static_cast<u32>(x), static_cast<u32>(y), 0);
        occupied[Index(x, y)] = false;
        cleared[Index(x, y)] = true;
        const float sx = static_cast<float>(a.x) + 46.0f, sy = static_cast<float>(a.y) + 22.0f;
        std::erase_if(shadows, [&](const Ellipse& e) { return e.cx == sx && e.cy == sy; });
      }
      if (track < 0.0f || cleared[Index(x, y)]) blocked[Index(x, y)] = ground[Index(x, y)] != Ground::Dirt && std::abs(ScreenDy(x, y)) > kHalfHeight - kWalkMargin;
    }

  // Ground tiles and the dressing of layer 1.
  std::vector<const Ellipse*> near;  // the shadows that reach the cell being dressed
  auto shaded = [&](float px, float py) {
    for (const Ellipse* ep : near) {
      const Ellipse& e = *ep;
      const float ex = (px + 0.5f - e.cx) / e.rx, ey = (py + 0.5f - e.cy) / e.ry;
      if (ex * ex + ey * ey < 1.0f) return true;
    }
    return false;
  };
  std::map<std::pair<int, int>, u16> groundTiles;
  Rng dressRng(0xD2E55);
  for (int y = 0; y < static_cast<int>(kMapHeight); ++y)
    for (int x = 0; x < static_cast<int>(kMapWidth); ++x) {
      const Ground g = get(x, y);
      if (g == Ground::None) continue;
      const Ground laid = laidGround[Index(x, y)];
      const int variant = g == Ground::Water ? (x & 1) + 2 * (y & 1) : static_cast<int>(Hash(static_cast<u32>(x), static_cast<u32>(y), 23) % kGroundVariants);
      u16 tile;
      if (g == Ground::Water) {
        tile = waterFirst[static_cast<std::size_t>(variant)];
      } else {
        auto key = std::make_pair(static_cast<int>(g), variant);
        auto it = groundTiles.find(key);
        tile = it != groundTiles.end() ? it->second : (groundTiles[key] = tiles.Add({GroundTile(g, variant), 0, 0}));
      }
      cells.Set(0, static_cast<u32>(x), static_cast<u32>(y), tile);
      CellDress dress;
      dress.ground = g;
      dress.variant = variant;
      dress.seed = Hash(static_cast<u32>(x), static_cast<u32>(y), 111);
      const MapPixel anchor = CellToPixel(static_cast<u32>(x), static_cast<u32>(y));
      const float ax = static_cast<float>(anchor.x), ay = static_cast<float>(anchor.y);
      const float pathAtCentre = PathDistance(GridOfPixel(ax + 32.0f, ay + 16.0f));
      const float trackAtCentre = TrackDistance(GridOfPixel(ax + 32.0f, ay + 16.0f));
      const float laneAtCentre = std::min(pathAtCentre, trackAtCentre);
      // The draws as before the track was laid, so that the rest of the
      // wood keeps its flowers where they were.
      if (laid == Ground::Grass && (!occupied[Index(x, y)] || cleared[Index(x, y)]) && pathAtCentre > 0.6f) {
        const float r = dressRng.Unit();
        if (laneAtCentre > 0.6f && !cleared[Index(x, y)]) {
          if (r < 0.04f) dress.decoration = Decoration::Flowers;
          else if (r < 0.16f) dress.decoration = Decoration::Tufts;
          else if (r < 0.19f) dress.decoration = Decoration::Pebbles;
        }
      }
      if (g == Ground::Water) {
        const float f = Pond(ax + 32.0f, ay + 16.0f);
        const float r = dressRng.Unit();
        if (f > -12.0f && f < 24.0f && r < 0.35f) dress.decoration = Decoration::Reeds;
        else if (f > 24.0f && r < 0.15f) dress.decoration = Decoration::Lilies;
      }
      near.clear();
      for (const Ellipse& e : shadows)
        if (e.cx + e.rx > ax - 2.0f && e.cx - e.rx < ax + 66.0f && e.cy + e.ry > ay - 16.0f && e.cy - e.ry < ay + 34.0f)
          near.push_back(&e);
      GroundFields fields;
      fields.shaded = [&](int u, int v) { return shaded(ax + static_cast<float>(u), ay + static_cast<float>(v)); };
      if (Pond(ax + 32.0f, ay + 16.0f) > -60.0f)
        fields.shore = [&](int u, int v) { return Pond(ax + static_cast<float>(u) + 0.5f, ay + static_cast<float>(v) + 0.5f); };
      if (laneAtCentre < 1.6f)
        fields.lane = [&](int u, int v) {
          const GridPoint q = GridOfPixel(ax + static_cast<float>(u), ay + static_cast<float>(v));
          return std::min(PathDistance(q), TrackDistance(q));
        };
      const Art overlay = DressOverlay(dress, fields);
      if (overlay.image.width != 0) cells.Set(1, static_cast<u32>(x), static_cast<u32>(y), tiles.Add(overlay));
      if (blocked[Index(x, y)]) cells.SetCollision(static_cast<u32>(x), static_cast<u32>(y), kBlocked);
    }

  MapFiles files;
  files.header.tileSet = kForestTileSet;
  files.header.musicNumber = kForestMusic;
  content::SetMapName(files.header, kForestName);
  for (EntryPoint& e : files.header.entries) e = {static_cast<u32>(kForestClearingX), static_cast<u32>(kForestClearingY)};
  files.header.entries[kForestEastEntry] = {static_cast<u32>(kForestEastX), static_cast<u32>(kForestEastY)};
  files.header.entries[kForestFortEntry] = {static_cast<u32>(kForestFortX), static_cast<u32>(kForestFortY)};
  u32 minX = ~0u, minY = ~0u, maxX = 0, maxY = 0;
  for (int y = 0; y < static_cast<int>(kMapHeight); ++y)
    for (int x = 0; x < static_cast<int>(kMapWidth); ++x) {
      if (get(x, y) == Ground::None) continue;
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
  for (u16 first : waterFirst) files.anims.push_back({0, first, first + kWaterFrames - 1u, 1000 / 12, 0});
  cells.SetSize(static_cast<u16>(kMapWidth), static_cast<u16>(kMapHeight));
  files.cells = std::move(cells);
  files.tiles = tiles.Files();
  return files;
}

}  // namespace velqara::demo
