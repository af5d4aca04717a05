/*
 * Converts 16-bit masked pixels to 8-bit RGBA and writes RGBA buffers as PNG files through
 * libpng's simplified API. Rgb16ToRgba derives each channel's shift and width from its mask and
 * widens the value with WidenChannel.
 */
#include "core/png.h"

#include <png.h>

#include <bit>
#include <cstdio>

namespace velqara {

u8 WidenChannel(u32 value, u32 bits) {
  // A channel with an empty mask comes out as 0.
  if (bits == 0) return 0;
  // Wider channels keep only their top 8 bits.
  if (bits >= 8) return static_cast<u8>(value >> (bits - 8));
  u32 out = 0;
  int filled = 0;
  // Repeat the value's bits from the top until 8 are filled.
  while (filled < 8) {
    const int shift = 8 - filled - static_cast<int>(bits);
    // Example, 5 bits with value 22: shift 3 gives 176, then shift -2 gives 5, so the result is
    // 176|5 = 181.
    out |= shift >= 0 ? value << shift : value >> -shift;
    filled += static_cast<int>(bits);
  }
  return static_cast<u8>(out);
}

std::vector<u8> Rgb16ToRgba(const u16* pixels, std::size_t pitchPixels, u32 width, u32 height,
                            u32 redMask, u32 greenMask, u32 blueMask) {
  std::vector<u8> out(static_cast<std::size_t>(width) * height * 4);
  // Masks are cut to 16 bits because each pixel has only 16.
  const u32 masks[3] = {redMask & 0xFFFF, greenMask & 0xFFFF, blueMask & 0xFFFF};
  u32 shift[3], bits[3];
  for (int c = 0; c < 3; ++c) {
    // The shift is the mask's lowest set bit, and the width is its count of set bits.
    shift[c] = masks[c] ? static_cast<u32>(std::countr_zero(masks[c])) : 0;
    bits[c] = static_cast<u32>(std::popcount(masks[c]));
  }
  for (u32 y = 0; y < height; ++y) {
    // The pitch counts pixels, not bytes.
    const u16* row = pixels + y * pitchPixels;
    u8* o = out.data() + static_cast<std::size_t>(y) * width * 4;
    for (u32 x = 0; x < width; ++x) {
      const u32 p = row[x];
      for (int c = 0; c < 3; ++c) o[x * 4 + c] = WidenChannel((p & masks[c]) >> shift[c], bits[c]);
      o[x * 4 + 3] = 255;
    }
  }
  return out;
}

bool WritePngRgba(const std::string& path, u32 width, u32 height, const std::vector<u8>& rgba) {
  // A buffer of the wrong size is refused before libpng is called.
  if (rgba.size() != static_cast<std::size_t>(width) * height * 4) return false;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGBA;
  const int ok = png_image_write_to_file(&image, path.c_str(), 0, rgba.data(),
                                         static_cast<png_int_32>(width * 4), nullptr);
  // Frees libpng's state whether the write succeeded or not.
  png_image_free(&image);
  return ok != 0;
}

}  // namespace velqara
