#pragma once
// The exit statuses of velqara-tool's commands and the one way they report
// a failure.
#include <cstdio>
#include <string>

namespace velqara::tool {

inline constexpr int kOk = 0;
inline constexpr int kFailed = 1;        // a damaged or foreign input, or a failure while working
inline constexpr int kBadArguments = 2;  // bad arguments or unreadable files

// Writes "velqara-tool: MESSAGE" to stderr (with a pointer to --help for bad
// arguments) and answers `status`.
inline int Fail(int status, const std::string& message) {
  std::fprintf(stderr, "velqara-tool: %s\n", message.c_str());
  if (status == kBadArguments) std::fputs("(velqara-tool --help lists the commands)\n", stderr);
  return status;
}

}  // namespace velqara::tool
