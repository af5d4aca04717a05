#pragma once
// Writing the files of a data directory.
#include <filesystem>
#include <span>
#include <string_view>

#include "core/types.h"

namespace velqara::content {

// Writes `bytes` to `path`, making its folders; throws std::runtime_error
// (naming the path) when the file cannot be written.
void WriteFileBytes(const std::filesystem::path& path, std::span<const u8> bytes);
void WriteFileText(const std::filesystem::path& path, std::string_view text);

}  // namespace velqara::content
