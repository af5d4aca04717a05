/*
 * Finds a game file through the data-path resolver and reads any file whole into bytes. When the
 * lookup fails, outPath still receives the bare name, so a caller has something to report.
 */
#include "ui/game/game_files.h"

#include <fstream>
#include <iterator>

#include "core/data_path.h"
#include "core/debug.h"

namespace velqara {

bool LocateGameFile(std::string& outPath, const std::string& name) {
  if (auto p = datapath::ResolveData(name)) {
    outPath = p->string();
    return true;
  }
  outPath = name;
  DebugPrint("Failed to open %s!\n", name.c_str());
  return false;
}

std::optional<std::vector<u8>> LoadGameFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<u8> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A stream error during the read gives no result rather than a partial file.
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace velqara
