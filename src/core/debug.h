#pragma once
// Debug output: every line goes to an in-memory ring of recent lines (read by
// tests and by the --verbose console echo) and, when enabled, to stderr.
#include <string>
#include <vector>

#include "core/types.h"

namespace velqara {

// printf-style; the program's lines carry their own "\n".
void DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The most recent debug lines, oldest first (at most kDebugRingSize).
inline constexpr std::size_t kDebugRingSize = 1024;
std::vector<std::string> DebugLines();
// True when some line in the ring equals `line` exactly.
bool DebugHasLine(const std::string& line);
void ClearDebugLines();
void SetDebugEcho(bool toStderr);
bool DebugEchoEnabled();

}  // namespace velqara
