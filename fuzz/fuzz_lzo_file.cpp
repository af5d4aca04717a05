// LZO files from any bytes: unpacking never writes past the stated size,
// never answers more bytes than the stream or the stated size allow, and
// refuses a header or packed bytes cut short before unpacking anything.
#include <cstdint>
#include <cstdlib>

#include "core/bytes.h"
#include "ui/base/file_services.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velqara;
  const ByteSpan file(data, size);
  const LzoUnpackResult r = UnpackLzo(file);
  u32 packed = 0, unpacked = 0;
  const bool header = ReadU32(file, 0, packed) && ReadU32(file, 4, unpacked);
  const bool whole = header && InBounds(size, 8, packed);
  if ((r.status == LzoStatus::Short) != !whole) std::abort();
  if (r.status != LzoStatus::Ok && !r.bytes.empty()) std::abort();
  if (r.status == LzoStatus::Ok && r.bytes.size() > unpacked) std::abort();
  // Every byte answered is readable.
  u32 sum = 0;
  for (u8 b : r.bytes) sum += b;
  if (sum == 0xFFFFFFFFu) std::abort();
  return 0;
}
