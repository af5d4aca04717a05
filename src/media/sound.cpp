#include "media/sound.h"

namespace velqara {
namespace {
bool deviceOpen = false;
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
void PlaySoundEffect(u32) {}
void StopSoundEffect(u32) {}
void StartMusic(u32) {}
void RestartMusic() {}

}  // namespace velqara
