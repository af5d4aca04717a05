/*
 * Turns a map's people file and talk file into ordered JSON for the dump command. DumpPeopleFile
 * keeps two views of the people file. One is a zero-padded copy, read byte by byte to skip
 * all-zero records. The other is the engine's parsed triggers. It also wraps the person block in a
 * table header so that the table dump names each person's fields. DumpTalkFile walks the talk file
 * as a chain of passages, each with a 4-byte length before its text.
 */
#include "velqara-tool/people_json.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "content/big5.h"
#include "velqara-tool/tables_json.h"
#include "world/map_people.h"

namespace velqara::tool {
namespace {

// Two lowercase hex digits a byte, with no separator: bytes 0x0a, 0xff give "0aff", and no bytes
// give an empty string.
std::string Hex(std::span<const u8> bytes) {
  std::string s;
  char b[3];
  for (u8 v : bytes) {
    std::snprintf(b, sizeof b, "%02x", v);
    s += b;
  }
  return s;
}

bool AllZero(ByteSpan bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](u8 v) { return v == 0; });
}

}  // namespace

nlohmann::ordered_json DumpPeopleFile(ByteSpan bytes) {
  // The copy is padded with zeros to the full file size, so every fixed-offset subspan below stays
  // in bounds even for a short file; the parser still gets the bytes as given.
  std::vector<u8> file(bytes.begin(), bytes.end());
  file.resize(kPeopleFileBytes, 0);
  const PeopleFile people = ParsePeopleFile(bytes);

  nlohmann::ordered_json j;
  j["size"] = bytes.size();
  j["truncated"] = bytes.size() < kPeopleFileBytes;
  j["extraBytes"] = bytes.size() > kPeopleFileBytes ? bytes.size() - kPeopleFileBytes : 0;
  j["triggerCount"] = std::count_if(people.triggers.begin(), people.triggers.end(),
                                    [](const TalkTriggerRecord& t) { return !t.empty(); });

  // The person block read as a table of 100 records, for the table dump's
  // names of every field.
  std::vector<u8> table(kTableHeaderBytes, 0);
  table[0] = kPeopleRecords;
  table.insert(table.end(), file.begin(), file.begin() + kTalkTriggerBlock);
  std::string error;
  // The table dump's error string goes unused here; a person gets its named fields only when the
  // dump returned a "records" entry at its slot, and otherwise just its slot.
  const nlohmann::ordered_json asTable = DumpTable(TableKind::People, table, error);
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (u32 k = 0; k < kPeopleRecords; ++k) {
    if (AllZero(ByteSpan(file).subspan(k * kPersonRecordBytes, kPersonRecordBytes))) continue;
    nlohmann::ordered_json p;
    p["slot"] = k;
    if (asTable.contains("records") && k < asTable["records"].size())
      for (const auto& [key, value] : asTable["records"][k].items())
        if (key != "number") p[key] = value;
    list.push_back(std::move(p));
  }
  j["people"] = std::move(list);

  nlohmann::ordered_json triggers = nlohmann::ordered_json::array();
  for (u32 k = 0; k < kTalkTriggerCount; ++k) {
    const TalkTriggerRecord& r = people.triggers[k];
    const ByteSpan raw = ByteSpan(file).subspan(kTalkTriggerBlock + k * kTalkTriggerBytes, kTalkTriggerBytes);
    // A record is left out only when it reads as empty and every byte after its first four is
    // zero, so stray bytes in an otherwise empty record still show.
    if (r.empty() && AllZero(raw.subspan(4))) continue;
    const TalkTrigger& t = r.fields;
    nlohmann::ordered_json e;
    e["index"] = k;
    e["person"] = r.person;
    e["empty"] = r.empty();
    e["slot"] = t.slot;
    e["needSet"] = t.needSet;
    e["setOnFire"] = t.setOnFire;
    e["needClear"] = t.needClear;
    e["clearOnFire"] = t.clearOnFire;
    if (t.textOffset == kNoPassage) e["textOffset"] = nullptr;
    else e["textOffset"] = t.textOffset;
    e["kept72"] = t.kept72;
    e["kept76"] = Hex(t.kept76);
    triggers.push_back(std::move(e));
  }
  j["triggers"] = std::move(triggers);
  return j;
}

nlohmann::ordered_json DumpTalkFile(ByteSpan bytes) {
  nlohmann::ordered_json j;
  j["size"] = bytes.size();
  nlohmann::ordered_json passages = nlohmann::ordered_json::array();
  std::size_t at = 0;
  // The length is clamped to what is left, so the offset never passes the end. For example, a
  // 10-byte file whose first length is 20 gives one passage of 6 text bytes marked truncated, then
  // stops at offset 10.
  while (bytes.size() - at >= 4) {
    const u32 length = LoadU32(bytes.data() + at);
    const std::size_t available = bytes.size() - at - 4;
    const std::size_t n = std::min<std::size_t>(length, available);
    nlohmann::ordered_json p;
    p["offset"] = at;
    p["length"] = length;
    p["text"] = content::Big5ToUtf8Lossy(std::string_view(reinterpret_cast<const char*>(bytes.data() + at + 4), n));
    if (length > available) p["truncated"] = true;
    passages.push_back(std::move(p));
    at += 4 + n;
  }
  j["passages"] = std::move(passages);
  // Only fewer than 4 bytes can be left here, too few for another length.
  if (at < bytes.size()) j["trailing"] = Hex(bytes.subspan(at));
  return j;
}

}  // namespace velqara::tool
