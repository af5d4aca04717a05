/*
 * Builds directory+stem+number names and reads whole data files or their sizes through the
 * data-path resolver, so names are matched below the data directory without regard to case.
 */
#include "core/numbered_file.h"

#include <cstdio>
#include <fstream>
#include <system_error>

#include "core/data_path.h"
#include "core/debug.h"

namespace velqara {

std::string NumberedFileName(std::string_view directory, std::string_view stem, u32 number) {
  char digits[16];
  // "%05u" pads to at least five digits, and longer numbers print in full: 123456 becomes
  // "123456". Sixteen bytes hold any u32.
  std::snprintf(digits, sizeof digits, "%05u", number);
  std::string name;
  name.reserve(directory.size() + stem.size() + 10);
  name.append(directory).append(stem).append(digits);
  return name;
}

std::optional<std::vector<u8>> ReadDataFile(std::string_view name) {
  auto path = datapath::ResolveData(name);
  if (!path) return std::nullopt;
  std::error_code ec;
  // Directories and other non-regular files are refused here, before they are opened.
  if (!std::filesystem::is_regular_file(*path, ec)) return std::nullopt;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return std::nullopt;
  in.seekg(0, std::ios::end);
  const auto size = in.tellg();
  // A negative tellg means the size could not be found.
  if (size < 0) return std::nullopt;
  in.seekg(0, std::ios::beg);
  std::vector<u8> data(static_cast<std::size_t>(size));
  // An empty file skips the read and returns an empty vector, not none.
  if (!data.empty() && !in.read(reinterpret_cast<char*>(data.data()), size)) return std::nullopt;
  return data;
}

std::optional<std::vector<u8>> ReadNumberedFile(std::string_view directory, std::string_view stem,
                                                u32 number) {
  auto data = ReadDataFile(NumberedFileName(directory, stem, number));
  if (!data) DebugPrint("Open File failed !");
  return data;
}

u32 NumberedFileSize(std::string_view directory, std::string_view stem, u32 number) {
  auto path = datapath::ResolveData(NumberedFileName(directory, stem, number));
  if (!path) return 0;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(*path, ec)) return 0;
  const auto size = std::filesystem::file_size(*path, ec);
  // A size beyond 32 bits is reported as 0, the same as a missing file.
  if (ec || size > 0xFFFFFFFFu) return 0;
  return static_cast<u32>(size);
}

}  // namespace velqara
