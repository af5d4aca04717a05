// Sound files from any bytes: the header read and judged, the file loaded
// into a slot of the bank over the silent device (from a scratch data
// directory), its samples checked against the file, and the samples mixed
// in the header's format, usable or not, from a position the input gives.
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/bytes.h"
#include "core/clock.h"
#include "core/data_path.h"
#include "media/sound.h"
#include "platform/audio.h"
#include "platform/audio_mix.h"

namespace {

using namespace velqara;
namespace fs = std::filesystem;

void Check(bool ok) {
  if (!ok) std::abort();
}

const fs::path& Scratch() {
  static const fs::path dir = [] {
    const fs::path d = fs::temp_directory_path() / ("velqara-fuzz-sound-" + std::to_string(::getpid()));
    fs::create_directories(d / "Sndx");
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(fs::temp_directory_path() / ("velqara-fuzz-sound-" + std::to_string(::getpid())), ec);
    });
    datapath::SetDataDirectory(d);
    datapath::ForgetListings();
    UseVirtualClock(0);  // the silent device's buffers play for as long as it stands
    UseSoundDevice(platform::MakeNullAudioDevice());
    EnableSounds();
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path& dir = Scratch();
  const ByteSpan bytes(data, size);

  const auto header = ReadSoundHeader(bytes);
  Check(header.has_value() == (size >= kSoundHeaderSize));
  const bool usable = header && SoundHeaderUsable(*header, size);
  if (usable) {
    Check(header->dataSize != 0 && header->dataSize <= size - kSoundHeaderSize);
    Check(platform::FormatUsable(BufferFormatFor(*header)));
  }

  // Through the bank: the slot fills exactly when the header is usable, with
  // the file's samples.
  {
    std::ofstream out(dir / "Sndx" / "In.pak", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const u32 slot = size > 0 ? data[size - 1] % (kSoundSlots + 2) : 0;
  const int loaded = LoadSoundFile("Sndx\\In.pak", slot);
  Check(loaded == (usable && slot < kSoundSlots ? 1 : 0));
  if (loaded) {
    platform::SoundBuffer& b = *Sounds().slots[slot];
    std::span<u8> first, second;
    Check(b.Lock(header->dataSize, first, second));
    Check(first.size() + second.size() == header->dataSize);
    Check(std::memcmp(first.data(), data + kSoundHeaderSize, first.size()) == 0);
    b.Unlock();
    Check(PlaySlot(slot, size % 2 == 0) == 1 && b.Playing());
    StopSlot(slot);
    Check(!b.Playing());
    Check(GetSlotVolume(slot) == 0);
  }
  ReleaseAllSounds();

  // The mixer over the samples in the header's format, whatever it says.
  if (header) {
    platform::MixVoice v;
    const std::size_t start = kSoundHeaderSize;
    v.pcm = bytes.subspan(start, std::min<std::size_t>(header->dataSize, size - start));
    v.format = BufferFormatFor(*header);
    v.format.channels = header->channels;  // even the counts no buffer takes
    v.position = LoadU32(data + 4) | static_cast<u64>(LoadU32(data + 8) & 0xFF) << 32;
    v.playing = true;
    v.loop = (data[0] & 1) != 0;
    v.gain = platform::GainForVolume(-static_cast<i32>(LoadU16(data + 12)));
    platform::MixVoice* voices[] = {&v};
    std::array<i16, 2 * 300> out;
    const u32 outputRate = 8000 + LoadU16(data + 14) * 3u;
    platform::MixInto(out, voices, outputRate);
    const u64 frames = platform::MixFrames(v);
    Check(frames * v.format.blockAlign <= v.pcm.size());
    if (!v.playing && frames != 0) Check(!v.loop && v.position == frames << platform::kMixFractionBits);
  }
  return 0;
}
