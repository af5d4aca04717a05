// The background list ("GW\BK\AAAA") and the portrait list
// ("GW\Photo\Plist") from any bytes: every map and set number looked up
// answers without reading past the list, a listed answer comes from a
// whole record, and an unlisted map gets a background other than 34.
//
// Input: byte 0 a set number, bytes 1..4 a map number, the rest the list.
#include <cstdint>
#include <cstdlib>

#include "battle/battle_files.h"
#include "core/bytes.h"
#include "core/random.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velqara;
  if (size < 5) return 0;
  const u8 set = data[0];
  const u32 map = LoadU32(data + 1);
  const ByteSpan list(data + 5, size - 5);

  const u8 portrait = PortraitForSet(list, set);
  if (set == kNoSpriteSet && portrait != kNoPortrait) std::abort();
  if (portrait != set) {
    bool found = false;
    for (std::size_t r = 0; r + 16 <= list.size() && r < 16 * 200 && !found; r += 16) found = list[r] == portrait;
    if (!found) std::abort();
  }
  const u8 background = ChooseBackground(list, map);
  if (background == 34) {
    bool found = false;
    for (std::size_t r = 0; r + 80 <= list.size() && r < 10240 && !found; r += 80) found = list[r] == 34;
    if (!found) std::abort();
  }
  return 0;
}
