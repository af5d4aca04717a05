// The replay input format, from any bytes: parse, and format every parsed
// event back.
#include <cstdint>
#include <string_view>

#include "platform/input_script.h"
#include "platform/messages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velqara::platform;
  const auto parsed = ParseInputScript(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const auto& e : parsed.events) {
    if (e.kind == InputKind::KeyDown) FormatInputMessage(e.frame, kMsgKeyDown, e.key, 1);
    if (e.kind == InputKind::Move) FormatInputMessage(e.frame, kMsgMouseMove, 0, MakeMouseLParam(e.x, e.y));
  }
  return 0;
}
