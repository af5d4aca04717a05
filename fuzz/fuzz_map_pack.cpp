// A whole map's dump packs back to its three files, whatever their bytes:
// the header, the tile animations and the cell stream, dumped together as
// `dump map` does and packed as `pack map --data` does, come back byte for
// byte. With a window, the dump replaces its cells in the same stream and
// leaves the cells as they were.
//
// Input: a flag byte (bit 0: a window of cells), u16 header size, u16
// animation file size, then the header, the animation file and the rest as
// the cell stream.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/bytes.h"
#include "velqara-tool/pack_maps.h"
#include "world/map.h"

namespace {

using namespace velqara;

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  const ByteSpan input(data, size);
  const std::size_t miSize = std::min<std::size_t>(LoadU16(&data[1]), size - 5);
  const std::size_t aniSize = std::min<std::size_t>(LoadU16(&data[3]), size - 5 - miSize);
  const ByteSpan mi = input.subspan(5, miSize), ani = input.subspan(5 + miSize, aniSize),
                 map = input.subspan(5 + miSize + aniSize);
  std::optional<tool::CellWindow> window;
  if (data[0] & 1) window = tool::CellWindow{0, 0, 3, 2};
  std::string error;
  const nlohmann::ordered_json dump = tool::DumpMapFiles(1, mi, ani, map, window, error);
  if (!error.empty()) return 0;
  // Through text, as the command line does.
  const nlohmann::json again = nlohmann::json::parse(dump.dump());
  const std::vector<u8> existing(map.begin(), map.end());
  const auto files = tool::PackMapFiles(again, window ? &existing : nullptr, error);
  Check(files.has_value());
  Check(std::equal(files->mi.begin(), files->mi.end(), mi.begin(), mi.end()));
  Check(std::equal(files->ani.begin(), files->ani.end(), ani.begin(), ani.end()));
  if (!window) {
    Check(std::equal(files->map.begin(), files->map.end(), map.begin(), map.end()));
  } else {
    std::vector<u8> before(kCellDataBytes, 0), after(kCellDataBytes, 0);
    const u32 n = DecodeMapStream(map, before);
    Check(DecodeMapStream(files->map, after) == n);
    Check(before == after);
  }
  return 0;
}
