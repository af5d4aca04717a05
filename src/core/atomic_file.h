#pragma once
// Writing a whole file so that a crash, a full disk or a failed write never
// leaves it half written: the bytes go to a temporary file in the same
// directory, which is flushed to the disk and then renamed over the file.
#include <filesystem>
#include <span>

#include "core/types.h"

namespace velqara {

// Makes the directories above `path` when missing. True when the file now
// holds exactly `bytes`; false (the old file, if any, unchanged, and no
// temporary file left behind) otherwise.
bool WriteFileAtomically(const std::filesystem::path& path, std::span<const u8> bytes);

// Tests: the next writes stop after `bytes` bytes and fail (-1 = off).
void FailFileWritesAfter(i64 bytes);

}  // namespace velqara
