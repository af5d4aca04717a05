/*
 * Keeps a bank of sound buffers made by one audio device. WAVE files are read whole, their headers
 * checked, and their samples copied into a slot's buffer, which is then played, stopped or given a
 * volume by slot number. The device, the bank returned by Sounds(), each slot's file name and the
 * loaded music track are shared by all these calls. They are emptied together whenever the device
 * is replaced. Sounds play only after a device is opened, files are loaded and EnableSounds has
 * run, and any request can be written to a log file.
 */
#include "media/sound.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "core/clock.h"
#include "core/debug.h"
#include "core/numbered_file.h"
#include "platform/platform.h"

namespace velqara {

// The levels start at 10, which ApplyMusicVolume and ApplySoundVolume turn into full volume (0).
i8 MusicLevel = 10;
i8 SoundLevel = 10;

namespace {

// Device results as the bank keeps them in lastResult.
constexpr i32 kResultOk = 0;
constexpr i32 kResultFailed = -1;

// Owns the device. The bank's buffers come from it, so UseSoundDevice empties the bank before the
// device is replaced.
std::unique_ptr<platform::AudioDevice> device;
// The file each filled slot was loaded from, for the sound log.
std::array<std::string, kSoundSlots> slotFiles;
// Set only when a track loads into the music slot; EmptySlot clears it whenever that slot is
// emptied.
std::optional<u32> musicTrack;
std::FILE* soundLog = nullptr;

// Request counts for tests, indexed by effect number; numbers 32 and above are not counted.
std::array<u32, 32> requests{};
// The volumes last computed from the levels, kept even when no device is open.
i32 musicVolume = 0;
i32 effectVolume = 0;

// Null when there is no device, the slot is past the bank, or the slot is empty. Play, stop and
// volume calls go through it, so those cases do nothing.
platform::SoundBuffer* Filled(u32 slot) {
  if (!device || slot >= kSoundSlots) return nullptr;
  return Sounds().slots[slot].get();
}

// Does not check the slot number: its callers pass only slots below kSoundSlots.
void EmptySlot(u32 slot) {
  Sounds().slots[slot].reset();
  slotFiles[slot].clear();
  if (slot == kMusicSlot) musicTrack.reset();
}

void EmptyBank() {
  for (u32 slot = 0; slot < kSoundSlots; ++slot) EmptySlot(slot);
}

// One line of the sound log: the frame pass, the clock, what was done and
// to which slot, then the file or the volume. Flushed at once: a run may
// end by being killed.
void Log(const char* what, u32 slot, const std::string& detail) {
  if (!soundLog) return;
  std::fprintf(soundLog, "%u %u %s %u %s\n", platform::UpcomingFramePass(), TimeGetTime(), what, slot,
               detail.c_str());
  std::fflush(soundLog);
}

void SetSlotVolume(u32 slot, i32 volume) {
  platform::SoundBuffer* b = Filled(slot);
  if (!b) return;
  b->SetVolume(volume);
  Log("volume", slot, std::to_string(volume));
}

// Reads the file, checks its header and builds the slot's buffer; the slot
// stays empty on any failure.
bool FillSlot(std::string_view name, u32 slot) {
  // A missing file or a bad header returns before the device is asked and leaves lastResult as it
  // was; only device failures set kResultFailed.
  SoundBank& bank = Sounds();
  const auto bytes = ReadDataFile(name);
  if (!bytes) return false;
  const auto header = ReadSoundHeader(*bytes);
  if (!header || !SoundHeaderUsable(*header, bytes->size())) return false;
  // The buffer is sized by the header's data size, not the file size, so bytes after the data are
  // never copied.
  auto buffer = device->CreateBuffer(BufferFormatFor(*header), header->dataSize);
  if (!buffer) {
    bank.lastResult = kResultFailed;
    return false;
  }
  std::span<u8> first, second;
  if (!buffer->Lock(header->dataSize, first, second)) {
    bank.lastResult = kResultFailed;
    return false;
  }
  // The header was checked against the file: the data is all there.
  const ByteSpan data = ByteSpan(*bytes).subspan(kSoundHeaderSize, header->dataSize);
  // The device may lend the locked space in two parts. The data fills the first part and goes on
  // in the second: with a first part of 1000 bytes and 1500 bytes of data, 500 go into the second.
  // Each copy is capped by its span, so a shorter lock copies less rather than writing past it.
  const std::size_t firstBytes = std::min(first.size(), data.size());
  const std::size_t secondBytes = std::min(second.size(), data.size() - firstBytes);
  std::memcpy(first.data(), data.data(), firstBytes);
  if (secondBytes != 0) std::memcpy(second.data(), data.data() + firstBytes, secondBytes);
  buffer->Unlock();
  // Stored only after Unlock, so a slot never holds a half-filled buffer.
  bank.slots[slot] = std::move(buffer);
  bank.lastResult = kResultOk;
  return true;
}

}  // namespace

// Built on first use and kept until the program ends.
SoundBank& Sounds() {
  static SoundBank bank;
  return bank;
}

// ------------------------------------------------------------- the files

std::optional<SoundHeader> ReadSoundHeader(ByteSpan bytes) {
  // Only the length is checked here; whether the fields make sense is left to SoundHeaderUsable.
  if (bytes.size() < kSoundHeaderSize) return std::nullopt;
  SoundHeader h;
  // These offsets are those of the canonical 44-byte WAVE header. The file's own byte rate is not
  // read; BufferFormatFor recomputes it.
  h.channels = LoadU16(&bytes[22]);
  h.samplesPerSecond = LoadU32(&bytes[24]);
  h.blockAlign = LoadU16(&bytes[32]);
  h.bitsPerSample = LoadU16(&bytes[34]);
  h.dataSize = LoadU32(&bytes[40]);
  return h;
}

platform::SoundFormat BufferFormatFor(const SoundHeader& h) {
  platform::SoundFormat f;
  // A 6-channel header with 12-byte 16-bit frames becomes stereo here with blockAlign 12, which
  // FormatUsable then rejects because 16-bit stereo frames take 4 bytes.
  f.channels = h.channels >= 2 ? 2 : 1;
  f.samplesPerSecond = h.samplesPerSecond;
  f.blockAlign = h.blockAlign;
  f.bitsPerSample = h.bitsPerSample;
  // Multiplied in 64 bits; for example, blockAlign 4 at 44100 gives 176400.
  f.bytesPerSecond = static_cast<u32>(static_cast<u64>(h.blockAlign) * h.samplesPerSecond);
  return f;
}

bool SoundHeaderUsable(const SoundHeader& h, u64 fileSize) {
  // fileSize is compared with the header size before the subtraction, so it cannot wrap. dataSize
  // is checked against what remains rather than added to 44, so a huge dataSize cannot overflow.
  if (h.dataSize == 0 || fileSize < kSoundHeaderSize || h.dataSize > fileSize - kSoundHeaderSize) return false;
  return platform::FormatUsable(BufferFormatFor(h));
}

std::string MusicTrackFileName(u32 n) {
  char name[32];
  // n = 3 gives Sndx\Mu03.trk and n = 123 gives Sndx\Mu123.trk; 32 bytes hold the name for any
  // u32.
  std::snprintf(name, sizeof name, "%s%s%02u%s", "Sndx\\", "Mu", n, ".trk");
  return name;
}

// ------------------------------------------------------------- the device

bool OpenSoundDevice(platform::WindowHandle) {
  // Any open device is closed first, which empties and disables the bank, so a failed open leaves
  // the game silent with nothing loaded.
  UseSoundDevice(nullptr);
  platform::Backend* backend = platform::CurrentBackend();
  if (!backend) return false;
  device = backend->OpenAudioDevice();
  return device != nullptr;
}

void CloseSoundDevice() { UseSoundDevice(nullptr); }

bool SoundDeviceExists() { return device != nullptr; }
platform::AudioDevice* SoundAudioDevice() { return device.get(); }

const char* SoundDeviceName() { return device ? device->Name() : "none"; }

void UseSoundDevice(std::unique_ptr<platform::AudioDevice> replacement) {
  // The buffers belong to the device that made them.
  EmptyBank();
  // Playing stays off until EnableSounds is called for the new device.
  Sounds().enabled = 0;
  device = std::move(replacement);
}

// ------------------------------------------------------------- the bank

void LoadAllSounds() {
  if (!device) return;
  // Empties the music slot as well as the effects, then loads each effect from effectFileNames. A
  // file that fails leaves only its own slot empty.
  EmptyBank();
  for (u32 slot = 0; slot < kEffectSlots; ++slot) LoadSoundFile(Sounds().effectFileNames[slot], slot);
}

void EnableSounds() {
  if (device) Sounds().enabled = 1;
}

int LoadSoundFile(std::string_view name, u32 slot) {
  if (!device || slot >= kSoundSlots) return 0;
  // Emptied first so that a failed load leaves the slot empty instead of still holding the
  // previous sound.
  EmptySlot(slot);
  const bool loaded = FillSlot(name, slot);
  if (loaded) slotFiles[slot] = std::string(name);
  Log(loaded ? "load" : "load-failed", slot, std::string(name));
  return loaded ? 1 : 0;
}

void PlayEffect(u32 slot) { PlaySlot(slot, false); }

int PlaySlot(u32 slot, bool loop) {
  platform::SoundBuffer* b = Filled(slot);
  // Nothing plays before EnableSounds, even when buffers are loaded.
  if (!b || !Sounds().enabled) return 0;
  // Logged before Play, so a request that fails to start still appears in the log.
  Log(loop ? "loop" : "play", slot, slotFiles[slot]);
  const bool started = b->Play(loop);
  Sounds().lastResult = started ? kResultOk : kResultFailed;
  return started ? 1 : 0;
}

void StopSlot(u32 slot) {
  platform::SoundBuffer* b = Filled(slot);
  // Only a stop that actually ends a playing buffer is logged.
  if (!b || !b->Playing()) return;
  b->Stop();
  Log("stop", slot, slotFiles[slot]);
}

void StopAllSounds() {
  for (u32 slot = 0; slot < kSoundSlots; ++slot) StopSlot(slot);
}

void ReleaseAllSounds() {
  if (device) EmptyBank();
}

void LoadMusicTrack(u32 n) {
  if (!device) return;
  const std::string name = MusicTrackFileName(n);
  // The release line marks a track being replaced in the log; LoadSoundFile would empty the slot
  // anyway.
  if (Filled(kMusicSlot)) {
    Log("release", kMusicSlot, slotFiles[kMusicSlot]);
    EmptySlot(kMusicSlot);
  }
  // musicTrack changes only on success; a failed load has already cleared it through EmptySlot.
  if (LoadSoundFile(name, kMusicSlot)) musicTrack = n;
  DebugPrint("load music %s%s%2d%s\n", "Sndx\\", "Mu", static_cast<int>(n), ".trk");
}

void PlayMusic(u32 slot) {
  if (!device || slot >= kSoundSlots) return;
  // Asking a playing buffer to play changes nothing, so RestartMusic does not rewind a track that
  // is still playing.
  PlaySlot(slot, true);
  DebugPrint("play music sound buffer[%d]\n", static_cast<int>(slot));
}

// The levels turn into volumes with or without a device: the settings keep
// their meaning in a silent game.
void ApplyMusicVolume() {
  // Level 10 gives 0 (full) and level 0 gives -3000, a gain of about 0.03. A level of 11 is taken
  // as 10 and written back.
  if (MusicLevel == 11) MusicLevel = 10;
  musicVolume = (MusicLevel - 10) * 300;
  SetSlotVolume(kMusicSlot, musicVolume);
  DebugPrint("MusicLevel = %d\n", MusicLevel);
}

void ApplySoundVolume() {
  if (SoundLevel == 11) SoundLevel = 10;
  // Effects fall off faster than music: level 0 gives -5000 and level 5 gives -2500.
  effectVolume = (SoundLevel - 10) * 500;
  // Only the effect slots are set; the music slot keeps the music volume.
  for (u32 slot = 0; slot < kEffectSlots; ++slot) SetSlotVolume(slot, effectVolume);
}

i32 GetSlotVolume(u32 slot) {
  platform::SoundBuffer* b = Filled(slot);
  return b ? b->Volume() : 0;
}

std::optional<u32> LoadedMusicTrack() { return musicTrack; }

// ------------------------------------------------------------- the game's calls

void PlaySoundEffect(u32 n) {
  // Counted before and regardless of playing, so tests see requests even with no device or before
  // EnableSounds.
  if (n < requests.size()) ++requests[n];
  PlayEffect(n);
}
void StopSoundEffect(u32 n) { StopSlot(n); }
void StartMusic(u32 track) {
  LoadMusicTrack(track);
  // Applied after the load, since a new buffer starts at full volume.
  ApplyMusicVolume();
  PlayMusic(kMusicSlot);
}
void RestartMusic() { PlayMusic(kMusicSlot); }
i32 MusicVolume() { return musicVolume; }
i32 EffectVolume() { return effectVolume; }

// ------------------------------------------------------------- the log

bool OpenSoundLog(const std::string& path) {
  // Closing first means reopening never leaves the earlier file open; "wb" starts the log empty.
  CloseSoundLog();
  soundLog = std::fopen(path.c_str(), "wb");
  return soundLog != nullptr;
}

void CloseSoundLog() {
  if (soundLog) std::fclose(soundLog);
  soundLog = nullptr;
}

// ------------------------------------------------------------- tests

u32 SoundEffectRequests(u32 n) { return n < requests.size() ? requests[n] : 0; }
void ResetSoundEffectRequests() { requests.fill(0); }
void ResetSoundVolumes() {
  MusicLevel = SoundLevel = 10;
  musicVolume = effectVolume = 0;
}

void ResetSound() {
  UseSoundDevice(nullptr);
  // UseSoundDevice does not touch lastResult, so it is cleared here separately.
  Sounds().lastResult = 0;
  CloseSoundLog();
  ResetSoundVolumes();
  ResetSoundEffectRequests();
}

}  // namespace velqara
