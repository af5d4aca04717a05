/*
 * Finds the user's config, data and pictures directories from the environment, following the XDG
 * variables and falling back to HOME. A value is used only when it starts with '/'; otherwise the
 * next source is tried, and the result is empty when none gives one.
 */
#include "core/user_dirs.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace velqara {
namespace fs = std::filesystem;

namespace {

// An absolute path from the environment, or empty.
fs::path FromEnvironment(const char* name) {
  const char* v = std::getenv(name);
  // Unset, empty and relative values all count as absent.
  if (v == nullptr || *v != '/') return {};
  return fs::path(v);
}

fs::path Home() { return FromEnvironment("HOME"); }

fs::path ConfigHome() {
  if (fs::path p = FromEnvironment("XDG_CONFIG_HOME"); !p.empty()) return p;
  const fs::path home = Home();
  return home.empty() ? fs::path() : home / ".config";
}

// The value of `XDG_PICTURES_DIR="..."` in user-dirs.dirs: "$HOME/rest" or
// an absolute path; anything else is not taken.
fs::path PicturesFromUserDirs(const fs::path& file) {
  // A file that is missing or cannot be read yields no lines, and so an empty path.
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    const std::string key = "XDG_PICTURES_DIR=\"";
    // A prefix test, so lines with leading spaces or commented-out lines do not match.
    if (line.rfind(key, 0) != 0) continue;
    const std::size_t end = line.find('"', key.size());
    // Only the first matching line is considered, and an unclosed quote ends the search with
    // nothing.
    if (end == std::string::npos) return {};
    const std::string value = line.substr(key.size(), end - key.size());
    if (value.rfind("$HOME/", 0) == 0) {
      const fs::path home = Home();
      // Drops the six characters of "$HOME/": with HOME=/home/u, "$HOME/Pics" becomes
      // /home/u/Pics.
      return home.empty() ? fs::path() : home / value.substr(6);
    }
    if (!value.empty() && value[0] == '/') return fs::path(value);
    return {};
  }
  return {};
}

}  // namespace

fs::path UserConfigDirectory() {
  const fs::path base = ConfigHome();
  return base.empty() ? fs::path() : base / "velqara";
}

fs::path UserDataDirectory() {
  if (fs::path p = FromEnvironment("XDG_DATA_HOME"); !p.empty()) return p / "velqara";
  const fs::path home = Home();
  return home.empty() ? fs::path() : home / ".local/share/velqara";
}

fs::path UserPicturesDirectory() {
  if (fs::path p = FromEnvironment("XDG_PICTURES_DIR"); !p.empty()) return p;
  if (const fs::path config = ConfigHome(); !config.empty())
    if (fs::path p = PicturesFromUserDirs(config / "user-dirs.dirs"); !p.empty()) return p;
  const fs::path home = Home();
  return home.empty() ? fs::path() : home / "Pictures";
}

}  // namespace velqara
