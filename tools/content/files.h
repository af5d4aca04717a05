#pragma once
// Reading and writing the files of a data directory and the toolkit's inputs.
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "core/types.h"

namespace velqara::content {

// Writes `bytes` to `path`, making its folders; throws std::runtime_error
// (naming the path) when the file cannot be written.
void WriteFileBytes(const std::filesystem::path& path, std::span<const u8> bytes);
// Reads a whole file (not a folder) into `bytes`; false when it cannot.
bool ReadFileBytes(const std::filesystem::path& path, std::vector<u8>& bytes);
// A file name as the game writes it ("map\wrd00110.mi") as a relative path.
std::filesystem::path GamePath(std::string_view gameName);
void WriteFileText(const std::filesystem::path& path, std::string_view text);

}  // namespace velqara::content
