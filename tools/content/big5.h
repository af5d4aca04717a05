#pragma once
// Conversions between the game's Big5 text (code page 950) and UTF-8, the
// text of our sources, JSON dumps and packs. Done with iconv.
#include <optional>
#include <string>
#include <string_view>

namespace velqara::content {

// None when the text has a character without a form in the other coding
// (or is not valid in its own).
std::optional<std::string> Utf8ToBig5(std::string_view utf8);
std::optional<std::string> Big5ToUtf8(std::string_view big5);
// Every byte pair that is not Big5 (or lone byte) becomes U+FFFD.
std::string Big5ToUtf8Lossy(std::string_view big5);

}  // namespace velqara::content
