#pragma once
// The sprite library's built-in 8 x 16 text font: 256 glyphs of 16 bytes,
// one byte per row, most significant bit leftmost; codes 1..127 have glyphs.
#include "core/types.h"

namespace velqara {
extern const u8 kBuiltinFont[256 * 16];
}  // namespace velqara
