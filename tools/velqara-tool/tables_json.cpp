/*
 * Converts the record tables (dbc, dbo and dbk) between their binary form and JSON. Each kind has
 * a list of fields by name, offset, size and type. DumpRecord and PackRecord walk the same list,
 * so a field's place is declared once and both directions agree. DumpTable reads the header and
 * whole records through ParseTable and keeps any rest as hex. PackTable packs each record into a
 * zeroed buffer and hands the lot to BuildTableFile, so a record may name only the fields it sets
 * and the others pack as zeros.
 */
#include "velqara-tool/tables_json.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "content/big5.h"
#include "core/hex.h"
#include "content/tables.h"
#include "ui/data/tables.h"

namespace velqara::tool {
namespace {

// How a field's bytes appear in JSON: a little-endian number, Big5 text as UTF-8, raw hex, two
// 6-byte attacks, or four 16-bit numbers.
enum class Type { U8, U16, U32, Text, Hex, Attacks, U16x4 };

// One field of a record: its JSON key and the bytes it covers within the record.
struct Field {
  const char* name;
  std::size_t offset;
  std::size_t size;
  Type type;
};

// Every byte of each record belongs to exactly one field, so a dump holds
// the whole record.
constexpr Field kPersonFields[] = {
    {"name", 0, 20, Type::Text},        {"faceId", 20, 1, Type::U8},       {"shapeId", 21, 1, Type::U8},
    {"level", 22, 2, Type::U16},        {"exp", 24, 4, Type::U32},         {"money", 28, 4, Type::U32},
    {"affinity1", 32, 1, Type::U8},     {"affinity4", 33, 1, Type::U8},    {"hp", 34, 2, Type::U16},
    {"maxHp", 36, 2, Type::U16},        {"ie", 38, 2, Type::U16},          {"maxIe", 40, 2, Type::U16},
    {"strike", 42, 2, Type::U16},       {"guard", 44, 2, Type::U16},       {"agility", 46, 2, Type::U16},
    {"gaugeBase", 48, 2, Type::U16},    {"timeValue", 50, 1, Type::U8},    {"byte51", 51, 1, Type::U8},
    {"dropBase", 52, 1, Type::U8},      {"bytes53", 53, 3, Type::Hex},     {"attacks", 56, 12, Type::Attacks},
    {"defeatFlag", 68, 2, Type::U16},   {"behaviour", 70, 1, Type::U8},    {"specialObject", 71, 1, Type::U8},
    {"startX", 72, 4, Type::U32},       {"startY", 76, 4, Type::U32},      {"wanderBox", 80, 8, Type::U16x4},
    {"expNext", 88, 4, Type::U32},      {"bytes92", 92, 108, Type::Hex},
};
// Object fields run from byte 0 to byte 100, with the description last.
constexpr Field kObjectFields[] = {
    {"name", 0, 20, Type::Text},        {"power", 20, 1, Type::U8},        {"bytes21", 21, 3, Type::Hex},
    {"price", 24, 4, Type::U32},        {"mod1", 28, 1, Type::U8},         {"mod4", 29, 1, Type::U8},
    {"modHp", 30, 1, Type::U8},         {"modIe", 31, 1, Type::U8},        {"modStrike", 32, 1, Type::U8},
    {"modGuard", 33, 1, Type::U8},      {"modAgility", 34, 1, Type::U8},   {"modTime", 35, 1, Type::U8},
    {"byte36", 36, 1, Type::U8},        {"effect", 37, 1, Type::U8},       {"byte38", 38, 1, Type::U8},
    {"usable", 39, 1, Type::U8},        {"keyObject", 40, 1, Type::U8},    {"description", 41, 59, Type::Text},
};
// Move fields run from byte 0 to byte 250.
constexpr Field kMoveFields[] = {
    {"name", 0, 20, Type::Text},        {"power", 20, 1, Type::U8},        {"bytes21", 21, 3, Type::Hex},
    {"cost", 24, 2, Type::U16},         {"category", 26, 1, Type::U8},     {"effect", 27, 1, Type::U8},
    {"bytes28", 28, 22, Type::Hex},     {"description", 50, 200, Type::Text},
};

// A value outside the three kinds gives an empty list, so such records dump as empty objects and
// pack without writing any byte.
std::span<const Field> FieldsOf(TableKind kind) {
  switch (kind) {
    case TableKind::People: return kPersonFields;
    case TableKind::Objects: return kObjectFields;
    case TableKind::Moves: return kMoveFields;
  }
  return {};
}

// Reads `size` bytes low byte first by working down from the highest: bytes 34 12 give 0x1234. Up
// to four bytes fit the u32.
u32 LoadLE(const u8* p, std::size_t size) {
  u32 v = 0;
  for (std::size_t i = size; i-- > 0;) v = v << 8 | p[i];
  return v;
}

// Writes `v` low byte first; bits beyond 8 x size are dropped, so callers check the range before
// calling.
void StoreLE(u8* p, std::size_t size, u32 v) {
  for (std::size_t i = 0; i < size; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}

// The text ends at the first zero or at the field's end. A field the strict conversion rejects is
// still shown through the lossy one. In that case the whole field also goes to NAMEBytes as hex,
// which PackRecord prefers over the text.
void DumpText(nlohmann::ordered_json& j, const Field& f, const u8* field) {
  std::size_t n = 0;
  while (n < f.size && field[n] != 0) ++n;
  const std::string_view text(reinterpret_cast<const char*>(field), n);
  const auto utf8 = content::Big5ToUtf8(text);
  j[f.name] = utf8 ? *utf8 : content::Big5ToUtf8Lossy(text);
  // The text gives the field back when it converts and only zeros follow.
  bool clean = utf8.has_value() && content::Utf8ToBig5(*utf8) == std::string(text);
  // Clean also needs the UTF-8 to turn back into the same Big5 bytes and every byte after the text
  // to be zero; a name "Abc" with stray bytes after its zero is dumped with nameBytes.
  for (std::size_t i = n; i < f.size && clean; ++i) clean = field[i] == 0;
  if (!clean) j[std::string(f.name) + "Bytes"] = HexOf(ByteSpan(field, f.size));
}

nlohmann::ordered_json DumpRecord(TableKind kind, ByteSpan record) {
  nlohmann::ordered_json j;
  for (const Field& f : FieldsOf(kind)) {
    const u8* p = record.data() + f.offset;
    switch (f.type) {
      case Type::U8:
      case Type::U16:
      case Type::U32: j[f.name] = LoadLE(p, f.size); break;
      case Type::Text: DumpText(j, f, p); break;
      case Type::Hex: j[f.name] = HexOf(ByteSpan(p, f.size)); break;
      case Type::Attacks: {
        nlohmann::ordered_json attacks = nlohmann::ordered_json::array();
        // Two attacks of 6 bytes each: effect, cardValue and power, then three unused bytes kept
        // as hex.
        for (std::size_t a = 0; a < 2; ++a) {
          const u8* q = p + 6 * a;
          attacks.push_back({{"effect", q[0]}, {"cardValue", q[1]}, {"power", q[2]}, {"unused", HexOf(ByteSpan(q + 3, 3))}});
        }
        j[f.name] = std::move(attacks);
        break;
      }
      case Type::U16x4:
        // Four 16-bit numbers at 2-byte steps.
        j[f.name] = {LoadLE(p, 2), LoadLE(p + 2, 2), LoadLE(p + 4, 2), LoadLE(p + 6, 2)};
        break;
    }
  }
  return j;
}

// Reads an unsigned number of at most `max` from j[key] (absent: 0).
bool Number(const nlohmann::json& j, const std::string& key, u32 max, u32& out, std::string& error) {
  // out is zeroed first, so an absent key yields 0; only unsigned JSON integers pass, so a
  // negative or fractional value is refused.
  out = 0;
  if (!j.contains(key)) return true;
  const auto& v = j[key];
  if (!v.is_number_unsigned() || v.get<u64>() > max) {
    error = key + " must be a whole number from 0 to " + std::to_string(max);
    return false;
  }
  out = static_cast<u32>(v.get<u64>());
  return true;
}

// Accepts only a string that decodes to exactly `size` bytes; on any failure nothing is written to
// `out`.
bool HexInto(const nlohmann::json& v, const std::string& key, u8* out, std::size_t size, std::string& error) {
  const auto bytes = v.is_string() ? BytesOfHex(v.get<std::string>()) : std::nullopt;
  if (!bytes || bytes->size() != size) {
    error = key + " must be " + std::to_string(size) + " bytes as hex";
    return false;
  }
  std::copy(bytes->begin(), bytes->end(), out);
  return true;
}

// Writes each field into a record the caller has zeroed, and a field missing from `j` leaves its
// bytes zero. It stops at the first bad field with `error` set, keeping the fields already
// written.
bool PackRecord(TableKind kind, const nlohmann::json& j, u8* record, std::string& error) {
  if (!j.is_object()) {
    error = "a record must be an object";
    return false;
  }
  for (const Field& f : FieldsOf(kind)) {
    u8* p = record + f.offset;
    const std::string name = f.name;
    switch (f.type) {
      case Type::U8:
      case Type::U16:
      case Type::U32: {
        u32 v = 0;
        // 255 for one byte and 65535 for two; four bytes are spelled out because shifting 1u by 32
        // is undefined.
        const u32 max = f.size == 4 ? 0xFFFFFFFFu : (1u << (8 * f.size)) - 1;
        if (!Number(j, name, max, v, error)) return false;
        StoreLE(p, f.size, v);
        break;
      }
      case Type::Text: {
        // NAMEBytes, when present, wins over the text and sets every byte of the field.
        if (j.contains(name + "Bytes")) {
          if (!HexInto(j[name + "Bytes"], name + "Bytes", p, f.size, error)) return false;
          break;
        }
        if (!j.contains(name)) break;
        const auto big5 = j[name].is_string() ? content::Utf8ToBig5(j[name].get<std::string>()) : std::nullopt;
        // The Big5 form must be shorter than the field so at least one zero ends it: a 20-byte
        // name takes at most 19 bytes, and the zeros after it come from the caller.
        if (!big5 || big5->size() >= f.size) {
          error = name + " must be text with a Big5 form of at most " + std::to_string(f.size - 1) + " bytes";
          return false;
        }
        std::memcpy(p, big5->data(), big5->size());
        break;
      }
      case Type::Hex:
        if (j.contains(name) && !HexInto(j[name], name, p, f.size, error)) return false;
        break;
      case Type::Attacks: {
        if (!j.contains(name)) break;
        const auto& a = j[name];
        if (!a.is_array() || a.size() != 2) {
          error = "attacks must be a list of two";
          return false;
        }
        for (std::size_t k = 0; k < 2; ++k) {
          u8* q = p + 6 * k;
          u32 v = 0;
          if (!a[k].is_object()) {
            error = "an attack must be an object";
            return false;
          }
          // effect, cardValue and power go in that order, each at most 255. That leaves q at the
          // three unused bytes, which stay zero unless given.
          for (const char* key : {"effect", "cardValue", "power"}) {
            if (!Number(a[k], key, 255, v, error)) return false;
            *q++ = static_cast<u8>(v);
          }
          if (a[k].contains("unused") && !HexInto(a[k]["unused"], "unused", q, 3, error)) return false;
        }
        break;
      }
      case Type::U16x4: {
        if (!j.contains(name)) break;
        const auto& a = j[name];
        if (!a.is_array() || a.size() != 4) {
          error = name + " must be a list of four numbers";
          return false;
        }
        for (std::size_t k = 0; k < 4; ++k) {
          if (!a[k].is_number_unsigned() || a[k].get<u64>() > 0xFFFF) {
            error = name + " must be a list of four numbers from 0 to 65535";
            return false;
          }
          StoreLE(p + 2 * k, 2, static_cast<u32>(a[k].get<u64>()));
        }
        break;
      }
    }
  }
  return true;
}

}  // namespace

// Matches without regard to case: "DBC" and "dbc" both give People.
std::optional<TableKind> TableKindByName(std::string_view name) {
  std::string n(name);
  std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (n == "dbc") return TableKind::People;
  if (n == "dbo") return TableKind::Objects;
  if (n == "dbk") return TableKind::Moves;
  return std::nullopt;
}

const char* TableKindName(TableKind kind) {
  switch (kind) {
    case TableKind::People: return "dbc";
    case TableKind::Objects: return "dbo";
    case TableKind::Moves: return "dbk";
  }
  return "";
}

std::size_t TableRecordSize(TableKind kind) {
  switch (kind) {
    case TableKind::People: return kPersonRecordBytes;
    case TableKind::Objects: return kObjectRecordBytes;
    case TableKind::Moves: return kMoveRecordBytes;
  }
  return 0;
}

nlohmann::ordered_json DumpPersonRecord(ByteSpan record) {
  // Any other size dumps as null.
  if (record.size() != kPersonRecordBytes) return {};
  return DumpRecord(TableKind::People, record);
}

bool PackPersonRecord(const nlohmann::json& fields, std::span<u8> record, std::string& error) {
  if (record.size() != kPersonRecordBytes) {
    error = "a person record is " + std::to_string(kPersonRecordBytes) + " bytes";
    return false;
  }
  // Zeroed first so fields absent from `fields` pack as zeros.
  std::fill(record.begin(), record.end(), 0);
  return PackRecord(TableKind::People, fields, record.data(), error);
}

nlohmann::ordered_json DumpTable(TableKind kind, ByteSpan file, std::string& error) {
  const std::size_t size = TableRecordSize(kind);
  Table t;
  if (!ParseTable(file, size, t)) {
    error = "a table starts with a 4-byte header; this file has " + std::to_string(file.size()) + " bytes";
    return {};
  }
  const std::size_t body = file.size() - kTableHeaderBytes;
  // Dumps only records both counted in the header and present in full. A count of 10 over bytes
  // for 7.5 records gives 7, and the rest, the half record included, goes to trailing as hex;
  // records past the count land there too.
  const std::size_t whole = std::min<std::size_t>(t.count, body / size);
  nlohmann::ordered_json j;
  j["count"] = t.count;
  j["header2"] = t.header2;
  nlohmann::ordered_json records = nlohmann::ordered_json::array();
  // Records are numbered from 1, the numbering t.Record takes.
  for (u32 n = 1; n <= whole; ++n) {
    nlohmann::ordered_json r;
    r["number"] = n;
    r.update(DumpRecord(kind, t.Record(n)));
    records.push_back(std::move(r));
  }
  j["records"] = std::move(records);
  const std::size_t rest = kTableHeaderBytes + whole * size;
  if (rest < file.size()) j["trailing"] = HexOf(file.subspan(rest));
  return j;
}

std::optional<std::vector<u8>> PackTable(const nlohmann::json& dump, std::string& error) {
  if (!dump.is_object() || !dump.contains("kind") || !dump["kind"].is_string()) {
    error = "the dump names no \"kind\" (dbc, dbo or dbk)";
    return std::nullopt;
  }
  const auto kind = TableKindByName(dump["kind"].get<std::string>());
  if (!kind) {
    error = "\"kind\" must be dbc, dbo or dbk";
    return std::nullopt;
  }
  const std::size_t size = TableRecordSize(*kind);
  // Absent records mean an empty table.
  const auto& records = dump.contains("records") ? dump["records"] : nlohmann::json::array();
  if (!records.is_array() || records.size() > 0xFFFF) {
    error = "\"records\" must be a list of at most 65535 records";
    return std::nullopt;
  }
  u32 count = 0, header2 = 0;
  // header2 absent packs as 0. count may differ from the number of records, so a header that
  // disagrees with its body packs back as it was; absent, count is the number of records.
  if (!Number(dump, "header2", 0xFFFF, header2, error)) return std::nullopt;
  if (dump.contains("count")) {
    if (!Number(dump, "count", 0xFFFF, count, error)) return std::nullopt;
  } else {
    count = static_cast<u32>(records.size());
  }
  std::vector<u8> bytes(records.size() * size, 0);
  for (std::size_t k = 0; k < records.size(); ++k) {
    if (!PackRecord(*kind, records[k], bytes.data() + k * size, error)) {
      // The record's 1-based number leads the error.
      error = "record " + std::to_string(k + 1) + ": " + error;
      return std::nullopt;
    }
  }
  std::vector<u8> trailing;
  if (dump.contains("trailing")) {
    const auto t = dump["trailing"].is_string() ? BytesOfHex(dump["trailing"].get<std::string>()) : std::nullopt;
    if (!t) {
      error = "\"trailing\" must be hex";
      return std::nullopt;
    }
    trailing = *t;
  }
  // header2 and count passed the 0..65535 test above, so the casts to u16 keep them whole.
  return content::BuildTableFile(bytes, size, static_cast<u16>(header2), static_cast<u16>(count), trailing);
}

}  // namespace velqara::tool
