#include "media/sound.h"

#include <array>

namespace velqara {
namespace {
bool deviceOpen = false;
std::array<u32, 32> requests{};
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

u32 SoundEffectRequests(u32 n) { return n < requests.size() ? requests[n] : 0; }
void ResetSoundEffectRequests() { requests.fill(0); }

}  // namespace velqara
