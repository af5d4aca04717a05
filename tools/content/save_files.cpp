/*
 * Builds the save-slot list as fixed-width lines: each text is zero-padded to kSlotLineBytes, and
 * the lines are joined in the order given.
 */
#include "content/save_files.h"

#include <stdexcept>

namespace velqara::content {

Bytes EncodeSlotLine(std::string_view big5) {
  // The bound is >= so at least one terminating zero always remains in the line.
  if (big5.size() >= kSlotLineBytes)
    throw std::invalid_argument("a slot line holds at most " + std::to_string(kSlotLineBytes - 1) + " bytes before its terminator");
  // An embedded zero would end the text early when the line is read back.
  if (big5.find('\0') != std::string_view::npos) throw std::invalid_argument("a slot line cannot hold a zero byte");
  Bytes line(big5.begin(), big5.end());
  line.resize(kSlotLineBytes, 0);
  return line;
}

Bytes EncodeSlotList(std::span<const std::string> big5Lines) {
  if (big5Lines.size() != kSlotListLines) throw std::invalid_argument("the slot list has exactly ten lines");
  Bytes out;
  for (const std::string& line : big5Lines) {
    const Bytes encoded = EncodeSlotLine(line);
    out.insert(out.end(), encoded.begin(), encoded.end());
  }
  return out;
}

}  // namespace velqara::content
