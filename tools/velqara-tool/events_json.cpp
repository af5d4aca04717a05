/*
 * Turns a map's event file into JSON and back. DumpEventFile cuts the bytes into whole records,
 * decodes each with content::DecodeEventRecord, and writes its type, a readable kind, the four
 * flag lists, the parameters its type uses and any nonzero spare bytes. PackEventFile checks such
 * a JSON entry by entry, rebuilds the records, encodes them with content::EncodeEventFile and
 * appends the "trailing" bytes. Both directions share kFlagLists and FlagList, so each flag key
 * meets the same record field, and both ask EventParamLayout how many parameters a type has.
 * PackEventCommand is the command-line step that reads IN.json and writes OUT.
 */
#include "velqara-tool/events_json.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "content/event_files.h"
#include "velqara-tool/exit_status.h"
#include "velqara-tool/json_bytes.h"
#include "world/map_events.h"

namespace velqara::tool {
namespace {

using content::Bytes;

// Gives the dump's "kind" text, with one entry per type in type order, so types 0 to 18 have a
// name and any larger type, such as 19 or 255, gets "none". The text is only for reading: pack
// goes by "type" and never reads "kind".
const char* KindName(u8 type) {
  static const char* const names[] = {
      "map exit",   "tile change", "show person", "hide person", "talk point", "receive",   "item-use point",
      "script",     "shop",        "flags",       "collision",   "join party", "leave party", "flags (automatic)",
      "learn move", "flags (automatic)", "flags (automatic, holds messages)", "flags (automatic)", "flags and message"};
  return type < std::size(names) ? names[type] : "none";
}

// The JSON keys of the four flag lists, in the order that FlagList numbers them, so that dump and
// pack pair each key with the same field.
const char* const kFlagLists[] = {"needSet", "setOnFire", "needClear", "clearOnFire"};

// Maps k = 0..3 to the list that kFlagLists[k] names, and any other k falls to clearOnFire. It
// returns a reference so that pack can fill the record's own list in place.
std::array<u32, 4>& FlagList(MapEvent& e, int k) {
  switch (k) {
    case 0: return e.needSet;
    case 1: return e.setOnFire;
    case 2: return e.needClear;
    default: return e.clearOnFire;
  }
}

// A JSON value as a u32; none for anything else.
std::optional<u32> U32Of(const nlohmann::json& v) {
  // Accepts unsigned numbers and signed ones that are not negative; floats, negatives, strings and
  // other JSON types give none.
  if (!v.is_number_unsigned() && !(v.is_number_integer() && v.get<i64>() >= 0)) return std::nullopt;
  const u64 n = v.get<u64>();
  // A value such as 4294967296 fits in u64 but not in u32, so it is refused here rather than cut
  // short.
  if (n > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<u32>(n);
}

// A missing key leaves `out` as it is and succeeds. A shorter list fills only its first entries,
// so [7] sets entry 0 and leaves entries 1 to 3 untouched.
bool ReadFlagList(const nlohmann::json& j, const char* key, std::array<u32, 4>& out, std::string& error) {
  if (!j.contains(key)) return true;
  const nlohmann::json& v = j[key];
  if (!v.is_array() || v.size() > 4) {
    error = std::string("\"") + key + "\" must be a list of at most four flag numbers";
    return false;
  }
  for (std::size_t k = 0; k < v.size(); ++k) {
    const auto n = U32Of(v[k]);
    if (!n) {
      error = std::string("\"") + key + "\" must hold whole numbers from 0 to 4294967295";
      return false;
    }
    out[k] = *n;
  }
  return true;
}

}  // namespace

nlohmann::ordered_json DumpEventFile(ByteSpan bytes) {
  // Counts only whole records; the bytes of a last, partial record are reported under "trailing"
  // at the end.
  const std::size_t records = bytes.size() / kMapEventRecordBytes;
  nlohmann::ordered_json j;
  j["recordCount"] = records;
  // The engine keeps the first 100 records.
  if (records > kMapEventSlots) j["recordsRead"] = kMapEventSlots;
  nlohmann::ordered_json events = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < records; ++i) {
    const content::EventRecord r =
        content::DecodeEventRecord(bytes.subspan(i * kMapEventRecordBytes, kMapEventRecordBytes));
    nlohmann::ordered_json e;
    e["index"] = i;
    // The number a map cell uses to name this event, one more than its index, so entry 0 has code
    // 1.
    e["code"] = i + 1;
    e["type"] = r.event.type;
    e["kind"] = KindName(r.event.type);
    // FlagList takes a non-const record and r is const, so the flags are read through a copy.
    MapEvent copy = r.event;
    for (int k = 0; k < 4; ++k) e[kFlagLists[k]] = FlagList(copy, k);
    // Only the first `used` parameters are written, so the dump shows just what the type reads;
    // pack accepts no more than this count back.
    const std::size_t used = EventParamLayout(r.event.type).size();
    e["p"] = std::vector<u32>(r.event.p.begin(), r.event.p.begin() + static_cast<std::ptrdiff_t>(used));
    // Spare bytes are shown only when one of them is nonzero, so an unchanged dump is packed from
    // the record's own spare bytes when the key is absent.
    if (std::any_of(r.spare.begin(), r.spare.end(), [](u8 b) { return b != 0; })) e["spare"] = HexOf(r.spare);
    events.push_back(std::move(e));
  }
  j["events"] = std::move(events);
  // For example, 250 bytes with 100-byte records give two events and a 50-byte "trailing".
  if (bytes.size() % kMapEventRecordBytes) j["trailing"] = HexOf(bytes.subspan(records * kMapEventRecordBytes));
  return j;
}

std::optional<Bytes> PackEventFile(const nlohmann::json& dump, std::string& error) {
  // Anything but an object with an "events" array is refused before any record is built.
  if (!dump.is_object() || !dump.contains("events") || !dump["events"].is_array()) {
    error = "the JSON must be an event file's dump, an object with \"events\"";
    return std::nullopt;
  }
  std::vector<content::EventRecord> records;
  for (const nlohmann::json& e : dump["events"]) {
    // The error prefix counts entries from 0, the same as the dump's "index".
    const std::string where = "event " + std::to_string(records.size()) + ": ";
    if (!e.is_object()) {
      error = where + "must be an object";
      return std::nullopt;
    }
    content::EventRecord r;
    // A missing "type" reads as 0; a value above 255 is refused because the record keeps the type
    // in one byte.
    const auto type = NumberField(e, "type", 255, 0, error);
    if (!type) {
      error = where + error;
      return std::nullopt;
    }
    r.event.type = static_cast<u8>(*type);
    for (int k = 0; k < 4; ++k)
      if (!ReadFlagList(e, kFlagLists[k], FlagList(r.event, k), error)) {
        error = where + error;
        return std::nullopt;
      }
    // The type is read before "p" because it decides how many parameters "p" may hold.
    const std::size_t used = EventParamLayout(r.event.type).size();
    if (e.contains("p")) {
      const nlohmann::json& p = e["p"];
      // A list longer than the type's parameter count is refused rather than cut, so no value is
      // dropped without notice.
      if (!p.is_array() || p.size() > used) {
        error = where + "\"p\" must be a list of at most " + std::to_string(used) + " parameters for type " +
                std::to_string(r.event.type);
        return std::nullopt;
      }
      for (std::size_t k = 0; k < p.size(); ++k) {
        const auto n = U32Of(p[k]);
        if (!n) {
          error = where + "\"p\" must hold whole numbers from 0 to 4294967295";
          return std::nullopt;
        }
        // Parameters past the end of "p" keep what the record holds by default.
        r.event.p[k] = *n;
      }
    }
    const auto spare = HexField(e, "spare", error);
    if (!spare) {
      error = where + error;
      return std::nullopt;
    }
    // An absent or empty "spare" leaves the record's spare bytes alone; otherwise it must give
    // every byte, neither more nor fewer.
    if (!spare->empty() && spare->size() != r.spare.size()) {
      error = where + "\"spare\" must hold " + std::to_string(r.spare.size()) + " bytes";
      return std::nullopt;
    }
    std::copy(spare->begin(), spare->end(), r.spare.begin());
    records.push_back(r);
  }
  Bytes out;
  // EncodeEventFile reports records it will not write with std::invalid_argument, and that message
  // becomes `error`.
  try {
    out = content::EncodeEventFile(records);
  } catch (const std::invalid_argument& x) {
    error = x.what();
    return std::nullopt;
  }
  // "trailing" is read only after the records are encoded, because its bytes go after the last
  // whole record.
  const auto trailing = HexField(dump, "trailing", error);
  if (!trailing) return std::nullopt;
  // A tail of a whole record or more would be read back as one more event by the next dump, so
  // only part of a record is accepted.
  if (trailing->size() >= kMapEventRecordBytes) {
    error = "\"trailing\" must be shorter than a record";
    return std::nullopt;
  }
  out.insert(out.end(), trailing->begin(), trailing->end());
  return out;
}

const char* const kPackEventUsage =
    "Usage: velqara-tool pack evn IN.json OUT\n"
    "\n"
    "Writes the map event file (Map\\EvnNNNNN) that IN.json, a dump of one\n"
    "(`velqara-tool dump --as evn FILE`, edited or not), describes: one 100-byte\n"
    "record per entry of \"events\" in order (a cell's event code k names entry\n"
    "k - 1). \"p\" holds the parameters the type uses (a map exit: entry point,\n"
    "map number); flag lists and parameters left out are 0. A dump packed\n"
    "unchanged gives the file's bytes back.\n";

// args[0] is the word "evn" that main dispatched on, so a call holds exactly "evn", IN.json and
// OUT; a --help anywhere wins over everything else.
int PackEventCommand(const std::vector<std::string>& args) {
  for (const auto& a : args)
    if (a == "--help" || a == "-h") {
      std::fputs(kPackEventUsage, stdout);
      return kOk;
    }
  if (args.size() != 3) return Fail(kBadArguments, "pack evn takes IN.json OUT");
  std::ifstream in(args[1], std::ios::binary);
  if (!in) return Fail(kBadArguments, "pack: cannot read " + args[1]);
  // Parsing without exceptions turns bad JSON into a discarded value rather than a throw, which
  // the next line reports with status 1.
  const nlohmann::json dump = nlohmann::json::parse(in, nullptr, false);
  if (dump.is_discarded()) return Fail(kFailed, "pack: " + args[1] + " is not JSON");
  std::string error;
  const std::optional<Bytes> bytes = PackEventFile(dump, error);
  if (!bytes) return Fail(kFailed, "pack: " + args[1] + ": " + error);
  std::ofstream out(args[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  // Closing before the check makes a failed final flush show in the stream's state, so a short
  // write is not reported as success.
  out.close();
  if (!out) return Fail(kFailed, "pack: cannot write " + args[2]);
  return kOk;
}

}  // namespace velqara::tool
