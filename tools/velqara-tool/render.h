#pragma once
// `velqara-tool render`, `render-map` and `render-sheet`: pictures drawn by
// the engine's own drawing code into a canvas of their own, as RGBA.
#include <optional>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/types.h"
#include "gfx/image_formats.h"

namespace velqara::tool {

struct RgbaPicture {
  u32 width = 0;
  u32 height = 0;
  std::vector<u8> rgba;  // 4 bytes a pixel, rows top to bottom
};

struct RenderOptions {
  u32 layout = 2;                 // the sprite layout code: 0 for 555, 2 for 565
  std::optional<u32> shadow;      // prepare with this shadow count and draw shadowed
  bool compact = false;           // sprites placed by their top-left pixel
  std::optional<u32> background;  // 0xRRGGBB under the picture; else undrawn is clear
  bool add = false;               // the additive rule (most world effects): colours add to what lies below
  u64 maxPixels = 16ull << 20;    // a bigger picture is refused
};

// The biggest canvas a map or a sheet render makes, in pixels.
inline constexpr u64 kMaxRenderPixels = 16ull << 20;

// Picture `index` of an image set (a table and data pair when `table` is
// given, else a single-file set in `data`) at its own width and height:
// prepared as the loader does, drawn at its reference point so that its
// top-left lands on the canvas's. Without a background, pixels left
// undrawn have alpha 0 and darkening shadow pixels are black with the
// alpha of their darkening; with `add`, the colours are added to black and
// what stays black is clear. None, with `error` set, for an index past the
// table, a palette record, a truncated header, an empty or oversized
// picture.
std::optional<RgbaPicture> RenderSetPicture(std::optional<ByteSpan> table, ByteSpan data, u32 index,
                                            const RenderOptions& options, std::string& error);
// An image set from a pair (table given) or a single file, prepared for the
// options' layout and shadow count. False, with `error` set, for a shadow
// count past 256 or a single file too short for its count.
bool AdoptSetForRender(std::optional<ByteSpan> table, ByteSpan data, const RenderOptions& options, ImageSet& set,
                       std::string& error);

// The four tile layers of map `number` as the map view draws them, for the
// cells X0..X1 by Y0..Y1 (every cell with a ground tile when not given),
// read from the data directory. Tiles animate from their first frames.
struct CellBox {
  u32 x0, y0, x1, y1;
};
// People to show over the map (a preview: drawn after all four layers, so
// nothing hides them): picture `picture` of character set `shape` from the
// data directory, at the map pixel of cell (x, y).
struct MapPerson {
  u32 shape, x, y, picture;
};
std::optional<RgbaPicture> RenderMapPicture(u32 number, std::optional<CellBox> cells, u32 layout,
                                            const std::vector<MapPerson>& people, std::string& error);

// The contact sheet of a character shape from the data directory: a row
// per facing, and along it frames of each action (at most `perAction` of
// each, evenly spread), drawn with their shadows over `background`.
// `facing` keeps one row only.
std::optional<RgbaPicture> RenderCharacterSheet(u32 shape, u32 layout, u32 background, u32 perAction,
                                                std::optional<u32> facing, std::string& error);

// Every pixel as a `factor` x `factor` block.
RgbaPicture ScaleRgba(const RgbaPicture& picture, u32 factor);

}  // namespace velqara::tool
