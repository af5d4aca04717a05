#pragma once
// PNG output (screenshots and rendered pictures): 8-bit RGBA.
#include <string>
#include <vector>

#include "core/types.h"

namespace velqara {

// `rgba` holds width x height pixels, 4 bytes each, rows top to bottom.
bool WritePngRgba(const std::string& path, u32 width, u32 height, const std::vector<u8>& rgba);

// 16-bit pixels of the given channel masks to RGBA. Each channel of n bits
// widens to 8 by repeating its top bits (5 bits: v << 3 | v >> 2; 6 bits:
// v << 2 | v >> 4). Alpha is 255.
std::vector<u8> Rgb16ToRgba(const u16* pixels, std::size_t pitchPixels, u32 width, u32 height,
                            u32 redMask, u32 greenMask, u32 blueMask);
u8 WidenChannel(u32 value, u32 bits);

}  // namespace velqara
