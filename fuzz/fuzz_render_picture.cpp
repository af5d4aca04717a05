// velqara-tool render over any bytes: an image set in either packaging,
// prepared for either layout and a shadow count, one of its pictures drawn
// by the engine's rules (hot spot or top-left, plain or shadowed, over a
// colour or clear) into a canvas of the picture's own size.
//
// Input: byte 0 chooses packaging (bit 0: single file), layout (bit 1: 565),
// compact placement (bit 2), a background (bit 3) and the shadow count
// (bits 4..7; 0 for none); bytes 1..2 the table length of
// a pair; byte 3 the picture; the rest the set.
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "velqara-tool/render.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velqara;
  if (size < 4) return 0;
  tool::RenderOptions options;
  const bool single = (data[0] & 1) != 0;
  options.layout = (data[0] & 2) ? 2 : 0;
  options.compact = (data[0] & 4) != 0;
  if (data[0] & 8) options.background = 0x336699;
  if (data[0] >> 4) options.shadow = data[0] >> 4u;
  options.maxPixels = 1u << 14;
  const std::size_t split = static_cast<std::size_t>(data[1] | data[2] << 8);
  const u32 index = data[3];
  const u8* rest = data + 4;
  const std::size_t restSize = size - 4;
  std::string error;
  std::optional<tool::RgbaPicture> p;
  if (single) {
    p = tool::RenderSetPicture(std::nullopt, ByteSpan(rest, restSize), index, options, error);
  } else {
    const std::size_t tableBytes = std::min(split, restSize) / 4 * 4;
    p = tool::RenderSetPicture(ByteSpan(rest, tableBytes), ByteSpan(rest + tableBytes, restSize - tableBytes), index,
                               options, error);
  }
  if (p && p->rgba.size() != static_cast<std::size_t>(p->width) * p->height * 4) std::abort();
  if (!p && error.empty()) std::abort();
  return 0;
}
