/*
 * Turns one game file into ordered JSON for a chosen DumpKind. DumpKindByName maps a kind name
 * given by the user, with its aliases, to a kind, and DumpKindName maps a kind back to its first
 * name. DumpKindOfFile guesses the kind from a file's name, trying special names before the
 * extension. DumpFile clears `error` and sends the bytes to the matching dumper. When a dumper
 * fails, it returns empty JSON and sets `error`, so a caller must check `error` rather than the
 * JSON.
 */
#include "velqara-tool/dump.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <vector>

#include "battle/battle_files.h"
#include "content/big5.h"
#include "content/images.h"
#include "velqara-tool/events_json.h"
#include "velqara-tool/story_commands.h"
#include "velqara-tool/json_bytes.h"
#include "gfx/image_formats.h"
#include "velqara-tool/people_json.h"
#include "velqara-tool/save_json.h"
#include "velqara-tool/button_commands.h"
#include "velqara-tool/sound_commands.h"
#include "velqara-tool/pack_images.h"
#include "velqara-tool/pack_maps.h"
#include "velqara-tool/tables_json.h"
#include "world/character_images.h"
#include "velqara-tool/ui_commands.h"
#include "velqara-tool/text_tool.h"
#include "world/map.h"

namespace velqara::tool {
namespace {

// Each char is cast to unsigned char before tolower, because a negative char value would be out of
// range for tolower.
std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

nlohmann::ordered_json DumpHeader(ByteSpan bytes, std::string& error) {
  auto m = std::make_unique<MapRecord>();
  // ParseMapHeader fails only on a wrong size, and the message reports the size it expects.
  if (!ParseMapHeader(bytes, *m)) {
    error = "a map header (.mi) is " + std::to_string(kMiHeaderBytes) + " bytes; this file has " + std::to_string(bytes.size());
    return {};
  }
  std::size_t nameBytes = 0;
  while (nameBytes < m->name.size() && m->name[nameBytes] != 0) ++nameBytes;
  nlohmann::ordered_json j;
  j["header0"] = m->header0;
  j["tileSet"] = m->tileSet;
  j["header8"] = m->header8;
  j["musicNumber"] = m->musicNumber;
  j["header13"] = m->header13;
  j["name"] = content::Big5ToUtf8Lossy(std::string_view(reinterpret_cast<const char*>(m->name.data()), nameBytes));
  j["nameLength"] = m->nameLength;
  nlohmann::ordered_json entries = nlohmann::ordered_json::array();
  for (const EntryPoint& e : m->entries) entries.push_back({{"x", e.x}, {"y", e.y}});
  j["entries"] = std::move(entries);
  j["scrollMinX"] = m->scrollMinX;
  j["scrollMinY"] = m->scrollMinY;
  j["scrollMaxX"] = m->scrollMaxX;
  j["scrollMaxY"] = m->scrollMaxY;
  AddMapHeaderBytes(bytes, j);
  return j;
}

// ParseTileAnims fills the record from offset 0, and the loop lists exactly animCount animations
// from it. AddTileAnimBytes then adds the file's raw bytes to the JSON.
nlohmann::ordered_json DumpAnims(ByteSpan bytes) {
  auto m = std::make_unique<MapRecord>();
  ParseTileAnims(bytes, *m, 0);
  nlohmann::ordered_json j;
  j["animCount"] = m->animCount;
  nlohmann::ordered_json anims = nlohmann::ordered_json::array();
  for (u32 i = 0; i < m->animCount; ++i) {
    const TileAnim& a = m->anims[i];
    anims.push_back({{"anim0", a.anim0},
                     {"firstTile", a.firstTile},
                     {"lastTile", a.lastTile},
                     {"frameMs", a.frameMs},
                     {"frame", a.frame},
                     {"frameCount", a.frameCount}});
  }
  j["anims"] = std::move(anims);
  AddTileAnimBytes(bytes, j);
  return j;
}

nlohmann::ordered_json DumpCells(ByteSpan bytes, std::string& error) {
  // The stream opens with an escape byte and then a u32 length, 5 bytes in all.
  if (bytes.size() < 5) {
    error = "a .map stream starts with a 5-byte header; this file has " + std::to_string(bytes.size()) + " bytes";
    return {};
  }
  // The cell buffer starts zeroed, so a stream that decodes nothing shows a 0 x 0 map; the width
  // and height are the first two u16 values of the decoded cells.
  std::vector<u8> cells(kCellDataBytes, 0);
  const u32 decoded = DecodeMapStream(bytes, cells);
  nlohmann::ordered_json j;
  j["escape"] = bytes[0];
  j["length"] = LoadU32(&bytes[1]);
  j["cellsWidth"] = LoadU16(&cells[0]);
  j["cellsHeight"] = LoadU16(&cells[2]);
  j["decodedBytes"] = decoded;
  AddMapCells(bytes, j);
  return j;
}

// Every entry of a set, through the engine's own set and header readers.
// Pictures are not prepared: preparation touches palettes, not headers.
nlohmann::ordered_json DumpImageSet(ByteSpan bytes, std::optional<ByteSpan> table, bool compactAll, u32 compactEntries,
                                    const std::string& name, std::string& error) {
  ImageSet set;
  set.data.assign(bytes.begin(), bytes.end());
  if (table) {
    // A pair's table must be whole 4-byte entries, the same rule that ImageSetProblem applies.
    if (table->size() % 4 != 0) {
      error = "an image set's table holds 4-byte entries; this table has " + std::to_string(table->size()) + " bytes";
      return {};
    }
    set.table.assign(table->begin(), table->end());
  } else {
    set.single = true;
    if (bytes.size() < 2) {
      error = "a single-file image set starts with a 2-byte count; this file has " + std::to_string(bytes.size()) + " bytes";
      return {};
    }
    const u16 count = LoadU16(bytes.data());
    // Each entry takes 4 bytes after the 2-byte count, so a count of 3 needs 2 + 12 = 14 bytes
    // before any picture data.
    const std::size_t need = 2 + 4 * static_cast<std::size_t>(count);
    if (bytes.size() < need) {
      error = "a single-file image set of " + std::to_string(count) + " entries needs " + std::to_string(need) +
              " bytes for its count and table; this file has " + std::to_string(bytes.size());
      return {};
    }
  }
  // The flag is set only after the size checks pass, so Picture() never runs on a table or count
  // that was refused.
  set.ready = true;  // for Picture(); nothing is drawn
  nlohmann::ordered_json j;
  j["packaging"] = set.single ? "single" : "pair";
  j["count"] = set.Count();
  // Compactness is reported per entry only when some entries are compact and others are not. With
  // compactEntries 2 of 5 the set is mixed; with 5 of 5, or with compactAll, it is not.
  const bool mixed = !compactAll && compactEntries > 0 && compactEntries < set.Count();
  if (mixed) j["compactEntries"] = compactEntries;
  nlohmann::ordered_json entries = nlohmann::ordered_json::array();
  for (u32 k = 0; k < set.Count(); ++k) {
    const bool compact = compactAll || k < compactEntries;
    // When the set has no entry for k, the offset falls back to 0.
    const u32 entry = set.Entry(k).value_or(0);
    bool plain = false;
    const ByteSpan picture = set.Picture(k, &plain);
    nlohmann::ordered_json e;
    e["index"] = k;
    if (plain) {
      e["type"] = "plain";
      // For a plain picture the flag bit is cleared, so the offset shown is the position in the
      // data.
      e["offset"] = entry & ~kPlainPictureBit;
      if (const auto h = ReadPlainPictureHeader(picture)) {
        e["width"] = h->width;
        e["height"] = h->height;
      } else {
        e["truncated"] = true;
      }
    } else if (IsPaletteRecord(picture)) {
      e["type"] = "record";
      e["offset"] = entry;
    } else {
      e["type"] = "sprite";
      e["offset"] = entry;
      if (mixed) e["compact"] = compact;
      // Only a full sprite header carries hot-spot offsets, so the offsets are left out for
      // compact sprites.
      if (const auto h = ReadSpriteHeader(picture, compact)) {
        e["width"] = h->width;
        e["height"] = h->height;
        if (!compact) {
          e["xOffset"] = h->xOffset;
          e["yOffset"] = h->yOffset;
        }
        e["marker"] = h->marker;
      } else {
        e["truncated"] = true;
      }
    }
    entries.push_back(std::move(e));
  }
  j["entries"] = std::move(entries);
  // Only sets named as battle sets get warnings, and these compare the table and data sizes
  // against the battle's limits.
  if (const auto battle = BattleSetOfFile(name)) {
    const auto warnings = BattleSetLimitWarnings(*battle, set.table.size(), set.data.size());
    if (!warnings.empty()) j["warnings"] = warnings;
  }
  return j;
}

nlohmann::ordered_json DumpAnimationList(ByteSpan bytes, u32 lines) {
  nlohmann::ordered_json j;
  j["lines"] = lines;
  // Exactly `lines` values are parsed, the count the caller gives in the options.
  j["values"] = ParseAnimationList(bytes, lines);
  // The file's own text, for a pack to give back, when the values alone
  // would not (comments, blanks, other line ends, missing lines).
  const std::vector<u8> values = j["values"];
  const std::string canonical = content::EncodeAnimationList(values);
  if (!std::equal(bytes.begin(), bytes.end(), canonical.begin(), canonical.end())) j["textBytes"] = HexOf(bytes);
  return j;
}

// A character's animation list (Chr\aniNNNNN) as the character loader reads
// it, with the six action frame counts its first values give.
nlohmann::ordered_json DumpCharacterAnimation(ByteSpan bytes) {
  const std::vector<u8> values = ParseCharacterAnimation(bytes);
  nlohmann::ordered_json j;
  j["values"] = values;
  const char* names[] = {"block", "stand", "walk", "run", "action3", "action4"};
  nlohmann::ordered_json frames;
  // When there are fewer than six values, the missing frame counts show as 0.
  for (std::size_t k = 0; k < 6; ++k) frames[names[k]] = k < values.size() ? values[k] : 0;
  j["actionFrames"] = std::move(frames);
  return j;
}

nlohmann::ordered_json DumpBackgroundList(ByteSpan bytes) {
  nlohmann::ordered_json records = nlohmann::ordered_json::array();
  const std::size_t n = bytes.size() / kBackgroundRecordBytes;
  // Byte 0 of each record is the background number, and its map numbers are u32 values from byte
  // 4. A map value of 0xFFFFFFFF is left out, and a partial record at the end shows only as
  // trailingBytes.
  for (std::size_t r = 0; r < n; ++r) {
    const u8* rec = bytes.data() + r * kBackgroundRecordBytes;
    std::vector<u32> maps;
    for (u32 i = 0; i < kBackgroundMapsPerRecord; ++i)
      if (const u32 m = LoadU32(rec + 4 + 4 * i); m != 0xFFFFFFFFu) maps.push_back(m);
    records.push_back({{"background", rec[0]}, {"maps", maps}});
  }
  nlohmann::ordered_json j;
  j["records"] = std::move(records);
  j["trailingBytes"] = bytes.size() % kBackgroundRecordBytes;
  // bytesPastTheLimit is added only when the file is longer than kBackgroundListLimit.
  if (bytes.size() > kBackgroundListLimit) j["bytesPastTheLimit"] = bytes.size() - kBackgroundListLimit;
  return j;
}

nlohmann::ordered_json DumpPortraitList(ByteSpan bytes) {
  nlohmann::ordered_json records = nlohmann::ordered_json::array();
  const std::size_t n = bytes.size() / kPortraitRecordBytes;
  // At most kPortraitRecords records are listed. Records past that limit are dropped silently;
  // trailingBytes counts only a partial last record.
  for (std::size_t r = 0; r < n && r < kPortraitRecords; ++r) {
    const u8* rec = bytes.data() + r * kPortraitRecordBytes;
    std::vector<u8> sets;
    // Bytes 1 onward of each record are sprite sets, and kNoSpriteSet bytes are skipped.
    for (std::size_t i = 1; i < kPortraitRecordBytes; ++i)
      if (rec[i] != kNoSpriteSet) sets.push_back(rec[i]);
    records.push_back({{"portrait", rec[0]}, {"sets", sets}});
  }
  nlohmann::ordered_json j;
  j["records"] = std::move(records);
  j["trailingBytes"] = bytes.size() % kPortraitRecordBytes;
  return j;
}

nlohmann::ordered_json DumpPoseInfo(ByteSpan bytes, std::optional<u32> pose) {
  nlohmann::ordered_json j = PoseInfoFields(bytes);
  const std::array<u8, 4> hits = j["hitFrames"];
  u32 x = 0, y = 0;
  // A field that cannot be read because the file is short stays 0; missingBytes then tells how
  // many of the 12 bytes are absent.
  ReadU32(bytes, 4, x);
  ReadU32(bytes, 8, y);
  j["stored"] = {{"hitX", x}, {"hitY", y}};
  if (bytes.size() < 12) j["missingBytes"] = 12 - bytes.size();
  nlohmann::ordered_json warnings = nlohmann::ordered_json::array();
  // The warning is given only when the pose number is 2 through 6 and all four hit frames are
  // zero.
  if (pose && *pose >= 2 && *pose <= 6 && std::all_of(hits.begin(), hits.end(), [](u8 h) { return h == 0; }))
    warnings.push_back("attack pose " + std::to_string(*pose) + " has no hit frames: its attacks never strike");
  if (!warnings.empty()) j["warnings"] = std::move(warnings);
  return j;
}

}  // namespace

// The first four bytes are the hit frames, and any that lie past the end of a short file stay 0.
// The two u32 values at bytes 4 and 8 are passed through HitPointShift to give the hit point.
nlohmann::ordered_json PoseInfoFields(ByteSpan z) {
  std::array<u8, 4> hits{};
  for (std::size_t i = 0; i < 4 && i < z.size(); ++i) hits[i] = z[i];
  u32 x = 0, y = 0;
  ReadU32(z, 4, x);
  ReadU32(z, 8, y);
  nlohmann::ordered_json j;
  j["hitFrames"] = hits;
  j["hitPoint"] = {HitPointShift(x), HitPointShift(y)};
  return j;
}

std::optional<u32> PoseOfFileName(std::string_view path) {
  // E or P, three digits, '_', two digits, then nothing, "t" or "z".
  const std::string name = Lower(std::filesystem::path(path).filename().string());
  // The name must be 7 or 8 characters after lowering. "E012_05z" becomes "e012_05z", for example,
  // and it passes every check below.
  if (name.size() < 7 || name.size() > 8 || (name[0] != 'e' && name[0] != 'p') || name[4] != '_') return std::nullopt;
  const auto digits = [&](std::size_t from, std::size_t n) {
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(from), name.begin() + static_cast<std::ptrdiff_t>(from + n),
                       [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!digits(1, 3) || !digits(5, 2)) return std::nullopt;
  if (name.size() == 8 && name[7] != 't' && name[7] != 'z') return std::nullopt;
  // Returns the two digits after the underscore, so "e012_05z" gives pose 5 and "p123_10" gives
  // 10.
  return static_cast<u32>((name[5] - '0') * 10 + (name[6] - '0'));
}

std::optional<DumpKind> DumpKindByName(std::string_view name) {
  // Matching ignores case, and some kinds have more than one name: "lang" and "str", or "sound",
  // "pak", "trk" and "wav".
  const std::string n = Lower(name);
  if (n == "mi") return DumpKind::MapHeader;
  if (n == "ani") return DumpKind::TileAnims;
  if (n == "map") return DumpKind::MapCells;
  if (n == "imageset") return DumpKind::ImageSet;
  if (n == "ani-list") return DumpKind::AnimationList;
  if (n == "dbc") return DumpKind::People;
  if (n == "dbo") return DumpKind::Objects;
  if (n == "dbk") return DumpKind::Moves;
  if (n == "chr-ani") return DumpKind::CharacterAnimation;
  if (n == "indexed") return DumpKind::IndexedFile;
  if (n == "lzo") return DumpKind::LzoFile;
  if (n == "icons") return DumpKind::IconTable;
  if (n == "ui-bitmap") return DumpKind::UiBitmap;
  if (n == "ui-run-bitmap") return DumpKind::UiRunBitmap;
  if (n == "f0") return DumpKind::FontF0;
  if (n == "f1") return DumpKind::FontF1;
  if (n == "lang" || n == "str") return DumpKind::LangStr;
  if (n == "sty") return DumpKind::MapPeople;
  if (n == "tlk") return DumpKind::Talk;
  if (n == "stage-names") return DumpKind::StageNames;
  if (n == "tga") return DumpKind::Tga;
  if (n == "evn") return DumpKind::MapEvents;
  if (n == "picture-list") return DumpKind::PictureList;
  if (n == "story-picture") return DumpKind::StoryPicture;
  if (n == "background-list") return DumpKind::BackgroundList;
  if (n == "portrait-list") return DumpKind::PortraitList;
  if (n == "pose-info") return DumpKind::PoseInfo;
  if (n == "cfont") return DumpKind::BattleFont;
  if (n == "pose") return DumpKind::Pose;
  if (n == "mzp") return DumpKind::CompactSprite;
  if (n == "sprite") return DumpKind::Sprite;
  if (n == "save") return DumpKind::Save;
  if (n == "slot-list") return DumpKind::SlotList;
  if (n == "sound" || n == "pak" || n == "trk" || n == "wav") return DumpKind::Sound;
  if (n == "button-pictures") return DumpKind::ButtonPictures;
  if (n == "button-ani") return DumpKind::ButtonAnimation;
  return std::nullopt;
}

std::optional<DumpKind> DumpKindOfFile(std::string_view path) {
  // A map's event file has no extension: Evn and five digits.
  const std::string name = Lower(std::filesystem::path(path).filename().string());
  if (name.size() == 8 && name.starts_with("evn") &&
      std::all_of(name.begin() + 3, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return DumpKind::MapEvents;
  // The story's picture list and pictures: L1 and MP with three digits.
  if (name == "l1") return DumpKind::PictureList;
  // The saved games: Recd\vol.sN and Recd\Files.idx.
  if (IsSaveFileName(name)) return DumpKind::Save;
  if (IsSlotListName(name)) return DumpKind::SlotList;
  if (name == "aaaa") return DumpKind::BackgroundList;
  // The small buttons' files: ui\btdNNNNN and ui\aniNNNNN.
  if (IsButtonPicturesName(path)) return DumpKind::ButtonPictures;
  if (IsButtonAnimationName(path)) return DumpKind::ButtonAnimation;
  if (name == "plist") return DumpKind::PortraitList;
  // A pose's "z" info file is caught here, before the battle picture kinds are tried.
  if (name.size() == 8 && name.back() == 'z' && PoseOfFileName(name)) return DumpKind::PoseInfo;
  if (const auto battle = BattlePictureKindOfFile(path)) {
    switch (*battle) {
      case BattlePictureKind::Cfont: return DumpKind::BattleFont;
      case BattlePictureKind::Pose: return DumpKind::Pose;
      case BattlePictureKind::Mzp: return DumpKind::CompactSprite;
      case BattlePictureKind::Sprite: return DumpKind::Sprite;
    }
  }
  if (BattleSetOfFile(std::string(path))) return DumpKind::ImageSet;
  if (name.size() == 5 && name.starts_with("mp") &&
      std::all_of(name.begin() + 2, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return DumpKind::StoryPicture;
  const std::string ext = std::filesystem::path(path).extension().string();
  // A name with no extension, or one that ends in just ".", gives no kind.
  if (ext.size() < 2) return std::nullopt;
  if (Lower(ext) == ".rle") return DumpKind::UiRunBitmap;
  // stagename.lst is matched on its whole name before the extension lookup, because ".lst" is not
  // one of the kind names.
  if (Lower(std::filesystem::path(path).filename().string()) == "stagename.lst") return DumpKind::StageNames;
  const auto kind = DumpKindByName(std::string_view(ext).substr(1));
  // These kinds are dumped only when the user names them, never from an extension alone. An image
  // set found this way would lack its table, and an animation list would lack its line count. A
  // ".sound" file is refused, while ".pak", ".trk" and ".wav" still count as sounds.
  if (kind == DumpKind::ImageSet || kind == DumpKind::AnimationList || kind == DumpKind::CharacterAnimation ||
      kind == DumpKind::MapPeople || kind == DumpKind::Talk || kind == DumpKind::ButtonPictures ||
      kind == DumpKind::ButtonAnimation || (kind == DumpKind::Sound && Lower(ext) == ".sound"))
    return std::nullopt;
  return kind;
}

const char* DumpKindName(DumpKind kind) {
  // Returns the first name that DumpKindByName accepts for each kind, so LangStr gives "lang" and
  // Sound gives "sound".
  switch (kind) {
    case DumpKind::MapHeader: return "mi";
    case DumpKind::TileAnims: return "ani";
    case DumpKind::MapCells: return "map";
    case DumpKind::ImageSet: return "imageset";
    case DumpKind::AnimationList: return "ani-list";
    case DumpKind::People: return "dbc";
    case DumpKind::Objects: return "dbo";
    case DumpKind::Moves: return "dbk";
    case DumpKind::CharacterAnimation: return "chr-ani";
    case DumpKind::IndexedFile: return "indexed";
    case DumpKind::LzoFile: return "lzo";
    case DumpKind::IconTable: return "icons";
    case DumpKind::UiBitmap: return "ui-bitmap";
    case DumpKind::UiRunBitmap: return "ui-run-bitmap";
    case DumpKind::FontF0: return "f0";
    case DumpKind::FontF1: return "f1";
    case DumpKind::LangStr: return "lang";
    case DumpKind::MapPeople: return "sty";
    case DumpKind::Talk: return "tlk";
    case DumpKind::StageNames: return "stage-names";
    case DumpKind::Tga: return "tga";
    case DumpKind::MapEvents: return "evn";
    case DumpKind::PictureList: return "picture-list";
    case DumpKind::StoryPicture: return "story-picture";
    case DumpKind::BackgroundList: return "background-list";
    case DumpKind::PortraitList: return "portrait-list";
    case DumpKind::PoseInfo: return "pose-info";
    case DumpKind::BattleFont: return "cfont";
    case DumpKind::Pose: return "pose";
    case DumpKind::CompactSprite: return "mzp";
    case DumpKind::Sprite: return "sprite";
    case DumpKind::Save: return "save";
    case DumpKind::SlotList: return "slot-list";
    case DumpKind::Sound: return "sound";
    case DumpKind::ButtonPictures: return "button-pictures";
    case DumpKind::ButtonAnimation: return "button-ani";
  }
  // Reached only for a value outside the enum.
  return "";
}

nlohmann::ordered_json DumpFile(DumpKind kind, ByteSpan bytes, std::string& error, const DumpOptions& options) {
  // The error is cleared first, so after the call a non-empty error means this dump failed.
  error.clear();
  switch (kind) {
    case DumpKind::MapHeader: return DumpHeader(bytes, error);
    case DumpKind::TileAnims: return DumpAnims(bytes);
    case DumpKind::MapCells: return DumpCells(bytes, error);
    case DumpKind::ImageSet:
      return DumpImageSet(bytes, options.table, options.compact, options.compactEntries, options.name, error);
    case DumpKind::AnimationList: return DumpAnimationList(bytes, options.lines);
    case DumpKind::People: return DumpTable(TableKind::People, bytes, error);
    case DumpKind::Objects: return DumpTable(TableKind::Objects, bytes, error);
    case DumpKind::Moves: return DumpTable(TableKind::Moves, bytes, error);
    case DumpKind::CharacterAnimation: return DumpCharacterAnimation(bytes);
    case DumpKind::IndexedFile: return DumpIndexedFile(bytes);
    case DumpKind::LzoFile: return DumpLzoFile(bytes);
    case DumpKind::IconTable: return DumpIconTable(bytes, error);
    case DumpKind::UiBitmap: return DumpUiBitmap(bytes, error);
    case DumpKind::UiRunBitmap: return DumpUiRunBitmap(bytes, error);
    case DumpKind::FontF0:
    case DumpKind::FontF1:
      // Font files do not hold their glyph size, so a font can be dumped only when the caller
      // gives one.
      if (!options.glyphSize) {
        error = "a font file does not hold its glyph size: give it with --size WxH";
        return {};
      }
      // F0 is passed 1 and F1 is passed 4, together with the glyph size and the range of glyphs to
      // dump.
      return DumpFont(kind == DumpKind::FontF0 ? 1 : 4, bytes, {options.glyphSize->first, options.glyphSize->second},
                      {options.glyphRange.first, options.glyphRange.second});
    case DumpKind::LangStr: return DumpLangStr(bytes);
    case DumpKind::MapPeople: return DumpPeopleFile(bytes);
    case DumpKind::Talk: return DumpTalkFile(bytes);
    case DumpKind::StageNames: return DumpStageNames(bytes);
    case DumpKind::Tga: return DumpTga(bytes, error);
    case DumpKind::MapEvents: return DumpEventFile(bytes);
    case DumpKind::Save: return DumpSaveFile(bytes, error);
    case DumpKind::SlotList: return DumpSlotList(bytes);
    case DumpKind::PictureList: return DumpPictureList(bytes);
    case DumpKind::StoryPicture: return DumpStoryPicture(bytes, error);
    case DumpKind::BackgroundList: return DumpBackgroundList(bytes);
    case DumpKind::PortraitList: return DumpPortraitList(bytes);
    case DumpKind::PoseInfo: return DumpPoseInfo(bytes, options.pose);
    case DumpKind::BattleFont: return DumpBattleFont(bytes, options.battleGlyphs, error);
    case DumpKind::Pose:
      // A pose's frames are listed in its "t" table, so a pose cannot be dumped without one.
      if (!options.table) {
        error = "a pose's frames are listed in its \"t\" table: give it with --table";
        return {};
      }
      return DumpPose(bytes, *options.table, options.info, error);
    case DumpKind::CompactSprite: return DumpLooseSprite(bytes, true, options.name, error);
    case DumpKind::Sprite: return DumpLooseSprite(bytes, false, options.name, error);
    case DumpKind::Sound: return DumpSoundFile(bytes, error);
    // Button pictures are dumped as a single-file image set with no table and no compact entries.
    case DumpKind::ButtonPictures: return DumpImageSet(bytes, std::nullopt, false, 0, options.name, error);
    case DumpKind::ButtonAnimation: return DumpButtonAnimation(bytes);
  }
  // Reached only for a kind outside the enum, and it returns empty JSON without setting an error.
  return {};
}

}  // namespace velqara::tool
