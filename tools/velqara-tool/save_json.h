#pragma once
// Saved games in the toolkit: a slot file (Recd\vol.sN) and the slot list
// (Recd\Files.idx) as JSON, and packed back from it byte for byte.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/byte_writer.h"
#include "core/bytes.h"

namespace velqara::tool {

// A slot file: map, leaderCellX, leaderCellY, moveMode, companionSlot,
// partyShapes, storyFlags (the numbers of the flags that are 1, ascending;
// flagValues lists any flag holding another value), members (slot,
// profile with the person record's fields, skills up to the last move,
// items {id, count} up to the last filled entry, equipment and the record's
// other saved fields), settings (musicLevel, effectLevel, textSpeed,
// walkingSpeed, battleSpeed) and loadable (whether the game would load it).
// None and `error` for a file that is not 11013 bytes.
nlohmann::ordered_json DumpSaveFile(ByteSpan bytes, std::string& error);
std::optional<content::Bytes> PackSaveFile(const nlohmann::json& dump, std::string& error);

// The slot list: size, lines (slot, text as UTF-8, and bytes, the line's
// 36 bytes as hex, when the text alone would not give them back), partial
// (hex: a last line the file cuts short) and trailing (hex: bytes past the
// ten lines).
nlohmann::ordered_json DumpSlotList(ByteSpan bytes);
std::optional<content::Bytes> PackSlotList(const nlohmann::json& dump, std::string& error);

// Known by the name: "vol.sN" a slot file, "Files.idx" the slot list.
bool IsSaveFileName(std::string_view path);
bool IsSlotListName(std::string_view path);

// `velqara-tool pack save|slot-list IN.json OUT`.
bool IsSavePackKind(std::string_view kind);
int PackSaveCommand(const std::vector<std::string>& args);
extern const char* const kPackSaveUsage;

}  // namespace velqara::tool
