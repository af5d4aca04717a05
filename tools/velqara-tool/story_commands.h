#pragma once
// The story's files in the toolkit: scripts in their text form (dump and
// pack), the picture list "GW\MP\L1" and story pictures (dump as JSON,
// render as PNG).
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/bytes.h"
#include "velqara-tool/render.h"

namespace velqara::tool {

// `velqara-tool dump --as script FILE` (or a FILE named *.db): the text form.
int DumpScriptCommand(const std::vector<std::string>& args);
// `velqara-tool pack script IN.txt OUT.db`.
int PackScriptCommand(const std::vector<std::string>& args);
extern const char* const kPackScriptUsage;
// True for dump arguments that name a script.
bool IsScriptDump(const std::vector<std::string>& args);

// `velqara-tool pack story-picture IN.png OUT` and `pack picture-list
// IN.json OUT` (arguments from the kind on).
int PackStoryPictureCommand(const std::vector<std::string>& args);
extern const char* const kPackStoryPictureUsage;

// "lines": [{line, number, x, y, file}], "bytes", "partialLine".
nlohmann::ordered_json DumpPictureList(ByteSpan bytes);
// coding, xOffset, yOffset, width, height, size; error for a file too short.
nlohmann::ordered_json DumpStoryPicture(ByteSpan bytes, std::string& error);
// The picture drawn at its own size with the engine's drawing; undrawn
// pixels have alpha 0.
std::optional<RgbaPicture> RenderStoryPicture(ByteSpan bytes, u32 layout, std::string& error);

}  // namespace velqara::tool
