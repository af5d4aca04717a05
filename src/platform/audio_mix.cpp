/*
 * Mixes PCM voices into 16-bit stereo. MixInto works in chunks of at most 256 output frames and
 * sums each playing voice into 32-bit accumulators through AddVoice. AddVoice reads frames with
 * FrameAt and moves the voice's fixed-point position on. The sums are then clipped to 16 bits.
 * Each voice's position and playing flag are updated in place, so the next call goes on where this
 * one ended.
 */
#include "platform/audio_mix.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace velqara::platform {
namespace {

// One frame in 16.16 fixed point: 65536.
constexpr u64 kOne = u64{1} << kMixFractionBits;
constexpr float kFractionScale = 1.0f / static_cast<float>(kOne);
constexpr std::size_t kChunkFrames = 256;

struct Frame {
  float left = 0, right = 0;
};

// Frame i of a voice whose format and length have been checked.
Frame FrameAt(const MixVoice& v, u64 i) {
  const u8* p = v.pcm.data() + i * v.format.blockAlign;
  auto sample = [&](u32 channel) -> float {
    // 8-bit samples are unsigned around 128; scaling by 256 puts them in the 16-bit range, with 0
    // becoming -32768 and 255 becoming 32512.
    if (v.format.bitsPerSample == 8) return static_cast<float>((static_cast<i32>(p[channel]) - 128) * 256);
    const u8* s = p + 2 * channel;
    return static_cast<float>(static_cast<i16>(static_cast<u16>(s[0] | s[1] << 8)));
  };
  const float left = sample(0);
  return {left, v.format.channels == 2 ? sample(1) : left};
}

// Adds up to `frames` frames of the voice into `acc` (interleaved stereo).
void AddVoice(i32* acc, std::size_t frames, MixVoice& v, u32 outputRate) {
  const u64 count = MixFrames(v);
  if (count == 0) {
    v.playing = false;
    v.position = 0;
    return;
  }
  const u64 end = count * kOne;
  // Frames advanced per output frame, in 16.16: 22050 into 44100 gives 32768, half a frame. The
  // step is never 0, so a voice always moves.
  const u64 step = std::max<u64>(1, (static_cast<u64>(v.format.samplesPerSecond) << kMixFractionBits) / outputRate);
  if (v.loop) v.position %= end;
  for (std::size_t k = 0; k < frames; ++k) {
    if (v.position >= end) {
      if (!v.loop) break;
      v.position %= end;
    }
    // A position of 2.25 frames is 147456: i = 2, and t = 0.25 of the way toward frame 3.
    const u64 i = v.position >> kMixFractionBits;
    const float t = static_cast<float>(v.position & (kOne - 1)) * kFractionScale;
    // At its last frame a looping voice interpolates toward frame 0, while a voice playing once
    // holds its last frame.
    const u64 next = i + 1 < count ? i + 1 : (v.loop ? 0 : i);
    const Frame a = FrameAt(v, i), b = FrameAt(v, next);
    acc[2 * k] += static_cast<i32>(std::lrint((a.left + (b.left - a.left) * t) * v.gain));
    acc[2 * k + 1] += static_cast<i32>(std::lrint((a.right + (b.right - a.right) * t) * v.gain));
    v.position += step;
  }
  if (v.loop) {
    v.position %= end;
  } else if (v.position >= end) {
    // Pinned at the end so that a stopped one-shot voice sits at its end rather than past it.
    v.position = end;
    v.playing = false;
  }
}

i16 Clip(i32 v) {
  return static_cast<i16>(std::clamp<i32>(v, std::numeric_limits<i16>::min(), std::numeric_limits<i16>::max()));
}

}  // namespace

u64 MixFrames(const MixVoice& v) {
  if (!FormatUsable(v.format)) return 0;
  return v.pcm.size() / v.format.blockAlign;
}

void MixInto(std::span<i16> out, std::span<MixVoice* const> voices, u32 outputRate) {
  std::fill(out.begin(), out.end(), i16{0});
  if (outputRate == 0) return;
  // When out has an odd length, its trailing sample stays 0.
  const std::size_t frames = out.size() / 2;
  // 32-bit sums let several voices add up before a single clip, instead of clipping each voice.
  std::array<i32, 2 * kChunkFrames> acc;
  for (std::size_t done = 0; done < frames;) {
    const std::size_t n = std::min(kChunkFrames, frames - done);
    std::fill_n(acc.begin(), 2 * n, 0);
    for (MixVoice* v : voices)
      if (v && v->playing) AddVoice(acc.data(), n, *v, outputRate);
    for (std::size_t k = 0; k < 2 * n; ++k) out[2 * done + k] = Clip(acc[k]);
    done += n;
  }
}

}  // namespace velqara::platform
