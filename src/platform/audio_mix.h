#pragma once
// The mixer's arithmetic, apart from any audio output so that it can be
// checked sample by sample: voices of any usable buffer format stepped
// through at their own rate into signed 16-bit stereo at the output's rate.
#include <span>

#include "core/types.h"
#include "platform/audio.h"

namespace velqara::platform {

// Positions count frames in 16.16 fixed point.
inline constexpr u32 kMixFractionBits = 16;

// One buffer as the mixer sees it.
struct MixVoice {
  std::span<const u8> pcm;  // the buffer's bytes; a trailing part frame is never read
  SoundFormat format;
  u64 position = 0;  // the next frame to play, 16.16
  bool playing = false;
  bool loop = false;
  float gain = 1.0f;
};

// The whole frames of the voice's bytes; 0 when its format is unusable.
u64 MixFrames(const MixVoice& voice);

// Mixes the playing voices into `out` (interleaved left, right) at
// `outputRate` frames a second, each scaled by its gain, the sum clipped to
// 16 bits. Each voice steps through its frames at its rate / outputRate,
// between frames by linear interpolation; a looping voice goes on from its
// first frame after its last (and interpolates across the seam), a voice
// playing once stops at its end with its position there. Voices that are
// not playing, or whose format is unusable, add nothing.
void MixInto(std::span<i16> out, std::span<MixVoice* const> voices, u32 outputRate);

}  // namespace velqara::platform
