/*
 * Keeps the most recent formatted debug lines in a deque and, when echo is on, also writes each
 * one to stderr. Echo starts on only when VELQARA_DEBUG is exactly "1", and SetDebugEcho cannot
 * turn it off while that variable is set.
 */
#include "core/debug.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>


namespace velqara {
namespace {

std::deque<std::string>& Ring() {
  static std::deque<std::string> ring;
  return ring;
}

bool EchoFromEnvironment() {
  const char* v = std::getenv("VELQARA_DEBUG");
  return v != nullptr && std::strcmp(v, "1") == 0;
}

bool echo = EchoFromEnvironment();

void Record(std::string text) {
  if (echo) {
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
  }
  auto& ring = Ring();
  // Dropping the oldest line at capacity keeps the deque at no more than kDebugRingSize lines.
  if (ring.size() == kDebugRingSize) ring.pop_front();
  ring.push_back(std::move(text));
}

}  // namespace

void DebugPrint(const char* format, ...) {
  // The lines are short by design; a longer one is kept whole rather than cut.
  char small[128];
  va_list args;
  va_start(args, format);
  va_list copy;
  // The first vsnprintf consumes `args`, so a copy is needed for a second pass.
  va_copy(copy, args);
  // `n` is the full length without the terminator, even when `small` was too short.
  const int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  // An encoding error drops the line.
  if (n < 0) {
    va_end(copy);
    return;
  }
  if (static_cast<std::size_t>(n) < sizeof small) {
    va_end(copy);
    Record(std::string(small, static_cast<std::size_t>(n)));
    return;
  }
  // One extra byte holds the terminator that vsnprintf writes; resize then trims it, so a
  // 200-character line uses 201 bytes and then 200.
  std::string big(static_cast<std::size_t>(n) + 1, '\0');
  std::vsnprintf(big.data(), big.size(), format, copy);
  va_end(copy);
  big.resize(static_cast<std::size_t>(n));
  Record(std::move(big));
}

std::vector<std::string> DebugLines() { return {Ring().begin(), Ring().end()}; }

bool DebugHasLine(const std::string& line) {
  for (const auto& l : Ring())
    if (l == line) return true;
  return false;
}

void ClearDebugLines() { Ring().clear(); }
void SetDebugEcho(bool toStderr) { echo = toStderr || EchoFromEnvironment(); }
bool DebugEchoEnabled() { return echo; }

}  // namespace velqara
