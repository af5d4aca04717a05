#include "media/sound.h"

#include <array>

namespace velqara {
namespace {
bool deviceOpen = false;
std::array<u32, 32> requests{};
i32 musicVolume = 0;
i32 effectVolume = 0;
}

// No audio back end exists yet: the game runs silently, as it does when the
// device cannot be created.
bool CreateSoundDevice(platform::WindowHandle) {
  deviceOpen = false;
  return false;
}
bool SoundDeviceExists() { return deviceOpen; }
void ReleaseSoundBank() {}
void ReleaseSoundDevice() { deviceOpen = false; }
void PlaySoundEffect(u32 n) {
  if (n < requests.size()) ++requests[n];
}
void StopSoundEffect(u32) {}
void StartMusic(u32) {}
void RestartMusic() {}
void SetMusicVolume(i32 volume) { musicVolume = volume; }
void SetEffectVolume(i32 volume) { effectVolume = volume; }
i32 MusicVolume() { return musicVolume; }
i32 EffectVolume() { return effectVolume; }

u32 SoundEffectRequests(u32 n) { return n < requests.size() ? requests[n] : 0; }
void ResetSoundEffectRequests() { requests.fill(0); }
void ResetSoundVolumes() { musicVolume = effectVolume = 0; }

}  // namespace velqara
