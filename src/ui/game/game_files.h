#pragma once
// How the game interface finds and reads its files: through the interface's
// data-file locator (the data directory, then the game disc) and its
// whole-file loader.
#include <optional>
#include <string>
#include <vector>

#include "core/types.h"

namespace velqara {

// The real path of a game file name ("Languages\\Lang.str"); false, after the
// locator's debug line, when it is found nowhere.
bool LocateGameFile(std::string& outPath, const std::string& name);
// The whole file, or none when it cannot be read.
std::optional<std::vector<u8>> LoadGameFile(const std::string& path);

}  // namespace velqara
