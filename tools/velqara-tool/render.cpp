/*
 * Runs the engine's own sprite and map drawing into private 16-bit buffers and converts the result
 * to RGBA. Each render first prepares the drawing layer with SetUpDrawing. It then points the
 * sprite bounds and block at its own buffer, draws, and unbinds the block with
 * SetSpriteBlock(nullptr, nullptr) before converting. RenderMapPicture also takes over engine
 * globals: the layout and new-game flags, the page pointer, the view cell and the scroll offsets.
 * It swaps its own page in for the engine's and puts the old pointer back on the way out.
 */
#include "velqara-tool/render.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "core/data_path.h"
#include "core/numbered_file.h"
#include "core/png.h"
#include "gfx/blend_tables.h"
#include "gfx/image_formats.h"
#include "gfx/screen.h"
#include "gfx/sprite.h"
#include "shell/app.h"
#include "game/game_state.h"
#include "world/map.h"
#include "world/view.h"

namespace velqara::tool {
namespace {

// The drawing layer's set-up, as the game makes it at start-up.
void SetUpDrawing(u32 layout, u32 shadowCount) {
  // Static, so the buffer given to BuildBlendTables outlives this call and every later render
  // rebuilds into the same memory: the scale table fills its first kScaleTableSize bytes and the
  // blend tables follow.
  static std::vector<u8> tables(kBlendBlockSize);
  SetSpriteLayout(layout);
  BuildBlendTables(tables.data(), tables.data() + kScaleTableSize);
  SetShadowCount(shadowCount);
}

struct Masks {
  u32 r, g, b;
};
// For 555 the red field is bits 10 to 14 and green bits 5 to 9; any other layout code gets the 565
// fields, red bits 11 to 15 and green bits 5 to 10. Blue is bits 0 to 4 in both.
Masks MasksOf(u32 layout) { return layout == kLayout555 ? Masks{0x7C00, 0x03E0, 0x001F} : Masks{0xF800, 0x07E0, 0x001F}; }

std::vector<u8> ToRgba(const std::vector<u16>& pixels, u32 pitch, u32 width, u32 height, u32 layout) {
  const Masks m = MasksOf(layout);
  return Rgb16ToRgba(pixels.data(), pitch, width, height, m.r, m.g, m.b);
}

// A canvas the sprite operations may write anywhere in, and only there.
struct Canvas {
  std::vector<u16> pixels;
  // Bounds and block both cover the whole pixel vector, measured in bytes, two per pixel.
  void Bind() {
    const u8* begin = reinterpret_cast<const u8*>(pixels.data());
    const u8* end = begin + pixels.size() * 2;
    SetSpriteBounds(begin, end);
    SetSpriteBlock(begin, end);
  }
};

// A compact sprite with the two offsets put in that place it exactly as
// the top-left operations do, so that the hot-spot operations can draw it.
std::vector<u8> WithOffsets(ByteSpan compact) {
  // Assumes the sprite holds at least kPaletteBytes; the two offsets, each kHotSpotBias stored low
  // byte first, go between that prefix and the rest.
  std::vector<u8> out(compact.begin(), compact.begin() + static_cast<std::ptrdiff_t>(kPaletteBytes));
  for (int i = 0; i < 2; ++i) {
    out.push_back(static_cast<u8>(kHotSpotBias & 0xFF));
    out.push_back(static_cast<u8>(kHotSpotBias >> 8));
  }
  out.insert(out.end(), compact.begin() + static_cast<std::ptrdiff_t>(kPaletteBytes), compact.end());
  return out;
}

}  // namespace

bool AdoptSetForRender(std::optional<ByteSpan> table, ByteSpan data, const RenderOptions& options, ImageSet& set,
                       std::string& error) {
  // A missing shadow count means 0; 256 is still accepted.
  const u32 shadow = options.shadow.value_or(0);
  if (shadow > 256) {
    error = "the shadow count runs from 0 to 256";
    return false;
  }
  if (table) {
    AdoptImageSet(set, std::vector<u8>(table->begin(), table->end()), std::vector<u8>(data.begin(), data.end()),
                  options.layout, shadow);
    return true;
  }
  // Without a table the set's own count comes from the data, so fewer than 2 bytes cannot hold it.
  if (data.size() < 2) {
    error = "a single-file image set starts with a 2-byte count; this file has " + std::to_string(data.size()) + " bytes";
    return false;
  }
  AdoptImageSetSingle(set, std::vector<u8>(data.begin(), data.end()), options.layout, shadow);
  return true;
}

std::optional<RgbaPicture> RenderSetPicture(std::optional<ByteSpan> table, ByteSpan data, u32 index,
                                            const RenderOptions& options, std::string& error) {
  error.clear();
  const u32 shadow = options.shadow.value_or(0);
  ImageSet set;
  if (!AdoptSetForRender(table, data, options, set, error)) return std::nullopt;
  if (index >= set.Count()) {
    error = "picture " + std::to_string(index) + " is past the set's " + std::to_string(set.Count()) + " entries";
    return std::nullopt;
  }
  // Set by Picture to tell a plain picture, which has its own header and no hot spot, from a
  // palette sprite.
  bool plain = false;
  const ByteSpan picture = set.Picture(index, &plain);
  u32 width = 0, height = 0;
  i32 x = 0, y = 0;
  std::vector<u8> shimmed;
  ByteSpan drawn = picture;
  if (plain) {
    const auto h = ReadPlainPictureHeader(picture);
    if (!h) {
      error = "picture " + std::to_string(index) + " is cut short: no plain picture header";
      return std::nullopt;
    }
    width = h->width;
    height = h->height;
  } else {
    if (IsPaletteRecord(picture)) {
      error = "entry " + std::to_string(index) + " is a palette record, not a picture";
      return std::nullopt;
    }
    const auto h = ReadSpriteHeader(picture, options.compact);
    if (!h) {
      error = "picture " + std::to_string(index) + " is cut short: no sprite header";
      return std::nullopt;
    }
    width = h->width;
    height = h->height;
    // A sprite placed by its hot spot is drawn at minus its shifted offsets, so its top-left pixel
    // lands on the canvas's (0, 0).
    if (!options.compact) {
      x = -HotSpotShift(h->xOffset);
      y = -HotSpotShift(h->yOffset);
    } else if (options.shadow) {
      shimmed = WithOffsets(picture);
      drawn = shimmed;
    }
  }
  if (width == 0 || height == 0) {
    error = "picture " + std::to_string(index) + " is empty (" + std::to_string(width) + " x " + std::to_string(height) + ")";
    return std::nullopt;
  }
  if (static_cast<u64>(width) * height > options.maxPixels) {
    error = "picture " + std::to_string(index) + " is too large to render (" + std::to_string(width) + " x " +
            std::to_string(height) + ")";
    return std::nullopt;
  }
  SetUpDrawing(options.layout, shadow);
  const std::size_t count = static_cast<std::size_t>(width) * height;
  // Each call makes a fresh canvas filled with `fill`. The first matching rule picks the drawing:
  // plain picture, additive compact, additive, shadowed (including shimmed compact), compact, then
  // plain sprite.
  auto draw = [&](u16 fill) {
    Canvas c{std::vector<u16>(count, fill)};
    c.Bind();
    const i32 pitch = static_cast<i32>(width);
    if (plain) DrawPlainPicture(0, 0, drawn, c.pixels.data(), pitch);
    else if (options.add && options.compact) DrawPaletteSpriteAddAt(0, 0, drawn, c.pixels.data(), pitch);
    else if (options.add) DrawPaletteSpriteAdd(x, y, drawn, c.pixels.data(), pitch);
    else if (options.shadow) DrawPaletteSpriteShadowed(x, y, drawn, c.pixels.data(), pitch);
    else if (options.compact) DrawPaletteSpriteAt(0, 0, drawn, c.pixels.data(), pitch);
    else DrawPaletteSprite(x, y, drawn, c.pixels.data(), pitch);
    // Unbinding before returning means no later drawing can write into a canvas that is about to
    // be moved out.
    SetSpriteBlock(nullptr, nullptr);
    return std::move(c.pixels);
  };
  RgbaPicture out{width, height, {}};
  if (options.background) {
    const u32 bg = *options.background;
    // The background splits as 0xRRGGBB; 0x336699, for instance, packs red 0x33, green 0x66 and
    // blue 0x99.
    const u16 fill = PackRgb(options.layout, (bg >> 16) & 0xFF, (bg >> 8) & 0xFF, bg & 0xFF);
    out.rgba = ToRgba(draw(fill), width, width, height, options.layout);
    return out;
  }
  // Plain pictures with `add` go to the two-canvas comparison below instead.
  if (options.add && !plain) {
    // Added to black: black added nothing.
    const std::vector<u16> black = draw(0x0000);
    out.rgba = ToRgba(black, width, width, height, options.layout);
    // Only pixels still exactly 0x0000 become clear; a pixel that added even one unit stays
    // opaque.
    for (std::size_t i = 0; i < count; ++i)
      if (black[i] == 0) out.rgba[i * 4 + 3] = 0;
    return out;
  }
  // Drawn over black and over white: what both agree on is drawn; what
  // only the white one changed was darkened, by as much as it lost.
  const std::vector<u16> black = draw(0x0000), white = draw(0xFFFF);
  out.rgba = ToRgba(black, width, width, height, options.layout);
  const u32 redShift = options.layout == kLayout555 ? 10 : 11;
  // An undrawn pixel also differs, 0x0000 against 0xFFFF, so it lands here too, with its alpha
  // taken from white's untouched red channel. In general the alpha rises as the white result's red
  // channel falls.
  for (std::size_t i = 0; i < count; ++i) {
    if (black[i] == white[i]) continue;
    u8* p = &out.rgba[i * 4];
    p[0] = p[1] = p[2] = 0;
    p[3] = static_cast<u8>(255 - WidenChannel(white[i] >> redShift & 0x1F, 5));
  }
  return out;
}

std::optional<RgbaPicture> RenderMapPicture(u32 number, std::optional<CellBox> cells, u32 layout,
                                            const std::vector<MapPerson>& people, std::string& error) {
  error.clear();
  // Reading the map file here only tests that the map exists, so a missing map gets a message
  // naming the data directory.
  if (!ReadDataFile(MapFileName(number, "mi"))) {
    error = "no map " + std::to_string(number) + " in " + datapath::DataDirectory().string() + " (" +
            MapFileName(number, "mi") + " cannot be read)";
    return std::nullopt;
  }
  // LoadMap reads these globals, so they are set first.
  pixelLayoutFlag = layout;
  newGameFlag = 0;
  LoadMap(number);
  if (!currentMap) {
    error = "map " + std::to_string(number) + " did not load";
    return std::nullopt;
  }
  // The map-pixel rectangle to show.
  i64 left = 0, top = 0, right = 0, bottom = 0;
  if (cells) {
    if (cells->x1 < cells->x0 || cells->y1 < cells->y0 || cells->x1 >= kMapWidth || cells->y1 >= kMapHeight) {
      error = "the cells must satisfy X0 <= X1 < " + std::to_string(kMapWidth) + " and Y0 <= Y1 < " + std::to_string(kMapHeight);
      return std::nullopt;
    }
    // Each cell spans 64 by 32 map pixels on a diagonal grid. For cells (0,0) to (0,0): left 0,
    // right 64, top (0 + 1024 - 0) * 16 = 16384, bottom 16416, a 64 x 32 picture.
    left = (static_cast<i64>(cells->x0) + cells->y0) * 32;
    right = (static_cast<i64>(cells->x1) + cells->y1) * 32 + 64;
    top = (static_cast<i64>(cells->y0) + 1024 - cells->x1) * 16;
    bottom = (static_cast<i64>(cells->y1) + 1024 - cells->x0) * 16 + 32;
  } else {
    // With no box, the rectangle grows to cover the 64 x 32 tile of each cell whose layer-0 value
    // has any of its low 14 bits set.
    bool any = false;
    for (u32 y = 0; y < kMapHeight; ++y)
      for (u32 x = 0; x < kMapWidth; ++x) {
        if ((LayerAt(0, x, y) & 0x3FFF) == 0) continue;
        const MapPixel p = CellToPixel(x, y);
        if (!any) {
          left = right = p.x;
          top = bottom = p.y;
          any = true;
        }
        left = std::min<i64>(left, p.x);
        right = std::max<i64>(right, p.x + 64);
        top = std::min<i64>(top, p.y);
        bottom = std::max<i64>(bottom, p.y + 32);
      }
    if (!any) {
      error = "map " + std::to_string(number) + " has no ground tiles to show; name the cells with --cells";
      return std::nullopt;
    }
  }
  // Both sides are at least one tile wide, since the box code adds 64 and 32 and the scan only
  // runs once a tile is found, so width and height are never zero.
  const u64 width = static_cast<u64>(right - left), height = static_cast<u64>(bottom - top);
  if (width * height > kMaxRenderPixels) {
    error = "the picture would be " + std::to_string(width) + " x " + std::to_string(height) + "; name fewer cells with --cells";
    return std::nullopt;
  }
  std::vector<u16> page(static_cast<std::size_t>(kPageWidth) * kPageHeight);
  // The engine's own page pointer is saved here and put back on both the error path and the normal
  // path.
  u16* const savedPage = pagePixels;
  pagePixels = page.data();
  SetUpDrawing(layout, 4);
  const u8* begin = reinterpret_cast<const u8*>(page.data());
  // The block covers exactly the page; the bounds use their own fixed size.
  SetSpriteBounds(begin, begin + 2456000);
  SetSpriteBlock(begin, begin + page.size() * 2);
  std::vector<u16> out(static_cast<std::size_t>(width * height));
  // The view fills its black bands with tiles only where it happens to, so
  // only the inside of the screen window is taken, window after window.
  constexpr i64 kInLeft = 64, kInTop = 64, kInWidth = 448, kInHeight = 352;
  for (i64 oy = top; oy < bottom; oy += kInHeight)
    for (i64 ox = left; ox < right; ox += kInWidth) {
      // The view cell and fine offsets that put map pixel (ox, oy) at
      // (kInLeft, kInTop) of the screen window.
      const i64 a = ox - kInLeft - 576, b = oy - kInTop - 447;
      // This is floor division for negative values too. For a = 330 and b = 16452: s = 10, d = 4,
      // so s - d is even, scrollX = 320 - 330 = -10, scrollY = 16448 - 16452 = -4, viewX = 3 and
      // viewY = 7.
      i64 s = a >= 0 ? a / 32 : -((-a + 31) / 32);
      const i64 d = (b >= 0 ? b / 16 : -((-b + 15) / 16)) - 1024;
      // The view cell is ((s - d) / 2, (s + d) / 2), so s and d must differ by an even amount;
      // dropping s by one moves the scroll 32 pixels the other way instead.
      if (((s - d) & 1) != 0) --s;
      scrollX = static_cast<i32>(32 * s - a);
      scrollY = static_cast<i32>(16 * (d + 1024) - b);
      viewX = static_cast<u16>((s - d) / 2);
      viewY = static_cast<u16>((s + d) / 2);
      // Twice: the game draws every frame over the last, and what a tile's
      // shadow pixels darken is the frame before.
      std::fill(page.begin(), page.end(), 0);
      DrawWorld();
      DrawWorld();
      // kScreenWindowOffset is in bytes, so it is halved to index the u16 page.
      const u16* window = page.data() + kScreenWindowOffset / 2;
      for (i64 y = 0; y < kInHeight && oy + y < bottom; ++y)
        for (i64 x = 0; x < kInWidth && ox + x < right; ++x)
          out[static_cast<std::size_t>((oy - top + y) * static_cast<i64>(width) + (ox - left + x))] =
              window[(kInTop + y) * kPageWidth + kInLeft + x];
    }
  // The people, over a guard band as wide as a character may be.
  constexpr i64 kGuard = 256;
  constexpr i64 kCharacterBelowAnchor = 16;
  // The canvas is widened by 256 on every side so that a character partly outside the picture is
  // drawn whole and then cropped by the copy back.
  const i64 pitch = static_cast<i64>(width) + 2 * kGuard;
  std::vector<u16> framed;
  // With no people the guard canvas is never made and the picture is left as the tile loop
  // produced it.
  if (!people.empty()) {
    framed.assign(static_cast<std::size_t>(pitch * (static_cast<i64>(height) + 2 * kGuard)), 0);
    for (u64 y = 0; y < height; ++y)
      std::copy_n(out.begin() + static_cast<std::ptrdiff_t>(y * width), width,
                  framed.begin() + static_cast<std::ptrdiff_t>((static_cast<i64>(y) + kGuard) * pitch + kGuard));
    const u8* fb = reinterpret_cast<const u8*>(framed.data());
    SetSpriteBounds(fb, fb + framed.size() * 2);
    SetSpriteBlock(fb, fb + framed.size() * 2);
  }
  for (const MapPerson& p : people) {
    auto data = ReadDataFile(NumberedFileName("Chr\\", "\\cwd", p.shape));
    auto table = ReadDataFile(NumberedFileName("Chr\\", "\\cwt", p.shape));
    // This early return unbinds the block and restores the page pointer, but leaves the view and
    // scroll globals as the tile loop set them.
    if (!data || !table) {
      error = "no character set " + std::to_string(p.shape) + " in the data directory";
      SetSpriteBlock(nullptr, nullptr);
      pagePixels = savedPage;
      return std::nullopt;
    }
    ImageSet set;
    AdoptImageSet(set, std::move(*table), std::move(*data), layout, 4);
    // The picture's map pixels are those of the tiles' anchors; the world
    // draws a character 16 pixels below the anchor of its cell.
    const MapPixel at = CellToPixel(p.x, p.y);
    DrawPaletteSpriteShadowed(static_cast<i32>(at.x - left + kGuard), static_cast<i32>(at.y - top + kCharacterBelowAnchor + kGuard),
                              set.Picture(p.picture), framed.data(), static_cast<i32>(pitch));
  }
  // The middle of the guard canvas goes back into the picture row by row, dropping the band.
  if (!people.empty())
    for (u64 y = 0; y < height; ++y)
      std::copy_n(framed.begin() + static_cast<std::ptrdiff_t>((static_cast<i64>(y) + kGuard) * pitch + kGuard), width,
                  out.begin() + static_cast<std::ptrdiff_t>(y * width));
  SetSpriteBlock(nullptr, nullptr);
  pagePixels = savedPage;
  // The view and scroll globals end at zero, not at whatever they held before this call.
  viewX = viewY = 0;
  scrollX = scrollY = 0;
  return RgbaPicture{static_cast<u32>(width), static_cast<u32>(height),
                     ToRgba(out, static_cast<u32>(width), static_cast<u32>(width), static_cast<u32>(height), layout)};
}

std::optional<RgbaPicture> RenderCharacterSheet(u32 shape, u32 layout, u32 background, u32 perAction,
                                                std::optional<u32> onlyFacing, std::string& error) {
  error.clear();
  const std::string tableName = NumberedFileName("Chr\\", "\\cwt", shape);
  const std::string dataName = NumberedFileName("Chr\\", "\\cwd", shape);
  const std::string listName = NumberedFileName("Chr\\", "\\ani", shape);
  auto data = ReadDataFile(dataName);
  auto table = ReadDataFile(tableName);
  const auto list = ReadAnimationList(listName, 12);
  if (!data || !table || !list) {
    error = "shape " + std::to_string(shape) + " needs " + dataName + ", " + tableName + " and " + listName;
    return std::nullopt;
  }
  std::array<u32, 6> frames{};
  // Entry 0 of the list is the frames per facing and entries 1 to 5 the frame counts of the five
  // actions; a shorter list leaves the rest at 0.
  for (std::size_t i = 0; i < 6 && i < list->size(); ++i) frames[i] = (*list)[i];
  ImageSet set;
  AdoptImageSet(set, std::move(*table), std::move(*data), layout, 4);
  // Which pictures go on the sheet: row = facing, columns = actions' frames.
  struct Cell {
    u32 picture;
    ByteSpan sprite;
    SpriteHeader header;
  };
  // The bounding box starts at (0,0) to (1,1), so every cell holds the hot spot and is never
  // empty.
  const u32 rowCount = onlyFacing ? 1 : 8;
  std::vector<std::vector<Cell>> rows(rowCount);
  i64 minX = 0, minY = 0, maxX = 1, maxY = 1;
  perAction = std::max<u32>(perAction, 1);
  for (u32 row = 0; row < rowCount; ++row) {
    const u32 facing = onlyFacing ? *onlyFacing : row;
    // Facing f's pictures start at f times the per-facing count, and each action's run follows the
    // previous one's.
    u32 first = facing * frames[0];
    for (u32 action = 0; action < 5; ++action) {
      const u32 n = frames[action + 1];
      // The step rounds up, so at most perAction frames are taken: 10 frames with perAction 4
      // gives step 3, frames 0, 3, 6 and 9.
      const u32 step = std::max<u32>(1, (n + perAction - 1) / perAction);
      for (u32 f = 0; f < n; f += step) {
        const u32 k = (first + f) & 0xFFFF;
        bool plain = false;
        const ByteSpan sprite = set.Picture(k, &plain);
        // Plain pictures and sprites with an unreadable header are skipped, so a row may be
        // shorter than the others.
        const auto h = plain ? std::nullopt : ReadSpriteHeader(sprite, false);
        if (!h) continue;
        const i64 l = HotSpotShift(h->xOffset), t = HotSpotShift(h->yOffset);
        minX = std::min(minX, l);
        minY = std::min(minY, t);
        maxX = std::max(maxX, l + h->width);
        maxY = std::max(maxY, t + h->height);
        rows[row].push_back({k, sprite, *h});
      }
      first += n;
    }
  }
  std::size_t columns = 1;
  for (const auto& r : rows) columns = std::max(columns, r.size());
  // The cell adds a 3-pixel margin on each side to the union box of every frame.
  const i64 cellW = maxX - minX + 6, cellH = maxY - minY + 6;
  const u64 width = static_cast<u64>(cellW) * columns, height = static_cast<u64>(cellH) * rowCount;
  if (width * height > kMaxRenderPixels || cellW > 2000) {
    error = "the sheet would be too large";
    return std::nullopt;
  }
  SetUpDrawing(layout, 4);
  const u16 fill = PackRgb(layout, (background >> 16) & 0xFF, (background >> 8) & 0xFF, background & 0xFF);
  // A guard band of one cell all round takes what a picture might spill.
  const u64 pitch = width + 2 * static_cast<u64>(cellW);
  std::vector<u16> pixels(static_cast<std::size_t>(pitch * (height + 2 * static_cast<u64>(cellH))), fill);
  Canvas c{std::move(pixels)};
  c.Bind();
  // The origin is the top-left of the sheet proper, one guard cell in from each edge of the
  // canvas.
  u16* origin = c.pixels.data() + static_cast<std::size_t>(cellH) * pitch + static_cast<std::size_t>(cellW);
  for (u32 row = 0; row < rowCount; ++row)
    for (std::size_t col = 0; col < rows[row].size(); ++col) {
      const Cell& cell = rows[row][col];
      // Drawing at 3 - minX puts each frame's shifted left edge at least 3 pixels inside its cell,
      // and every frame's hot spot on the same spot in its cell.
      const i32 x = static_cast<i32>(static_cast<i64>(col) * cellW + 3 - minX);
      const i32 y = static_cast<i32>(static_cast<i64>(row) * cellH + 3 - minY);
      DrawPaletteSpriteShadowed(x, y, cell.sprite, origin, static_cast<i32>(pitch));
    }
  SetSpriteBlock(nullptr, nullptr);
  // Only the visible sheet is copied out, so anything spilled into the guard band is dropped.
  std::vector<u16> visible(static_cast<std::size_t>(width * height));
  for (u64 y = 0; y < height; ++y)
    std::copy_n(origin + y * pitch, width, visible.begin() + static_cast<std::ptrdiff_t>(y * width));
  return RgbaPicture{static_cast<u32>(width), static_cast<u32>(height),
                     ToRgba(visible, static_cast<u32>(width), static_cast<u32>(width), static_cast<u32>(height), layout)};
}

RgbaPicture ScaleRgba(const RgbaPicture& picture, u32 factor) {
  // A factor of 0 or 1 returns a copy unchanged.
  if (factor <= 1) return picture;
  RgbaPicture out{picture.width * factor, picture.height * factor, {}};
  out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
  // Nearest neighbour: with factor 3, output pixel (4, 5) copies source pixel (1, 1).
  for (u32 y = 0; y < out.height; ++y)
    for (u32 x = 0; x < out.width; ++x)
      std::copy_n(&picture.rgba[(static_cast<std::size_t>(y / factor) * picture.width + x / factor) * 4], 4,
                  &out.rgba[(static_cast<std::size_t>(y) * out.width + x) * 4]);
  return out;
}

}  // namespace velqara::tool
