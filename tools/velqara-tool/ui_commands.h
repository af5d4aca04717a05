#pragma once
// The toolkit's commands for the interface's files: dumps of indexed files,
// LZO files, the icon table, UI bitmaps and UI run bitmaps; rendering them
// to PNG; and packing them back.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/bytes.h"

namespace velqara::tool {

nlohmann::ordered_json DumpIndexedFile(ByteSpan bytes);
nlohmann::ordered_json DumpLzoFile(ByteSpan bytes);
nlohmann::ordered_json DumpIconTable(ByteSpan bytes, std::string& error);
nlohmann::ordered_json DumpUiBitmap(ByteSpan bytes, std::string& error);
nlohmann::ordered_json DumpUiRunBitmap(ByteSpan bytes, std::string& error);

// `velqara-tool render ...` and `velqara-tool pack ...` (arguments after
// the command's name); exit status as the toolkit's.
int RenderCommand(const std::vector<std::string>& args);
int PackCommand(const std::vector<std::string>& args);

}  // namespace velqara::tool
