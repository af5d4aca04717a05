#pragma once
// `velqara-tool dump`: data files as JSON, through the engine's own readers,
// with the engine's field names.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/bytes.h"

namespace velqara::tool {

// The kinds of file dump knows, by the extension they carry.
enum class DumpKind { MapHeader, TileAnims, MapCells };
std::optional<DumpKind> DumpKindByName(std::string_view name);  // "mi", "ani", "map" (any case)
std::optional<DumpKind> DumpKindOfFile(std::string_view path);  // by the extension

// The file's fields, or an error message in `error` (a file too short for
// its kind).
nlohmann::ordered_json DumpFile(DumpKind kind, ByteSpan bytes, std::string& error);

}  // namespace velqara::tool
