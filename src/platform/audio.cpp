#include "platform/audio.h"

#include <algorithm>
#include <cmath>

namespace velqara::platform {

float GainForVolume(i32 volume) {
  const i32 v = std::clamp(volume, kVolumeSilent, kVolumeFull);
  return static_cast<float>(std::pow(10.0, v / 2000.0));
}

}  // namespace velqara::platform
