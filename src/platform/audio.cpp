/*
 * Turns volumes into gains and decides which PCM formats buffers accept.
 */
#include "platform/audio.h"

#include <algorithm>
#include <cmath>

namespace velqara::platform {

// The volume is clamped first, so -20000 acts as -10000 (gain 0.00001); -2000 gives 0.1 and 0
// gives 1.
float GainForVolume(i32 volume) {
  const i32 v = std::clamp(volume, kVolumeSilent, kVolumeFull);
  return static_cast<float>(std::pow(10.0, v / 2000.0));
}

bool FormatUsable(const SoundFormat& f) {
  if (f.channels != 1 && f.channels != 2) return false;
  if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return false;
  // 16-bit stereo, for example, needs 4-byte frames, and at 44100 samples a second its
  // bytesPerSecond must be 176400.
  if (f.blockAlign != f.channels * (f.bitsPerSample / 8)) return false;
  if (f.samplesPerSecond < kMinSampleRate || f.samplesPerSecond > kMaxSampleRate) return false;
  return f.bytesPerSecond == static_cast<u32>(f.blockAlign) * f.samplesPerSecond;
}

}  // namespace velqara::platform
