#pragma once
// The battle's pictures in the toolkit: the battle font (GW\FONT\CFONT), the
// fighters' pose files (data, "t" table, "z" hits), the battle's image sets
// (Number1, Number2, Many, the cursor MOUSE.TAB/MOUSE.DAT, the hit sparks
// HITBNNN with HITBNNNT) and its loose palette sprites (GW\GROUND.MZP, the
// portraits GW\Photo\NNN.MZP, the background overlay GW\BK\NNNM): dumps,
// renders, a pose taken apart and packed back, sprites packed from PNG.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/bytes.h"
#include "core/types.h"
#include "velqara-tool/render.h"

namespace velqara::tool {

// ---------------------------------------------------------------- names

// The loose battle pictures whose kind their name tells: CFONT (the battle
// font), *.MZP (a compact palette sprite), ENNN_PP and PNNN_PP (a pose's
// data file), NNNM in a folder BK (the background overlay, a palette
// sprite). Any case.
enum class BattlePictureKind { Cfont, Pose, Mzp, Sprite };
std::optional<BattlePictureKind> BattlePictureKindOfFile(std::string_view path);
std::optional<BattlePictureKind> BattlePictureKindByName(std::string_view name);

// One of the battle's image sets, known by the name of its data or table
// file: Number1.dat/.tab, Number2.dat/.tab, Many.dat/.tab, MOUSE.DAT/.TAB,
// HITBNNN with HITBNNNT. `table` and `data` are the two files' paths, the
// one not named found beside the other without regard to case (empty when
// it is not there).
struct BattleSetName {
  std::string data, table;
  std::string gameTable, gameData;  // "GW\Many.tab" ...
  u32 compactEntries = 0;           // entries below this are compact sprites
  bool additive = false;            // its hot-spot sprites are drawn added
  u32 tableLimit = 0, dataLimit = 0;  // the bytes the battle reads of each
  bool effectHeader = false;        // an effect animation: the table's first word is its header
};
std::optional<BattleSetName> BattleSetOfFile(const std::string& path);

// An effect animation's header (the first word of its table): where it is
// placed, and whether its owner acts where it stands.
struct EffectHeader {
  u8 placement = 0;
  u8 noApproach = 0;
};
// Reads the header of an effect table and puts 0 in its place, as the
// battle does on loading, so that the table reads as an image set whose
// first frame is at data offset 0. None for a table shorter than a word.
std::optional<EffectHeader> TakeEffectHeader(std::vector<u8>& table);

// The file `name` in the folder of `path`: that name exactly, else the one
// that matches it without regard to case; none when there is none.
std::optional<std::string> SiblingFile(const std::string& path, const std::string& name);

// Warnings for a battle file longer than the battle reads of it.
std::vector<std::string> BattleSetLimitWarnings(const BattleSetName& set, std::size_t tableBytes, std::size_t dataBytes);

// ---------------------------------------------------------------- the font

inline constexpr u32 kBattleFontFileBytes = 416010;
inline constexpr u32 kBattleGlyphBytes = 30;

// Which glyphs: glyph numbers FIRST..LAST ("N", "FIRST-LAST"), or Big5
// codes when written in hex with 0x ("0xA440", "0xA440-0xA4FE").
struct BattleGlyphs {
  bool byCode = false;
  u32 first = 0, last = 0xFFFFFFFFu;
};
std::optional<BattleGlyphs> ParseBattleGlyphs(std::string_view text);

// size, glyphBytes, glyphCount (glyphs the battle reads), nonEmpty,
// inkInRow14 (glyphs with ink in the row the game never draws), trailing,
// bytesPastTheLimit, warnings; with `glyphs`: each glyph's index, Big5
// codes, character, rows ('#' ink, '.' none; 15 rows of 16) and hex.
// Error for an empty file.
nlohmann::ordered_json DumpBattleFont(ByteSpan bytes, const std::optional<BattleGlyphs>& glyphs, std::string& error);
// A sheet of the glyphs by Big5 code: a row per lead byte (A1..F9, or
// those that hold a chosen glyph), a column per trail position (40..7E,
// A1..FE: 157), the codes written along the edges. Ink is black, ink in
// row 14 (never drawn by the game) red; grey cells have no glyph in the
// file.
std::optional<RgbaPicture> RenderBattleFont(ByteSpan bytes, const std::optional<BattleGlyphs>& glyphs, std::string& error);

// ---------------------------------------------------------------- poses

// frameCount, dataBytes, tableBytes, frames (index, offset, parts, width,
// height, xOffset, yOffset, hotSpot (the reference point in the picture),
// marker, complete; second: the same of a two-part frame's second sprite;
// damaged: why a frame cannot be read), the "z" file's hitFrames and
// hitPoint when `info` is given, warnings. Error for a table that is not
// whole entries.
nlohmann::ordered_json DumpPose(ByteSpan data, ByteSpan table, std::optional<ByteSpan> info, std::string& error);
// Every frame side by side, prepared as the battle prepares them, their
// reference points on one baseline and marked in red below it, the frame
// numbers under them; a two-part frame's second sprite added over its
// first.
std::optional<RgbaPicture> RenderPose(ByteSpan data, ByteSpan table, const RenderOptions& options, std::string& error);

// ---------------------------------------------------------------- loose sprites

// width, height, xOffset, yOffset and hotSpot (not for compact sprites),
// marker, paletteSize (the distinct indices the picture uses), highestIndex,
// streamBytes, complete, size, trailing, warnings (`name` tells the battle's
// limits: GW\GROUND.MZP 102400 bytes, a portrait 60000). Error for a header
// cut short.
nlohmann::ordered_json DumpLooseSprite(ByteSpan bytes, bool compact, std::string_view name, std::string& error);
std::optional<RgbaPicture> RenderLooseSprite(ByteSpan bytes, bool compact, const RenderOptions& options,
                                             std::string& error);

// ---------------------------------------------------------------- image sets

// Every picture of a set on one sheet, ten to a row, hot-spot sprites with
// their reference points aligned in their cells and compact ones by their
// top-left corner, the entry numbers under them. Entries below
// `compactEntries` (or all with options.compact) are compact; hot-spot
// sprites are added when `additive` (or options.add).
std::optional<RgbaPicture> RenderImageSetSheet(std::optional<ByteSpan> table, ByteSpan data, u32 compactEntries,
                                               bool additive, const RenderOptions& options, std::string& error);

// ---------------------------------------------------------------- commands

// True for render arguments without --as whose one FILE (then OUT.png) has
// a name that tells a battle kind.
bool IsBattleRender(const std::vector<std::string>& args);
// `render --as cfont|pose|imageset|mzp|sprite ...`, or by the name.
int RenderBattleCommand(const std::vector<std::string>& args);
// `unpack-pose [--table TABLE] DATA OUTDIR`.
int UnpackPoseCommand(const std::vector<std::string>& args);
// `pack pose|mzp|sprite ...` (the kind first).
bool IsBattlePackKind(const std::string& kind);
int PackBattleCommand(const std::vector<std::string>& args);

extern const char* const kRenderBattleUsage;
extern const char* const kUnpackPoseUsage;
extern const char* const kPackBattleUsage;

}  // namespace velqara::tool
