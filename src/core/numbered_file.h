#pragma once
// Whole-file reading of the numbered data files ("%s%s%05d": a directory, a
// stem and a zero-padded number, e.g. "Chr\" "cwt" 12 -> "Chr\cwt00012"),
// resolved below the data directory.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/types.h"

namespace velqara {

std::string NumberedFileName(std::string_view directory, std::string_view stem, u32 number);

// The whole file, or none after the debug line "Open File failed !".
std::optional<std::vector<u8>> ReadNumberedFile(std::string_view directory, std::string_view stem,
                                                u32 number);
// The file's length, or 0 when it cannot be opened.
u32 NumberedFileSize(std::string_view directory, std::string_view stem, u32 number);

// The whole of a file named as the game names its files, below the data
// directory; none when it cannot be opened or read.
std::optional<std::vector<u8>> ReadDataFile(std::string_view name);

}  // namespace velqara
