/*
 * Converts saved games and the save-slot list between their file bytes and JSON in both
 * directions, and runs `pack save` and `pack slot-list`. A save dump comes from the engine's save
 * parser, with each member's profile shown as a table person record. Packing starts from a default
 * SaveData and overwrites only the keys the JSON holds, each checked through Fields. SerializeSave
 * then writes the result. A slot-list line whose text would not give its bytes back also keeps
 * those bytes as hex, so packing an unchanged dump rebuilds the file.
 */
#include "velqara-tool/save_json.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>

#include "content/big5.h"
#include "content/files.h"
#include "content/save_files.h"
#include "velqara-tool/exit_status.h"
#include "velqara-tool/json_bytes.h"
#include "velqara-tool/tables_json.h"
#include "world/save_game.h"

namespace velqara::tool {
namespace {

using content::Bytes;

// The names are the JSON keys of the save's settings array, in order; dump and pack both index
// this list by the array's position.
const char* const kSettingNames[] = {"musicLevel", "effectLevel", "textSpeed", "walkingSpeed", "battleSpeed"};

// Each byte goes through unsigned char, so bytes above 127 do not reach tolower as negative
// values.
std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// How many of the first n entries to keep: up to the last one not empty.
template <typename Empty>
std::size_t UsedLength(std::size_t n, Empty empty) {
  while (n > 0 && empty(n - 1)) --n;
  // Only trailing empties are cut: skills 5, 0, 7, 0, 0 give 3, keeping the inner 0.
  return n;
}

// Checked reads of a dump's fields, each naming what is wrong.
struct Fields {
  // All three members refer to the caller's JSON and error string, so a Fields value must not
  // outlive them.
  const nlohmann::json& j;
  std::string& error;
  std::string where;

  bool Fail(const std::string& what) {
    error = where + what;
    return false;
  }
  template <typename T>
  bool Number(const char* key, T& out) {
    // The type's own maximum is the limit, so a u8 field refuses 256; on failure the error
    // NumberField wrote gets `where` put in front of it.
    const auto v = NumberField(j, key, std::numeric_limits<T>::max(), out, error);
    if (!v) return Fail(error);
    out = static_cast<T>(*v);
    return true;
  }
  // A list of at most N whole numbers up to `max`; the rest stay 0.
  template <typename T, std::size_t N>
  bool List(const char* key, std::array<T, N>& out, bool exact = false) {
    // A missing key leaves `out` as it was.
    if (!j.contains(key)) return true;
    const nlohmann::json& v = j[key];
    if (!v.is_array() || v.size() > N || (exact && v.size() != N))
      return Fail(std::string("\"") + key + "\" must be a list of " + (exact ? "" : "at most ") + std::to_string(N) + " numbers");
    for (std::size_t k = 0; k < v.size(); ++k) {
      if (!v[k].is_number_unsigned() || v[k].get<u64>() > std::numeric_limits<T>::max())
        return Fail(std::string("\"") + key + "\" must hold whole numbers from 0 to " + std::to_string(std::numeric_limits<T>::max()));
      out[k] = static_cast<T>(v[k].get<u64>());
    }
    return true;
  }
};

nlohmann::ordered_json DumpMember(const SavedMember& m, std::size_t slot) {
  nlohmann::ordered_json j;
  j["slot"] = slot;
  j["profile"] = DumpPersonRecord(ByteSpan(m.profile.data(), m.profile.size()));
  const std::size_t moves = UsedLength(m.skills.size(), [&](std::size_t k) { return m.skills[k] == 0; });
  j["skills"] = std::vector<u16>(m.skills.begin(), m.skills.begin() + static_cast<std::ptrdiff_t>(moves));
  const std::size_t items = UsedLength(m.itemIds.size(), [&](std::size_t k) { return m.itemIds[k] == 0 && m.itemCounts[k] == 0; });
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (std::size_t k = 0; k < items; ++k) list.push_back({{"id", m.itemIds[k]}, {"count", m.itemCounts[k]}});
  j["items"] = std::move(list);
  j["reserved0"] = m.reserved0;
  j["equipment"] = m.equipment;
  j["purse"] = m.purse;
  j["recordTag"] = m.recordTag;
  j["cellX"] = m.cellX;
  j["cellY"] = m.cellY;
  j["reserved2"] = m.reserved2;
  j["itemKinds"] = m.itemKinds;
  j["reserved3"] = m.reserved3;
  return j;
}

bool PackMember(const nlohmann::json& j, SavedMember& m, std::string& error, const std::string& where) {
  if (!j.is_object()) {
    error = where + "must be an object";
    return false;
  }
  Fields f{j, error, where};
  if (j.contains("profile")) {
    std::string problem;
    if (!PackPersonRecord(j["profile"], std::span<u8>(m.profile), problem)) return f.Fail("profile: " + problem);
  }
  // Equipment must list every slot; skills may be shorter, leaving the later slots untouched.
  if (!f.List("skills", m.skills) || !f.List("equipment", m.equipment, true)) return false;
  if (j.contains("items")) {
    const nlohmann::json& items = j["items"];
    if (!items.is_array() || items.size() > m.itemIds.size()) return f.Fail("\"items\" must be a list of at most 56 {id, count}");
    // Items past the list keep whatever the member already held.
    for (std::size_t k = 0; k < items.size(); ++k) {
      Fields item{items[k], error, where + "item " + std::to_string(k) + ": "};
      if (!items[k].is_object()) return item.Fail("must be an object {id, count}");
      if (!item.Number("id", m.itemIds[k]) || !item.Number("count", m.itemCounts[k])) return false;
    }
  }
  // The chain stops at the first field that fails, so only its error is reported.
  return f.Number("reserved0", m.reserved0) && f.Number("purse", m.purse) && f.Number("recordTag", m.recordTag) &&
         f.Number("cellX", m.cellX) && f.Number("cellY", m.cellY) && f.Number("reserved2", m.reserved2) &&
         f.Number("itemKinds", m.itemKinds) && f.Number("reserved3", m.reserved3);
}

}  // namespace

nlohmann::ordered_json DumpSaveFile(ByteSpan bytes, std::string& error) {
  // A save of the wrong size has no dump at all; one of the right size is dumped even when the
  // engine would refuse to load it, which "loadable" reports.
  const auto save = ParseSave(bytes);
  if (!save) {
    error = "a save file holds " + std::to_string(kSaveFileBytes) + " bytes; this one has " + std::to_string(bytes.size());
    return {};
  }
  nlohmann::ordered_json j;
  j["loadable"] = SaveBytesValid(bytes);
  j["map"] = save->map;
  j["leaderCellX"] = save->leaderCellX;
  j["leaderCellY"] = save->leaderCellY;
  j["moveMode"] = save->moveMode;
  j["companionSlot"] = save->companionSlot;
  j["partyShapes"] = save->partyShapes;
  std::vector<u32> set;
  nlohmann::ordered_json others = nlohmann::ordered_json::array();
  // A flag of 1 goes in the plain list and any other non-zero value goes in "flagValues": flag 12
  // at 1 and flag 40 at 3 give storyFlags [12] and flagValues [{flag 40, value 3}].
  for (u32 n = 0; n < save->storyFlags.size(); ++n) {
    const u8 v = save->storyFlags[n];
    if (v == 1) set.push_back(n);
    else if (v != 0) others.push_back({{"flag", n}, {"value", v}});
  }
  j["storyFlags"] = set;
  if (!others.empty()) j["flagValues"] = std::move(others);
  nlohmann::ordered_json members = nlohmann::ordered_json::array();
  for (std::size_t k = 0; k < save->members.size(); ++k) members.push_back(DumpMember(save->members[k], k));
  j["members"] = std::move(members);
  nlohmann::ordered_json settings;
  for (std::size_t k = 0; k < save->settings.size(); ++k) settings[kSettingNames[k]] = save->settings[k];
  j["settings"] = std::move(settings);
  return j;
}

std::optional<Bytes> PackSaveFile(const nlohmann::json& dump, std::string& error) {
  if (!dump.is_object()) {
    error = "the JSON must be a save file's dump, an object";
    return std::nullopt;
  }
  // Fields missing from the JSON keep this default's values.
  SaveData s;
  Fields f{dump, error, ""};
  if (!f.Number("map", s.map) || !f.Number("leaderCellX", s.leaderCellX) || !f.Number("leaderCellY", s.leaderCellY) ||
      !f.Number("moveMode", s.moveMode) || !f.List("partyShapes", s.partyShapes, true))
    return std::nullopt;
  if (dump.contains("companionSlot")) {
    const nlohmann::json& v = dump["companionSlot"];
    // The range check runs before the narrowing cast, so an out-of-range slot cannot wrap into a
    // valid one.
    if (!v.is_number_integer() || v.get<i64>() < INT32_MIN || v.get<i64>() > INT32_MAX) {
      error = "\"companionSlot\" must be a whole number (-1: no companion)";
      return std::nullopt;
    }
    s.companionSlot = static_cast<i32>(v.get<i64>());
  }
  if (dump.contains("storyFlags")) {
    const nlohmann::json& flags = dump["storyFlags"];
    if (!flags.is_array()) {
      error = "\"storyFlags\" must be a list of flag numbers";
      return std::nullopt;
    }
    for (const nlohmann::json& n : flags) {
      if (!n.is_number_unsigned() || n.get<u64>() >= s.storyFlags.size()) {
        error = "\"storyFlags\" must hold flag numbers from 0 to " + std::to_string(s.storyFlags.size() - 1);
        return std::nullopt;
      }
      s.storyFlags[n.get<u64>()] = 1;
    }
  }
  // These are read after "storyFlags", so a flag in both lists ends with the value given here.
  if (dump.contains("flagValues")) {
    const nlohmann::json& values = dump["flagValues"];
    if (!values.is_array()) {
      error = "\"flagValues\" must be a list of {flag, value}";
      return std::nullopt;
    }
    for (const nlohmann::json& v : values) {
      u16 flag = 0;
      u8 value = 0;
      Fields e{v, error, "flagValues: "};
      if (!v.is_object()) {
        error = "\"flagValues\" must hold objects {flag, value}";
        return std::nullopt;
      }
      if (!e.Number("flag", flag) || !e.Number("value", value)) return std::nullopt;
      if (flag >= s.storyFlags.size()) {
        error = "flagValues: \"flag\" must be a flag number from 0 to " + std::to_string(s.storyFlags.size() - 1);
        return std::nullopt;
      }
      s.storyFlags[flag] = value;
    }
  }
  if (dump.contains("members")) {
    const nlohmann::json& members = dump["members"];
    if (!members.is_array() || members.size() > s.members.size()) {
      error = "\"members\" must be a list of at most five party records";
      return std::nullopt;
    }
    for (std::size_t k = 0; k < members.size(); ++k) {
      const std::string where = "member " + std::to_string(k) + ": ";
      // Slot is checked only when present; a member without one is placed by its position.
      if (members[k].is_object() && members[k].contains("slot") && members[k]["slot"] != k) {
        error = where + "\"slot\" must be its place in the list";
        return std::nullopt;
      }
      if (!PackMember(members[k], s.members[k], error, where)) return std::nullopt;
    }
  }
  if (dump.contains("settings")) {
    const nlohmann::json& settings = dump["settings"];
    if (!settings.is_object()) {
      error = "\"settings\" must be an object";
      return std::nullopt;
    }
    Fields g{settings, error, "settings: "};
    for (std::size_t k = 0; k < s.settings.size(); ++k)
      if (!g.Number(kSettingNames[k], s.settings[k])) return std::nullopt;
  }
  // SerializeSave writes every field, so the output is always a whole save however little the JSON
  // gave.
  return SerializeSave(s);
}

nlohmann::ordered_json DumpSlotList(ByteSpan bytes) {
  constexpr std::size_t kLine = content::kSlotLineBytes, kLines = content::kSlotListLines;
  nlohmann::ordered_json j;
  j["size"] = bytes.size();
  nlohmann::ordered_json lines = nlohmann::ordered_json::array();
  // Only whole lines, up to the fixed count, are read as lines; what is left is kept as hex below.
  const std::size_t whole = std::min(kLines, bytes.size() / kLine);
  for (std::size_t k = 0; k < whole; ++k) {
    const ByteSpan line = bytes.subspan(k * kLine, kLine);
    std::size_t n = 0;
    while (n < kLine && line[n] != 0) ++n;
    const std::string_view text(reinterpret_cast<const char*>(line.data()), n);
    const auto utf8 = content::Big5ToUtf8(text);
    nlohmann::ordered_json e;
    e["slot"] = k;
    e["text"] = utf8 ? *utf8 : content::Big5ToUtf8Lossy(text);
    // The text gives the line back when it converts, ends before the
    // line's last byte and only zeros follow it.
    bool clean = utf8 && n < kLine && content::Utf8ToBig5(*utf8) == std::string(text);
    // The line is clean only if the text converts, round-trips to the same Big5, stops before the
    // last byte and has nothing but zeros after it; otherwise the raw bytes are kept too, and
    // packing prefers them.
    for (std::size_t i = n; i < kLine && clean; ++i) clean = line[i] == 0;
    if (!clean) e["bytes"] = HexOf(line);
    lines.push_back(std::move(e));
  }
  j["lines"] = std::move(lines);
  const std::size_t read = whole * kLine;
  // For example, two and a half lines give two entries and the half line as "partial"; bytes past
  // a full list go in "trailing" instead.
  if (whole < kLines && read < bytes.size()) j["partial"] = HexOf(bytes.subspan(read));
  if (bytes.size() > kLines * kLine) j["trailing"] = HexOf(bytes.subspan(kLines * kLine));
  return j;
}

std::optional<Bytes> PackSlotList(const nlohmann::json& dump, std::string& error) {
  constexpr std::size_t kLine = content::kSlotLineBytes, kLines = content::kSlotListLines;
  // At most the fixed number of lines is accepted; fewer lines make a shorter file.
  if (!dump.is_object() || !dump.contains("lines") || !dump["lines"].is_array() || dump["lines"].size() > kLines) {
    error = "the JSON must be a slot list's dump, an object with \"lines\" (at most ten)";
    return std::nullopt;
  }
  const nlohmann::json& lines = dump["lines"];
  Bytes out;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const nlohmann::json& e = lines[k];
    const std::string where = "line " + std::to_string(k) + ": ";
    if (!e.is_object()) {
      error = where + "must be an object";
      return std::nullopt;
    }
    if (e.contains("slot") && e["slot"] != k) {
      error = where + "\"slot\" must be its place in the list";
      return std::nullopt;
    }
    // Raw bytes win over text, so a line that would not round-trip still packs to its original
    // bytes.
    if (e.contains("bytes")) {
      const auto raw = HexField(e, "bytes", error);
      if (!raw || raw->size() != kLine) {
        error = where + "\"bytes\" must be " + std::to_string(kLine) + " bytes as hex";
        return std::nullopt;
      }
      out.insert(out.end(), raw->begin(), raw->end());
      continue;
    }
    // A line without a string text packs as an empty line.
    const auto big5 = e.contains("text") && e["text"].is_string() ? content::Utf8ToBig5(e["text"].get<std::string>())
                                                                   : std::optional<std::string>(std::string());
    if (!big5) {
      error = where + "\"text\" has no Big5 form";
      return std::nullopt;
    }
    // EncodeSlotLine reports a text that will not fit by throwing invalid_argument, and that
    // message becomes the error.
    try {
      const Bytes line = content::EncodeSlotLine(*big5);
      out.insert(out.end(), line.begin(), line.end());
    } catch (const std::invalid_argument& x) {
      error = where + x.what();
      return std::nullopt;
    }
  }
  // Trailing is read only after partial reads, so a bad partial field is the error reported.
  const auto partial = HexField(dump, "partial", error);
  const auto trailing = partial ? HexField(dump, "trailing", error) : std::nullopt;
  if (!partial || !trailing) return std::nullopt;
  // Partial must be shorter than a line and only follows fewer than the full number of lines;
  // trailing only follows a full list, so a packed file never has both.
  if (!partial->empty() && (lines.size() == kLines || partial->size() >= kLine)) {
    error = "\"partial\" is the part of a last line, shorter than a line, after fewer than ten";
    return std::nullopt;
  }
  if (!trailing->empty() && lines.size() != kLines) {
    error = "\"trailing\" follows ten whole lines";
    return std::nullopt;
  }
  // Lines, then partial, then trailing, the order in which the dump read them.
  out.insert(out.end(), partial->begin(), partial->end());
  out.insert(out.end(), trailing->begin(), trailing->end());
  return out;
}

bool IsSaveFileName(std::string_view path) {
  // The match ignores case and requires at least one character after "vol.s", all of them digits:
  // "VOL.S3" matches, while "vol.s" and "vol.s1a" do not.
  const std::string name = Lower(std::filesystem::path(path).filename().string());
  return name.size() > 5 && name.compare(0, 5, "vol.s") == 0 &&
         std::all_of(name.begin() + 5, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsSlotListName(std::string_view path) { return Lower(std::filesystem::path(path).filename().string()) == "files.idx"; }

bool IsSavePackKind(std::string_view kind) { return kind == "save" || kind == "slot-list"; }

const char* const kPackSaveUsage =
    "Usage: velqara-tool pack save IN.json OUT\n"
    "       velqara-tool pack slot-list IN.json OUT\n"
    "\n"
    "Writes a saved game (Recd\\vol.sN, 11013 bytes) or the save-slot list\n"
    "(Recd\\Files.idx, ten lines of 36 bytes) that IN.json, a dump of one\n"
    "(`velqara-tool dump FILE`, edited or not), describes. In a save,\n"
    "\"storyFlags\" lists the flags that are set, each member's \"items\" its\n"
    "objects {id, count} in list order, \"skills\" its moves; fields left out\n"
    "are 0, except moveMode (1, walking) and companionSlot (-1, none). In the\n"
    "slot list each line's \"text\" is UTF-8 and must fit 35 Big5 bytes. A dump\n"
    "packed unchanged gives the file's bytes back.\n";

int PackSaveCommand(const std::vector<std::string>& args) {
  for (const auto& a : args)
    if (a == "--help" || a == "-h") {
      std::fputs(kPackSaveUsage, stdout);
      return kOk;
    }
  // The arguments are the kind, the JSON path and the output path, in that order.
  if (args.size() != 3 || !IsSavePackKind(args[0])) return Fail(kBadArguments, "pack save|slot-list takes IN.json OUT");
  std::ifstream in(args[1], std::ios::binary);
  if (!in) return Fail(kBadArguments, "pack: cannot read " + args[1]);
  // Parsing with exceptions off turns bad JSON into a discarded value instead of a throw.
  const nlohmann::json dump = nlohmann::json::parse(in, nullptr, false);
  if (dump.is_discarded()) return Fail(kFailed, "pack: " + args[1] + " is not JSON");
  std::string error;
  const std::optional<Bytes> bytes = args[0] == "save" ? PackSaveFile(dump, error) : PackSlotList(dump, error);
  if (!bytes) return Fail(kFailed, "pack: " + args[1] + ": " + error);
  // A failed write is caught and reported with the failed status, like a dump that would not pack.
  try {
    content::WriteFileBytes(args[2], *bytes);
  } catch (const std::exception& e) {
    return Fail(kFailed, std::string("pack: ") + e.what());
  }
  return kOk;
}

}  // namespace velqara::tool
