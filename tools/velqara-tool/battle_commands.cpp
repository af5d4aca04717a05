/*
 * Reads, checks, draws and rebuilds the battle's picture files for the tool's `render`,
 * `unpack-pose` and `pack` commands: the battle font, fighters' poses with their "t" tables and
 * "z" hits, loose palette sprites and image sets. Every picture is drawn by DrawSheet, which lays
 * Cells of Parts out in a grid and draws them with the engine's sprite routines into a 16-bit
 * buffer before turning it into RGBA. SetUpDrawing must run before any sprite is drawn, and the
 * sprite bounds and block are set around each drawing pass and reset to null after it. unpack-pose
 * records each frame's stored bytes and the gaps between frames, so that pack pose can give back
 * the same bytes when nothing was edited.
 */
#include "velqara-tool/battle_commands.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "battle/battle_files.h"
#include "content/battle_files.h"
#include "content/big5.h"
#include "content/files.h"
#include "content/images.h"
#include "core/hex.h"
#include "core/png.h"
#include "gfx/blend_tables.h"
#include "gfx/image_formats.h"
#include "gfx/sprite.h"
#include "gfx/text.h"
#include "velqara-tool/dump.h"
#include "velqara-tool/exit_status.h"
#include "velqara-tool/json_bytes.h"
#include "velqara-tool/pack_images.h"

namespace velqara::tool {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;
using content::Bytes;

// As a compactEntries count it makes every entry of a set compact, since each entry index tested
// with k < compactEntries falls below it.
constexpr u32 kAllEntries = 0xFFFFFFFFu;
// Byte counts past which DumpLooseSprite warns, chosen by the file's name: ground.mzp takes the
// first, a three-digit NNN.mzp the second.
constexpr u32 kGroundPanelLimit = 102400;
constexpr u32 kPortraitFileLimit = 60000;
// Passed as the shadow count for a pose's first sprites, both when drawing and when turning them
// into PNGs and back; a second sprite gets 0.
constexpr u32 kFighterShadows = 4;  // the last four palette entries of a fighter frame

// Each byte goes through unsigned char, so a byte above 127 is still a valid argument to
// std::tolower.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// An empty string is not all digits, so callers that test a substring also reject a name too short
// to hold it.
bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Only the low byte is printed, always as two upper-case digits: 0x1A3 gives "A3".
std::string Hex2(u32 v) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", v & 0xFF);
  return text;
}

// Only the low 16 bits are printed: 0xA440 gives "A440".
std::string Hex4(u32 v) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", v & 0xFFFF);
  return text;
}

// A help flag anywhere in the arguments wins, even where it sits as the value of another option.
bool WantsHelp(const Args& args) {
  for (const auto& a : args)
    if (a == "--help" || a == "-h") return true;
  return false;
}

// Eleven or more characters are rejected before std::stoull, so the conversion can neither throw
// nor overflow: "4294967296" has ten digits, converts, and then fails against max 0xFFFFFFFF.
std::optional<u32> ParseNumber(std::string_view s, u32 max) {
  if (s.empty() || s.size() > 10 || !AllDigits(s)) return std::nullopt;
  const unsigned long long v = std::stoull(std::string(s));
  if (v > max) return std::nullopt;
  return static_cast<u32>(v);
}

// The magnitude may be at most 1000000 either way; "-" alone leaves an empty rest and fails, as
// does "--5".
std::optional<i32> ParseSigned(std::string_view s) {
  const bool minus = !s.empty() && s[0] == '-';
  const auto n = ParseNumber(minus ? s.substr(1) : s, 1000000);
  if (!n) return std::nullopt;
  return minus ? -static_cast<i32>(*n) : static_cast<i32>(*n);
}

// ---------------------------------------------------------------- index streams

// Walks a sprite's index stream as the drawing reads it, handing each
// index and how many pixels take it to `take`, without making the picture.
struct StreamWalk {
  // False when the bytes ran out before width x height pixels were handed over.
  bool complete = false;   // every pixel of width x height was given
  // Lets callers measure the stream's length and the bytes after it.
  std::size_t end = 0;     // the byte after the last code read
};
// Starting at h.streamStart, a byte equal to h.marker opens a run of three bytes (marker, count,
// index); any other byte is one pixel of that index. A run is clamped to the pixels still missing:
// with 10 left, a count of 200 hands over 10. A count of 0 consumes its three bytes and gives
// nothing.
template <typename Take>
StreamWalk WalkStream(ByteSpan sprite, const SpriteHeader& h, const Take& take) {
  const u64 total = static_cast<u64>(h.width) * h.height;
  u64 pixel = 0;
  std::size_t at = h.streamStart;
  while (pixel < total) {
    // The stream stopped short: reports incomplete, with `end` at the byte where reading stopped.
    if (at >= sprite.size()) return {false, at};
    const u8 b = sprite[at++];
    if (b == h.marker) {
      // A marker with fewer than two bytes after it cannot form a run; `at` never passes
      // sprite.size() here, so the subtraction cannot wrap.
      if (sprite.size() - at < 2) return {false, sprite.size()};
      const u64 n = std::min<u64>(sprite[at], total - pixel);
      take(sprite[at + 1], n);
      pixel += n;
      at += 2;
    } else {
      take(b, 1);
      ++pixel;
    }
  }
  return {true, at};
}

// ---------------------------------------------------------------- drawing

void SetUpDrawing(u32 layout, u32 shadowCount) {
  // Static so the same buffer serves every call; the blend tables are rebuilt into it each time,
  // the scale part starting kScaleTableSize bytes into it.
  static std::vector<u8> tables(kBlendBlockSize);
  SetSpriteLayout(layout);
  BuildBlendTables(tables.data(), tables.data() + kScaleTableSize);
  // The shadow count is set per drawing, so a pose's sheet and a plain sprite's sheet can use
  // different counts.
  SetShadowCount(shadowCount);
}

// How a part of a cell is drawn: by its hot spot (plain, shadowed or
// added), by its top-left corner (compact sprites and plain pictures).
enum class Rule { Normal, Shadowed, Add, At, AddAt, Plain };

// One picture of a cell; `rule` picks both how DrawPart draws it and how BoxOf finds where it
// lies.
struct Part {
  ByteSpan picture;
  Rule rule = Rule::Normal;
};
// One place on a sheet: its parts are drawn over each other in order at the same reference point.
struct Cell {
  std::vector<Part> parts;
  std::string label;
  bool mark = false;  // a red tick under the reference point
};
// pad is added on every side of each cell; perRow is the most cells in a row; labels adds a band
// of kLabelBand pixels under each cell.
struct SheetStyle {
  i64 pad = 0;
  bool labels = false;
  std::size_t perRow = 1;
  bool includeReference = true;  // the cells hold their reference points
};

// Height of the band under each labelled cell, holding the tick and one line of text.
constexpr i64 kLabelBand = 20;
// RenderPose and RenderImageSetSheet refuse sets with more entries than this.
constexpr u32 kMaxSheetCells = 4096;  // the tick (rows 0..3), then a line of the built-in font

// Pixel extent relative to the reference point, right and bottom exclusive.
struct Box {
  i64 left, top, right, bottom;
};

// Plain pictures and compact sprites are drawn by their top-left corner, so their box starts at
// the reference point; a hot-spot sprite's box is moved by HotSpotShift of its offsets. No box
// when the header cannot be read.
std::optional<Box> BoxOf(const Part& p) {
  if (p.rule == Rule::Plain) {
    const auto h = ReadPlainPictureHeader(p.picture);
    if (!h) return std::nullopt;
    return Box{0, 0, h->width, h->height};
  }
  const bool compact = p.rule == Rule::At || p.rule == Rule::AddAt;
  const auto h = ReadSpriteHeader(p.picture, compact);
  if (!h) return std::nullopt;
  if (compact) return Box{0, 0, h->width, h->height};
  const i64 l = HotSpotShift(h->xOffset), t = HotSpotShift(h->yOffset);
  return Box{l, t, l + h->width, t + h->height};
}

// The x, y handed to each routine is the cell's reference point; whether it is a hot spot or a
// corner follows from the rule.
void DrawPart(const Part& p, i32 x, i32 y, u16* dest, i32 pitch) {
  switch (p.rule) {
    case Rule::Normal: DrawPaletteSprite(x, y, p.picture, dest, pitch); break;
    case Rule::Shadowed: DrawPaletteSpriteShadowed(x, y, p.picture, dest, pitch); break;
    case Rule::Add: DrawPaletteSpriteAdd(x, y, p.picture, dest, pitch); break;
    case Rule::At: DrawPaletteSpriteAt(x, y, p.picture, dest, pitch); break;
    case Rule::AddAt: DrawPaletteSpriteAddAt(x, y, p.picture, dest, pitch); break;
    case Rule::Plain: DrawPlainPicture(x, y, p.picture, dest, pitch); break;
  }
}

struct Masks {
  u32 r, g, b;
};
// 555 keeps five bits per channel with red from bit 10; 565 gives green six bits and starts red at
// bit 11.
Masks MasksOf(u32 layout) { return layout == kLayout555 ? Masks{0x7C00, 0x03E0, 0x001F} : Masks{0xF800, 0x07E0, 0x001F}; }

// Cells in rows, every cell as large as the largest, each part drawn at its
// cell's reference point. Without a background the sheet is drawn twice,
// over black and over white: what both agree on is opaque; what stayed
// black where white went grey was darkened (a shadow: black with the alpha
// of its darkening); what only black shows is light added to nothing, kept
// as its colour with the alpha of its brightest channel.
std::optional<RgbaPicture> DrawSheet(const std::vector<Cell>& cells, const SheetStyle& style, const RenderOptions& options,
                                     u32 shadowCount, std::string& error) {
  // Kept parallel to each cell's parts: an empty entry marks a part that is neither measured nor
  // drawn.
  std::vector<std::vector<std::optional<Box>>> boxes(cells.size());
  std::optional<Box> all;
  // With includeReference the shared box always holds pixel (0, 0), so the reference point falls
  // inside every cell even when all pictures lie to one side of it.
  if (style.includeReference) all = Box{0, 0, 1, 1};
  for (std::size_t i = 0; i < cells.size(); ++i)
    for (const Part& p : cells[i].parts) {
      auto b = BoxOf(p);
      // A zero-width or zero-height picture is dropped like an unreadable one, so it cannot
      // stretch the shared box.
      if (b && (b->right == b->left || b->bottom == b->top)) b.reset();
      boxes[i].push_back(b);
      if (!b) continue;
      if (!all) all = *b;
      all->left = std::min(all->left, b->left);
      all->top = std::min(all->top, b->top);
      all->right = std::max(all->right, b->right);
      all->bottom = std::max(all->bottom, b->bottom);
    }
  bool any = false;
  for (const auto& cell : boxes)
    for (const auto& b : cell) any = any || b.has_value();
  // Fails when no part of any cell could be measured, so an all-empty set gives an error, not a
  // blank image.
  if (!any || !all) {
    error = "no picture here can be drawn (headers cut short, or empty pictures)";
    return std::nullopt;
  }
  const i64 band = style.labels ? kLabelBand : 0;
  // Every cell is as large as the union of all boxes plus padding: a union from x -30 to 50 and y
  // -100 to 0, with pad 4 and labels, gives cells 88 x 128.
  const i64 cw = all->right - all->left + 2 * style.pad, ch = all->bottom - all->top + 2 * style.pad + band;
  // Columns are perRow but no more than there are cells, and at least one: 23 cells at 10 a row
  // make 10 columns and 3 rows.
  const std::size_t cols = std::max<std::size_t>(1, std::min(style.perRow, cells.size()));
  const std::size_t rows = (cells.size() + cols - 1) / cols;
  const u64 width = static_cast<u64>(cw) * cols, height = static_cast<u64>(ch) * rows;
  // Sizes are checked in 64 bits before any buffer is made; each side must fit 16 bits and the
  // area must stay within options.maxPixels.
  if (cw > 65535 || ch > 65535 || width > 65535 || height > 65535 || width * height > options.maxPixels) {
    error = "the picture would be " + std::to_string(width) + " x " + std::to_string(height) + " pixels, too large to render";
    return std::nullopt;
  }
  SetUpDrawing(options.layout, shadowCount);
  const i32 pitch = static_cast<i32>(width);
  // Draws the whole sheet over one fill colour; the sprite bounds and block cover exactly this
  // buffer's bytes while drawing and are reset to null before it is returned, as the buffer
  // belongs to this call.
  const auto draw = [&](u16 fill) {
    std::vector<u16> pixels(static_cast<std::size_t>(width * height), fill);
    const u8* begin = reinterpret_cast<const u8*>(pixels.data());
    const u8* end = begin + pixels.size() * 2;
    SetSpriteBounds(begin, end);
    SetSpriteBlock(begin, end);
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const i64 cx = static_cast<i64>(i % cols) * cw, cy = static_cast<i64>(i / cols) * ch;
      // A cell's reference point is its corner plus the padding, minus the union's top-left: with
      // cw 88, 10 columns, pad 4 and left -30, cell 12 has its reference point at x 176 + 4 + 30 =
      // 210.
      const i32 rx = static_cast<i32>(cx + style.pad - all->left), ry = static_cast<i32>(cy + style.pad - all->top);
      for (std::size_t k = 0; k < cells[i].parts.size(); ++k)
        if (boxes[i][k]) DrawPart(cells[i].parts[k], rx, ry, pixels.data(), pitch);
      if (style.labels) {
        const i32 bandTop = static_cast<i32>(cy + ch - band);
        // The tick is 1 x 4 pixels at the reference point's column, at the top of the label band.
        if (cells[i].mark) FillRect(rx, bandTop, 1, 4, 0xE02020, pixels.data(), pitch);
        DrawTextColour(static_cast<i32>(cx) + 2, bandTop + 4, cells[i].label.c_str(), pixels.data(), pitch, 44, 44, 44);
      }
    }
    SetSpriteBlock(nullptr, nullptr);
    SetSpriteBounds(nullptr, nullptr);
    return pixels;
  };
  const Masks m = MasksOf(options.layout);
  RgbaPicture out{static_cast<u32>(width), static_cast<u32>(height), {}};
  // With a background colour one pass is drawn over it and converted as it stands.
  if (options.background) {
    const u32 bg = *options.background;
    const std::vector<u16> pixels = draw(PackRgb(options.layout, (bg >> 16) & 0xFF, (bg >> 8) & 0xFF, bg & 0xFF));
    out.rgba = Rgb16ToRgba(pixels.data(), width, out.width, out.height, m.r, m.g, m.b);
    return out;
  }
  // Without a background the same sheet is drawn over black and over white; the RGBA starts as the
  // black drawing, and only pixels where the two drawings differ are rewritten.
  const std::vector<u16> black = draw(0x0000), white = draw(0xFFFF);
  out.rgba = Rgb16ToRgba(black.data(), width, out.width, out.height, m.r, m.g, m.b);
  const u32 redShift = options.layout == kLayout555 ? 10 : 11;
  for (std::size_t i = 0; i < black.size(); ++i) {
    if (black[i] == white[i]) continue;
    u8* p = &out.rgba[i * 4];
    // Still black over black but changed over white: a shadow. It becomes black, with alpha 255
    // minus the white drawing's red channel widened to 8 bits, so the darker the shadow made
    // white, the more opaque it is.
    if (black[i] == 0) {
      p[0] = p[1] = p[2] = 0;
      p[3] = static_cast<u8>(255 - WidenChannel(white[i] >> redShift & 0x1F, 5));
      continue;
    }
    // Light added over nothing: the colour is scaled up by its brightest channel, which becomes
    // the alpha; black-drawing values (120, 60, 0) give a = 120 and colour (255, 128, 0).
    const u8 a = std::max({p[0], p[1], p[2]});
    for (int c = 0; c < 3; ++c) p[c] = static_cast<u8>((p[c] * 255 + a / 2) / a);
    p[3] = a;
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------- names

std::optional<BattlePictureKind> BattlePictureKindOfFile(std::string_view path) {
  // Only the lower-cased file name decides, plus the parent folder's name for a sprite: "cfont"
  // exactly, anything ending in ".mzp", a seven-character name PoseOfFileName accepts, or three
  // digits and "m" inside a folder named "bk" (case ignored).
  const fs::path p(path);
  const std::string name = Lower(p.filename().string());
  if (name == "cfont") return BattlePictureKind::Cfont;
  if (name.size() > 4 && name.ends_with(".mzp")) return BattlePictureKind::Mzp;
  if (name.size() == 7 && PoseOfFileName(name)) return BattlePictureKind::Pose;
  if (name.size() == 4 && AllDigits(std::string_view(name).substr(0, 3)) && name[3] == 'm' &&
      Lower(p.parent_path().filename().string()) == "bk")
    return BattlePictureKind::Sprite;
  return std::nullopt;
}

// "imageset" is not a BattlePictureKind; RenderBattleCommand tests that name apart from this.
std::optional<BattlePictureKind> BattlePictureKindByName(std::string_view name) {
  const std::string n = Lower(name);
  if (n == "cfont") return BattlePictureKind::Cfont;
  if (n == "pose") return BattlePictureKind::Pose;
  if (n == "mzp") return BattlePictureKind::Mzp;
  if (n == "sprite") return BattlePictureKind::Sprite;
  return std::nullopt;
}

// The exact name is tried first, then the folder is scanned for the same name ignoring case. The
// path returned is built on the given path's own parent, so a bare FILE yields a bare name. A
// folder that cannot be read ends the search with no result.
std::optional<std::string> SiblingFile(const std::string& path, const std::string& name) {
  std::error_code ec;
  fs::path dir = fs::path(path).parent_path();
  if (dir.empty()) dir = ".";
  if (fs::is_regular_file(dir / name, ec)) return (fs::path(path).parent_path() / name).string();
  const std::string wanted = Lower(name);
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (Lower(it->path().filename().string()) == wanted && it->is_regular_file(ec))
      return (fs::path(path).parent_path() / it->path().filename()).string();
  return std::nullopt;
}

// Recognises the fixed sets in kKnown, the EFFTABNN/EFFDATNN pairs and the HITBNNN/HITBNNNT pairs,
// in that order; the first that matches fills tableName and the rest are skipped. The file named
// keeps its path, and its partner is looked for beside it; a partner not found is left as an empty
// string for the caller to report.
std::optional<BattleSetName> BattleSetOfFile(const std::string& path) {
  const std::string file = fs::path(path).filename().string();
  const std::string name = Lower(file);
  BattleSetName set;
  std::string tableName, dataName;
  bool namedTable = false;
  struct Known {
    const char* stem;
    const char* game;
    u32 compactEntries;
    bool additive;
    u32 tableLimit, dataLimit;
  };
  // Each row: file stem, the battle's own name for it, compact entry count, drawn added or not,
  // and the bytes the battle reads of table and data; 0 for the data limit means no warning is
  // given.
  static const Known kKnown[] = {
      {"number1", "GW\\Number1", kAllEntries, false, 40, 5960},
      {"number2", "GW\\Number2", kAllEntries, false, 40, 8060},
      {"many", "GW\\Many", 10, true, 200, 69800},
      {"mouse", "GW\\MOUSE\\MOUSE", kAllEntries, false, 64, 0},
  };
  for (const Known& k : kKnown) {
    const std::string stem = k.stem;
    // Either file of the pair may be named: "many.tab" and "many.dat" both match the "many" row.
    if (name != stem + ".tab" && name != stem + ".dat") continue;
    namedTable = name.ends_with(".tab");
    // The other file keeps the case of the one named (MOUSE.DAT, Many.tab).
    const std::string base = file.substr(0, file.size() - 4);
    // The case of the last letter sets the case of both extensions: "Many.tab" gives
    // ".tab"/".dat", "MOUSE.DAT" gives ".TAB"/".DAT".
    const bool upper = std::isupper(static_cast<unsigned char>(file.back())) != 0;
    tableName = base + (upper ? ".TAB" : ".tab");
    dataName = base + (upper ? ".DAT" : ".dat");
    const bool mouse = stem == "mouse";
    // Only the mouse set's names in the battle carry upper-case extensions.
    set.gameTable = std::string(k.game) + (mouse ? ".TAB" : ".tab");
    set.gameData = std::string(k.game) + (mouse ? ".DAT" : ".dat");
    set.compactEntries = k.compactEntries;
    set.additive = k.additive;
    set.tableLimit = k.tableLimit;
    set.dataLimit = k.dataLimit;
  }
  // Eight characters: "efftab" or "effdat" and two digits; the first letter's case picks the case
  // of both names built.
  if (tableName.empty() && name.size() == 8 && (name.starts_with("efftab") || name.starts_with("effdat")) &&
      AllDigits(std::string_view(name).substr(6, 2))) {
    // EFFTABNN (table) with EFFDATNN (data): an effect animation, drawn added.
    namedTable = name.starts_with("efftab");
    const std::string number = file.substr(6, 2);
    const bool upper = std::isupper(static_cast<unsigned char>(file[0])) != 0;
    tableName = (upper ? "EFFTAB" : "efftab") + number;
    dataName = (upper ? "EFFDAT" : "effdat") + number;
    set.gameTable = "GW\\EFFECT\\EFFTAB" + number;
    set.gameData = "GW\\EFFECT\\EFFDAT" + number;
    set.additive = true;
    // The table's first word is a header; RenderBattleCommand passes such a table through
    // TakeEffectHeader before drawing.
    set.effectHeader = true;
  }
  // Seven characters name the data ("hitb042"), eight with a final "t" the table ("hitb042t"); the
  // digits are taken from the lower-cased name, so either case maps to the same battle names.
  if (tableName.empty()) {
    // HITBNNN (data) with HITBNNNT (table).
    if (!(name.size() == 7 || name.size() == 8) || !name.starts_with("hitb") || !AllDigits(std::string_view(name).substr(4, 3)) ||
        (name.size() == 8 && name[7] != 't'))
      return std::nullopt;
    namedTable = name.size() == 8;
    dataName = file.substr(0, 7);
    const bool upper = std::isupper(static_cast<unsigned char>(file[0])) != 0;
    tableName = dataName + (upper ? "T" : "t");
    set.gameData = "GW\\H\\HITB" + name.substr(4, 3);
    set.gameTable = set.gameData + "T";
    // No compact entries: every HITB picture is a hot-spot sprite.
    set.compactEntries = 0;
    set.additive = true;
    set.tableLimit = kPoseTableLimit;
    set.dataLimit = 10485760;
  }
  // The file named is always used as given; only its partner is looked for.
  if (namedTable) {
    set.table = path;
    set.data = SiblingFile(path, dataName).value_or("");
  } else {
    set.data = path;
    set.table = SiblingFile(path, tableName).value_or("");
  }
  return set;
}

// Keeps bytes 0 and 2 of the table's first word as the header, then zeroes the whole word so the
// set reads it as 0. A table under four bytes is left as it is and no header is returned.
std::optional<EffectHeader> TakeEffectHeader(std::vector<u8>& table) {
  if (table.size() < 4) return std::nullopt;
  const EffectHeader header{table[0], table[2]};
  std::fill_n(table.begin(), 4, 0);
  return header;
}

// A limit of 0 skips its check; the table's count is in 4-byte entries, so a limit of 200 is
// reported as 50 entries.
std::vector<std::string> BattleSetLimitWarnings(const BattleSetName& set, std::size_t tableBytes, std::size_t dataBytes) {
  std::vector<std::string> out;
  if (set.tableLimit && tableBytes > set.tableLimit)
    out.push_back("the battle reads " + std::to_string(set.tableLimit) + " bytes of " + set.gameTable + " (" +
                  std::to_string(set.tableLimit / 4) + " entries); this table has " + std::to_string(tableBytes));
  if (set.dataLimit && dataBytes > set.dataLimit)
    out.push_back("the battle reads " + std::to_string(set.dataLimit) + " bytes of " + set.gameData +
                  "; this data has " + std::to_string(dataBytes) + ": pictures past them are cut");
  return out;
}

// ---------------------------------------------------------------- the font

namespace {

// The trail byte of trail position 0..156.
u32 TrailOf(u32 position) { return position < 63 ? 0x40 + position : 0xA1 + (position - 63); }

// The Big5 codes of every glyph, in code order.
const std::vector<std::vector<u16>>& CodesOfGlyphs() {
  // Built once, on first use, from every lead 0xA1..0xFE and trail; indexed by glyph number, each
  // list in ascending code order because the loops go up by lead and then by trail. Several codes
  // can share a glyph, and a glyph number no code reaches keeps an empty list.
  static const std::vector<std::vector<u16>> codes = [] {
    std::vector<std::vector<u16>> c;
    for (u32 lead = 0xA1; lead <= 0xFE; ++lead)
      for (u32 pos = 0; pos < 157; ++pos) {
        const u32 trail = TrailOf(pos);
        if (const auto g = Big5GlyphIndex(static_cast<u8>(lead), static_cast<u8>(trail))) {
          if (c.size() <= *g) c.resize(*g + 1);
          c[*g].push_back(static_cast<u16>(lead << 8 | trail));
        }
      }
    return c;
  }();
  return codes;
}

// The caller keeps g below the font's whole-glyph count, so the subspan lies inside the font.
bool GlyphEmpty(ByteSpan font, u32 g) {
  const ByteSpan glyph = font.subspan(static_cast<std::size_t>(g) * kBattleGlyphBytes, kBattleGlyphBytes);
  return std::all_of(glyph.begin(), glyph.end(), [](u8 b) { return b == 0; });
}

// Each glyph row is two bytes, so row 14 starts 28 bytes into the glyph.
bool InkInRow14(ByteSpan font, u32 g) {
  const std::size_t at = static_cast<std::size_t>(g) * kBattleGlyphBytes + 28;
  return font[at] != 0 || font[at + 1] != 0;
}

}  // namespace

// Takes "N", "FIRST-LAST", "0xHHHH" or "0xHHHH-0xHHHH": both ends must be in the same form and the
// first not above the last. "0xA440-0xA4FE" keeps Big5 codes A440..A4FE; "5" keeps glyph 5 alone;
// "0xA440-12" and "9-3" fail.
std::optional<BattleGlyphs> ParseBattleGlyphs(std::string_view text) {
  const auto one = [](std::string_view s, bool& code) -> std::optional<u32> {
    // "0x" alone is not taken as a code; it goes to ParseNumber and fails there.
    code = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    if (!code) return ParseNumber(s, 0xFFFFFFFFu);
    const std::string_view digits = s.substr(2);
    if (digits.empty() || digits.size() > 4 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }))
      return std::nullopt;
    return static_cast<u32>(std::stoul(std::string(digits), nullptr, 16));
  };
  const auto dash = text.find('-');
  bool codeA = false, codeB = false;
  const auto a = one(text.substr(0, dash), codeA);
  if (!a) return std::nullopt;
  if (dash == std::string_view::npos) return BattleGlyphs{codeA, *a, *a};
  const auto b = one(text.substr(dash + 1), codeB);
  if (!b || codeA != codeB || *a > *b) return std::nullopt;
  return BattleGlyphs{codeA, *a, *b};
}

nlohmann::ordered_json DumpBattleFont(ByteSpan bytes, const std::optional<BattleGlyphs>& glyphs, std::string& error) {
  if (bytes.empty()) {
    error = "the battle font is empty";
    return {};
  }
  // Only the first kBattleFontFileBytes bytes are looked at; the rest is reported as
  // bytesPastTheLimit.
  const ByteSpan font = bytes.first(std::min<std::size_t>(bytes.size(), kBattleFontFileBytes));
  // Whole glyphs only; what is left over is reported as "trailing".
  const u32 count = static_cast<u32>(font.size() / kBattleGlyphBytes);
  u32 nonEmpty = 0, row14 = 0;
  for (u32 g = 0; g < count; ++g) {
    nonEmpty += !GlyphEmpty(font, g);
    row14 += InkInRow14(font, g);
  }
  nlohmann::ordered_json j;
  j["size"] = bytes.size();
  j["glyphBytes"] = kBattleGlyphBytes;
  j["glyphCount"] = count;
  j["nonEmpty"] = nonEmpty;
  j["inkInRow14"] = row14;
  j["trailing"] = font.size() % kBattleGlyphBytes;
  if (bytes.size() > kBattleFontFileBytes) j["bytesPastTheLimit"] = bytes.size() - kBattleFontFileBytes;
  nlohmann::ordered_json warnings = nlohmann::ordered_json::array();
  if (bytes.size() < kBattleFontFileBytes)
    warnings.push_back("the battle's font is " + std::to_string(kBattleFontFileBytes) + " bytes (" +
                       std::to_string(kBattleFontFileBytes / kBattleGlyphBytes) + " glyphs); this one has " +
                       std::to_string(bytes.size()) + ": glyphs from " + std::to_string(count) + " on are not drawn");
  if (bytes.size() > kBattleFontFileBytes)
    warnings.push_back("the battle reads " + std::to_string(kBattleFontFileBytes) + " bytes of its font; the " +
                       std::to_string(bytes.size() - kBattleFontFileBytes) + " after them are never read");
  if (row14 > 0)
    warnings.push_back(std::to_string(row14) + " glyphs have ink in row 14, which the battle never draws");
  if (!warnings.empty()) j["warnings"] = std::move(warnings);
  if (!glyphs) return j;

  // The glyphs asked for: by number, or each Big5 code of the range.
  std::vector<std::pair<u32, std::optional<u16>>> chosen;
  if (glyphs->byCode) {
    // Each code of the range that maps to a glyph inside the file is listed with that code; two
    // codes sharing a glyph list it twice.
    for (u32 code = glyphs->first; code <= glyphs->last && code <= 0xFFFF; ++code)
      if (const auto g = Big5GlyphIndex(static_cast<u8>(code >> 8), static_cast<u8>(code & 0xFF)); g && *g < count)
        chosen.push_back({*g, static_cast<u16>(code)});
  } else {
    // Counted in 64 bits, so a last value of 0xFFFFFFFF cannot wrap the loop; it also stops at the
    // file's glyph count.
    for (u64 g = glyphs->first; g <= glyphs->last && g < count; ++g) chosen.push_back({static_cast<u32>(g), std::nullopt});
  }
  const auto& codes = CodesOfGlyphs();
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& [g, code] : chosen) {
    nlohmann::ordered_json glyph;
    glyph["index"] = g;
    std::vector<u16> its;
    // A glyph chosen by code lists only that code; one chosen by number lists every code that
    // reaches it.
    if (code) its.push_back(*code);
    else if (g < codes.size()) its = codes[g];
    nlohmann::ordered_json names = nlohmann::ordered_json::array();
    for (u16 c : its) names.push_back(Hex4(c));
    glyph["codes"] = std::move(names);
    // The character shown is from the first of its codes that Big5ToUtf8 accepts; none leaves
    // "character" out.
    for (u16 c : its)
      if (const auto utf8 = content::Big5ToUtf8(std::string{static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)})) {
        glyph["character"] = *utf8;
        break;
      }
    const ByteSpan bits = font.subspan(static_cast<std::size_t>(g) * kBattleGlyphBytes, kBattleGlyphBytes);
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    // Fifteen rows of 16 bits, high bit leftmost: bytes 0x80 0x01 give "#..............#".
    for (u32 r = 0; r < 15; ++r) {
      const u32 row = static_cast<u32>(bits[2 * r] << 8 | bits[2 * r + 1]);
      std::string text;
      for (u32 b = 0; b < 16; ++b) text += (row >> (15 - b)) & 1 ? '#' : '.';
      rows.push_back(std::move(text));
    }
    glyph["rows"] = std::move(rows);
    glyph["hex"] = HexOf(bits);
    list.push_back(std::move(glyph));
  }
  j["glyphs"] = std::move(list);
  return j;
}

// One row per lead byte from 0xA1 to 0xF9 that holds at least one chosen code, a column per trail
// position; with --glyphs 0xA440-0xA4FE only lead A4 gets a row.
std::optional<RgbaPicture> RenderBattleFont(ByteSpan bytes, const std::optional<BattleGlyphs>& glyphs, std::string& error) {
  if (bytes.empty()) {
    error = "the battle font is empty";
    return std::nullopt;
  }
  const ByteSpan font = bytes.first(std::min<std::size_t>(bytes.size(), kBattleFontFileBytes));
  const u32 count = static_cast<u32>(font.size() / kBattleGlyphBytes);
  const auto chosen = [&](u32 lead, u32 trail, u32 g) {
    if (!glyphs) return true;
    // A range of codes compares the whole two-byte code, not the lead and trail apart.
    if (glyphs->byCode) return (lead << 8 | trail) >= glyphs->first && (lead << 8 | trail) <= glyphs->last;
    return g >= glyphs->first && g <= glyphs->last;
  };
  std::vector<u32> leads;
  for (u32 lead = 0xA1; lead <= 0xF9; ++lead)
    for (u32 pos = 0; pos < 157; ++pos) {
      const u32 trail = TrailOf(pos);
      const auto g = Big5GlyphIndex(static_cast<u8>(lead), static_cast<u8>(trail));
      if (g && chosen(lead, trail, *g)) {
        leads.push_back(lead);
        break;
      }
    }
  if (leads.empty()) {
    error = "no Big5 code has a glyph of the ones asked for";
    return std::nullopt;
  }
  // A 24-pixel margin on the left for the lead labels, 18 at the top for the trail labels; each 18
  // x 17 cell holds a 17 x 16 box with the 16 x 15 glyph one pixel in from its left.
  constexpr i32 kLeft = 24, kTop = 18, kCellW = 18, kCellH = 17;
  // The width is fixed by the 157 trail positions: 24 + 157 x 18 = 2850 pixels.
  const u32 width = kLeft + 157 * kCellW, height = kTop + static_cast<u32>(leads.size()) * kCellH;
  constexpr u32 kLayout = kLayout565;
  // No shadows: only text and filled boxes are drawn here.
  SetUpDrawing(kLayout, 0);
  std::vector<u16> pixels(static_cast<std::size_t>(width) * height, PackRgb(kLayout, 0xE4, 0xE0, 0xD4));
  const u8* begin = reinterpret_cast<const u8*>(pixels.data());
  SetSpriteBounds(begin, begin + pixels.size() * 2);
  SetSpriteBlock(begin, begin + pixels.size() * 2);
  u16* dest = pixels.data();
  const i32 pitch = static_cast<i32>(width);
  const u16 ink = PackRgb(kLayout, 0x10, 0x10, 0x10), lastRow = PackRgb(kLayout, 0xD0, 0x20, 0x20);
  for (u32 pos = 0; pos < 157; ++pos)
    DrawTextColour(kLeft + static_cast<i32>(pos) * kCellW + 1, 1, Hex2(TrailOf(pos)).c_str(), dest, pitch, 12, 12, 30);
  for (std::size_t row = 0; row < leads.size(); ++row) {
    const u32 lead = leads[row];
    const i32 y = kTop + static_cast<i32>(row) * kCellH;
    DrawTextColour(3, y, Hex2(lead).c_str(), dest, pitch, 12, 12, 30);
    for (u32 pos = 0; pos < 157; ++pos) {
      const u32 trail = TrailOf(pos);
      const i32 x = kLeft + static_cast<i32>(pos) * kCellW;
      const auto g = Big5GlyphIndex(static_cast<u8>(lead), static_cast<u8>(trail));
      // A code with a glyph outside the choice is left as background; a code with no glyph index,
      // or one past the file's glyphs, gets a grey box.
      if (g && !chosen(lead, trail, *g)) continue;
      const bool has = g && *g < count;
      FillRect(x, y, kCellW - 1, kCellH - 1, has ? 0xFFFFFF : 0xB4B4B4, dest, pitch);
      if (!has) continue;
      const ByteSpan bits = font.subspan(static_cast<std::size_t>(*g) * kBattleGlyphBytes, kBattleGlyphBytes);
      for (u32 r = 0; r < 15; ++r) {
        const u32 rowBits = static_cast<u32>(bits[2 * r] << 8 | bits[2 * r + 1]);
        for (u32 b = 0; b < 16; ++b)
          if ((rowBits >> (15 - b)) & 1)
            dest[static_cast<std::size_t>(y + r) * width + static_cast<std::size_t>(x + 1 + b)] = r == 14 ? lastRow : ink;
      }
    }
  }
  SetSpriteBlock(nullptr, nullptr);
  SetSpriteBounds(nullptr, nullptr);
  RgbaPicture out{width, height, {}};
  const Masks m = MasksOf(kLayout);
  out.rgba = Rgb16ToRgba(pixels.data(), width, width, height, m.r, m.g, m.b);
  return out;
}

// ---------------------------------------------------------------- poses

namespace {

// The hot spot is reported as the negated HotSpotShift of the offsets; "complete" comes from
// walking the stream and discarding its pixels.
nlohmann::ordered_json SpriteFields(ByteSpan sprite, bool compact) {
  nlohmann::ordered_json j;
  const auto h = ReadSpriteHeader(sprite, compact);
  if (!h) {
    j["damaged"] = "no room for a sprite header";
    return j;
  }
  j["width"] = h->width;
  j["height"] = h->height;
  if (!compact) {
    j["xOffset"] = h->xOffset;
    j["yOffset"] = h->yOffset;
    j["hotSpot"] = {-HotSpotShift(h->xOffset), -HotSpotShift(h->yOffset)};
  }
  j["marker"] = h->marker;
  j["complete"] = WalkStream(sprite, *h, [](u8, u64) {}).complete;
  return j;
}

// The sprites of frame f: the first (to the end of the data for a one-part
// frame, the stated length for a two-part one) and the second; `damaged`
// says why a frame cannot be read.
struct PoseFrameBytes {
  // The table's value as stored, two-part bit included.
  u32 entry = 0;
  std::size_t offset = 0;
  bool twoPart = false;
  ByteSpan first, second;
  std::string damaged;
};
// The caller keeps f below the table's entry count. A one-part frame's sprite runs to the end of
// the data, for its reader to stop where it ends. A two-part frame starts with a u32 length: at
// offset 100 with length 300, the first sprite is bytes 104..403 and the second runs from 404 to
// the end.
PoseFrameBytes PoseFrameAt(ByteSpan data, ByteSpan table, u32 f) {
  PoseFrameBytes p;
  p.entry = LoadU32(&table[4 * static_cast<std::size_t>(f)]);
  p.offset = p.entry & ~kTwoPartFrameBit;
  p.twoPart = (p.entry & kTwoPartFrameBit) != 0;
  if (p.offset >= data.size()) {
    p.damaged = "its offset lies past the data";
    return p;
  }
  if (!p.twoPart) {
    p.first = data.subspan(p.offset);
    return p;
  }
  u32 length = 0;
  // Both the length word and the first sprite's stated length must fit inside the data.
  if (!ReadU32(data, p.offset, length) || !InBounds(data.size(), p.offset + 4, length)) {
    p.damaged = "its first sprite's length runs past the data";
    return p;
  }
  p.first = data.subspan(p.offset + 4, length);
  p.second = data.subspan(p.offset + 4 + length);
  return p;
}

}  // namespace

// Each frame's header fields, its second sprite's fields when it has one, and counts that may
// warn; a frame counts as damaged when it cannot be located or either sprite lacks a readable
// header.
nlohmann::ordered_json DumpPose(ByteSpan data, ByteSpan table, std::optional<ByteSpan> info, std::string& error) {
  if (table.size() % 4 != 0) {
    error = "a pose's \"t\" table holds 4-byte entries; this one has " + std::to_string(table.size()) + " bytes";
    return {};
  }
  const u32 n = static_cast<u32>(table.size() / 4);
  nlohmann::ordered_json j;
  j["frameCount"] = n;
  j["dataBytes"] = data.size();
  j["tableBytes"] = table.size();
  nlohmann::ordered_json frames = nlohmann::ordered_json::array();
  nlohmann::ordered_json warnings = nlohmann::ordered_json::array();
  u32 damaged = 0;
  for (u32 f = 0; f < n; ++f) {
    const PoseFrameBytes p = PoseFrameAt(data, table, f);
    nlohmann::ordered_json fj;
    fj["index"] = f;
    fj["offset"] = p.offset;
    fj["parts"] = p.twoPart ? 2 : 1;
    if (!p.damaged.empty()) {
      fj["damaged"] = p.damaged;
      ++damaged;
    } else {
      fj.update(SpriteFields(p.first, false));
      if (p.twoPart) fj["second"] = SpriteFields(p.second, false);
      // A frame whose two sprites are both damaged counts once.
      damaged += fj.contains("damaged") || (p.twoPart && fj["second"].contains("damaged"));
    }
    frames.push_back(std::move(fj));
  }
  j["frames"] = std::move(frames);
  if (info) j["poseInfo"] = PoseInfoFields(*info);
  if (n == 0) warnings.push_back("the pose has no frames: the battle skips it");
  if (damaged > 0) warnings.push_back(std::to_string(damaged) + " frames cannot be read");
  if (n > 256) warnings.push_back("a sprite set holds at most 256 frames; this pose alone has " + std::to_string(n));
  if (data.size() > kPoseDataLimit)
    warnings.push_back("the battle reads " + std::to_string(kPoseDataLimit) + " bytes of a pose's data; this one has " +
                       std::to_string(data.size()));
  if (table.size() > kPoseTableLimit)
    warnings.push_back("the battle reads " + std::to_string(kPoseTableLimit) + " bytes of a pose's table; this one has " +
                       std::to_string(table.size()));
  if (!warnings.empty()) j["warnings"] = std::move(warnings);
  return j;
}

// The frames are prepared as the battle prepares them before drawing: first sprites with the four
// shadow indices, second sprites added over them. All frames sit in one row (perRow is the frame
// count) with the reference included, so every reference point lies on one baseline and is ticked.
std::optional<RgbaPicture> RenderPose(ByteSpan data, ByteSpan table, const RenderOptions& options, std::string& error) {
  if (table.size() % 4 != 0) {
    error = "a pose's \"t\" table holds 4-byte entries; this one has " + std::to_string(table.size()) + " bytes";
    return std::nullopt;
  }
  if (table.empty()) {
    error = "the pose has no frames";
    return std::nullopt;
  }
  // Checked before the table and data are copied and prepared, so an oversized pose costs no
  // preparation.
  if (table.size() / 4 > kMaxSheetCells) {
    error = "the pose has " + std::to_string(table.size() / 4) + " frames, too many for one sheet";
    return std::nullopt;
  }
  SpriteSide side;
  side.table.assign(table.begin(), table.end());
  side.data.assign(data.begin(), data.end());
  PrepareSpriteFrames(side, 0, options.layout);
  std::vector<Cell> cells;
  for (u32 f = 0; f < side.table.size() / 4; ++f) {
    const FrameSprites s = FrameAt(side, 0, f);
    Cell c;
    if (!s.first.empty()) c.parts.push_back({s.first, Rule::Shadowed});
    if (!s.second.empty()) c.parts.push_back({s.second, Rule::Add});
    c.label = std::to_string(f);
    c.mark = true;
    cells.push_back(std::move(c));
  }
  return DrawSheet(cells, {4, true, cells.size(), true}, options, kFighterShadows, error);
}

// ---------------------------------------------------------------- loose sprites

nlohmann::ordered_json DumpLooseSprite(ByteSpan bytes, bool compact, std::string_view name, std::string& error) {
  const auto h = ReadSpriteHeader(bytes, compact);
  if (!h) {
    error = std::string(compact ? "a compact palette sprite has a " : "a palette sprite has a ") +
            std::to_string(compact ? kCompactSpriteHeaderBytes : kSpriteHeaderBytes) + "-byte header; this file has " +
            std::to_string(bytes.size()) + " bytes";
    return {};
  }
  std::array<bool, 256> used{};
  const StreamWalk walk = WalkStream(bytes, *h, [&](u8 index, u64) { used[index] = true; });
  u32 distinct = 0, highest = 0;
  for (u32 i = 1; i < 256; ++i)
    if (used[i]) ++distinct, highest = i;
  nlohmann::ordered_json j;
  j["width"] = h->width;
  j["height"] = h->height;
  if (!compact) {
    j["xOffset"] = h->xOffset;
    j["yOffset"] = h->yOffset;
    j["hotSpot"] = {-HotSpotShift(h->xOffset), -HotSpotShift(h->yOffset)};
  }
  j["marker"] = h->marker;
  j["paletteSize"] = distinct;
  j["highestIndex"] = highest;
  j["streamBytes"] = walk.end - h->streamStart;
  j["complete"] = walk.complete;
  j["size"] = bytes.size();
  j["trailing"] = bytes.size() - walk.end;
  nlohmann::ordered_json warnings = nlohmann::ordered_json::array();
  if (!walk.complete) warnings.push_back("the index stream ends before the picture's last pixel");
  const std::string file = Lower(fs::path(name).filename().string());
  u32 limit = 0;
  std::string game;
  // The limit is chosen by the file's lower-cased name alone; any other name gets no size warning.
  if (file == "ground.mzp") limit = kGroundPanelLimit, game = "GW\\GROUND.MZP";
  else if (file.size() == 7 && AllDigits(std::string_view(file).substr(0, 3)) && file.ends_with(".mzp"))
    limit = kPortraitFileLimit, game = "a portrait (GW\\Photo\\NNN.MZP)";
  if (limit && bytes.size() > limit)
    warnings.push_back("the battle reads " + std::to_string(limit) + " bytes of " + game + "; this file has " +
                       std::to_string(bytes.size()));
  if (!warnings.empty()) j["warnings"] = std::move(warnings);
  return j;
}

std::optional<RgbaPicture> RenderLooseSprite(ByteSpan bytes, bool compact, const RenderOptions& options, std::string& error) {
  // Works on a copy, because PrepareSprite is handed a vector to prepare while the input is a
  // read-only span.
  std::vector<u8> sprite(bytes.begin(), bytes.end());
  const auto h = ReadSpriteHeader(sprite, compact);
  if (!h) {
    error = std::string("not a ") + (compact ? "compact " : "") + "palette sprite: shorter than its header";
    return std::nullopt;
  }
  if (h->width == 0 || h->height == 0) {
    error = "the picture is empty (" + std::to_string(h->width) + " x " + std::to_string(h->height) + ")";
    return std::nullopt;
  }
  PrepareSprite(sprite, options.layout, 0);
  // --add chooses the added form of either kind; a compact sprite is drawn by its corner, any
  // other by its hot spot.
  const Rule rule = compact ? (options.add ? Rule::AddAt : Rule::At) : (options.add ? Rule::Add : Rule::Normal);
  const std::vector<Cell> cells = {Cell{{Part{sprite, rule}}, "", false}};
  // No padding, no label and no reference point, so the sheet is just the picture's own box.
  return DrawSheet(cells, {0, false, 1, false}, options, 0, error);
}

// ---------------------------------------------------------------- image sets

std::optional<RgbaPicture> RenderImageSetSheet(std::optional<ByteSpan> table, ByteSpan data, u32 compactEntries,
                                               bool additive, const RenderOptions& options, std::string& error) {
  if (table && table->size() % 4 != 0) {
    error = "an image set's table holds 4-byte entries; this table has " + std::to_string(table->size()) + " bytes";
    return std::nullopt;
  }
  ImageSet set;
  const u32 shadow = options.shadow.value_or(0);
  // AdoptSetForRender fills the set from the table and data, or from the data alone when there is
  // no table.
  if (!AdoptSetForRender(table, data, options, set, error)) return std::nullopt;
  if (set.Count() == 0) {
    error = "the set has no entries";
    return std::nullopt;
  }
  if (set.Count() > kMaxSheetCells) {
    error = "the set has " + std::to_string(set.Count()) + " entries, too many for one sheet: draw them one by one with --index";
    return std::nullopt;
  }
  std::vector<Cell> cells;
  for (u32 k = 0; k < set.Count(); ++k) {
    bool plain = false;
    const ByteSpan picture = set.Picture(k, &plain);
    Cell c;
    c.label = std::to_string(k);
    // A plain picture is drawn by its corner; a palette record gets an empty cell, so the
    // numbering of later entries still matches the set.
    if (plain) {
      c.parts.push_back({picture, Rule::Plain});
    } else if (!IsPaletteRecord(picture)) {
      // Compact when --compact is given or the entry is below compactEntries; a non-compact entry
      // is added under --add or for an additive set, else shadowed when a shadow count is set.
      // With the Many set (10 compact, additive) entries 0..9 are drawn by corner and 10 on are
      // added.
      const bool compact = options.compact || k < compactEntries;
      const bool add = options.add || (additive && !compact);
      const Rule rule = compact ? (add ? Rule::AddAt : Rule::At) : add ? Rule::Add : shadow ? Rule::Shadowed : Rule::Normal;
      c.parts.push_back({picture, rule});
      // Only hot-spot sprites get a tick, since only they are placed by a reference point.
      c.mark = !compact;
    }
    cells.push_back(std::move(c));
  }
  return DrawSheet(cells, {3, true, 10, true}, options, shadow, error);
}

// ---------------------------------------------------------------- commands

namespace {

// Listed in the message for an unknown --as kind.
const char* const kKinds = "cfont, pose, imageset, mzp or sprite";

// The options of `render` for the battle's kinds, and which take a value.
bool TakesValue(const std::string& a) {
  // Shared by IsBattleRender and RenderBattleCommand, so both skip the same option values when
  // they collect positional arguments.
  return a == "--as" || a == "--layout" || a == "--table" || a == "--index" || a == "--glyphs" || a == "--background" ||
         a == "--shadow" || a == "--compact-entries";
}

// An optional '#' and then exactly six hex digits: "#E0C080" gives 0xE0C080.
bool ParseColour(const std::string& s, u32& out) {
  std::string hex = s;
  if (!hex.empty() && hex[0] == '#') hex.erase(0, 1);
  if (hex.size() != 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
  out = static_cast<u32>(std::stoul(hex, nullptr, 16));
  return true;
}

int WritePicture(const std::string& path, const RgbaPicture& p) {
  // WritePngRgba's result is the only check; a failure is reported with the path.
  if (!WritePngRgba(path, p.width, p.height, p.rgba)) return Fail(kFailed, "render: cannot write " + path);
  return kOk;
}

}  // namespace

// Answers false as soon as --as appears; otherwise true only for exactly two positional arguments
// whose first names a battle kind or one of the battle's sets. Option values are stepped over so a
// --table file is not counted as positional.
bool IsBattleRender(const std::vector<std::string>& args) {
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--as") return false;
    if (TakesValue(args[i])) ++i;
    else if (args[i].empty() || args[i][0] != '-') positional.push_back(args[i]);
  }
  return positional.size() == 2 && (BattlePictureKindOfFile(positional[0]) || BattleSetOfFile(positional[0]));
}

// Printed whole for --help; the option checks in RenderBattleCommand follow what it states.
const char* const kRenderBattleUsage =
    "Usage: velqara-tool render --as cfont [--glyphs RANGE] FILE OUT.png\n"
    "       velqara-tool render --as pose [--table TABLE] [OPTIONS] DATA OUT.png\n"
    "       velqara-tool render --as imageset [--table TABLE] [--index N] [--compact]\n"
    "                           [--compact-entries N] [--shadow N] [--add] [OPTIONS] DATA OUT.png\n"
    "       velqara-tool render --as mzp|sprite [--add] [OPTIONS] FILE OUT.png\n"
    "       velqara-tool render FILE OUT.png    (the kind told by FILE's name)\n"
    "\n"
    "The battle's pictures, drawn by the engine's own code as 8-bit RGBA PNG.\n"
    "\n"
    "  cfont     the battle font (GW\\FONT\\CFONT): a sheet of the glyphs by Big5\n"
    "            code, a row per lead byte (A1..F9) and a column per trail byte\n"
    "            (40..7E, A1..FE), the codes along the top and the left. Ink\n"
    "            in row 14, which the battle never draws, is red; grey cells\n"
    "            have no glyph in the file. --glyphs N, FIRST-LAST (glyph\n"
    "            numbers) or 0xA440-0xA4FE (Big5 codes) keeps those glyphs.\n"
    "  pose      a fighter's pose (GW\\RE\\ENNN_PP, GW\\RP\\PNNN_PP) with its \"t\"\n"
    "            table (FILE + \"t\" beside it, or --table): every frame side by\n"
    "            side, prepared as the battle prepares them (the last four\n"
    "            palette indices are shadows), reference points on one baseline\n"
    "            with a red tick under each and the frame's number; a two-part\n"
    "            frame's second sprite is added over its first.\n"
    "  imageset  every picture of an image set on a sheet, ten a row, the\n"
    "            entry's number under each (a red tick under a hot-spot\n"
    "            sprite's reference point), or picture N alone at its own size\n"
    "            with --index N. With --table the set is a table + data pair,\n"
    "            else a single file. The battle's sets are known by name, their\n"
    "            other file found beside them: Number1, Number2 and\n"
    "            MOUSE.TAB/.DAT (compact sprites), Many.tab/.dat (entries 0..9\n"
    "            compact, 10 on hot-spot sprites drawn added), HITBNNN with its\n"
    "            table HITBNNNT (hot-spot sprites drawn added), an effect's\n"
    "            EFFTABNN with EFFDATNN (hot-spot sprites drawn added; the\n"
    "            table's header word read as 0). --compact: every\n"
    "            sprite is compact; --compact-entries N: entries below N are;\n"
    "            --add: hot-spot sprites are added; --shadow N as for `render`.\n"
    "  mzp       one compact palette sprite (GW\\GROUND.MZP, GW\\Photo\\NNN.MZP)\n"
    "  sprite    one palette sprite with a hot spot (the overlay GW\\BK\\NNNM),\n"
    "            at its own size\n"
    "\n"
    "Without --as the kind comes from FILE's name: CFONT, *.MZP, ENNN_PP and\n"
    "PNNN_PP (pose), NNNM in a folder BK (sprite), and the battle's image sets.\n"
    "\n"
    "Options: --layout 555|565 (the layout the pictures are prepared for,\n"
    "default 565); --background RRGGBB (drawn over that colour; without it\n"
    "what nothing covers is clear, shadows are black with the alpha of their\n"
    "darkening and added light keeps its colour with the alpha of its\n"
    "brightest channel).\n";

// Arguments are parsed in one pass, the kind comes from --as or from FILE's name, options that do
// not fit the kind are refused, and the work goes to the renderer for that kind; the picture is
// written as a PNG to the second positional argument.
int RenderBattleCommand(const std::vector<std::string>& args) {
  if (WantsHelp(args)) {
    std::fputs(kRenderBattleUsage, stdout);
    return kOk;
  }
  std::optional<std::string> kindName, tableFile, glyphText;
  std::optional<u32> index, compactEntries;
  RenderOptions options;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Checked before any option reads its value, so `args[++i]` below never runs past the end.
    if (TakesValue(a) && i + 1 == args.size()) return Fail(kBadArguments, "render: " + a + " needs a value");
    if (a == "--as") {
      kindName = args[++i];
    } else if (a == "--layout") {
      const std::string& v = args[++i];
      if (v != "555" && v != "565") return Fail(kBadArguments, "render: --layout takes 555 or 565");
      options.layout = v == "555" ? kLayout555 : kLayout565;
    } else if (a == "--table") {
      tableFile = args[++i];
    } else if (a == "--index") {
      index = ParseNumber(args[++i], 0xFFFFFFFFu);
      if (!index) return Fail(kBadArguments, "render: --index takes a picture number");
    } else if (a == "--glyphs") {
      glyphText = args[++i];
    } else if (a == "--background") {
      u32 c = 0;
      if (!ParseColour(args[++i], c)) return Fail(kBadArguments, "render: --background takes a colour RRGGBB");
      options.background = c;
    } else if (a == "--shadow") {
      const auto n = ParseNumber(args[++i], 256);
      if (!n) return Fail(kBadArguments, "render: --shadow takes a count from 0 to 256");
      options.shadow = *n;
    } else if (a == "--compact-entries") {
      compactEntries = ParseNumber(args[++i], 0xFFFFFFFFu);
      if (!compactEntries) return Fail(kBadArguments, "render: --compact-entries takes a count");
    } else if (a == "--compact") {
      options.compact = true;
    } else if (a == "--add") {
      options.add = true;
    } else if (!a.empty() && a[0] == '-') {
      return Fail(kBadArguments, "render: unknown option " + a);
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 2) return Fail(kBadArguments, "render takes FILE and OUT.png");
  const std::string& file = positional[0];
  std::optional<BattlePictureKind> kind;
  bool imageset = false;
  if (kindName) {
    // "imageset" has no BattlePictureKind, so it is tested apart; any other name must be one
    // BattlePictureKindByName knows.
    imageset = Lower(*kindName) == "imageset";
    kind = BattlePictureKindByName(*kindName);
    if (!kind && !imageset) return Fail(kBadArguments, "render: unknown kind '" + *kindName + "' (" + kKinds + ")");
  } else {
    kind = BattlePictureKindOfFile(file);
    // A name matching a picture kind wins over a set name.
    imageset = !kind && BattleSetOfFile(file).has_value();
    if (!kind && !imageset) return Fail(kBadArguments, "render: cannot tell what " + file + " is; name its kind with --as");
  }
  // An image set leaves `kind` empty, which is not Cfont, so --glyphs is refused for it too.
  if (glyphText && kind != BattlePictureKind::Cfont) return Fail(kBadArguments, "render: --glyphs goes with --as cfont");
  if (tableFile && !imageset && kind != BattlePictureKind::Pose)
    return Fail(kBadArguments, "render: --table goes with --as pose or imageset");
  if ((index || compactEntries) && !imageset)
    return Fail(kBadArguments, "render: --index and --compact-entries go with --as imageset");

  std::string dataFile = file;
  std::optional<BattleSetName> known;
  if (imageset) known = BattleSetOfFile(file);
  // A named set without --table takes both of its files from BattleSetOfFile: when FILE is the
  // table, the data is read from its partner. With --table given, FILE stays the data as named.
  if (known && !tableFile) {
    {
      if (known->data.empty() || known->table.empty())
        return Fail(kBadArguments, "render: " + file + " is one of the battle's sets, but its " +
                                       (known->data.empty() ? "data" : "table") + " file is not beside it");
      dataFile = known->data;
      tableFile = known->table;
    }
  }
  std::vector<u8> bytes, table;
  if (!content::ReadFileBytes(dataFile, bytes)) return Fail(kBadArguments, "render: cannot read " + dataFile);
  std::string error;
  std::optional<RgbaPicture> picture;
  if (imageset) {
    if (tableFile && !content::ReadFileBytes(*tableFile, table)) return Fail(kBadArguments, "render: cannot read " + *tableFile);
    // Done before the size check and the drawing, so an effect's table is read with its header
    // word as 0.
    if (known && known->effectHeader) TakeEffectHeader(table);
    // --compact-entries overrides the set's own count; an unknown set has none.
    const u32 compactBelow = compactEntries.value_or(known ? known->compactEntries : 0);
    const bool additive = known && known->additive;
    const std::optional<ByteSpan> t = tableFile ? std::optional<ByteSpan>(ByteSpan(table)) : std::nullopt;
    if (tableFile && table.size() % 4 != 0)
      return Fail(kFailed, "render: an image set's table holds 4-byte entries; " + *tableFile + " has " +
                               std::to_string(table.size()) + " bytes");
    if (index) {
      RenderOptions one = options;
      // Decides compact and added for the one picture as RenderImageSetSheet decides them per
      // entry.
      one.compact = options.compact || *index < compactBelow;
      one.add = options.add || (additive && !one.compact);
      picture = RenderSetPicture(t, bytes, *index, one, error);
      // An index past the set is reported as a bad argument, told apart from other failures by the
      // text of RenderSetPicture's message.
      if (!picture && error.find("past the set") != std::string::npos)
        return Fail(kBadArguments, "render: " + dataFile + ": " + error);
    } else {
      picture = RenderImageSetSheet(t, bytes, compactBelow, additive, options, error);
    }
  } else if (*kind == BattlePictureKind::Cfont) {
    std::optional<BattleGlyphs> glyphs;
    if (glyphText) {
      glyphs = ParseBattleGlyphs(*glyphText);
      if (!glyphs) return Fail(kBadArguments, "render: --glyphs takes N, FIRST-LAST or Big5 codes 0xA440-0xA4FE");
    }
    picture = RenderBattleFont(bytes, glyphs, error);
  } else if (*kind == BattlePictureKind::Pose) {
    if (!tableFile) {
      // The default table is FILE's name plus "t", found beside it ignoring case.
      tableFile = SiblingFile(file, fs::path(file).filename().string() + "t");
      if (!tableFile) return Fail(kBadArguments, "render: no table " + file + "t beside the pose; name it with --table");
    }
    if (!content::ReadFileBytes(*tableFile, table)) return Fail(kBadArguments, "render: cannot read " + *tableFile);
    picture = RenderPose(bytes, table, options, error);
  } else {
    picture = RenderLooseSprite(bytes, *kind == BattlePictureKind::Mzp, options, error);
  }
  if (!picture) return Fail(kFailed, "render: " + dataFile + ": " + error);
  return WritePicture(positional[1], *picture);
}

// ---------------------------------------------------------------- unpack-pose

namespace {

// One sprite of a frame as the folder holds it: its PNG (the picture through
// its palette; with shadows the last four indices black with their
// darkening's alpha) and what gives the bytes back. The length of the bytes
// the sprite took, 0 when it cannot be read.
std::size_t SpritePartJson(ByteSpan sprite, u32 shadow, const fs::path& dir, const std::string& png,
                           nlohmann::ordered_json& j, std::string& error) {
  // Read as a hot-spot sprite; an unreadable one returns 0 and leaves `error` empty, so the caller
  // keeps the frame as stored bytes instead of failing.
  const auto s = ReadSprite(sprite, false);
  if (!s) return 0;
  const RgbaImage rgba = SpriteRgba(s->indices, s->header.width, s->header.height, sprite, shadow);
  if (!WritePngRgba((dir / png).string(), rgba.width, rgba.height, rgba.pixels)) {
    error = "cannot write " + (dir / png).string();
    return 0;
  }
  j["png"] = png;
  j["hotSpot"] = {-HotSpotShift(s->header.xOffset), -HotSpotShift(s->header.yOffset)};
  j["marker"] = s->header.marker;
  // The palette is the first kPaletteBytes of the sprite, recorded so that packing can match it
  // and keep it.
  j["palette"] = HexOf(sprite.first(kPaletteBytes));
  return s->bytes;
}

std::string FramePng(u32 f, bool second) {
  char name[24];
  // Frame 7 gives "0007.png" or "0007-2.png"; a number over four digits just widens the name, well
  // within the buffer.
  std::snprintf(name, sizeof name, second ? "%04u-2.png" : "%04u.png", f);
  return name;
}

}  // namespace

// Printed whole for --help; it describes the pose.json fields this command writes and PackPose
// reads.
const char* const kUnpackPoseUsage =
    "Usage: velqara-tool unpack-pose [--table TABLE] DATA OUTDIR\n"
    "\n"
    "Takes a fighter's pose (GW\\RE\\ENNN_PP or GW\\RP\\PNNN_PP, with its \"t\"\n"
    "table FILE + \"t\" beside it or --table, and its \"z\" hits when FILE + \"z\"\n"
    "is there) apart into OUTDIR: pose.json and a PNG per sprite (NNNN.png, and\n"
    "NNNN-2.png for a two-part frame's second sprite). A first sprite's last\n"
    "four palette indices are shadows, shown black with alpha 0, 32, 64 and\n"
    "128; a second sprite keeps its whole palette.\n"
    "\n"
    "pose.json: dataBytes; frames (index, entry (the table's value), png,\n"
    "hotSpot [x, y] (the fighter's position in the picture), marker, palette\n"
    "(hex), original (hex: the stored bytes); second: the same of the second\n"
    "sprite; damaged: a frame kept as its bytes); gaps (data bytes no frame\n"
    "holds); hitFrames (four, counted from the pose's first frame, 0 unused)\n"
    "and hitPoint [x, y] (where the blow lands, from the fighter's position);\n"
    "zBytes (hex) when the \"z\" file is not what those give, zMissing when\n"
    "there is none. `pack pose` turns the folder back into the three files.\n";

// Reads the data, its "t" table and, when one is found, its "z" hits; writes a PNG per readable
// sprite and a pose.json that holds every frame's stored bytes and every byte no frame covers.
int UnpackPoseCommand(const std::vector<std::string>& args) {
  if (WantsHelp(args)) {
    std::fputs(kUnpackPoseUsage, stdout);
    return kOk;
  }
  std::optional<std::string> tableFile;
  Args files;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--table" && i + 1 < args.size()) tableFile = args[++i];
    else if (!args[i].empty() && args[i][0] == '-') return Fail(kBadArguments, "unpack-pose: unknown option " + args[i]);
    else files.push_back(args[i]);
  }
  if (files.size() != 2) return Fail(kBadArguments, "unpack-pose takes DATA and OUTDIR");
  const std::string& file = files[0];
  const std::string base = fs::path(file).filename().string();
  if (!tableFile) {
    tableFile = SiblingFile(file, base + "t");
    if (!tableFile) return Fail(kBadArguments, "unpack-pose: no table " + file + "t beside the pose; name it with --table");
  }
  std::vector<u8> data, table, info;
  if (!content::ReadFileBytes(file, data)) return Fail(kBadArguments, "unpack-pose: cannot read " + file);
  if (!content::ReadFileBytes(*tableFile, table)) return Fail(kBadArguments, "unpack-pose: cannot read " + *tableFile);
  if (table.size() % 4 != 0)
    return Fail(kFailed, "unpack-pose: a pose's \"t\" table holds 4-byte entries; " + *tableFile + " has " +
                             std::to_string(table.size()) + " bytes");
  // The "z" file is optional: missing or unreadable, it is recorded as zMissing.
  const auto zFile = SiblingFile(file, base + "z");
  const bool hasInfo = zFile && content::ReadFileBytes(*zFile, info);
  const fs::path dir = files[1];
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) return Fail(kFailed, "unpack-pose: cannot make " + dir.string());

  // Where each frame starts, to bound a damaged frame's bytes.
  std::set<std::size_t> starts;
  // The set of every frame's start lets a damaged frame's bytes be bounded by the next frame's
  // start.
  for (std::size_t at = 0; at < table.size(); at += 4) starts.insert(LoadU32(&table[at]) & ~kTwoPartFrameBit);
  // From a damaged frame's offset to the next greater start, or to the end of the data: with
  // starts {0, 500, 900} and 1200 bytes, 500 gives 400 bytes and 900 gives 300.
  const auto bytesTo = [&](std::size_t from) {
    const auto next = starts.upper_bound(from);
    const std::size_t end = next == starts.end() ? data.size() : std::min(*next, data.size());
    return from < end ? end - from : 0;
  };
  // Marks the data bytes some frame accounts for; whatever stays unmarked becomes the "gaps"
  // entries.
  std::vector<bool> held(data.size(), false);
  const auto hold = [&](std::size_t from, std::size_t n) {
    for (std::size_t b = from; b < from + n && b < held.size(); ++b) held[b] = true;
  };
  nlohmann::ordered_json j;
  j["dataBytes"] = data.size();
  nlohmann::ordered_json frames = nlohmann::ordered_json::array();
  std::string error;
  for (u32 f = 0; f < table.size() / 4; ++f) {
    const PoseFrameBytes p = PoseFrameAt(data, table, f);
    nlohmann::ordered_json fj;
    fj["index"] = f;
    fj["entry"] = p.entry;
    std::size_t firstBytes = 0, secondBytes = 0;
    if (p.damaged.empty()) {
      // First sprites show their last four indices as shadows; the second keeps its whole palette,
      // as the usage text says.
      firstBytes = SpritePartJson(p.first, kFighterShadows, dir, FramePng(f, false), fj, error);
      if (p.twoPart) {
        nlohmann::ordered_json sj;
        secondBytes = SpritePartJson(p.second, 0, dir, FramePng(f, true), sj, error);
        if (secondBytes > 0) {
          sj["original"] = HexOf(p.second.first(secondBytes));
          fj["second"] = std::move(sj);
        }
      }
      // Only a PNG that cannot be written stops the command; an unreadable sprite is handled just
      // below.
      if (!error.empty()) return Fail(kFailed, "unpack-pose: " + error);
    }
    // A frame with any unreadable sprite is replaced by a record holding just its entry and its
    // stored bytes up to the next frame start; any PNG already written for it stays in the folder.
    if (firstBytes == 0 || (p.twoPart && secondBytes == 0)) {
      // What the readers cannot take is kept as it is stored.
      fj = nlohmann::ordered_json{{"index", f}, {"entry", p.entry}, {"damaged", true}};
      const std::size_t n = p.offset < data.size() ? bytesTo(p.offset) : 0;
      fj["original"] = HexOf(ByteSpan(data).subspan(std::min(p.offset, data.size()), n));
      hold(p.offset, n);
    } else if (p.twoPart) {
      // The first span is exactly the stated length; the bytes held are the length word, that
      // length, and what the second sprite's reader took.
      fj["original"] = HexOf(p.first);  // the whole stated length
      hold(p.offset, 4 + p.first.size() + secondBytes);
    } else {
      // A one-part frame's span runs to the end of the data, so it is cut to the bytes the sprite
      // reader took.
      fj["original"] = HexOf(p.first.first(firstBytes));
      hold(p.offset, firstBytes);
    }
    frames.push_back(std::move(fj));
  }
  j["frames"] = std::move(frames);
  nlohmann::ordered_json gaps = UnheldGaps(held, data);
  j["gaps"] = std::move(gaps);
  // With no "z" file, `info` is empty and PoseInfoFields gives the hits written for that case.
  const nlohmann::ordered_json hits = PoseInfoFields(info);
  j["hitFrames"] = hits["hitFrames"];
  j["hitPoint"] = hits["hitPoint"];
  if (!hasInfo) {
    j["zMissing"] = true;
  } else {
    // The hits are turned back into a "z" file; when that equals the file on disk the raw bytes
    // are left out, else they are kept as zBytes. An exception from the builder counts as not the
    // same.
    content::PoseHits h;
    for (std::size_t i = 0; i < 4; ++i) h.hitFrames[i] = hits["hitFrames"][i].get<u8>();
    h.hitX = hits["hitPoint"][0].get<i32>();
    h.hitY = hits["hitPoint"][1].get<i32>();
    bool same = false;
    try {
      same = content::BuildPoseFiles({}, h).info == info;
    } catch (const std::exception&) {
    }
    if (!same) j["zBytes"] = HexOf(info);
  }
  // The stream is checked after closing, so a failure while flushing is reported too.
  std::ofstream out(dir / "pose.json", std::ios::binary | std::ios::trunc);
  out << j.dump(2) << "\n";
  out.close();
  if (!out) return Fail(kFailed, "unpack-pose: cannot write " + (dir / "pose.json").string());
  return kOk;
}

// ---------------------------------------------------------------- packs

namespace {

// Both members must be JSON integers no larger than `limit` either way; the default 60000 applies
// to hot spots.
std::optional<std::pair<i32, i32>> PairField(const nlohmann::json& j, const char* key, std::string& error,
                                              i64 limit = 60000) {
  const nlohmann::json& v = j[key];
  if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer() || !v[1].is_number_integer() ||
      std::abs(v[0].get<i64>()) > limit || std::abs(v[1].get<i64>()) > limit) {
    error = std::string("\"") + key + "\" must be two whole numbers [x, y] from " + std::to_string(-limit) + " to " +
            std::to_string(limit);
    return std::nullopt;
  }
  return std::pair<i32, i32>(v[0].get<i32>(), v[1].get<i32>());
}

// A sprite's sides are stored in 16 bits and neither may be 0, so the PNG must be 1 x 1 to 65535 x
// 65535.
std::optional<RgbaImage> ReadPicturePng(const std::string& file, std::string& error) {
  auto png = ReadPngRgba(file, error);
  if (!png) return std::nullopt;
  if (png->width == 0 || png->height == 0 || png->width > 0xFFFF || png->height > 0xFFFF) {
    error = file + " is " + std::to_string(png->width) + " x " + std::to_string(png->height) +
            "; a sprite is 1 x 1 to 65535 x 65535";
    return std::nullopt;
  }
  return png;
}

// A sprite of a pose.json: the original bytes when nothing of it changed,
// else made anew from its PNG (keeping its palette when the PNG's colours
// are all in it). `changed` tells which.
std::optional<Bytes> PackPoseSprite(const nlohmann::json& pj, const fs::path& dir, u32 shadow, bool& changed,
                                    std::string& error) {
  changed = false;
  const auto original = HexField(pj, "original", error);
  if (!original) return std::nullopt;
  if (!pj.contains("png") || !pj["png"].is_string()) {
    error = "a sprite names its picture in \"png\"";
    return std::nullopt;
  }
  const auto png = ReadPicturePng((dir / pj["png"].get<std::string>()).string(), error);
  if (!png) return std::nullopt;
  // Without "hotSpot" the reference point is the middle of the bottom row: a 120 x 150 picture
  // gives (60, 149).
  std::pair<i32, i32> hot{static_cast<i32>(png->width / 2), static_cast<i32>(png->height) - 1};
  if (pj.contains("hotSpot")) {
    const auto h = PairField(pj, "hotSpot", error);
    if (!h) return std::nullopt;
    hot = *h;
  }
  const auto palette = HexField(pj, "palette", error);
  if (!palette) return std::nullopt;
  if (!palette->empty() && palette->size() != kPaletteBytes) {
    error = "a sprite's \"palette\" holds 512 bytes (256 stored pixels)";
    return std::nullopt;
  }
  // 256 lies outside the range a file may give, and the code below takes it as no marker named:
  // any stored marker matches.
  const auto marker = NumberField(pj, "marker", 255, 256, error);
  if (!marker) return std::nullopt;
  const auto was = ReadSprite(*original, false);
  const bool samePalette =
      palette->empty() || (original->size() >= kPaletteBytes && std::equal(palette->begin(), palette->end(), original->begin()));
  // The original bytes come back only when palette, marker, hot spot, size and the pixels they
  // draw all match the PNG, so an untouched folder packs to its stored bytes.
  if (was && original->size() >= kPaletteBytes && samePalette && (*marker == 256 || *marker == was->header.marker) &&
      -HotSpotShift(was->header.xOffset) == hot.first && -HotSpotShift(was->header.yOffset) == hot.second &&
      was->header.width == png->width && was->header.height == png->height &&
      SpriteRgba(was->indices, png->width, png->height, *original, shadow).pixels == png->pixels)
    return original;
  changed = true;
  content::Palette555 colours{};
  if (!palette->empty())
    for (std::size_t i = 0; i < 256; ++i) colours[i] = LoadU16(&(*palette)[i * 2]);
  content::IndexedImage image;
  image.width = png->width;
  image.height = png->height;
  // When the stored indices still draw the PNG through the given palette, they are kept as they
  // are.
  if (was && !palette->empty() && was->header.width == png->width && was->header.height == png->height &&
      SpriteRgba(was->indices, png->width, png->height, *palette, shadow).pixels == png->pixels)
    image.pixels = was->indices;  // only the header changed
  else
    image.pixels = Quantise(*png, colours, shadow);
  // The named marker is passed on only when no pixel uses that index, as a marker byte in the
  // stream opens a run; otherwise none is passed.
  std::optional<u8> m;
  if (*marker < 256 && std::find(image.pixels.begin(), image.pixels.end(), static_cast<u8>(*marker)) == image.pixels.end())
    m = static_cast<u8>(*marker);
  try {
    // The encoder's exceptions become the error text, which PackPose puts after the frame's
    // number.
    return content::EncodePaletteSprite(image, colours, hot.first, hot.second, m);
  } catch (const std::exception& e) {
    error = e.what();
    return std::nullopt;
  }
}

// args[0] is "pose", args[1] the pose.json and args[2] the base name of the three files written.
int PackPose(const Args& args) {
  if (args.size() != 3) return Fail(kBadArguments, "pack pose takes DIR/pose.json and OUTBASE");
  std::ifstream in(args[1], std::ios::binary);
  if (!in) return Fail(kBadArguments, "pack pose: cannot read " + args[1]);
  // Parsed without exceptions: malformed JSON comes back discarded and is refused with the check
  // below.
  const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("frames") || !j["frames"].is_array())
    return Fail(kFailed, "pack pose: " + args[1] + " is no pose description (no \"frames\")");
  // PNG names are looked for beside the pose.json.
  const fs::path dir = fs::path(args[1]).parent_path();
  std::string error;
  std::vector<content::PoseFrame> frames;
  std::vector<u32> entries;
  std::vector<bool> damaged;
  bool anyChanged = false, haveEntries = true;
  for (const nlohmann::json& fj : j["frames"]) {
    const std::string where = "pack pose: frame " + std::to_string(frames.size()) + ": ";
    if (!fj.is_object()) return Fail(kFailed, where + "not an object");
    // A missing "entry" reads as 0; haveEntries records whether every frame had one, which the
    // byte-exact rebuild below needs.
    const auto entry = NumberField(fj, "entry", 0xFFFFFFFFu, 0, error);
    if (!entry) return Fail(kFailed, where + error);
    haveEntries = haveEntries && fj.contains("entry");
    entries.push_back(static_cast<u32>(*entry));
    content::PoseFrame frame;
    damaged.push_back(fj.value("damaged", false));
    // A damaged frame's stored bytes go in whole as its first part; when its entry has the
    // two-part bit an empty second part is added, so the frame's part count agrees with its entry.
    if (damaged.back()) {
      const auto original = HexField(fj, "original", error);
      if (!original) return Fail(kFailed, where + error);
      frame.first = *original;
      if (*entry & kTwoPartFrameBit) frame.second = Bytes{};
      frames.push_back(std::move(frame));
      continue;
    }
    bool changed = false;
    auto first = PackPoseSprite(fj, dir, kFighterShadows, changed, error);
    if (!first) return Fail(kFailed, where + error);
    anyChanged |= changed;
    frame.first = std::move(*first);
    if (fj.contains("second")) {
      auto second = PackPoseSprite(fj["second"], dir, 0, changed, error);
      if (!second) return Fail(kFailed, where + "second: " + error);
      anyChanged |= changed;
      frame.second = std::move(*second);
    }
    frames.push_back(std::move(frame));
  }
  content::PoseHits hits;
  // Up to four frame numbers, each 0..255; the slots not given keep PoseHits' defaults.
  if (j.contains("hitFrames")) {
    const nlohmann::json& h = j["hitFrames"];
    if (!h.is_array() || h.size() > 4) return Fail(kFailed, "pack pose: \"hitFrames\" holds at most four frame numbers");
    for (std::size_t i = 0; i < h.size(); ++i) {
      if (!h[i].is_number_unsigned() || h[i].get<u64>() > 255)
        return Fail(kFailed, "pack pose: \"hitFrames\" holds frame numbers from 0 to 255");
      hits.hitFrames[i] = h[i].get<u8>();
    }
  }
  if (j.contains("hitPoint")) {
    const auto p = PairField(j, "hitPoint", error, 0x7FFFFFFF);
    if (!p) return Fail(kFailed, "pack pose: " + error);
    hits.hitX = p->first;
    hits.hitY = p->second;
  }
  // Only a warning: such a pose is still written.
  for (u8 h : hits.hitFrames)
    if (h != 0 && h >= frames.size())
      std::fprintf(stderr, "velqara-tool: pack pose: hit frame %u lies past the pose's %zu frames: it never strikes\n", h,
                   frames.size());

  // The "z" file: its own bytes while the hits are those they give.
  std::optional<Bytes> keptInfo;
  // The stored "z" bytes are reused only while they parse to exactly the current hits, so an
  // edited hitFrames or hitPoint rebuilds the file.
  if (j.contains("zBytes")) {
    const auto z = HexField(j, "zBytes", error);
    if (!z) return Fail(kFailed, "pack pose: " + error);
    const nlohmann::ordered_json was = PoseInfoFields(*z);
    if (was["hitFrames"] == nlohmann::ordered_json(hits.hitFrames) &&
        was["hitPoint"] == nlohmann::ordered_json({hits.hitX, hits.hitY}))
      keptInfo = *z;
  }
  content::PoseFiles files;
  try {
    // With kept bytes the hits passed are defaults, and the built info is replaced by those bytes
    // just after.
    files = content::BuildPoseFiles(frames, keptInfo ? content::PoseHits{} : hits);
  } catch (const std::exception& e) {
    return Fail(kFailed, std::string("pack pose: ") + e.what());
  }
  if (keptInfo) files.info = *keptInfo;
  // Nothing changed: every frame where it was, with the bytes between.
  const auto dataBytes = NumberField(j, "dataBytes", 1ull << 32, 0, error);
  if (!dataBytes) return Fail(kFailed, "pack pose: " + error);
  // Byte-exact rebuild: only when no sprite changed, every frame gave its entry and dataBytes is
  // known. The data is rebuilt at its recorded size, each frame at its entry's offset, then the
  // gaps; any frame or gap that does not fit leaves BuildPoseFiles' own layout in place.
  if (!anyChanged && haveEntries && j.contains("dataBytes")) {
    Bytes data(static_cast<std::size_t>(*dataBytes), 0);
    bool fits = true;
    for (std::size_t k = 0; k < frames.size() && fits; ++k) {
      const std::size_t at = entries[k] & ~kTwoPartFrameBit;
      const bool two = (entries[k] & kTwoPartFrameBit) != 0;
      const content::PoseFrame& f = frames[k];
      // A damaged frame with no bytes had an offset past the data; nothing is placed for it.
      if (damaged[k] && f.first.empty()) continue;  // a frame outside the data
      Bytes bytes;
      // A length word is added only for a readable two-part frame; a damaged frame's stored bytes
      // already start at its offset, length word included.
      if (two && f.second && !damaged[k]) {
        bytes.resize(4);
        StoreU32(bytes.data(), static_cast<u32>(f.first.size()));
      }
      // The two-part bit must agree with whether a second sprite was given, or the stored layout
      // cannot be reproduced.
      if (two != f.second.has_value()) fits = false;
      bytes.insert(bytes.end(), f.first.begin(), f.first.end());
      if (f.second) bytes.insert(bytes.end(), f.second->begin(), f.second->end());
      if (!InBounds(data.size(), at, bytes.size())) fits = false;
      else std::copy(bytes.begin(), bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(at));
    }
    if (fits && j.contains("gaps") && j["gaps"].is_array())
      for (const nlohmann::json& g : j["gaps"]) {
        const auto at = NumberField(g, "offset", data.size(), 0, error);
        const auto bytes = at ? HexField(g, "bytes", error) : std::nullopt;
        if (!bytes || !InBounds(data.size(), *at, bytes->size())) {
          fits = false;
          break;
        }
        std::copy(bytes->begin(), bytes->end(), data.begin() + static_cast<std::ptrdiff_t>(*at));
      }
    if (fits) {
      files.data = std::move(data);
      // The table is rebuilt from the recorded entries, two-part bits included, in frame order.
      files.table.clear();
      for (u32 e : entries) {
        files.table.resize(files.table.size() + 4);
        StoreU32(&files.table[files.table.size() - 4], e);
      }
    }
  }
  bool writeInfo = true;
  // A pose unpacked without a "z" file, whose hits are still all zero, gets no "z" file written.
  if (j.value("zMissing", false) && std::all_of(hits.hitFrames.begin(), hits.hitFrames.end(), [](u8 h) { return h == 0; }) &&
      hits.hitX == 0 && hits.hitY == 0)
    writeInfo = false;
  if (files.data.size() > kPoseDataLimit)
    std::fprintf(stderr, "velqara-tool: pack pose: the battle reads %u bytes of a pose's data; this one has %zu\n",
                 kPoseDataLimit, files.data.size());
  if (files.table.size() > kPoseTableLimit)
    std::fprintf(stderr, "velqara-tool: pack pose: the battle reads %u bytes of a pose's table; this one has %zu\n",
                 kPoseTableLimit, files.table.size());
  const std::string out = args[2];
  // Writes OUTBASE, OUTBASE + "t" and OUTBASE + "z" in that order; the first failure stops and is
  // reported.
  if (!WriteWholeFile(out, files.data) || !WriteWholeFile(out + "t", files.table) ||
      (writeInfo && !WriteWholeFile(out + "z", files.info)))
    return Fail(kFailed, "pack pose: cannot write " + out);
  return kOk;
}

// args[0] is "mzp" or "sprite"; --hot is only taken for "sprite", and for "mzp" it falls to the
// unknown-option check.
int PackLooseSprite(const Args& args, bool compact) {
  std::optional<std::pair<i32, i32>> hot;
  Args files;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--hot" && !compact) {
      if (i + 1 == args.size()) return Fail(kBadArguments, "pack sprite: --hot takes X,Y");
      const std::string& v = args[++i];
      const auto comma = v.find(',');
      const auto x = comma == std::string::npos ? std::nullopt : ParseSigned(std::string_view(v).substr(0, comma));
      const auto y = comma == std::string::npos ? std::nullopt : ParseSigned(std::string_view(v).substr(comma + 1));
      if (!x || !y) return Fail(kBadArguments, "pack sprite: --hot takes X,Y (whole numbers)");
      hot = {*x, *y};
    } else if (!args[i].empty() && args[i][0] == '-') {
      return Fail(kBadArguments, "pack " + args[0] + ": unknown option " + args[i]);
    } else {
      files.push_back(args[i]);
    }
  }
  if (files.size() != 2) return Fail(kBadArguments, "pack " + args[0] + " takes IN.png and OUT");
  std::string error;
  const auto png = ReadPicturePng(files[0], error);
  if (!png) return Fail(kBadArguments, "pack " + args[0] + ": " + error);
  content::Palette555 palette{};
  content::IndexedImage image;
  image.width = png->width;
  image.height = png->height;
  // The palette starts zeroed and the PNG is quantised with no shadow indices, so all of 1..255
  // are usable.
  image.pixels = Quantise(*png, palette, 0);
  Bytes bytes;
  try {
    bytes = compact ? content::EncodeCompactSprite(image, palette)
                    : content::EncodePaletteSprite(image, palette, hot ? hot->first : 0, hot ? hot->second : 0);
  } catch (const std::exception& e) {
    return Fail(kFailed, "pack " + args[0] + ": " + e.what());
  }
  if (!WriteWholeFile(files[1], bytes)) return Fail(kFailed, "pack " + args[0] + ": cannot write " + files[1]);
  return kOk;
}

}  // namespace

// Printed whole for --help; the pose.json example in it is the smallest form PackPose accepts.
const char* const kPackBattleUsage =
    "Usage: velqara-tool pack pose DIR/pose.json OUTBASE\n"
    "       velqara-tool pack mzp IN.png OUT\n"
    "       velqara-tool pack sprite IN.png OUT [--hot X,Y]\n"
    "\n"
    "The battle's pictures:\n"
    "  pose DIR/pose.json OUTBASE\n"
    "      a fighter's pose: OUTBASE (the frames), OUTBASE + \"t\" (the table) and\n"
    "      OUTBASE + \"z\" (the hits) from a folder `unpack-pose` wrote, or from a\n"
    "      pose.json written by hand:\n"
    "        {\"frames\": [{\"png\": \"stand0.png\", \"hotSpot\": [60, 148]},\n"
    "                    {\"png\": \"cut.png\", \"hotSpot\": [60, 148],\n"
    "                     \"second\": {\"png\": \"glow.png\", \"hotSpot\": [60, 148]}}],\n"
    "         \"hitFrames\": [1, 0, 0, 0], \"hitPoint\": [80, -60]}\n"
    "      (PNG names relative to pose.json). hotSpot is where the fighter's\n"
    "      position lies in the picture (default: the middle of the bottom\n"
    "      row); \"second\" makes a two-part frame whose second sprite the\n"
    "      battle adds over the first; hitFrames count from the pose's first\n"
    "      frame (at most four, 0 unused); hitPoint is where the blow lands,\n"
    "      from the fighter's position. A first sprite's usable indices are\n"
    "      1..251 (252..255 are shadows: black pixels of partial alpha take\n"
    "      them); a second sprite's 1..255. Alpha below 16 is transparent.\n"
    "      An unpacked folder left as it was gives the files' bytes back.\n"
    "  mzp IN.png OUT\n"
    "      one compact palette sprite (GW\\GROUND.MZP, a portrait\n"
    "      GW\\Photo\\NNN.MZP), drawn by its top-left corner\n"
    "  sprite IN.png OUT [--hot X,Y]\n"
    "      one palette sprite with a hot spot (the background overlay\n"
    "      GW\\BK\\NNNM): X,Y is the reference point's place in the picture\n"
    "      (default 0,0: the picture's top-left corner)\n"
    "      The PNG's colours make the palette (indices 1..255, cut down by\n"
    "      median cut when there are more); alpha below 16 is index 0,\n"
    "      transparent.\n";

// The kinds PackBattleCommand handles; "pose" goes to PackPose, the other two to PackLooseSprite.
bool IsBattlePackKind(const std::string& kind) { return kind == "pose" || kind == "mzp" || kind == "sprite"; }

// args[0] is the kind and must be present; "mzp" makes PackLooseSprite write a compact sprite.
int PackBattleCommand(const std::vector<std::string>& args) {
  if (WantsHelp(args)) {
    std::fputs(kPackBattleUsage, stdout);
    return kOk;
  }
  if (args[0] == "pose") return PackPose(args);
  return PackLooseSprite(args, args[0] == "mzp");
}

}  // namespace velqara::tool
