// A movie file from any bytes: opened as the game opens its movies, then a
// few passes of frames at the game's clock, in both modes, and closed. The
// opener must refuse or play without reading outside anything, and never
// hang.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/data_path.h"
#include "gfx/pixel_layout.h"
#include "gfx/screen.h"
#include "media/movie.h"
#include "platform/memory_display.h"

namespace {

struct Setup {
  std::filesystem::path dir;
  std::unique_ptr<velqara::CDXScreen> screen;
  std::vector<velqara::u16> page = std::vector<velqara::u16>(1280 * 960);

  Setup() {
    using namespace velqara;
    dir = std::filesystem::temp_directory_path() / ("velqara-fuzz-movie-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Anpg");
    datapath::SetDataDirectory(dir);
    DetectPixelLayout(0xF800, 0x07E0, 0x001F);
    UseVirtualClock(0);
    screen = std::make_unique<CDXScreen>([](std::unique_ptr<platform::DisplayDevice>& out) {
      out = std::make_unique<platform::MemoryDisplayDevice>(platform::PixelLayoutChoice::Rgb565, nullptr);
      return platform::kDdOk;
    });
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velqara;
  static Setup setup;
  {
    std::ofstream out(setup.dir / "Anpg" / "Fuzz.g_1", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  datapath::ForgetListings();
  if (OpenMovie("Anpg\\Fuzz.g_1", setup.screen.get()) == kMovieOk) {
    StartMovie();
    for (int pass = 0; pass < 8 && MovieFrame(1 + pass % 2, setup.page.data()); ++pass) AdvanceVirtualClock(40);
  }
  CloseMovie();
  return 0;
}
