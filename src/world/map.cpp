/*
 * Loads and holds the one current map. LoadMap reads the header, animation and run-length coded
 * cell files, decodes the cells into five 512 x 511 layers of u16 words, adopts the tile set the
 * header names, fits the view on an entry or saved cell, and rebuilds the path-cost grid from
 * layer 4. The cell queries and setters read and write the decoded bytes in place, and
 * SetCollision keeps pathCost in step with them. AdvanceTileAnims steps each tile animation on the
 * clock, and AnimatedTile maps a tile number to its current frame. The stage-name list is parsed
 * into its own table.
 */
#include "world/map.h"

#include <algorithm>
#include <cstdio>

#include "core/clock.h"
#include "core/debug.h"
#include "core/numbered_file.h"
#include "game/display_handles.h"
#include "game/game_state.h"
#include "world/save_state.h"
#include "world/view.h"

namespace velqara {

// Made by the first LoadMap and reused by later ones, so fields that a missing or short file would
// set keep the previous map's values; FreeMap drops it.
std::unique_ptr<MapRecord> currentMap;
// Sized 512 x 512 on the first load, one entry per cell at y * 512 + x. LoadMap fills it from
// layer 4 and SetCollision updates single cells.
std::vector<u16> pathCost;
std::array<StageName, kStageNameCount> stageNames{};

namespace {

// Layer 4 holds each cell's logic word: the collision code in the low byte, the event code in the
// high byte.
constexpr u32 kLogicLayer = 4;
constexpr u16 kBlocked = 10000;

bool InMap(u32 x, u32 y) { return x < kMapWidth && y < kMapHeight; }

// Four size bytes come first, then five layers of 512 x 511 two-byte words. Example: layer 4, cell
// (3, 2) gives 4 + 4 * 523264 + (2 * 512 + 3) * 2 = 2095114.
std::size_t CellOffset(u32 layer, u32 x, u32 y) {
  return 4 + static_cast<std::size_t>(layer) * kLayerBytes + (static_cast<std::size_t>(y) * kMapWidth + x) * 2;
}

}  // namespace

std::string MapFileName(u32 n, const char* extension) {
  char name[32];
  std::snprintf(name, sizeof name, "map\\wrd%05u.%s", n, extension);
  return name;
}

std::string TileSetName(const char* stem, u32 n) {
  char name[32];
  std::snprintf(name, sizeof name, "puzzle%s%04u", stem, n);
  return name;
}

// One step along x moves 32 pixels right and 16 up; one step along y moves 32 right and 16 down.
// The 1024 keeps y positive for every x. Example: cell (10, 5) is pixel (480, 16304).
MapPixel CellToPixel(u32 x, u32 y) { return {(x + y) * 32, (y + 1024 - x) * 16}; }

// Inverse of CellToPixel for a cell's own pixel: (480, 16304) gives (10, 5). The u16 casts keep
// the low bits of the wrapped unsigned subtraction.
MapCell PixelToCell(u32 px, u32 py) {
  return {static_cast<u16>(((px - 2 * py) >> 6) + 512), static_cast<u16>(((px + 2 * py) >> 6) - 512)};
}

// Any byte other than the escape is copied as it is. The escape is followed by a count and a
// value, and the value is written count times. Example with escape 0xFE: the body 41 FE 03 00
// writes 41 00 00 00, four bytes. The stored length is clamped to the file's size.
u32 DecodeMapStream(ByteSpan s, std::span<u8> out) {
  if (s.size() < 5) return 0;
  const u8 escape = s[0];
  const std::size_t end = std::min<std::size_t>(LoadU32(&s[1]), s.size());
  std::size_t at = 5, written = 0;
  while (at < end) {
    const u8 b = s[at++];
    if (b != escape) {
      if (written == out.size()) break;
      out[written++] = b;
      continue;
    }
    // The test against the length comes before each code only: a pair may
    // lie past it, as long as the file holds it.
    if (s.size() - at < 2) break;
    const u8 count = s[at], value = s[at + 1];
    at += 2;
    const std::size_t n = std::min<std::size_t>(count, out.size() - written);
    std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(written), n, value);
    written += n;
    if (n < count) break;  // the stream would run past the cells
  }
  return static_cast<u32>(written);
}

// A header shorter than 448 bytes leaves the record untouched and answers false. Fields sit at
// fixed offsets: the fifty entry points are x, y pairs from byte 32, eight bytes apart, and the
// scroll box starts at byte 432.
bool ParseMapHeader(ByteSpan mi, MapRecord& m) {
  if (mi.size() < kMiHeaderBytes) return false;
  m.header0 = LoadU32(&mi[0]);
  m.tileSet = LoadU32(&mi[4]);
  m.header8 = LoadU32(&mi[8]);
  m.header9 = LoadU16(&mi[9]);
  m.header11 = mi[11];
  m.musicNumber = mi[12];
  m.header13 = mi[13];
  std::copy_n(mi.begin() + 14, 18, m.name.begin());
  for (u32 i = 0; i < kEntryPoints; ++i) {
    m.entries[i].x = LoadU32(&mi[32 + 8 * i]);
    m.entries[i].y = LoadU32(&mi[36 + 8 * i]);
  }
  m.scrollMinX = LoadU32(&mi[432]);
  m.scrollMinY = LoadU32(&mi[436]);
  m.scrollMaxX = LoadU32(&mi[440]);
  m.scrollMaxY = LoadU32(&mi[444]);
  // The bytes before the first zero of the 18-byte name are counted, then halved: a 6-byte name
  // gives 3.
  u32 bytes = 0;
  while (bytes < 18 && m.name[bytes] != 0) ++bytes;
  m.nameLength = static_cast<u8>(bytes / 2);
  return true;
}

// At most 22 records are read, and a trailing partial record is ignored. The frame count comes
// from the low bytes of the tile range: tiles 0x0105..0x0108 give 4 frames. A nonzero speed byte
// steps every 83 ms (1000 / 12); byte 13 is the starting frame.
void ParseTileAnims(ByteSpan ani, MapRecord& m, u32 now) {
  const u32 count = static_cast<u32>(std::min<std::size_t>(ani.size() / kAniRecordBytes, kMaxTileAnims));
  m.animCount = static_cast<u8>(count);
  for (u32 i = 0; i < count; ++i) {
    const u8* r = ani.data() + kAniRecordBytes * i;
    TileAnim& a = m.anims[i];
    a.anim0 = LoadU32(r);
    a.firstTile = LoadU32(r + 4);
    a.lastTile = LoadU32(r + 8);
    a.frameCount = static_cast<u8>((a.lastTile & 0xFF) - (a.firstTile & 0xFF) + 1);
    a.frameMs = r[12] != 0 ? 1000 / 12 : kStillFrameMs;
    a.frame = r[13];
    a.lastTick = a.nowTick = now;
  }
}

void LoadMap(u32 n) {
  if (!currentMap) currentMap = std::make_unique<MapRecord>();
  if (pathCost.empty()) pathCost.assign(kMapWidth * kMapWidth, 0);
  MapRecord& m = *currentMap;
  const u32 now = TimeGetTime();
  // Clearing the count first means that, when the .ani file is missing, none of the previous map's
  // animations keep running.
  m.animCount = 0;
  m.mapTimerLast = m.mapTimerNow = now;

  // The header comes first because it names the tile set and holds the entries and scroll box that
  // FitView below uses.
  if (auto mi = ReadDataFile(MapFileName(n, "mi"))) {
    m.headerFile = std::move(*mi);
    ParseMapHeader(m.headerFile, m);  // a short header keeps the previous fields
  } else {
    DebugPrint("Open Map *.mi file Error !");
  }
  if (auto ani = ReadDataFile(MapFileName(n, "ani"))) {
    m.animFile = std::move(*ani);
    ParseTileAnims(m.animFile, m, now);
  } else {
    DebugPrint("Open Map *.ani file Error !");
  }
  if (auto map = ReadDataFile(MapFileName(n, "map"))) {
    m.mapFile = std::move(*map);
  } else {
    DebugPrint("Open Map *.map file Error !");
  }
  // The cells are zeroed before decoding, so bytes the stream does not reach read as walkable
  // cells with no event. A missing .map file decodes the previous stream again, since mapFile
  // keeps it.
  m.cells.assign(kCellDataBytes, 0);
  DecodeMapStream(m.mapFile, m.cells);
  // The first four decoded bytes are the stored width and height.
  m.cellsWidth = LoadU16(&m.cells[0]);
  m.cellsHeight = LoadU16(&m.cells[2]);

  // The tile set: data first, then table. The previous pair stays until
  // both load.
  auto data = ReadDataFile(TileSetName("\\Zdat", m.tileSet));
  if (!data) DebugPrint("Open Map Image Data file Error !\n");
  auto table = ReadDataFile(TileSetName("\\Ztab", m.tileSet));
  if (!table) DebugPrint("Open Map Image Table file Error !");
  if (data && table) AdoptImageSet(m.tiles, std::move(*table), std::move(*data), pixelLayoutFlag, 0);

  // A new game or map change views the chosen entry point; otherwise the view goes to the leader
  // cell the save recorded.
  if (newGameFlag == 1) {
    const EntryPoint& e = m.entries[targetEntry % kEntryPoints];
    FitView(e.cellX(), e.cellY());
  } else {
    FitView(savedLeaderCellX, savedLeaderCellY);
  }

  // Only the low byte of each logic word, the collision code, is read: zero costs 1, anything else
  // costs 10000.
  for (u32 y = 0; y < kMapHeight; ++y)
    for (u32 x = 0; x < kMapWidth; ++x)
      pathCost[y * kMapWidth + x] = m.cells[CellOffset(kLogicLayer, x, y)] == 0 ? 1 : kBlocked;
  // The first 128 entries, cells (0..127, 0), are then blocked whatever their collision code.
  std::fill_n(pathCost.begin(), 128, kBlocked);

  // The drawing origin takes the view cell that FitView has just settled.
  viewX = m.viewCellX;
  viewY = m.viewCellY;
  if (scriptNumber == 1) {
    scrollX = 160;
    scrollY = 100;
  } else {
    scrollX = 0;
    scrollY = 0;
  }
}

void FreeMap() {
  currentMap.reset();
  FreePathGrid();
}

// Swapping with an empty vector releases the memory, not just the size; the next LoadMap sizes the
// grid again.
void FreePathGrid() { std::vector<u16>().swap(pathCost); }

// Answers 0 for a layer above 4, a cell outside the map, or cells not at their full decoded size.
u16 LayerAt(u32 layer, u32 x, u32 y) {
  if (!currentMap || currentMap->cells.size() != kCellDataBytes || layer > kLogicLayer || !InMap(x, y)) return 0;
  return LoadU16(&currentMap->cells[CellOffset(layer, x, y)]);
}

// The collision code is the low byte of the logic word; the event code is the high byte.
u8 CollisionAt(u32 x, u32 y) { return static_cast<u8>(LayerAt(kLogicLayer, x, y)); }
u8 EventCodeAt(u32 x, u32 y) { return static_cast<u8>(LayerAt(kLogicLayer, x, y) >> 8); }

// Cells outside the map and an unloaded map answer false rather than the 0 collision code that
// LayerAt would give.
bool IsWalkableForPath(u32 x, u32 y) {
  return currentMap && currentMap->cells.size() == kCellDataBytes && InMap(x, y) && CollisionAt(x, y) == 0;
}

// The offset points into layer 0 (cell index times 2); odd offsets or offsets past the layer
// change nothing. The top two bits of the old word are kept: 0xC123 with image 0x0045 becomes
// 0xC045.
void SetTileImage(u32 cellByteOffset, u16 image) {
  if (!currentMap || currentMap->cells.size() != kCellDataBytes) return;
  const std::size_t at = 4 + static_cast<std::size_t>(cellByteOffset);
  if (cellByteOffset % 2 != 0 || cellByteOffset >= kLayerBytes) return;
  u8* p = &currentMap->cells[at];
  StoreU16(p, static_cast<u16>((LoadU16(p) & 0xC000) | (image & 0x3FFF)));
}

// The whole logic word is written, so the event code becomes 0. The path-cost index is the offset
// halved, y * 512 + x, matching pathCost.
void SetCollision(u32 cellByteOffset, u8 code) {
  if (!currentMap || currentMap->cells.size() != kCellDataBytes) return;
  if (cellByteOffset % 2 != 0 || cellByteOffset >= kLayerBytes) return;
  StoreU16(&currentMap->cells[4 + 4 * static_cast<std::size_t>(kLayerBytes) + cellByteOffset], code);
  const u32 cell = cellByteOffset / 2;
  if (cell < pathCost.size()) pathCost[cell] = code != 0 ? kBlocked : 1;
}

// Only the high byte of the logic word is written.
void SetEventCode(u32 x, u32 y, u8 code) {
  if (!currentMap || currentMap->cells.size() != kCellDataBytes || !InMap(x, y)) return;
  currentMap->cells[CellOffset(kLogicLayer, x, y) + 1] = code;
}

// An animation steps one frame once its frame time has passed since its last step, and wraps to 0
// at frameCount; still animations are skipped. A frame advances at most once per call, however
// long it has been.
void AdvanceTileAnims() {
  if (!currentMap) return;
  MapRecord& m = *currentMap;
  const u32 reading = TimeGetTime();
  for (u32 i = 0; i < m.animCount && i < kMaxTileAnims; ++i) {
    TileAnim& a = m.anims[i];
    a.nowTick = ClockReading(a.lastTick, reading);
    if (a.frameMs == kStillFrameMs || a.nowTick - a.lastTick < a.frameMs) continue;
    a.lastTick = a.nowTick;
    a.frame = static_cast<u8>(a.frame + 1);
    if (a.frame == a.frameCount) a.frame = 0;
  }
}

// The first animation whose tile range holds the tile decides. With range 0x0105..0x0108 on frame
// 2, tile 0x0106 shows 0x0107; every tile in the range shows the same frame.
u32 AnimatedTile(u32 tile, bool* animated) {
  if (animated) *animated = false;
  if (!currentMap) return tile;
  const MapRecord& m = *currentMap;
  for (u32 i = 0; i < m.animCount && i < kMaxTileAnims; ++i) {
    const TileAnim& a = m.anims[i];
    if (a.firstTile <= tile && tile <= a.lastTile) {
      if (animated) *animated = true;
      return a.firstTile + a.frame;
    }
  }
  return tile;
}

// When the margins of 336 left and 304 right, and 296 up and 184 down, fit inside the scroll box,
// the view is placed 864 and 736 pixels before the cell's pixel; otherwise it is pinned to the
// nearer edge. The view cell is then taken back from the chosen pixel.
void FitView(u32 x, u32 y) {
  if (!currentMap) return;
  MapRecord& m = *currentMap;
  const MapPixel p = CellToPixel(x, y);
  m.viewCellX = static_cast<u16>(x);
  m.viewCellY = static_cast<u16>(y);
  if (p.x - 336 >= m.scrollMinX && p.x + 304 <= m.scrollMaxX) m.viewPixelX = p.x - 864;
  else if (p.x - 336 < m.scrollMinX) m.viewPixelX = m.scrollMinX - 512;
  else m.viewPixelX = m.scrollMaxX - 1232;
  if (p.y - 296 >= m.scrollMinY && p.y + 184 <= m.scrollMaxY) m.viewPixelY = p.y - 736;
  else if (p.y - 296 < m.scrollMinY) m.viewPixelY = m.scrollMinY - 432;
  else m.viewPixelY = m.scrollMaxY - 936;
  const MapCell c = PixelToCell(m.viewPixelX, m.viewPixelY);
  m.viewCellX = c.x;
  m.viewCellY = c.y;
}

// Line i becomes entry i. A leading digit gives nameChars, up to four digits from the second
// character give the map number, and up to 18 bytes from the seventh on give the name. A trailing
// carriage return is dropped, and missing lines leave their entries zero.
void ParseStageNames(ByteSpan text) {
  stageNames = {};
  std::size_t at = 0;
  for (u32 i = 0; i < kStageNameCount && at < text.size(); ++i) {
    std::size_t end = at;
    while (end < text.size() && text[end] != '\n') ++end;
    std::size_t lineEnd = end;
    if (lineEnd > at && text[lineEnd - 1] == '\r') --lineEnd;
    const ByteSpan line = text.subspan(at, lineEnd - at);
    StageName& s = stageNames[i];
    if (!line.empty() && line[0] >= '0' && line[0] <= '9') s.nameChars = static_cast<u8>(line[0] - '0');
    u32 number = 0;
    for (std::size_t c = 1; c < 5 && c < line.size() && line[c] >= '0' && line[c] <= '9'; ++c)
      number = number * 10 + (line[c] - '0');
    s.mapNumber = static_cast<u16>(number);
    if (line.size() > 6) {
      const std::size_t n = std::min<std::size_t>(line.size() - 6, s.stageName.size());
      std::copy_n(line.begin() + 6, n, s.stageName.begin());
    }
    at = end + 1;
  }
}

bool LoadStageNames() {
  auto text = ReadDataFile("Map\\stageName.lst");
  if (!text) return false;
  ParseStageNames(*text);
  return true;
}

void ResetMapState() {
  FreeMap();
  stageNames = {};
}

}  // namespace velqara
