#pragma once
// `velqara-tool path`: the game's path search on a map of a data directory.
#include <string>
#include <vector>

namespace velqara::tool {

// Arguments after the command name; answers the exit status (0 done, 2 bad
// arguments or a map that cannot be read).
int PathCommand(const std::vector<std::string>& args);

}  // namespace velqara::tool
