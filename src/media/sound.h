#pragma once
// The sound device and the sound bank. The device is created once the video
// is up; a failure leaves the game silent.
#include "platform/display.h"

namespace velqara {

bool CreateSoundDevice(platform::WindowHandle window);
bool SoundDeviceExists();
// Frees every effect and music buffer of the sound bank.
void ReleaseSoundBank();
void ReleaseSoundDevice();

}  // namespace velqara
