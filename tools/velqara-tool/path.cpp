/*
 * Parses the path command's arguments, points the data layer at the given directory, checks that
 * map MAP's .map file can be read, then loads the map and runs FindPath over pathCost between the
 * two cells. The order matters: SetDataDirectory comes before any file read, and the search runs
 * only after LoadMap. The result goes to stdout as one line of numbers.
 */
#include "velqara-tool/path.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "core/data_path.h"
#include "core/numbered_file.h"
#include "world/map.h"
#include "world/path_finding.h"

namespace velqara::tool {
namespace {

const char* const kPathUsage =
    "Usage: velqara-tool path --data DIR MAP FX FY TX TY\n"
    "\n"
    "Loads map MAP of the data directory DIR as the game does and runs the game's\n"
    "path search on its path-cost grid from cell (FX, FY) to cell (TX, TY).\n"
    "Prints one line: the step count, then the step codes, separated by spaces\n"
    "(1 up-left (x, y-1), 2 up (x+1, y-1), 3 up-right (x+1, y), 4 right (x+1, y+1),\n"
    "5 down-right (x, y+1), 6 down (x-1, y+1), 7 down-left (x-1, y), 8 left\n"
    "(x-1, y-1)). \"0\" alone means no step: the goal is the start, a blocked cell\n"
    "one step along an axis, or off the map (x 0..511, y 0..510).\n";

// Every argument error ends here with exit code 2, which keeps it apart from success (0).
int Fail(const std::string& message) {
  std::fprintf(stderr, "velqara-tool: path: %s\n(velqara-tool path --help describes the command)\n", message.c_str());
  return 2;
}

std::optional<u32> Number(const std::string& s) {
  // Nine digits at most keeps the value under 1,000,000,000, so it fits a u32 and stoul cannot
  // overflow; "1234567890" is rejected as not a number.
  if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return static_cast<u32>(std::stoul(s));
}

}  // namespace

int PathCommand(const std::vector<std::string>& args) {
  // Help is checked before parsing, so "--data --help" still prints the usage instead of taking
  // "--help" as a directory.
  for (const std::string& a : args)
    if (a == "--help" || a == "-h") {
      std::fputs(kPathUsage, stdout);
      return 0;
    }
  std::optional<std::string> data;
  std::vector<u32> numbers;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--data") {
      if (i + 1 == args.size()) return Fail("--data needs a directory");
      // Taking the next argument here means a directory named "12" is not counted as a number.
      data = args[++i];
    } else if (!args[i].empty() && args[i][0] == '-') {
      return Fail("unknown option " + args[i]);
    } else if (const auto n = Number(args[i])) {
      numbers.push_back(*n);
    } else {
      return Fail("'" + args[i] + "' is not a number");
    }
  }
  if (!data) return Fail("--data DIR names the data directory");
  if (numbers.size() != 5) return Fail("takes MAP FX FY TX TY");
  std::error_code ec;
  if (!std::filesystem::is_directory(*data, ec)) return Fail(*data + " is not a directory");
  const u32 map = numbers[0];
  if (map > 99999) return Fail("map numbers run from 0 to 99999");
  datapath::SetDataDirectory(*data);
  // The file is read first so that a missing map gives a clear message before LoadMap runs.
  if (!ReadDataFile(MapFileName(map, "map"))) return Fail("no file " + MapFileName(map, "map") + " in " + *data);
  LoadMap(map);
  PathSteps steps;
  const u32 k = FindPath(pathCost, numbers[1], numbers[2], numbers[3], numbers[4], steps);
  std::string line = std::to_string(k);
  // Only the first k entries of steps are printed, each a code from 1 to 8.
  for (u32 i = 0; i < k; ++i) line += " " + std::to_string(steps[i]);
  std::printf("%s\n", line.c_str());
  return 0;
}

}  // namespace velqara::tool
