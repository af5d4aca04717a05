// Icon tables from any bytes, read, converted for a 555 display and drawn
// with the clipped operations at a few places (some off the page) into a
// page with guard bands. Any read or write outside its block aborts.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/bytes.h"
#include "gfx/clipped.h"
#include "gfx/draw_page.h"
#include "gfx/image_formats.h"
#include "gfx/pixel_layout.h"
#include "ui/base/file_services.h"

namespace {

using namespace velqara;

constexpr u32 kPageWidth = 96;  // pixels
constexpr u32 kPageHeight = 64;
constexpr std::size_t kPageBytes = kPageWidth * kPageHeight * 2;
constexpr std::size_t kGuardBytes = 4096;
constexpr u8 kGuard = 0x5A;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto table = ParseIconTable(ByteSpan(data, size));
  if (!table) return 0;
  if (table->icons.size() != LoadU16(data)) std::abort();

  static std::vector<u8> buffer(kGuardBytes * 2 + kPageBytes, kGuard);
  FreeAllDrawPages();
  DetectPixelLayout(0x7C00, 0x03E0, 0x001F);
  DefineDrawPage(0, buffer.data() + kGuardBytes, kPageWidth * 2, kPageWidth, kPageHeight);
  SelectDrawPage(0);
  for (const Icon& icon : table->icons) {
    if (icon.image.empty()) continue;
    if (icon.image.size() < 4) std::abort();
    std::vector<u8> image = icon.image;
    if (icon.runBitmap) ConvertUiRunBitmapTo555(image);
    else ConvertUiBitmapTo555(image);
    const i32 places[][2] = {{icon.x, icon.y}, {-7, -3}, {90, 60}, {-40000, 5}};
    for (const auto& p : places) {
      if (icon.runBitmap) DrawUiRunBitmap(p[0], p[1], image);
      else DrawUiBitmap(p[0], p[1], image);
    }
  }
  for (std::size_t i = 0; i < kGuardBytes; ++i)
    if (buffer[i] != kGuard || buffer[kGuardBytes + kPageBytes + i] != kGuard) std::abort();
  FreeAllDrawPages();
  return 0;
}
