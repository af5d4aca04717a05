/*
 * Turns pictures into numbered tiles and places them on a map's cell layers. TileSet encodes each
 * picture as a sprite and numbers it from 1, sharing a number between identical encodings. Slice
 * and SplitByOwner cut one large picture into per-cell pieces, each with its reference point moved
 * to its own cell's anchor, which MapBuilder then places either as a single tile or, when frames
 * differ, as a run of new tiles plus an animation record. Files moves the cell layers out, so it
 * is the last call on a builder; the painting helpers draw through a Painter, outline, then crop
 * to an anchor.
 */
#include "demo/map_kit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <string>

#include "demo/fonts.h"

namespace velqara::demo::kit {

// Pictures are matched by their encoded bytes, so two Arts built separately but with the same
// pixels and hot point share a number. Push takes a copy, which leaves `bytes` intact to become
// the key.
u16 TileSet::Add(const Art& art) {
  content::Bytes bytes = content::EncodePaletteSprite(art.image, Palette().Stored(), art.hotX, art.hotY);
  auto it = seen_.find(bytes);
  if (it != seen_.end()) return it->second;
  const u16 n = Push(bytes);
  seen_.emplace(std::move(bytes), n);
  return n;
}

// This skips `seen_`, so consecutive calls get consecutive numbers, which AddFrames needs for its
// first..last range. Because nothing is recorded here, a later Add of the same picture gets a
// different number.
u16 TileSet::AddNew(const Art& art) {
  return Push(content::EncodePaletteSprite(art.image, Palette().Stored(), art.hotX, art.hotY));
}

u16 TileSet::Push(content::Bytes bytes) {
  pictures_.push_back({std::move(bytes), false});
  if (pictures_.size() > content::kTileNumberMask) throw std::logic_error("too many tiles");
  // The number is the new count, so the first picture is 1 and the highest number accepted is
  // kTileNumberMask itself.
  return static_cast<u16>(pictures_.size());  // tile numbers count from 1
}

std::vector<Piece> Slice(const Art& art, const Footprint& at) {
  // Map pixel of the picture's top-left: the front cell's anchor minus the hot point.
  const int left = static_cast<int>(AnchorX(at.frontX(), at.frontY())) - art.hotX;  // the picture's left edge, map pixels
  const int top = static_cast<int>(AnchorY(at.frontX(), at.frontY())) - art.hotY;
  struct Strip {
    int x, y;    // the cell
    int from, to;  // map pixel columns [from, to)
  };
  std::vector<Strip> strips;
  // d strips down the left side, each the 32 columns from its cell's anchor, then w strips along
  // the front row, each the next 32 columns. The front cell ends the first run and starts the
  // second, so for w = 2, d = 2 from (5, 5) the list is (5,5), (5,6), (5,6), (6,6) and gives three
  // pieces.
  for (int j = 0; j < at.d; ++j) {
    const int ax = static_cast<int>(AnchorX(at.x0, at.y0 + j));
    strips.push_back({at.x0, at.y0 + j, ax, ax + 32});
  }
  for (int i = 0; i < at.w; ++i) {
    const int ax = static_cast<int>(AnchorX(at.x0 + i, at.frontY()));
    strips.push_back({at.x0 + i, at.frontY(), ax + 32, ax + 64});
  }
  // Opening the outer ends gives every pixel left of the first strip or right of the last one to
  // that strip.
  strips.front().from = std::numeric_limits<int>::min();
  strips.back().to = std::numeric_limits<int>::max();
  // The front cell holds two strips: one picture.
  std::vector<Piece> pieces;
  std::size_t i = 0;
  while (i < strips.size()) {
    std::size_t j = i + 1;
    while (j < strips.size() && strips[j].x == strips[i].x && strips[j].y == strips[i].y) ++j;
    // Each piece starts as a full-size copy holding only its own columns; index 0 is treated as
    // empty and never copied.
    IndexedImage part(art.image.width, art.image.height);
    bool any = false;
    for (u32 y = 0; y < art.image.height; ++y)
      for (u32 x = 0; x < art.image.width; ++x) {
        const int mx = left + static_cast<int>(x);
        if (art.image.at(x, y) == 0 || mx < strips[i].from || mx >= strips[j - 1].to) continue;
        part.at(x, y) = art.image.at(x, y);
        any = true;
      }
    if (any) {
      // Cropping at the cell's anchor, given in picture coordinates, makes that anchor the piece's
      // reference point.
      const int ax = static_cast<int>(AnchorX(strips[i].x, strips[i].y)), ay = static_cast<int>(AnchorY(strips[i].x, strips[i].y));
      pieces.push_back({strips[i].x, strips[i].y, Crop(part, ax - left, ay - top)});
    }
    i = j;
  }
  return pieces;
}

std::vector<Piece> SplitByOwner(const IndexedImage& image, int left, int top,
                                const std::function<std::pair<int, int>(int x, int y)>& owner) {
  struct Bounds {
    int x0, y0, x1, y1;
  };
  std::map<std::pair<int, int>, Bounds> bounds;
  // Two passes: the first records each drawn pixel's owner and grows that cell's bounding box, the
  // second copies each cell's pixels into an image of its box. The map keeps pieces ordered by (x,
  // y). Only a negative x drops a pixel.
  std::vector<std::pair<int, int>> owners(image.pixels.size(), {-1, -1});
  for (u32 y = 0; y < image.height; ++y)
    for (u32 x = 0; x < image.width; ++x) {
      if (image.at(x, y) == 0) continue;
      const auto cell = owner(static_cast<int>(x), static_cast<int>(y));
      if (cell.first < 0) continue;
      owners[y * image.width + x] = cell;
      auto [it, fresh] = bounds.try_emplace(cell, Bounds{static_cast<int>(x), static_cast<int>(y), static_cast<int>(x), static_cast<int>(y)});
      if (!fresh) {
        Bounds& b = it->second;
        b.x0 = std::min(b.x0, static_cast<int>(x));
        b.y0 = std::min(b.y0, static_cast<int>(y));
        b.x1 = std::max(b.x1, static_cast<int>(x));
        b.y1 = std::max(b.y1, static_cast<int>(y));
      }
    }
  std::vector<Piece> pieces;
  for (const auto& [cell, b] : bounds) {
    Art art;
    art.image = IndexedImage(static_cast<u32>(b.x1 - b.x0 + 1), static_cast<u32>(b.y1 - b.y0 + 1));
    for (int y = b.y0; y <= b.y1; ++y)
      for (int x = b.x0; x <= b.x1; ++x)
        if (owners[static_cast<std::size_t>(y) * image.width + static_cast<std::size_t>(x)] == cell)
          art.image.at(static_cast<u32>(x - b.x0), static_cast<u32>(y - b.y0)) = image.at(static_cast<u32>(x), static_cast<u32>(y));
    // Example: anchor x 100, left 60 and box left 10 give hotX 30, the anchor measured from the
    // piece's top-left.
    art.hotX = static_cast<i32>(AnchorX(cell.first, cell.second)) - (left + b.x0);
    art.hotY = static_cast<i32>(AnchorY(cell.first, cell.second)) - (top + b.y0);
    pieces.push_back({cell.first, cell.second, std::move(art)});
  }
  return pieces;
}

void MapBuilder::SetTile(u32 layer, int x, int y, u16 tile) {
  // Placing is bounds-checked and throws; Tile reads without a check.
  if (x < 0 || y < 0 || x >= static_cast<int>(kMapWidth) || y >= static_cast<int>(kMapHeight))
    throw std::logic_error("a tile off the map");
  cells_.Set(layer, static_cast<u32>(x), static_cast<u32>(y), tile);
}

u16 MapBuilder::Tile(u32 layer, int x, int y) const { return cells_.Get(layer, static_cast<u32>(x), static_cast<u32>(y)); }

// Only the low byte of layer 4 counts as blocking; its other bits are ignored.
bool MapBuilder::Blocked(int x, int y) const { return (cells_.Get(4, static_cast<u32>(x), static_cast<u32>(y)) & 0xFF) != 0; }

void MapBuilder::Stand(const Art& art, const Footprint& at) { StandAnimated({art}, at); }

u16 MapBuilder::AddFrames(const std::vector<Art>& frames) {
  // The limit is checked before any frame is added, so a refused call adds no tiles.
  if (anims_.size() >= kMaxTileAnims) throw std::logic_error("too many animations on one map");
  u16 first = 0;
  for (const Art& f : frames) {
    const u16 n = tiles_.AddNew(f);
    if (first == 0) first = n;
  }
  // Frames first..first + count - 1 (consecutive thanks to AddNew), each shown 1000 / 12 = 83 ms
  // after integer division.
  anims_.push_back({0, first, first + static_cast<u32>(frames.size()) - 1u, 1000 / 12, 0});
  return first;
}

void MapBuilder::StandAnimated(const std::vector<Art>& frames, const Footprint& at, u32 layer) {
  std::vector<std::vector<Piece>> sliced;
  for (const Art& f : frames) sliced.push_back(Slice(f, at));
  PutPieces(sliced, layer);
}

void MapBuilder::PutPieces(const std::vector<std::vector<Piece>>& frames, u32 layer) {
  // Every frame has the same cells (a strip empty in one frame but not in
  // another is drawn as an empty picture there).
  std::map<std::pair<int, int>, std::vector<Art>> byCell;
  for (std::size_t k = 0; k < frames.size(); ++k)
    for (const Piece& p : frames[k]) {
      auto& list = byCell[{p.x, p.y}];
      // Slot k holds frame k; a cell absent from some frame keeps a 1 x 1 placeholder there, at
      // hot point (0, 0).
      list.resize(frames.size(), Art{IndexedImage(1, 1), 0, 0});
      list[k] = p.art;
    }
  for (auto& [cell, list] : byCell) {
    // The check happens cell by cell, so when it throws, cells met earlier in this call are
    // already set.
    if (Tile(layer, cell.first, cell.second) != 0) throw std::logic_error("two standing things share a cell");
    // A cell is still only when every frame equals the first in hot point, width and pixels (equal
    // width and pixel count fix the height); it then gets one shared tile, otherwise a new run of
    // frames.
    bool still = true;
    for (const Art& a : list)
      still = still && a.hotX == list[0].hotX && a.hotY == list[0].hotY && a.image.width == list[0].image.width &&
              a.image.pixels == list[0].image.pixels;
    SetTile(layer, cell.first, cell.second, still ? tiles_.Add(list[0]) : AddFrames(list));
  }
}

void MapBuilder::PutAnimated(u32 layer, int x, int y, const std::vector<Art>& frames) { SetTile(layer, x, y, AddFrames(frames)); }

MapFiles MapBuilder::Files(u32 tileSet, u8 music, const char* name, std::array<int, 4> margin) {
  MapFiles files;
  files.header.tileSet = tileSet;
  files.header.musicNumber = music;
  content::SetMapName(files.header, name);
  // The bounds are the extreme anchor pixels of cells with a layer-0 tile, then pulled inward by
  // the margins in unsigned arithmetic.
  u32 minX = ~0u, minY = ~0u, maxX = 0, maxY = 0;
  for (u32 y = 0; y < kMapHeight; ++y)
    for (u32 x = 0; x < kMapWidth; ++x) {
      if (cells_.Get(0, x, y) == 0) continue;
      const MapPixel p = CellToPixel(x, y);
      minX = std::min(minX, p.x);
      minY = std::min(minY, p.y);
      maxX = std::max(maxX, p.x);
      maxY = std::max(maxY, p.y);
    }
  files.header.scrollMinX = minX + static_cast<u32>(margin[0]);
  files.header.scrollMinY = minY + static_cast<u32>(margin[1]);
  files.header.scrollMaxX = maxX - static_cast<u32>(margin[2]);
  files.header.scrollMaxY = maxY - static_cast<u32>(margin[3]);
  files.anims = anims_;
  // The size is set before the move, which empties `cells_`.
  cells_.SetSize(static_cast<u16>(kMapWidth), static_cast<u16>(kMapHeight));
  files.cells = std::move(cells_);
  files.tiles = tiles_.Files();
  return files;
}

Art PaintCell(int width, int height, float originX, float originY, const std::function<void(Painter&)>& paint, int seamSteps) {
  Painter p(width, height, originX, originY);
  paint(p);
  p.Outline(seamSteps);
  // The crop point is 16 pixels above the grid origin; it becomes the reference point.
  return Crop(p.image(), static_cast<i32>(std::lround(originX)), static_cast<i32>(std::lround(originY)) - 16);
}

Art PaintFootprint(int w, int d, int tall, const std::function<void(Painter&)>& paint, int seamSteps,
                   const std::function<void(Painter&)>& after) {
  constexpr int kMargin = 24;
  // The canvas fits the footprint's 32 (w + d) by 16 (w + d) diamond plus `tall`, with 24 pixels
  // spare on all sides. Example: w 2, d 1, tall 40 gives 144 x 136 with the origin at (24, 96).
  const int width = 32 * (w + d) + 2 * kMargin, height = 16 * (w + d) + tall + 2 * kMargin;
  Painter p(width, height, static_cast<float>(kMargin), static_cast<float>(kMargin + tall + 16 * w));
  paint(p);
  p.Outline(seamSteps);
  // Running after Outline keeps what `after` paints free of ink edges.
  if (after) after(p);
  const Vec3 front{0, static_cast<float>(d - 1), 0};
  return Crop(p.image(), static_cast<i32>(std::lround(p.ScreenX(front))), static_cast<i32>(std::lround(p.ScreenY(front))) - 16);
}

void Box(Painter& p, Vec3 at, Vec3 size, int faceId, const BoxShade& shade) {
  // Face ids faceId, +1, +2 go with shade sides 0, 1, 2.
  p.Face(at, {0, size.y, 0}, {0, 0, size.z}, faceId, [&](float a, float b, int x, int y) { return shade(0, a, b, x, y); });
  p.Face(at + Vec3{0, size.y, 0}, {size.x, 0, 0}, {0, 0, size.z}, faceId + 1,
         [&](float a, float b, int x, int y) { return shade(1, a, b, x, y); });
  p.Face(at + Vec3{0, 0, size.z}, {size.x, 0, 0}, {0, size.y, 0}, faceId + 2,
         [&](float a, float b, int x, int y) { return shade(2, a, b, x, y); });
}

void Cylinder(Painter& p, Vec3 base, float radius, float height, int faceId, const std::function<u8(float, float, int, int)>& side,
              const std::function<u8(float, float, int, int)>& top) {
  const float bx = p.ScreenX(base), by = p.ScreenY(base);
  // The rims are ellipses half as deep as wide; per column, `e` is the rim's half-height. Example:
  // radius 8, height 20 at the middle column gives e = 4, side rows fy -16..4 and top rows -24 up
  // to -16.
  const float ry = radius * 0.5f;
  for (int x = static_cast<int>(std::floor(bx - radius)); x <= static_cast<int>(std::ceil(bx + radius)); ++x) {
    const float fx = (static_cast<float>(x) + 0.5f - bx) / radius;
    if (std::fabs(fx) >= 1.0f) continue;
    const float e = ry * std::sqrt(1.0f - fx * fx);
    for (int y = static_cast<int>(std::floor(by - height - e)); y <= static_cast<int>(std::ceil(by + e)); ++y) {
      const float fy = static_cast<float>(y) + 0.5f - by;
      if (fy > e) continue;
      // Side z is 0 at the bottom rim's lowest point and rises upward; above the wall, top gets
      // (fy + height) / ry, -1..1 down the top ellipse.
      if (fy >= -height + e) p.Set(x, y, side((fx + 1.0f) * 0.5f, -fy + e, x, y), faceId);
      else if (fy >= -height - e) p.Set(x, y, top(fx, (fy + height) / ry, x, y), faceId + 1);
    }
  }
}

float GlyphCoverage(const char* utf8, float u, float v) {
  constexpr u32 kSize = 32;
  // The mutex guards the cache; map nodes are never erased, so the pointer stays valid after the
  // lock is released. Keys are the whole string.
  static std::mutex mutex;
  static std::map<std::string, std::vector<u8>> drawn;
  const std::vector<u8>* glyph;
  {
    const std::lock_guard lock(mutex);
    auto it = drawn.find(utf8);
    if (it == drawn.end()) it = drawn.emplace(utf8, DrawGlyph(utf8, kSize)).first;
    glyph = &it->second;
  }
  // Bilinear between the glyph's pixels.
  const float gx = std::clamp(u, 0.0f, 0.999f) * kSize - 0.5f, gy = std::clamp(v, 0.0f, 0.999f) * kSize - 0.5f;
  const int x0 = static_cast<int>(std::floor(gx)), y0 = static_cast<int>(std::floor(gy));
  auto at = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= static_cast<int>(kSize) || y >= static_cast<int>(kSize)) return 0.0f;
    return static_cast<float>((*glyph)[static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)]) / 255.0f;
  };
  const float fx = gx - static_cast<float>(x0), fy = gy - static_cast<float>(y0);
  return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) + (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
}

}  // namespace velqara::demo::kit
