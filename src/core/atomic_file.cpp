#include "core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

namespace velqara {
namespace {
i64 failAfter = -1;

bool WriteAll(int fd, std::span<const u8> bytes) {
  std::size_t done = 0;
  std::size_t limit = bytes.size();
  const bool failing = failAfter >= 0 && static_cast<u64>(failAfter) < bytes.size();
  if (failing) limit = static_cast<std::size_t>(failAfter);
  while (done < limit) {
    const ssize_t n = ::write(fd, bytes.data() + done, limit - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return !failing;
}
// Temporary files of `path` that an earlier write left behind when the
// process was killed before its rename: ".NAME.XXXXXX" beside it. Only this
// program's own pattern for this one file is removed.
void RemoveStaleTemporaries(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  const std::string prefix = "." + path.filename().string() + ".";
  std::error_code ec;
  const fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0) {
      std::error_code gone;
      fs::remove(it->path(), gone);
    }
  }
}
}  // namespace

void FailFileWritesAfter(i64 bytes) { failAfter = bytes; }

bool WriteFileAtomically(const std::filesystem::path& path, std::span<const u8> bytes) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path dir = path.parent_path();
  if (!dir.empty()) fs::create_directories(dir, ec);
  if (ec) return false;
  RemoveStaleTemporaries(path);
  std::string temp = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes);
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (ok) {
    // The file is for the player: readable and writable as any other file
    // the user makes, not the temporary file's owner-only mode.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(temp.c_str(), 0666 & ~mask);
    ok = std::rename(temp.c_str(), path.c_str()) == 0;
  }
  if (!ok) {
    std::remove(temp.c_str());
    return false;
  }
  // The rename is made durable with the directory.
  const int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

}  // namespace velqara
