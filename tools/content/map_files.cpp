/*
 * Builds the map files. MapHeader gathers the .mi fields and EncodeMapHeader writes them in file
 * order. EncodeTileAnims checks and writes the .ani records. MapCells holds the decoded cell
 * buffer, whose bytes() EncodeMapStream can run-code into a .map stream with a patched length.
 */
#include "content/map_files.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "content/big5.h"

namespace velqara::content {

MapHeader HeaderOf(const MapRecord& m) {
  MapHeader h;
  h.header0 = m.header0;
  h.tileSet = m.tileSet;
  h.header8 = m.header8;
  h.musicNumber = m.musicNumber;
  h.header13 = m.header13;
  h.name = m.name;
  h.entries = m.entries;
  h.scrollMinX = m.scrollMinX;
  h.scrollMinY = m.scrollMinY;
  h.scrollMaxX = m.scrollMaxX;
  h.scrollMaxY = m.scrollMaxY;
  return h;
}

void SetMapName(MapHeader& header, std::string_view utf8) {
  const auto big5 = Utf8ToBig5(utf8);
  // Conversion comes before the length check, since the limit counts Big5 bytes, not characters.
  if (!big5) throw std::invalid_argument("map name has no Big5 form: " + std::string(utf8));
  if (big5->size() > header.name.size())
    throw std::invalid_argument("map name longer than 18 Big5 bytes: " + std::string(utf8));
  // Clearing first leaves zero padding after a shorter name; a name of exactly 18 bytes has no
  // terminator.
  header.name.fill(0);
  std::copy(big5->begin(), big5->end(), header.name.begin());
}

Bytes EncodeMapHeader(const MapHeader& h) {
  ByteWriter out;
  out.u32v(h.header0);
  out.u32v(h.tileSet);
  out.u32v(h.header8);
  out.u8v(h.musicNumber);
  out.u8v(h.header13);
  out.bytes(h.name);
  // Every entry point is written, used or not, so the header length does not depend on the map.
  for (const EntryPoint& e : h.entries) {
    out.u32v(e.x);
    out.u32v(e.y);
  }
  out.u32v(h.scrollMinX);
  out.u32v(h.scrollMinY);
  out.u32v(h.scrollMaxX);
  out.u32v(h.scrollMaxY);
  return out.take();
}

TileAnimRecord RecordOf(const TileAnim& a) { return {a.anim0, a.firstTile, a.lastTile, a.frameMs, a.frame}; }

Bytes EncodeTileAnims(std::span<const TileAnimRecord> anims) {
  if (anims.size() > kMaxTileAnims) throw std::invalid_argument("a map keeps at most 22 tile animations");
  ByteWriter out;
  for (const TileAnimRecord& a : anims) {
    // First tile 10 and last tile 20 make 11 frames, so frame must then lie in 0..10.
    if (a.lastTile < a.firstTile || a.lastTile - a.firstTile > 255)
      throw std::invalid_argument("tile animation range must run forward over at most 256 tiles");
    if (a.frame > a.lastTile - a.firstTile) throw std::invalid_argument("tile animation starts outside its range");
    out.u32v(a.anim0);
    out.u32v(a.firstTile);
    out.u32v(a.lastTile);
    // Only animated or still is kept: any frameMs other than kStillFrameMs writes 1.
    out.u8v(a.frameMs != kStillFrameMs ? 1 : 0);
    out.u8v(a.frame);
  }
  return out.take();
}

// ------------------------------------------------------------------ cells

MapCells::MapCells() : bytes_(kCellDataBytes, 0) {}

MapCells::MapCells(std::span<const u8> decoded) : bytes_(kCellDataBytes, 0) {
  // At most kCellDataBytes are copied; the rest of the buffer stays zero.
  std::copy_n(decoded.begin(), std::min<std::size_t>(decoded.size(), bytes_.size()), bytes_.begin());
}

void MapCells::SetSize(u16 width, u16 height) {
  // The first 4 bytes hold the size, which is why the layers start at offset 4.
  StoreU16(&bytes_[0], width);
  StoreU16(&bytes_[2], height);
}

std::size_t MapCells::Offset(u32 layer, u32 x, u32 y) const {
  if (layer > 4 || x >= kMapWidth || y >= kMapHeight) throw std::out_of_range("cell outside the map");
  // Cells run row by row, 2 bytes each: layer 1, x 3, y 2 sits at 4 + kLayerBytes + (2 * kMapWidth
  // + 3) * 2.
  return 4 + static_cast<std::size_t>(layer) * kLayerBytes + (static_cast<std::size_t>(y) * kMapWidth + x) * 2;
}

// Both go through Offset, so a cell outside the map throws std::out_of_range before the buffer is
// touched.
u16 MapCells::Get(u32 layer, u32 x, u32 y) const { return LoadU16(&bytes_[Offset(layer, x, y)]); }
void MapCells::Set(u32 layer, u32 x, u32 y, u16 value) { StoreU16(&bytes_[Offset(layer, x, y)], value); }

// ------------------------------------------------------------- .map stream

u8 ChooseMapEscape(std::span<const u8> data) {
  std::array<std::size_t, 256> uses{};
  for (u8 b : data) ++uses[b];
  u32 best = 0;
  for (u32 v = 1; v < 256; ++v)
    if (uses[v] < uses[best]) best = v;
  return static_cast<u8>(best);
}

Bytes EncodeMapStream(std::span<const u8> data, std::optional<u8> escape) {
  constexpr std::size_t kShortestRun = 4;  // (escape, count, value) is 3 bytes
  // The least frequent escape keeps smallest the cost of writing each escape byte of the data as a
  // 3-byte run.
  const u8 e = escape.value_or(ChooseMapEscape(data));
  ByteWriter out;
  out.u8v(e);
  // This zero placeholder sits at offset 1, right after the escape byte, where patchU32 later
  // finds it.
  out.u32v(0);  // the total length, once known
  out.runCoded(data, e, kShortestRun);
  if (out.size() > 0xFFFFFFFFu) throw std::invalid_argument(".map stream longer than 4 GiB");
  // The length includes the 5-byte prefix, so empty data gives a 5-byte stream storing 5.
  out.patchU32(1, static_cast<u32>(out.size()));
  return out.take();
}

}  // namespace velqara::content
