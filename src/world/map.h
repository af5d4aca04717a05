#pragma once
// The map: one isometric map of 512 x 511 diamond cells in five layers, its
// tile animations, its tile image set, the path-cost grid, and the cell and
// map-pixel coordinates every world subsystem uses.
//
// Files: map\wrdNNNNN.mi (header), .ani (tile animations, 14-byte records),
// .map (the cell layers, run-length coded); the tile set
// puzzle\ZdatNNNN / puzzle\ZtabNNNN; the stage names Map\stageName.lst.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/types.h"
#include "gfx/image_formats.h"

namespace velqara {

inline constexpr u32 kMapWidth = 512;
inline constexpr u32 kMapHeight = 511;
inline constexpr u32 kLayerBytes = kMapWidth * kMapHeight * 2;  // 523264
inline constexpr u32 kCellDataBytes = 4 + 5 * kLayerBytes;      // 2616324
inline constexpr u32 kMaxTileAnims = 22;
inline constexpr u32 kAniRecordBytes = 14;
inline constexpr u32 kMiHeaderBytes = 448;
inline constexpr u32 kEntryPoints = 50;
inline constexpr u32 kStageNameCount = 105;
// A .ani record whose speed flag is 0 is not animated: its tile stays on the
// starting frame.
inline constexpr u32 kStillFrameMs = 0xFFFFFFFFu;

struct TileAnim {
  u32 anim0 = 0;
  u32 firstTile = 0;
  u32 lastTile = 0;
  u32 frameMs = 0;
  u8 frame = 0;
  u8 frameCount = 0;
  u32 lastTick = 0;
  u32 nowTick = 0;
};

// An entry point as the header stores it: two u32 of which only the low 16
// bits name the cell (the dump keeps the whole values).
struct EntryPoint {
  u32 x = 0;
  u32 y = 0;
  u16 cellX() const { return static_cast<u16>(x & 0xFFFF); }
  u16 cellY() const { return static_cast<u16>(y & 0xFFFF); }
};

struct MapRecord {
  u8 animCount = 0;
  std::array<TileAnim, kMaxTileAnims> anims{};
  u32 mapTimerLast = 0;
  u32 mapTimerNow = 0;
  u32 header0 = 0;
  u32 tileSet = 0;
  u32 header8 = 0;
  u16 header9 = 0;
  u8 header11 = 0;
  u8 musicNumber = 0;
  u8 header13 = 0;
  std::array<u8, 18> name{};
  std::array<EntryPoint, kEntryPoints> entries{};
  u32 scrollMinX = 0, scrollMinY = 0, scrollMaxX = 0, scrollMaxY = 0;
  u8 nameLength = 0;
  std::vector<u8> cells;  // the decoded cell data, kCellDataBytes
  ImageSet tiles;         // the tile image set (data and table)
  std::vector<u8> mapFile, headerFile, animFile;
  u16 cellsWidth = 0;
  u16 cellsHeight = 0;
  u16 viewCellX = 0, viewCellY = 0;
  u32 viewPixelX = 0, viewPixelY = 0;
};

// The map, once the first load has made it; none before.
extern std::unique_ptr<MapRecord> currentMap;
// 512 x 512 path costs (1 walkable, 10000 blocked), index y * 512 + x.
extern std::vector<u16> pathCost;

struct StageName {
  u8 nameChars = 0;
  u16 mapNumber = 0;
  std::array<u8, 18> stageName{};
};
extern std::array<StageName, kStageNameCount> stageNames;

struct MapPixel {
  u32 x = 0;
  u32 y = 0;
};
struct MapCell {
  u16 x = 0;
  u16 y = 0;
};
MapPixel CellToPixel(u32 x, u32 y);
MapCell PixelToCell(u32 px, u32 py);

// The names the game gives a map's files ("map\wrd00110.mi") and its tile
// set's ("puzzle\Ztab0003", stem "\Ztab" or "\Zdat").
std::string MapFileName(u32 mapNumber, const char* extension);
std::string TileSetName(const char* stem, u32 tileSet);

// Loads map n in the game's order: header, animations, cells, tile set,
// view, path costs, drawing origin. Missing files leave what was there. The
// view target of a new game or map change is entries[targetEntry]; an entry
// index past the 50 entries wraps around rather than reading past them.
void LoadMap(u32 mapNumber);
// Frees the map's buffers, the record and the path-cost grid.
void FreeMap();
void FreePathGrid();

// Decodes a .map stream (escape byte, u32 total length, body) into `out`;
// answers the bytes written. Codes are read while below the length (and the
// file's end); a stream that would write past `out` is cut there.
u32 DecodeMapStream(ByteSpan stream, std::span<u8> out);
// Parsers of the two small files, into a record.
bool ParseMapHeader(ByteSpan mi, MapRecord& map);
void ParseTileAnims(ByteSpan ani, MapRecord& map, u32 now);

// Cell queries; cells outside the map, or with no map loaded, answer 0;
// such cells are never walkable for the path search.
u8 CollisionAt(u32 x, u32 y);
u8 EventCodeAt(u32 x, u32 y);
bool IsWalkableForPath(u32 x, u32 y);
u16 LayerAt(u32 layer, u32 x, u32 y);
// Layer 0 at the byte offset (cell index x 2): image number in bits 0..13.
void SetTileImage(u32 cellByteOffset, u16 image);
// Layer 4 at the byte offset becomes `code` (event code cleared) and the
// path cost follows.
void SetCollision(u32 cellByteOffset, u8 code);
// The event code of cell (x, y) becomes `code` (its collision code stays);
// cells outside the map, or no map, change nothing.
void SetEventCode(u32 x, u32 y, u8 code);

void AdvanceTileAnims();
// The image number a tile shows: through the first animation whose range
// holds it, else itself. `animated` tells which.
u32 AnimatedTile(u32 tile, bool* animated = nullptr);

void FitView(u32 x, u32 y);

// Reads Map\stageName.lst (105 lines); false when it cannot be read.
bool LoadStageNames();
void ParseStageNames(ByteSpan text);

// Tests: forget the map, the grid and the stage names.
void ResetMapState();

}  // namespace velqara
