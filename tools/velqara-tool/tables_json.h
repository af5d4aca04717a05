#pragma once
// The data tables as JSON and back: `velqara-tool dump` of People.dbc,
// Object.dbo and Kungfu.dbk, and `velqara-tool pack table`, which rebuilds
// a table from its dump byte for byte.
#include <optional>
#include <span>
#include <string>

#include <nlohmann/json.hpp>

#include "core/bytes.h"
#include "core/types.h"

namespace velqara::tool {

enum class TableKind { People, Objects, Moves };
// "dbc", "dbo", "dbk" (any case)
std::optional<TableKind> TableKindByName(std::string_view name);
const char* TableKindName(TableKind kind);
std::size_t TableRecordSize(TableKind kind);

// count, header2, records (number, then every field by its record name;
// texts as UTF-8, with a "...Bytes" hex copy of the field when the text
// alone would not give its bytes back; bytes without a meaning as hex), and
// "trailing" (hex) for bytes after the last whole record.
nlohmann::ordered_json DumpTable(TableKind kind, ByteSpan file, std::string& error);
// The file a dump describes (the dump's "kind" names the table); none with
// a message in `error` for a field of the wrong type or out of range.
std::optional<std::vector<u8>> PackTable(const nlohmann::json& dump, std::string& error);

// One person record (the 200 bytes of a People.dbc record or of a save's
// profile) with the fields a table dump gives it, and back into `record`
// (fields left out are 0); false with `error` as PackTable.
nlohmann::ordered_json DumpPersonRecord(ByteSpan record);
bool PackPersonRecord(const nlohmann::json& fields, std::span<u8> record, std::string& error);

}  // namespace velqara::tool
