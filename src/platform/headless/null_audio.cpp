// The silent output of headless runs: buffers play nothing but keep time by
// the game's clock, so that what waits for a sound, or checks whether one
// still plays, behaves as it would with a sound card.
#include <algorithm>
#include <new>
#include <vector>

#include "core/clock.h"
#include "platform/audio.h"

namespace velqara::platform {
namespace {

class NullSoundBuffer final : public SoundBuffer {
 public:
  NullSoundBuffer(const SoundFormat& format, std::vector<u8> bytes)
      : bytesPerSecond_(format.bytesPerSecond), bytes_(std::move(bytes)) {}

  bool Lock(u32 bytes, std::span<u8>& first, std::span<u8>& second) override {
    first = std::span<u8>(bytes_).first(std::min<std::size_t>(bytes, bytes_.size()));
    second = {};
    return true;
  }
  void Unlock() override {}

  bool Play(bool loop) override {
    Update();
    if (playing_) return true;
    if (ended_) {
      playedMs_ = 0;
      ended_ = false;
    }
    playing_ = true;
    loop_ = loop;
    startMs_ = TimeGetTime();
    return true;
  }
  void Stop() override {
    Update();
    if (!playing_) return;
    playedMs_ += ClockReading(startMs_, TimeGetTime()) - startMs_;
    playing_ = false;
  }
  bool Playing() override {
    Update();
    return playing_;
  }
  void SetVolume(i32 volume) override { volume_ = std::clamp(volume, kVolumeSilent, kVolumeFull); }
  i32 Volume() override { return volume_; }

 private:
  // A buffer playing once has ended when its length has passed: the
  // milliseconds played times the bytes a second reach its bytes a thousand
  // times over.
  void Update() {
    if (!playing_ || loop_) return;
    const u64 played = playedMs_ + (ClockReading(startMs_, TimeGetTime()) - startMs_);
    if (played * bytesPerSecond_ >= static_cast<u64>(bytes_.size()) * 1000) {
      playing_ = false;
      ended_ = true;
      playedMs_ = played;
    }
  }

  u64 bytesPerSecond_;
  std::vector<u8> bytes_;
  bool playing_ = false, loop_ = false, ended_ = false;
  u32 startMs_ = 0;
  u64 playedMs_ = 0;  // before the current start
  i32 volume_ = kVolumeFull;
};

class NullAudioDevice final : public AudioDevice {
 public:
  std::unique_ptr<SoundBuffer> CreateBuffer(const SoundFormat& format, u32 bytes) override {
    if (!FormatUsable(format) || bytes == 0) return nullptr;
    std::vector<u8> data;
    try {
      data.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    return std::make_unique<NullSoundBuffer>(format, std::move(data));
  }
  const char* Name() const override { return "null"; }
};

}  // namespace

std::unique_ptr<AudioDevice> MakeNullAudioDevice() { return std::make_unique<NullAudioDevice>(); }

}  // namespace velqara::platform
