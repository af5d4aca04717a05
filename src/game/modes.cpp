/*
 * Holds the current mode's frame callback and a lazily built table mapping mode functions to their
 * registered names.
 */
#include "game/modes.h"

#include <map>

namespace velqara {

FrameCallback frameCallback = nullptr;

namespace {
std::map<FrameCallback, std::string>& Names() {
  static std::map<FrameCallback, std::string> names;
  return names;
}
}  // namespace

void RegisterModeName(FrameCallback mode, const char* name) { Names()[mode] = name; }

std::string ModeName(FrameCallback mode) {
  if (mode == nullptr) return "none";
  auto it = Names().find(mode);
  // A mode never registered reports "unnamed".
  return it != Names().end() ? it->second : "unnamed";
}

}  // namespace velqara
