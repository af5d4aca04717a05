// Talk pictures (.rap) from any bytes: a file is taken only when its parts
// are whole and it fits the screen, and a taken one draws at the talk's
// places (and at the page's edges) without leaving the page.
#include <cstdint>
#include <vector>

#include "gfx/clipped.h"
#include "gfx/draw_page.h"
#include "gfx/pixel_layout.h"
#include "story/talk_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velqara;
  static std::vector<u16> page(640 * 480);
  static const bool once = [] {
    DetectPixelLayout(0xF800, 0x07E0, 0x001F);
    DefineDrawPage(0, reinterpret_cast<u8*>(page.data()), 1280, 1280, 480);
    SelectDrawPage(0);
    return true;
  }();
  (void)once;
  TalkPicture p;
  if (!ParseTalkPicture(ByteSpan(data, size), p)) {
    if (p.loaded()) std::abort();
    return 0;
  }
  if (p.width == 0 || p.width > kTalkPictureMaxWidth || p.height == 0 || p.height > kTalkPictureMaxHeight) std::abort();
  if (p.bitmap.size() != 4 + 2u * p.width * p.height || p.alpha.size() < 4u + p.width * p.height) std::abort();
  for (auto [x, y] : {std::pair{12, 360}, {628 - p.width, 470 - p.height}, {-5, -5}, {630, 470}})
    DrawUiBitmapAlpha(x, y, p.bitmap, p.alpha);
  return 0;
}
