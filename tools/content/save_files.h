#pragma once
// The writer of the save-slot list "Recd\Files.idx" that the save and load
// screen reads: ten lines of 36 bytes, slot 0 first, each a zero-terminated
// Big5 text with zeros after it. (The slot files themselves are written by
// the engine's own SerializeSave, world/save_game.h.)
#include <span>
#include <string>
#include <string_view>

#include "content/byte_writer.h"

namespace velqara::content {

inline constexpr std::size_t kSlotListLines = 10;
inline constexpr std::size_t kSlotLineBytes = 36;

// One line: the text, then zeros up to 36 bytes. Throws
// std::invalid_argument for a text of 36 bytes or more or with a zero byte.
Bytes EncodeSlotLine(std::string_view big5);
// The whole list. Throws std::invalid_argument unless there are exactly
// ten lines that EncodeSlotLine takes.
Bytes EncodeSlotList(std::span<const std::string> big5Lines);

}  // namespace velqara::content
