#pragma once
// The audio device: what the sound bank asks of the sound system. A device
// makes sound buffers, each holding one whole PCM sound, and mixes those that
// play. Volumes are attenuations in hundredths of a decibel (0 is full, -10000
// silence), turned into a gain of 10^(v / 2000).
#include <memory>
#include <span>
#include <string>

#include "core/types.h"

namespace velqara::platform {

inline constexpr i32 kVolumeFull = 0;
inline constexpr i32 kVolumeSilent = -10000;
// The sample rates a buffer may have.
inline constexpr u32 kMinSampleRate = 100;
inline constexpr u32 kMaxSampleRate = 192000;

// The gain a volume in hundredths of a decibel stands for (v clamped to
// kVolumeSilent..kVolumeFull): 10^(v / 2000).
float GainForVolume(i32 volume);

// The PCM format of a buffer.
struct SoundFormat {
  u16 channels = 1;  // 1 or 2
  u32 samplesPerSecond = 0;
  u32 bytesPerSecond = 0;
  u16 blockAlign = 0;  // bytes per sample frame
  u16 bitsPerSample = 0;
};

// Whether buffers can hold sound of this format: 1 or 2 channels of 8-bit
// unsigned or 16-bit signed samples, one sample per channel in each frame
// (blockAlign = channels x bits / 8), a rate in kMinSampleRate..
// kMaxSampleRate and bytesPerSecond = blockAlign x rate.
bool FormatUsable(const SoundFormat& format);

class SoundBuffer {
 public:
  virtual ~SoundBuffer() = default;
  // The buffer's bytes for `bytes` bytes from its write cursor; the device
  // may hand the space back in two parts (the second then follows on from
  // the first). False when nothing can be locked.
  virtual bool Lock(u32 bytes, std::span<u8>& first, std::span<u8>& second) = 0;
  virtual void Unlock() = 0;
  // Starts playing from the current position, once or looping. Asking a
  // playing buffer to play changes nothing; a buffer that ran to its end
  // starts again from its beginning.
  virtual bool Play(bool loop) = 0;
  // Stops playing and keeps the position.
  virtual void Stop() = 0;
  virtual bool Playing() = 0;
  virtual void SetVolume(i32 volume) = 0;
  virtual i32 Volume() = 0;
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // A new, silent, stopped buffer of `bytes` bytes at full volume; none when
  // the format is unusable, `bytes` is 0 or memory runs out.
  virtual std::unique_ptr<SoundBuffer> CreateBuffer(const SoundFormat& format, u32 bytes) = 0;
  // What kind of output this is ("sdl", "null"), for the state file.
  virtual const char* Name() const { return "device"; }
};

// Plays through SDL's audio output with a small mixer; none (with `error`
// set) when no output can be opened.
std::unique_ptr<AudioDevice> MakeSdlAudioDevice(std::string& error);
// Plays nothing but keeps time by the game's clock (TimeGetTime): a buffer
// playing once stops when its length has passed. Always opens.
std::unique_ptr<AudioDevice> MakeNullAudioDevice();

}  // namespace velqara::platform
