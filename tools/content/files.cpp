/*
 * File helpers for the toolkit. Writing creates any missing folders and throws on failure, while
 * reading reports failure through its result. GamePath turns a game-style name into a relative
 * path built from the parts that datapath::SplitName yields.
 */
#include "content/files.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "core/data_path.h"

namespace velqara::content {

void WriteFileBytes(const std::filesystem::path& path, std::span<const u8> bytes) {
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  // Only the folder creation sets ec, so this fires when that call failed.
  if (ec) throw std::runtime_error("cannot make the folder " + path.parent_path().string() + ": " + ec.message());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing before the check lets a failure to flush the buffered bytes show in the stream state.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

bool ReadFileBytes(const std::filesystem::path& path, std::vector<u8>& bytes) {
  std::error_code ec;
  // A folder is refused here. An error while asking leaves ec set and falls through to the open,
  // whose failure returns false.
  if (std::filesystem::is_directory(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Reading to the end sets eof and fail, which are expected; only bad marks a read error. An
  // empty file gives an empty vector and true.
  return !in.bad();
}

void WriteFileText(const std::filesystem::path& path, std::string_view text) {
  WriteFileBytes(path, std::span(reinterpret_cast<const u8*>(text.data()), text.size()));
}

std::filesystem::path GamePath(std::string_view gameName) {
  std::vector<std::string> parts;
  if (!datapath::SplitName(gameName, parts)) throw std::invalid_argument("not a file name below the data directory");
  std::filesystem::path p;
  // Each part is joined with the platform's own separator.
  for (const auto& part : parts) p /= part;
  return p;
}

}  // namespace velqara::content
