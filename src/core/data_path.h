#pragma once
// The data-path resolver. The game names its files the way its original
// platform did ("map\wrd00110.mi", "Misc\Bigbomb.dat"): backslashes as
// separators and any mix of case. Resolve() turns such a name into a real
// path below a base directory: both slashes separate, empty components
// (doubled separators) and "." count for nothing, and each component is
// matched without regard to (ASCII) case, an exact match winning. Names
// that would leave the base (".." components, absolute paths, drive
// letters) are refused, so no name taken from a data file can reach
// outside the data directory. Directory listings are cached and re-read
// when a directory changes.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velqara::datapath {

namespace fs = std::filesystem;

// Splits a game file name into its components; false when it is empty or
// would leave the base.
bool SplitName(std::string_view name, std::vector<std::string>& parts);

// The existing file or directory that `name` names below `base`.
std::optional<fs::path> Resolve(const fs::path& base, std::string_view name);
// The path to write `name` to below `base`: existing components are matched
// as Resolve does, missing ones are used as written. Nothing is created.
std::optional<fs::path> ResolveForWrite(const fs::path& base, std::string_view name);

// The data directory (the original's working directory): --data, or the
// working directory by default.
void SetDataDirectory(const fs::path& dir);
const fs::path& DataDirectory();
std::optional<fs::path> ResolveData(std::string_view name);

// The game disc: a directory whose root holds the marker file "Qrn.cd";
// its data files are in its folder "Qrn". FindGameDisc answers that folder:
// of the --disc directory when it is such a root, else of the first usual
// mount point that is.
void SetDiscDirectory(std::optional<fs::path> dir);
std::optional<fs::path> FindGameDisc();
// The data folder of a disc whose root is `root`; none when the root does
// not hold the marker.
std::optional<fs::path> DiscDataFolder(const fs::path& root);
// The directories below each of `parents`, in name order: where a disc may
// be mounted.
std::vector<fs::path> MountPointsBelow(const std::vector<fs::path>& parents);
// The mount points searched after --disc, in order.
std::vector<fs::path> DefaultDiscRoots();

// Drops every cached listing (tests, and after the program writes files).
void ForgetListings();

}  // namespace velqara::datapath
