#pragma once
// Writers of the map files that world/map.h reads: the header (.mi), the
// tile animations (.ani) and the run-length coded cell layers (.map), with
// a builder for the decoded cell data.
#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "content/byte_writer.h"
#include "core/types.h"
#include "world/map.h"

namespace velqara::content {

// The fields of a .mi header, named as MapRecord names them. The record's
// header9 and header11 are views of bytes 9..11, inside header8, so they
// have no fields of their own here; nameLength follows from the name.
struct MapHeader {
  u32 header0 = 0;
  u32 tileSet = 0;
  u32 header8 = 0;
  u8 musicNumber = 0;
  u8 header13 = 0;
  std::array<u8, 18> name{};  // Big5, zero-padded; all 18 bytes may be used
  std::array<EntryPoint, kEntryPoints> entries{};
  u32 scrollMinX = 0, scrollMinY = 0, scrollMaxX = 0, scrollMaxY = 0;
};
// The header fields of a loaded record.
MapHeader HeaderOf(const MapRecord& map);
// Sets the name from UTF-8 text (converted to Big5); throws
// std::invalid_argument when the text has no Big5 form or needs more than
// 18 bytes.
void SetMapName(MapHeader& header, std::string_view utf8);
// The 448 bytes of the .mi file.
Bytes EncodeMapHeader(const MapHeader& header);

// One .ani record, with TileAnim's names. The file stores only whether a
// range is animated: a frameMs other than kStillFrameMs is written as the
// flag for 12 frames a second, the one speed there is. frameCount is not
// stored: the reader takes it from the low bytes of the two tile numbers.
struct TileAnimRecord {
  u32 anim0 = 0;
  u32 firstTile = 0;
  u32 lastTile = 0;
  u32 frameMs = 1000 / 12;
  u8 frame = 0;
};
TileAnimRecord RecordOf(const TileAnim& anim);
// 14 bytes a record. Throws std::invalid_argument for more records than a
// map keeps (22), a range the reader cannot count (last before first, or
// more than 256 frames) or a start frame outside the range.
Bytes EncodeTileAnims(std::span<const TileAnimRecord> anims);

// The decoded cell data of a map: u16 cellsWidth, u16 cellsHeight, then 5
// layers of 511 rows of 512 u16 cells. Layers 0..3 hold tile image numbers
// (1-based, bits 0..13; bits 14..15 non-zero draw the tile added to what is
// under it); layer 4 holds the collision code (low byte, 0 walkable) and
// the event code (high byte).
class MapCells {
 public:
  MapCells();
  // Cells decoded from a stream; bytes past the cell data are dropped, and a
  // shorter buffer leaves the rest zero.
  explicit MapCells(std::span<const u8> decoded);
  void SetSize(u16 width, u16 height);
  u16 Get(u32 layer, u32 x, u32 y) const;
  void Set(u32 layer, u32 x, u32 y, u16 value);
  void SetCollision(u32 x, u32 y, u8 code) { Set(4, x, y, static_cast<u16>((Get(4, x, y) & 0xFF00) | code)); }
  void SetEvent(u32 x, u32 y, u8 code) { Set(4, x, y, static_cast<u16>((Get(4, x, y) & 0x00FF) | code << 8)); }
  const std::vector<u8>& bytes() const { return bytes_; }

 private:
  std::size_t Offset(u32 layer, u32 x, u32 y) const;
  std::vector<u8> bytes_;
};

// The draw-style bits of a layer 0..3 cell.
inline constexpr u16 kTileAdded = 0x4000;
inline constexpr u16 kTileNumberMask = 0x3FFF;

// The escape a .map stream of these bytes uses: the least frequent byte
// value (one the data does not use when there is one; the lowest such).
u8 ChooseMapEscape(std::span<const u8> data);
// A .map stream: escape byte, u32 total length (these 5 bytes included),
// then the body: runs of 4 or more equal bytes as (escape, count, value),
// each escape byte of the data as a run, any other byte as itself.
// `escape` overrides the automatic choice.
Bytes EncodeMapStream(std::span<const u8> data, std::optional<u8> escape = std::nullopt);

}  // namespace velqara::content
