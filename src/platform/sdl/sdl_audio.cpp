// Sound through SDL's plain audio output and a small mixer of ours. Not
// SDL2_mixer: the game sets each buffer's attenuation in hundredths of a
// decibel (down to -5000) and relies on exact play rules; a Mix_Chunk's
// channel, for one, does not keep its place when it is stopped.
#include <SDL.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "platform/audio.h"
#include "platform/audio_mix.h"

namespace velqara::platform {
namespace {

constexpr int kPreferredRate = 44100;
constexpr Uint16 kCallbackFrames = 1024;

class SdlSoundBuffer;

// What the output's callback and the game thread share. The callback runs
// with the device locked; the game thread takes the same lock around every
// change. Buffers keep the mixer alive, so one released after the device
// was closed still finds it (with no output left to lock).
struct Mixer {
  SDL_AudioDeviceID id = 0;
  u32 outputRate = kPreferredRate;
  std::vector<SdlSoundBuffer*> buffers;
  std::vector<MixVoice*> active;  // the callback's list, its room kept ready
};

class DeviceLock {
 public:
  explicit DeviceLock(const Mixer& m) : id_(m.id) {
    if (id_ != 0) SDL_LockAudioDevice(id_);
  }
  ~DeviceLock() {
    if (id_ != 0) SDL_UnlockAudioDevice(id_);
  }
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

 private:
  SDL_AudioDeviceID id_;
};

class SdlSoundBuffer final : public SoundBuffer {
 public:
  SdlSoundBuffer(std::shared_ptr<Mixer> mixer, const SoundFormat& format, std::vector<u8> bytes)
      : mixer_(std::move(mixer)), bytes_(std::move(bytes)) {
    voice_.pcm = bytes_;
    voice_.format = format;
    DeviceLock lock(*mixer_);
    mixer_->buffers.push_back(this);
    mixer_->active.reserve(mixer_->buffers.size());
  }
  ~SdlSoundBuffer() override {
    DeviceLock lock(*mixer_);
    auto& list = mixer_->buffers;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }

  bool Lock(u32 bytes, std::span<u8>& first, std::span<u8>& second) override {
    DeviceLock lock(*mixer_);
    if (held_) return false;
    held_ = true;  // the callback leaves the bytes alone until Unlock
    first = std::span<u8>(bytes_).first(std::min<std::size_t>(bytes, bytes_.size()));
    second = {};
    return true;
  }
  void Unlock() override {
    DeviceLock lock(*mixer_);
    held_ = false;
  }

  bool Play(bool loop) override {
    DeviceLock lock(*mixer_);
    if (voice_.playing) return true;
    if (voice_.position >= MixFrames(voice_) << kMixFractionBits) voice_.position = 0;
    voice_.loop = loop;
    voice_.playing = true;
    return true;
  }
  void Stop() override {
    DeviceLock lock(*mixer_);
    voice_.playing = false;
  }
  bool Playing() override {
    DeviceLock lock(*mixer_);
    return voice_.playing;
  }
  void SetVolume(i32 volume) override {
    DeviceLock lock(*mixer_);
    volume_ = std::clamp(volume, kVolumeSilent, kVolumeFull);
    voice_.gain = GainForVolume(volume_);
  }
  i32 Volume() override {
    DeviceLock lock(*mixer_);
    return volume_;
  }

  // The callback's view, with the device locked.
  MixVoice* Voice() { return held_ ? nullptr : &voice_; }

 private:
  std::shared_ptr<Mixer> mixer_;
  std::vector<u8> bytes_;
  MixVoice voice_;
  i32 volume_ = kVolumeFull;
  bool held_ = false;
};

void Callback(void* user, Uint8* stream, int length) {
  Mixer& m = *static_cast<Mixer*>(user);
  m.active.clear();
  for (SdlSoundBuffer* b : m.buffers)
    if (MixVoice* v = b->Voice(); v && v->playing) m.active.push_back(v);
  MixInto(std::span<i16>(reinterpret_cast<i16*>(stream), static_cast<std::size_t>(length) / 2), m.active,
          m.outputRate);
}

class SdlAudioDevice final : public AudioDevice {
 public:
  explicit SdlAudioDevice(std::shared_ptr<Mixer> mixer) : mixer_(std::move(mixer)) {}
  ~SdlAudioDevice() override {
    // Closing waits for a running callback; afterwards nothing reads the mixer
    // but the buffers still held.
    SDL_CloseAudioDevice(mixer_->id);
    mixer_->id = 0;
  }

  std::unique_ptr<SoundBuffer> CreateBuffer(const SoundFormat& format, u32 bytes) override {
    if (!FormatUsable(format) || bytes == 0) return nullptr;
    std::vector<u8> data;
    try {
      data.assign(bytes, format.bitsPerSample == 8 ? 0x80 : 0x00);  // silence
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    return std::make_unique<SdlSoundBuffer>(mixer_, format, std::move(data));
  }
  const char* Name() const override { return "sdl"; }

 private:
  std::shared_ptr<Mixer> mixer_;
};

}  // namespace

std::unique_ptr<AudioDevice> MakeSdlAudioDevice(std::string& error) {
  auto mixer = std::make_shared<Mixer>();
  SDL_AudioSpec want{}, have{};
  want.freq = kPreferredRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kCallbackFrames;
  want.callback = &Callback;
  want.userdata = mixer.get();
  // SDL converts to whatever the hardware takes, except the rate: the mixer
  // steps through the buffers at the rate the output really runs at.
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (id == 0) {
    error = SDL_GetError();
    return nullptr;
  }
  if (have.freq <= 0) {
    SDL_CloseAudioDevice(id);
    error = "the audio output has no rate";
    return nullptr;
  }
  mixer->id = id;
  mixer->outputRate = static_cast<u32>(have.freq);
  auto device = std::make_unique<SdlAudioDevice>(std::move(mixer));
  SDL_PauseAudioDevice(id, 0);
  return device;
}

}  // namespace velqara::platform
