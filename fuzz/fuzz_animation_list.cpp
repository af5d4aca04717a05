// Animation lists from any bytes: byte 0 picks the line count (0..40), the
// rest is the text. At most one value per line; exactly one when no line
// can be a comment.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/bytes.h"
#include "gfx/image_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velqara;
  if (size < 1) return 0;
  const u32 lines = data[0] % 41;
  const ByteSpan text(data + 1, size - 1);
  const auto values = ParseAnimationList(text, lines);
  if (values.size() > lines) std::abort();
  if (std::memchr(text.data(), ';', text.size()) == nullptr && values.size() != lines) std::abort();
  return 0;
}
