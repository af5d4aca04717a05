#pragma once
// `velqara-tool dump`: data files as JSON, through the engine's own readers,
// with the engine's field names.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/bytes.h"
#include "core/types.h"
#include "velqara-tool/battle_commands.h"

namespace velqara::tool {

// The kinds of file dump knows. The map files go by the extension they
// carry; image sets and animation lists have none and are named with --as.
enum class DumpKind {
  MapHeader,
  TileAnims,
  MapCells,
  ImageSet,
  AnimationList,
  People,              // "dbc"
  Objects,             // "dbo"
  Moves,               // "dbk"
  CharacterAnimation,  // "chr-ani"
  IndexedFile,         // "indexed"
  LzoFile,             // "lzo"
  IconTable,           // "icons"
  UiBitmap,            // "ui-bitmap"
  UiRunBitmap,         // "ui-run-bitmap", also by the extension .rle
  FontF0,              // "f0"
  FontF1,              // "f1"
  LangStr,             // "lang" or "str"
  MapPeople,           // "sty"
  Talk,                // "tlk"
  StageNames,          // "stage-names" (Map\stageName.lst)
  Tga,                 // "tga", also by the extension
  MapEvents,           // "evn", also by the name EvnNNNNN
  PictureList,         // "picture-list", also by the name L1 (GW\MP\L1)
  StoryPicture,        // "story-picture", also by the name MPnnn
  BackgroundList,      // "background-list", also by the name AAAA (GW\BK\AAAA)
  PortraitList,        // "portrait-list", also by the name Plist (GW\Photo\Plist)
  PoseInfo,            // "pose-info", also by the names ENNN_PPz and PNNN_PPz
  BattleFont,          // "cfont", also by the name CFONT (GW\FONT\CFONT)
  Pose,                // "pose", also by the names ENNN_PP and PNNN_PP (with the "t" table)
  CompactSprite,       // "mzp", also by the extension .MZP
  Sprite,              // "sprite", also by the name NNNM in a folder BK
  Save,                // "save", also by the name vol.sN (Recd\vol.sN)
  SlotList,            // "slot-list", also by the name Files.idx (Recd\Files.idx)
  Sound,               // "sound", also by the extensions .pak, .trk and .wav
  ButtonPictures,      // "button-pictures", also by the name btdNNNNN (ui\btdNNNNN)
  ButtonAnimation,     // "button-ani", also by the name aniNNNNN in a folder ui
};
// "mi", "ani", "map", "imageset", "ani-list", "dbc", "dbo", "dbk", "chr-ani",
// "indexed", "lzo", "icons", "ui-bitmap", "ui-run-bitmap", "f0", "f1", "lang",
// "sty", "tlk", "evn", "cfont", "pose", "mzp", "sprite" ... (any case)
std::optional<DumpKind> DumpKindByName(std::string_view name);
// By the name or the extension (the battle's image sets by their names).
std::optional<DumpKind> DumpKindOfFile(std::string_view path);
const char* DumpKindName(DumpKind kind);

inline constexpr u32 kDefaultAnimationLines = 18;

struct DumpOptions {
  // ImageSet: the table file of a table + data pair, the dumped file being
  // its data; none for a single-file set.
  std::optional<ByteSpan> table;
  // ImageSet: the sprites are compact (no hot-spot offsets), or those of
  // the entries below compactEntries (the battle's icons).
  bool compact = false;
  u32 compactEntries = 0;
  // Pose: its "t" table is `table`; its "z" file, when there is one.
  std::optional<ByteSpan> info;
  // BattleFont: the glyphs shown.
  std::optional<BattleGlyphs> battleGlyphs;
  // The file's name: the battle's files are read up to limits of their own,
  // and a dump warns about bytes past them.
  std::string name;
  // AnimationList: how many lines the reader takes.
  u32 lines = kDefaultAnimationLines;
  // Fonts: the glyph size (not stored in the file) and the glyphs shown.
  std::optional<std::pair<u32, u32>> glyphSize;
  std::pair<u32, u32> glyphRange{0, 0xFFFFFFFFu};
  // PoseInfo: the pose number (from the file's name), so that an attack
  // pose (2..6) without hit frames is warned about.
  std::optional<u32> pose;
};
// The pose number of a pose file's name (E012_03z, P005_00 ...), if it is one.
std::optional<u32> PoseOfFileName(std::string_view path);
// A pose's "z" bytes: hitFrames (the first four bytes, 0 past the file) and
// hitPoint, the two offsets from their stored form.
nlohmann::ordered_json PoseInfoFields(ByteSpan z);

// The file's fields, or an error message in `error` (a file too short for
// its kind).
nlohmann::ordered_json DumpFile(DumpKind kind, ByteSpan bytes, std::string& error, const DumpOptions& options = {});

}  // namespace velqara::tool
