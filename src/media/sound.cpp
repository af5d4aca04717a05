#include "media/sound.h"

#include <array>

#include "core/debug.h"

namespace velqara {

i8 MusicLevel = 10;
i8 SoundLevel = 10;

namespace {
std::array<u32, 32> requests{};
i32 musicVolume = 0;
i32 effectVolume = 0;
}  // namespace

SoundBank& Sounds() {
  static SoundBank bank;
  return bank;
}

// Placeholders until the bank plays: the game runs silent.
std::optional<SoundHeader> ReadSoundHeader(ByteSpan) { return std::nullopt; }
bool SoundHeaderUsable(const SoundHeader&, u64) { return false; }
bool OpenSoundDevice(platform::WindowHandle) { return false; }
void CloseSoundDevice() {}
bool SoundDeviceExists() { return false; }
platform::AudioDevice* SoundAudioDevice() { return nullptr; }
void LoadAllSounds() {}
void EnableSounds() {}
int LoadSoundFile(std::string_view, u32) { return 0; }
void PlayEffect(u32) {}
int PlaySlot(u32, bool) { return 0; }
void StopSlot(u32) {}
void StopAllSounds() {}
void ReleaseAllSounds() {}
void LoadMusicTrack(u32) {}
void PlayMusic(u32) {}
void ApplyMusicVolume() {
  if (MusicLevel == 11) MusicLevel = 10;
  musicVolume = (MusicLevel - 10) * 300;
  DebugPrint("MusicLevel = %d\n", MusicLevel);
}
void ApplySoundVolume() {
  if (SoundLevel == 11) SoundLevel = 10;
  effectVolume = (SoundLevel - 10) * 500;
}
i32 GetSlotVolume(u32) { return 0; }

void PlaySoundEffect(u32 n) {
  if (n < requests.size()) ++requests[n];
  PlayEffect(n);
}
void StopSoundEffect(u32 n) { StopSlot(n); }
void StartMusic(u32 track) {
  LoadMusicTrack(track);
  ApplyMusicVolume();
  PlayMusic(kMusicSlot);
}
void RestartMusic() { PlayMusic(kMusicSlot); }
i32 MusicVolume() { return musicVolume; }
i32 EffectVolume() { return effectVolume; }

bool OpenSoundLog(const std::string&) { return false; }
void CloseSoundLog() {}

u32 SoundEffectRequests(u32 n) { return n < requests.size() ? requests[n] : 0; }
void ResetSoundEffectRequests() { requests.fill(0); }
void ResetSoundVolumes() {
  MusicLevel = SoundLevel = 10;
  musicVolume = effectVolume = 0;
}

}  // namespace velqara
