// Indexed files from any bytes: every entry found lies inside the file,
// entries follow their stated offsets, and the last one runs to the end.
#include <cstdint>
#include <cstdlib>

#include "core/bytes.h"
#include "ui/base/file_services.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velqara;
  const ByteSpan file(data, size);
  u16 count = 0;
  const bool hasCount = ReadU16(file, 0, count);
  const u32 tries = hasCount ? (count < 300u ? count + 2u : 300u) : 2u;
  for (u32 i = 0; i < tries; ++i) {
    const auto entry = FindIndexedEntry(file, i);
    if (!entry) continue;
    if (!hasCount || i >= count) std::abort();
    if (entry->data() < data || entry->data() + entry->size() > data + size) std::abort();
    u32 start = 0;
    if (!ReadU32(file, 2 + 4 * static_cast<std::size_t>(i), start) || entry->data() != data + start) std::abort();
    if (i + 1 == count && entry->data() + entry->size() != data + size) std::abort();
    u32 sum = 0;
    for (u8 b : *entry) sum += b;
    if (sum == 0xFFFFFFFFu) std::abort();
  }
  FindIndexedEntry(file, 0xFFFFFFFFu);
  return 0;
}
