#pragma once
// The sound device and the sound bank. The device is created once the video
// is up; a failure leaves the game silent.
#include "core/types.h"
#include "platform/display.h"

namespace velqara {

bool CreateSoundDevice(platform::WindowHandle window);
bool SoundDeviceExists();
// Frees every effect and music buffer of the sound bank.
void ReleaseSoundBank();
void ReleaseSoundDevice();
// Plays effect n once (effect 1 is the map change, 8 the menu opening).
void PlaySoundEffect(u32 n);
// Stops effect n if it is playing.
void StopSoundEffect(u32 n);
// Loads music track n, sets the music volume and plays it looping in
// buffer 18; RestartMusic restarts buffer 18.
void StartMusic(u32 track);
void RestartMusic();
// The music and effect volumes in hundredths of a decibel (0 is full
// volume, lower is quieter); kept for the buffers that play next.
void SetMusicVolume(i32 volume);
void SetEffectVolume(i32 volume);
i32 MusicVolume();
i32 EffectVolume();

// How often effect n was asked for since the last reset, whether or not a
// device plays it (tests).
u32 SoundEffectRequests(u32 n);
void ResetSoundEffectRequests();
// Tests: both volumes back to full.
void ResetSoundVolumes();

}  // namespace velqara
