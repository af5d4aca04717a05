#pragma once
// `velqara-tool dump` of a map's people file (Map\StyNNNNN, kind "sty") and
// talk file (Map\TlkNNNNN, kind "tlk"), through the engine's readers.
#include <nlohmann/json.hpp>

#include "core/bytes.h"

namespace velqara::tool {

// size, truncated (shorter than 63008 bytes: the rest reads as zero),
// extraBytes (past 63008, not read), triggerCount (records not empty),
// people: the records with any non-zero byte, each "slot" (0..4 are the
// placeholders) and every person field as the table dump names it;
// triggers: every record that is not empty or has a byte set, each index,
// person (as stored), empty, slot, needSet, setOnFire, needClear,
// clearOnFire, textOffset (null for none), kept72, kept76 (hex).
nlohmann::ordered_json DumpPeopleFile(ByteSpan bytes);
// size and passages: walking the file from offset 0, each offset, length,
// text (Big5 as UTF-8) and truncated when the length runs past the file;
// trailing for fewer than 4 bytes left at the end.
nlohmann::ordered_json DumpTalkFile(ByteSpan bytes);

}  // namespace velqara::tool
