#pragma once
// Parsing of plain decimal numbers in command lines and text files.
#include <charconv>
#include <string_view>

#include "core/types.h"

namespace velqara {

// The whole of `text` as a decimal number no larger than `max`.
inline bool ParseDecimal(std::string_view text, u32 max, u32& out) {
  if (text.empty()) return false;
  u64 value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value > max) return false;
  out = static_cast<u32>(value);
  return true;
}

}  // namespace velqara
