#pragma once
// A map's event file (Map\EvnNNNNN) in the toolkit: its dump and its pack.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/byte_writer.h"
#include "core/bytes.h"

namespace velqara::tool {

// "recordCount", "events" (index, code = index + 1, type, kind, the four
// flag lists, "p" with the parameters the type uses, "spare" hex when the
// unused parameter bytes are not all zero) and "trailing" (hex) for the
// bytes of a last, partial record.
nlohmann::ordered_json DumpEventFile(ByteSpan bytes);
// The file a dump describes; none and `error` for a JSON that is not one.
std::optional<content::Bytes> PackEventFile(const nlohmann::json& dump, std::string& error);

// `velqara-tool pack evn IN.json OUT`.
int PackEventCommand(const std::vector<std::string>& args);
extern const char* const kPackEventUsage;

}  // namespace velqara::tool
