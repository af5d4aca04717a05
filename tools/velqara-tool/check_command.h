#pragma once
// `velqara-tool check DIR`: a game data directory checked as a whole, the
// way the game will use it.
//
// Every file the game asks for whatever is played (fonts, Lang.str, the
// tables, the interface's pictures, the effects, the cursor, the title, the
// sounds, the battle's own files) must be there and read whole. Then, from
// a new game's first map and script, everything the game can reach: the
// maps that exits and scripts lead to with all their files and music, the
// scripts that events start, the Say files, talks, portraits and story
// pictures they name, the character sets of every shape people, scripts
// and the party use, and the fighter sets and portraits of everyone who can
// fight. Every number a map event, a talk, a script, a people record or a
// shop names must name something that exists, and every attack pose of a
// fighter must have a frame where its blow lands.
//
// Names are found as the game finds them (core/data_path.h): any case, either
// separator. What the game manages without (a missing movie, a fighter's
// portrait the battle replaces) is a note, not a problem.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velqara::tool {

struct CheckReport {
  std::vector<std::string> problems;  // one line each, in plain words
  std::vector<std::string> notes;
};

// Checks `dir`, which becomes the data directory the engine's readers use;
// the interface's files it lacks are looked for in `disc` (the game disc's
// folder) when one is given.
CheckReport CheckDataDirectory(const std::filesystem::path& dir, std::optional<std::filesystem::path> disc = std::nullopt);

// `velqara-tool check [--disc DISC] DIR` (the arguments after the command's name): the
// problems, the notes ("note: ..."), a summary line; exit status 0 without
// problems, 1 with, 2 for bad arguments.
int CheckCommand(const std::vector<std::string>& args);
extern const char* const kCheckUsage;

}  // namespace velqara::tool
