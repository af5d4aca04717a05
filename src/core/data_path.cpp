/*
 * Turns game-style file names into real paths by walking their components below a base directory,
 * matching each one against a cached, sorted listing of the directory so far. ListDirectory keeps
 * one Listing per directory path and re-reads it when that directory's last-write time differs
 * from the stored one. MatchEntry prefers an exact name, found by binary search, over the first
 * case-insensitive match. SplitName vets every name before any lookup. The data and disc
 * directories are function-local statics that the setters overwrite, and FindGameDisc tries the
 * disc directory before the default mount points.
 */
#include "core/data_path.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <system_error>

namespace velqara::datapath {
namespace {

// A directory's entry names as read at `stamp`; they are kept sorted so that binary_search and the
// byte-order scan in MatchEntry both work.
struct Listing {
  fs::file_time_type stamp;
  std::vector<std::string> names;  // sorted
};

// Keyed by the path's string form, so two spellings of one directory get separate entries.
std::map<std::string, Listing>& Cache() {
  static std::map<std::string, Listing> cache;
  return cache;
}

fs::path& DataDir() {
  // Initialised on the first call of DataDir, which may come from SetDataDirectory or from a
  // lookup.
  static fs::path dir = fs::current_path();
  return dir;
}

// Empty until SetDiscDirectory is given a path; FindGameDisc then goes straight to the default
// roots.
std::optional<fs::path>& DiscDir() {
  static std::optional<fs::path> dir;
  return dir;
}

// Only ASCII letters fold, so bytes of multi-byte characters must match exactly.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

const std::vector<std::string>* ListDirectory(const fs::path& dir) {
  std::error_code ec;
  const auto stamp = fs::last_write_time(dir, ec);
  // A missing or unreadable directory yields no listing, so MatchEntry finds nothing and Resolve
  // fails.
  if (ec) return nullptr;
  auto& cache = Cache();
  const std::string key = dir.string();
  auto it = cache.find(key);
  // Adding, removing or renaming an entry changes the directory's write time, which forces a
  // re-read here.
  if (it != cache.end() && it->second.stamp == stamp) return &it->second.names;
  Listing listing{stamp, {}};
  for (fs::directory_iterator i(dir, ec), end; !ec && i != end; i.increment(ec))
    listing.names.push_back(i->path().filename().string());
  // An error part-way through discards the partial listing and leaves any older cached one in
  // place.
  if (ec) return nullptr;
  std::sort(listing.names.begin(), listing.names.end());
  // The pointer refers into a map node, so it stays valid across later insertions until
  // ForgetListings clears the cache.
  return &(cache[key] = std::move(listing)).names;
}

// The entry of `dir` that matches `component`: the exact name when present,
// else the first (in byte order) that matches without regard to case.
std::optional<std::string> MatchEntry(const fs::path& dir, const std::string& component) {
  const auto* names = ListDirectory(dir);
  if (names == nullptr) return std::nullopt;
  // The exact name wins. For entries {"MAP","map"} and the component "Map" there is no exact hit,
  // and the sorted scan returns "MAP" because it sorts before "map".
  if (std::binary_search(names->begin(), names->end(), component)) return component;
  for (const auto& n : *names)
    if (SameIgnoringCase(n, component)) return n;
  return std::nullopt;
}

}  // namespace

// Example: "map\wrd00110.mi" gives {"map","wrd00110.mi"}, "a//./b" gives {"a","b"}, and "a\..\b"
// is refused.
bool SplitName(std::string_view name, std::vector<std::string>& parts) {
  parts.clear();
  if (name.empty() || name.front() == '\\' || name.front() == '/') return false;
  // Any character followed by ':' is refused, so "x:y" fails as well as "C:\x".
  if (name.size() >= 2 && name[1] == ':') return false;  // drive letter
  std::string current;
  auto flush = [&]() -> bool {
    // ".." is refused wherever it appears, even where it would stay inside the base.
    if (current == "..") return false;
    if (!current.empty() && current != ".") parts.push_back(current);
    current.clear();
    return true;
  };
  for (char c : name) {
    if (c == '\0') return false;
    if (c == '\\' || c == '/') {
      if (!flush()) return false;
    } else {
      current.push_back(c);
    }
  }
  // Flushes the last component, which has no trailing separator.
  if (!flush()) return false;
  // A name made only of separators and ".", such as "./", leaves no parts and is refused.
  return !parts.empty();
}

std::optional<fs::path> Resolve(const fs::path& base, std::string_view name) {
  std::vector<std::string> parts;
  if (!SplitName(name, parts)) return std::nullopt;
  fs::path p = base;
  for (const auto& part : parts) {
    auto entry = MatchEntry(p, part);
    if (!entry) return std::nullopt;
    // The path is built from the entry names found on disk, so it carries their case:
    // "MAP\Wrd00110.mi" can become base/map/wrd00110.mi.
    p /= *entry;
  }
  return p;
}

std::optional<fs::path> ResolveForWrite(const fs::path& base, std::string_view name) {
  std::vector<std::string> parts;
  if (!SplitName(name, parts)) return std::nullopt;
  fs::path p = base;
  bool matching = true;
  for (const auto& part : parts) {
    std::optional<std::string> entry;
    if (matching) entry = MatchEntry(p, part);
    // After the first missing component its parent does not exist, so the later components are not
    // looked up and are used as written.
    if (!entry) matching = false;
    p /= entry ? *entry : part;
  }
  return p;
}

void SetDataDirectory(const fs::path& dir) { DataDir() = dir; }
const fs::path& DataDirectory() { return DataDir(); }
std::optional<fs::path> ResolveData(std::string_view name) { return Resolve(DataDir(), name); }

void SetDiscDirectory(std::optional<fs::path> dir) { DiscDir() = std::move(dir); }

std::vector<fs::path> MountPointsBelow(const std::vector<fs::path>& parents) {
  std::vector<fs::path> roots;
  for (const fs::path& dir : parents) {
    std::error_code ec;
    std::vector<fs::path> found;
    // A parent that cannot be opened sets `ec` in the constructor, so the loop does not run and
    // that parent adds nothing.
    for (fs::directory_iterator i(dir, ec), end; !ec && i != end; i.increment(ec)) {
      std::error_code entryError;
      // An entry whose type cannot be read is skipped.
      if (i->is_directory(entryError)) found.push_back(i->path());
    }
    // Sorting is done per parent, so the result is in parent order first and in name order within
    // each parent.
    std::sort(found.begin(), found.end());
    roots.insert(roots.end(), found.begin(), found.end());
  }
  return roots;
}

std::vector<fs::path> DefaultDiscRoots() {
  std::vector<fs::path> parents;
  // When USER is unset or empty, only the shared /media and /mnt are searched.
  if (const char* user = std::getenv("USER"); user && *user) {
    parents.push_back(fs::path("/media") / user);
    parents.push_back(fs::path("/run/media") / user);
  }
  parents.push_back("/media");
  parents.push_back("/mnt");
  std::vector<fs::path> roots = MountPointsBelow(parents);
  // Added without checking that it exists; DiscDataFolder rejects it when it holds no marker.
  roots.push_back("/cdrom");
  return roots;
}

std::optional<fs::path> DiscDataFolder(const fs::path& root) {
  std::error_code ec;
  // The marker is matched case-insensitively, like any other name.
  const auto marker = Resolve(root, "Qrn.cd");
  if (!marker || !fs::is_regular_file(*marker, ec)) return std::nullopt;
  // A disc without its folder is still the disc: its files are simply not
  // found there.
  const auto folder = Resolve(root, "Qrn");
  return folder ? *folder : root / "Qrn";
}

std::optional<fs::path> FindGameDisc() {
  // A disc directory that is not a disc root falls through to the default roots.
  if (const auto& disc = DiscDir())
    if (auto found = DiscDataFolder(*disc)) return found;
  for (const auto& root : DefaultDiscRoots())
    if (auto found = DiscDataFolder(root)) return found;
  return std::nullopt;
}

void ForgetListings() { Cache().clear(); }

}  // namespace velqara::datapath
