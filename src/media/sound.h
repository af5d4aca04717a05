#pragma once
// The sound bank: eighteen effects, each in its own buffer and started by
// number, and one music track at a time in a nineteenth buffer, played in a
// loop. Every sound is a PCM WAVE file read whole into memory. Without an
// audio device every operation here does nothing and the game runs silent.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/bytes.h"
#include "core/types.h"
#include "platform/audio.h"
#include "platform/display.h"

namespace velqara {

inline constexpr u32 kSoundSlots = 19;
inline constexpr u32 kEffectSlots = 18;
inline constexpr u32 kMusicSlot = 18;
// The canonical WAVE header the samples follow.
inline constexpr u32 kSoundHeaderSize = 44;

// The effects' files in slot order: 0 every click, 1 a map change and a
// game's start, 2 an object received, 3 and 4 story scripts, 5 an object
// used, 6 a character's model changed, 7 a picture shown, 8 the game menu
// opened, 9 thunder, 10..17 battle blows.
inline constexpr std::array<const char*, kEffectSlots> kEffectFileNames = {
    "Sndx\\Click.pak",   "Sndx\\ChgMap.pak",   "Sndx\\GetObj.pak",   "Sndx\\Landing.pak",
    "Sndx\\Hourse.pak",  "Sndx\\UseObj.pak",   "Sndx\\ChgModel.pak", "Sndx\\ShowPic.pak",
    "Sndx\\Openobui.pak", "Sndx\\Thumder.pak",  "Sndx\\fig01.pak",    "Sndx\\fig02.pak",
    "Sndx\\fig03.pak",   "Sndx\\fig04.pak",    "Sndx\\fig05.pak",    "Sndx\\fig06.pak",
    "Sndx\\fig07.pak",   "Sndx\\fig08.pak"};

struct SoundBank {
  std::array<std::unique_ptr<platform::SoundBuffer>, kSoundSlots> slots;
  i32 lastResult = 0;
  u32 enabled = 0;
  std::array<const char*, kEffectSlots> effectFileNames = kEffectFileNames;
};
SoundBank& Sounds();

// The music and effect levels (0..10, 10 at start); the settings form writes
// them and the volumes follow them when the menu closes.
extern i8 MusicLevel;
extern i8 SoundLevel;

// The fields of a sound file's 44-byte header that are read.
struct SoundHeader {
  u16 channels = 0;
  u32 samplesPerSecond = 0;
  u16 blockAlign = 0;
  u16 bitsPerSample = 0;
  u32 dataSize = 0;
};
// Reads the header fields from the first 44 bytes; none when shorter.
std::optional<SoundHeader> ReadSoundHeader(ByteSpan bytes);
// The buffer format a header asks for: stereo for 2 channels or more, mono
// otherwise, with the header's rate, block alignment and bits, and
// bytesPerSecond = blockAlign x rate.
platform::SoundFormat BufferFormatFor(const SoundHeader& h);
// Whether a header describes sound a buffer can hold: 8 or 16 bits, a rate
// of platform::kMinSampleRate..kMaxSampleRate, a block alignment of one
// sample per channel of the buffer it makes (so a header of 3 or more
// channels, which makes a stereo buffer, must hold stereo frames), and a
// data size of at least one byte that fits in `fileSize` after the header.
bool SoundHeaderUsable(const SoundHeader& h, u64 fileSize);

// --- device
// Opens the audio device of the platform's back end; false leaves the game
// silent.
bool OpenSoundDevice(platform::WindowHandle window);
void CloseSoundDevice();
bool SoundDeviceExists();
// The open audio device (movies play their sound through it), or none.
platform::AudioDevice* SoundAudioDevice();
// The device's kind for the state file: "sdl", "null", or "none" without one.
const char* SoundDeviceName();
// Puts `device` in place of the open one (none closes it), with the bank
// emptied: tests, and the fuzz harness.
void UseSoundDevice(std::unique_ptr<platform::AudioDevice> device);

// --- the bank; each does nothing without a device
void LoadAllSounds();
void EnableSounds();
int LoadSoundFile(std::string_view name, u32 slot);
void PlayEffect(u32 slot);
int PlaySlot(u32 slot, bool loop);
void StopSlot(u32 slot);
void StopAllSounds();
void ReleaseAllSounds();
void LoadMusicTrack(u32 n);
void PlayMusic(u32 slot);
void ApplyMusicVolume();
void ApplySoundVolume();
// The slot's volume; 0 for an empty slot or a slot number past the bank.
i32 GetSlotVolume(u32 slot);
// The name of music track n: "Sndx\MuNN.trk", NN two digits or more.
std::string MusicTrackFileName(u32 n);
// The track the music slot holds; none while it is empty.
std::optional<u32> LoadedMusicTrack();

// --- what the rest of the game calls
// Plays effect n once (effect 1 is the map change, 8 the menu opening).
void PlaySoundEffect(u32 n);
// Stops effect n if it is playing.
void StopSoundEffect(u32 n);
// Loads music track n, sets the music volume and plays it looping in slot
// 18; RestartMusic plays slot 18 again.
void StartMusic(u32 track);
void RestartMusic();
// The volumes last applied to the music and to the effects, in hundredths
// of a decibel.
i32 MusicVolume();
i32 EffectVolume();

// --- the sound log (headless checks): one line per request, with the frame
// pass, the clock's milliseconds, the request and its slot (and file or
// volume). False when the file cannot be opened.
bool OpenSoundLog(const std::string& path);
void CloseSoundLog();

// How often effect n was asked for since the last reset, whether or not a
// device plays it (tests).
u32 SoundEffectRequests(u32 n);
void ResetSoundEffectRequests();
// Tests: both levels and volumes back to full.
void ResetSoundVolumes();
// Tests: no device, the bank empty and disabled, the log closed, the levels,
// volumes and request counts back to their start.
void ResetSound();

}  // namespace velqara
