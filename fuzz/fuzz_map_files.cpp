// The map files from any bytes: a .mi header, a .ani table, a .map stream
// and a stage-name list, parsed and decoded, then the view fitted, the tile
// animations stepped and looked up, and the cells queried and edited.
//
// Input: bytes 0..1, 2..3 and 4..5 are the lengths (u16) of the .mi, .ani
// and .map parts, bytes 6..9 a clock reading (u32), bytes 10..11 a clock
// step (u16), bytes 12..15 a cell and a small output size; then the .mi,
// .ani and .map parts, and the rest is the stage-name text.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/bytes.h"
#include "core/clock.h"
#include "world/map.h"

namespace {

using namespace velqara;

constexpr std::size_t kHead = 16;

std::vector<u8>& CellBuffer() {
  static std::vector<u8> cells(kCellDataBytes, 0);
  return cells;
}

u16 U16At(const std::uint8_t* p) { return static_cast<u16>(p[0] | p[1] << 8); }

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHead) return 0;
  static std::size_t lastWritten = 0;
  const ByteSpan all(data, size);
  std::size_t at = kHead;
  auto take = [&](std::size_t n) {
    n = std::min(n, size - at);
    const ByteSpan part = all.subspan(at, n);
    at += n;
    return part;
  };
  const ByteSpan mi = take(U16At(data));
  const ByteSpan ani = take(U16At(data + 2));
  const ByteSpan stream = take(U16At(data + 4));
  const ByteSpan text = all.subspan(at);
  const u32 clockStart = LoadU32(data + 6);
  const u32 clockStep = U16At(data + 10);
  const u32 cellX = data[12] | (data[13] & 1) << 8;
  const u32 cellY = data[14] | (data[13] & 2) << 7;
  const std::size_t smallOut = data[15] * 16u;

  currentMap = std::make_unique<MapRecord>();
  MapRecord& m = *currentMap;

  // The header; a short one is also tried padded to its full size so that
  // the view below sees the input's bounds.
  if (!ParseMapHeader(mi, m)) {
    std::vector<u8> padded(mi.begin(), mi.end());
    padded.resize(kMiHeaderBytes, 0);
    Check(ParseMapHeader(padded, m));
  }
  Check(m.nameLength <= 9);

  UseVirtualClock(clockStart);
  ParseTileAnims(ani, m, clockStart);
  Check(m.animCount <= kMaxTileAnims);

  // The stream into the full cell buffer (zeroed where the last run wrote),
  // and into a small block of its own so that a write past either is caught.
  std::vector<u8>& cells = CellBuffer();
  std::fill_n(cells.begin(), lastWritten, 0);
  lastWritten = DecodeMapStream(stream, cells);
  Check(lastWritten <= kCellDataBytes);
  std::vector<u8> small(smallOut);
  Check(DecodeMapStream(stream, small) <= small.size());

  ParseStageNames(text);

  // The view on a few cells, some outside the map.
  const EntryPoint& entry = m.entries[data[12] % kEntryPoints];
  const u32 targets[][2] = {{0, 0},       {511, 510},   {cellX, cellY},
                            {entry.x & 0xFFFF, entry.y & 0xFFFF}, {0xFFFFFFFF, 0}, {512, 511}};
  for (const auto& t : targets) {
    FitView(t[0], t[1]);
    const MapPixel p = CellToPixel(m.viewCellX, m.viewCellY);
    const MapCell c = PixelToCell(p.x, p.y);
    Check(c.x == m.viewCellX && c.y == m.viewCellY);
  }

  // Animations: one frame per call at most.
  for (int step = 0; step < 4; ++step) {
    u8 before[kMaxTileAnims];
    for (u32 i = 0; i < kMaxTileAnims; ++i) before[i] = m.anims[i].frame;
    AdvanceVirtualClock(clockStep * static_cast<u32>(step));
    AdvanceTileAnims();
    for (u32 i = 0; i < m.animCount; ++i) {
      const u8 f = m.anims[i].frame;
      Check(f == before[i] || f == static_cast<u8>(before[i] + 1) || f == 0);
    }
    for (u32 tile : {0u, 1u, cellX, cellY, m.anims[0].firstTile, m.anims[0].lastTile, 0xFFFFFFFFu}) {
      bool animated = false;
      const u32 shown = AnimatedTile(tile, &animated);
      if (!animated) Check(shown == tile);
    }
  }

  // Cell queries and edits over the decoded cells.
  if (pathCost.empty()) pathCost.assign(kMapWidth * kMapWidth, 0);
  m.cells.swap(cells);
  const u32 offset = (cellY * kMapWidth + cellX) * 2;
  const u32 offsets[] = {offset, offset + 1, 0u, kLayerBytes - 2, kLayerBytes, 0xFFFFFFFEu};
  for (u32 o : offsets) {
    SetTileImage(o, static_cast<u16>(clockStep));
    SetCollision(o, data[15]);
  }
  const bool walkable = IsWalkableForPath(cellX, cellY);
  Check(!walkable || CollisionAt(cellX, cellY) == 0);
  Check(!IsWalkableForPath(cellX + kMapWidth, cellY));
  (void)EventCodeAt(cellX, cellY);
  (void)LayerAt(data[14] % 6, cellX, cellY);
  m.cells.swap(cells);
  // Clear what the edits may have written (the first layer and the logic
  // layer at each offset), so the next input starts from zeroed cells.
  for (u32 o : offsets) {
    if (o % 2 != 0 || o >= kLayerBytes) continue;
    for (std::size_t b : {std::size_t{4} + o, std::size_t{4} + 4 * std::size_t{kLayerBytes} + o}) {
      cells[b] = 0;
      cells[b + 1] = 0;
    }
  }

  currentMap.reset();
  return 0;
}
