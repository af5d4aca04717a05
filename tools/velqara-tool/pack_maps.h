#pragma once
// The map files and the stage-name list in the toolkit: the fields dump adds
// so that a dump gives its file back, the packers (JSON to file), and
// `dump map --data DIR NUMBER`.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/byte_writer.h"
#include "core/bytes.h"

namespace velqara::tool {

// What a dump of the field values alone would not give back: "nameBytes"
// (hex, the 18 name bytes) when the name as text does not, "trailing" (hex)
// for bytes past the 448 the header has.
void AddMapHeaderBytes(ByteSpan mi, nlohmann::ordered_json& dump);
// Each animation's stored speed byte ("speed") and the bytes past the last
// record read ("trailing", hex).
void AddTileAnimBytes(ByteSpan ani, nlohmann::ordered_json& dump);
// The cells of decoded cell data as rows of {x, y, layers[5]}: with a window
// (x0, y0, x1, y1, inclusive) every cell of it, else every cell with a
// non-zero layer.
struct CellWindow {
  u32 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
nlohmann::ordered_json CellsJson(ByteSpan cells, std::optional<CellWindow> window);
// A .map file's dump gains "cells" (every cell with a value) and, for a
// stream whose data ends early, nothing more: "decodedBytes" says it.
void AddMapCells(ByteSpan stream, nlohmann::ordered_json& dump);

// The stage-name list: "records" (nameChars, mapNumber, name as UTF-8, and
// "lineBytes" hex for a line that the fields would not give back), "padded"
// false when the file has fewer than 105 lines, "trailing" (hex) past them.
nlohmann::ordered_json DumpStageNames(ByteSpan text);

// The file a dump describes, for KIND mi, ani, map, stage-names or ani-list;
// none and `error` for a JSON that is not such a dump.
std::optional<content::Bytes> PackMapKind(std::string_view kind, const nlohmann::json& dump, std::string& error);
bool IsMapPackKind(std::string_view kind);

// The output of `dump map --data DIR N` for map `number`'s three files: the
// header's fields, the animations, the cells (every cell of `window`, or
// every cell with a value) and what the fields would not give back. Empty
// and `error` set for a header shorter than 448 bytes or a stream without
// its 5-byte header.
nlohmann::ordered_json DumpMapFiles(u32 number, ByteSpan mi, ByteSpan ani, ByteSpan map,
                                    std::optional<CellWindow> window, std::string& error);

// The three files of a map from the output of `dump map --data DIR N`. A
// dump of a window (its "window") replaces only the window's cells of
// `existingMap`, the .map file already there; none and `error` without it.
struct MapFileBytes {
  content::Bytes mi, ani, map;
};
std::optional<MapFileBytes> PackMapFiles(const nlohmann::json& dump, const std::vector<u8>* existingMap,
                                         std::string& error);

// `velqara-tool pack KIND IN.json OUT` for those kinds,
// `velqara-tool pack map --data OUTDIR NUMBER IN.json` and
// `velqara-tool dump map --data DIR NUMBER [--cells X0 Y0 X1 Y1]`.
int PackMapCommand(const std::vector<std::string>& args);
int DumpMapCommand(const std::vector<std::string>& args);
extern const char* const kPackMapUsage;

}  // namespace velqara::tool
