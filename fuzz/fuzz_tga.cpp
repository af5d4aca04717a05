// TGA decoding from any bytes into an output buffer of a size taken from
// the input, for both layouts. A refusal must leave the output untouched; a
// decoded picture must hold 0 exactly where the stored pixel is the key.
//
// Input: byte 0 the layout (bit 0: 565); bytes 1..3 the key (blue, green,
// red); bytes 4..5 the output size; the rest the file.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/bytes.h"
#include "gfx/image_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velqara;
  if (size < 6) return 0;
  const u32 layout = (data[0] & 1) ? kLayout565 : kLayout555;
  const u8 keyBlue = data[1], keyGreen = data[2], keyRed = data[3];
  const std::size_t outSize = static_cast<std::size_t>(data[4] | data[5] << 8);
  const ByteSpan file(data + 6, size - 6);

  std::vector<u8> out(outSize, 0xCD);
  const bool ok = DecodeTga(file, out, keyBlue, keyGreen, keyRed, layout);
  if (!ok) {
    for (u8 b : out)
      if (b != 0xCD) std::abort();
    return 0;
  }
  const u32 width = LoadU16(&file[12]);
  const u32 height = LoadU16(&file[14]);
  if (LoadU16(&out[0]) != width || LoadU16(&out[2]) != height) std::abort();
  for (u32 r = 0; r < height; ++r)
    for (u32 c = 0; c < width; ++c) {
      const u8* s = &file[18 + 3 * (static_cast<std::size_t>(height - 1 - r) * width + c)];
      const bool key = s[0] == keyBlue && s[1] == keyGreen && s[2] == keyRed;
      const u16 p = LoadU16(&out[4 + 2 * (static_cast<std::size_t>(r) * width + c)]);
      if (key != (p == 0)) std::abort();
    }
  return 0;
}
