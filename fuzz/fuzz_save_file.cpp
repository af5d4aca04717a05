// A saved game and a slot list from any bytes: the save is checked and, when
// it passes, parsed and written back unchanged; the slot list gives ten
// terminated lines of at most 36 bytes. As inputs stay short, the input is
// also laid over a valid save at the offset its first two bytes give.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <vector>

#include "core/bytes.h"
#include "ui/game/save_load_form.h"
#include "world/save_game.h"

namespace {
void CheckSave(velqara::ByteSpan bytes) {
  using namespace velqara;
  if (!SaveBytesValid(bytes)) return;
  const auto save = ParseSave(bytes);
  if (!save) std::abort();
  const auto again = SerializeSave(*save);
  if (again.size() != bytes.size() || std::memcmp(again.data(), bytes.data(), bytes.size()) != 0) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velqara;
  const ByteSpan bytes(data, size);
  CheckSave(bytes);
  if (size >= 2) {
    std::vector<u8> save = SerializeSave(SaveData{});
    const std::size_t at = (data[0] | data[1] << 8) % save.size();
    const std::size_t n = std::min(size - 2, save.size() - at);
    std::memcpy(save.data() + at, data + 2, n);
    CheckSave(ByteSpan(save));
  }
  for (const SlotLine& line : ParseSlotList(bytes))
    if (line[kSlotLineBytes] != 0) std::abort();
  return 0;
}
