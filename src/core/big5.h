#pragma once
// Big5 text helpers.
#include <cstddef>
#include <string_view>

namespace velqara {

// How many bytes of `text` fit in `maxBytes` without cutting a two-byte
// character in half (a lead byte is 0x81 and above); the text ends at its
// first zero byte.
inline std::size_t Big5PrefixLength(std::string_view text, std::size_t maxBytes) {
  std::size_t i = 0;
  while (i < text.size() && i < maxBytes && text[i] != 0) {
    const bool lead = static_cast<unsigned char>(text[i]) >= 0x81;
    const std::size_t width = lead ? 2 : 1;
    if (i + width > maxBytes || (lead && (i + 1 >= text.size() || text[i + 1] == 0))) break;
    i += width;
  }
  return i;
}

}  // namespace velqara
