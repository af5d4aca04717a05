// The story's picture list and a story picture from any bytes, through the
// show and the per-frame update on a page of the game's size.
//
// Input: byte 0 the number looked for; byte 1 the direction and speed;
// bytes 2..3 the list's length (u16 LE, as far as the input holds it); the
// list; the rest the picture file "GW\MP\MP001" .. (line of the number).
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include <unistd.h>

#include "core/clock.h"
#include "core/data_path.h"
#include "game/display_handles.h"
#include "gfx/blend_tables.h"
#include "gfx/image_formats.h"
#include "gfx/picture_ops.h"
#include "story/story_picture.h"

namespace {

void Write(const std::filesystem::path& p, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velqara;
  if (size < 4) return 0;
  static const std::filesystem::path dir = [] {
    const auto d = std::filesystem::temp_directory_path() / ("velqara-fuzz-pictures-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d / "GW" / "MP");
    datapath::SetDataDirectory(d);
    static std::vector<u8> tables(kBlendBlockSize);
    SetSpriteLayout(kLayout565);
    BuildBlendTables(tables.data(), tables.data() + kScaleTableSize);
    BuildOpacityTable();
    UseVirtualClock(1000);
    return d;
  }();
  static std::vector<u16> page(1280 * 960 + 64, 0);
  pagePixels = page.data();
  const std::size_t listBytes = std::min<std::size_t>(data[2] | data[3] << 8, size - 4);
  Write(dir / "GW" / "MP" / "L1", data + 4, listBytes);
  const auto list = ParsePictureList(ByteSpan(data + 4, listBytes));
  const auto line = FindPictureLine(list, data[0]);
  if (line && *line <= 999) Write(dir / "GW" / "MP" / ("MP" + std::string(3 - std::to_string(*line).size(), '0') + std::to_string(*line)),
                                  data + 4 + listBytes, size - 4 - listBytes);
  datapath::ForgetListings();
  const i32 shown = ShowPicture(data[0], data[1] & 63, data[1] & 64, data[1] & 7, 3, (data[1] >> 3) & 3);
  for (int frame = 0; frame < 40 && !UpdatePicture(); ++frame) AdvanceVirtualClock(60);
  if (shown != 0 && PictureHeld()) std::abort();
  ReleasePicture();
  if (page[1280 * 960] != 0) std::abort();  // nothing past the page
  pagePixels = nullptr;
  return 0;
}
