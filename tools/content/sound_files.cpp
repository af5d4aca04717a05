/*
 * Builds and reads PCM WAVE data. WaveFromSamples16 and WaveFromSamples8 fill a WaveSound and
 * derive its block alignment and byte rate. EncodeWave checks the sound with WaveProblem and for
 * whole frames, then writes the fixed 44-byte header and the samples. ParseWave walks RIFF chunks
 * from byte 12, takes the first "fmt " and the first "data" chunk, and accepts a chunk cut short
 * by the end of the file.
 */
#include "content/sound_files.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace velqara::content {
namespace {

constexpr u32 kMaxRate = 192000;

bool Tag(ByteSpan b, std::size_t at, const char* tag) {
  // The check at <= size comes first so the subtraction cannot wrap.
  return at <= b.size() && b.size() - at >= 4 && std::memcmp(b.data() + at, tag, 4) == 0;
}

// The GUID of an extensible format chunk's sub-format, after its first two
// bytes (which hold the plain format tag).
constexpr u8 kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

}  // namespace

// Bits are rounded up to whole bytes. Stereo 16-bit gives 2 x 2 = 4, and mono 12-bit gives 1 x 2 =
// 2.
u32 FrameBytes(u16 channels, u16 bitsPerSample) { return static_cast<u32>(channels) * ((bitsPerSample + 7u) / 8u); }

WaveSound WaveFromSamples16(std::span<const i16> samples, u16 channels, u32 samplesPerSecond) {
  WaveSound s;
  s.channels = channels;
  s.samplesPerSecond = samplesPerSecond;
  s.bitsPerSample = 16;
  s.blockAlign = static_cast<u16>(FrameBytes(channels, 16));
  // For stereo 16-bit at 44100 this is 4 x 44100 = 176400.
  s.bytesPerSecond = s.blockAlign * samplesPerSecond;
  s.data.resize(samples.size() * 2);
  // Each signed sample's bits are stored as a u16, two bytes per sample.
  for (std::size_t i = 0; i < samples.size(); ++i) StoreU16(&s.data[2 * i], static_cast<u16>(samples[i]));
  return s;
}

WaveSound WaveFromSamples8(std::span<const u8> samples, u16 channels, u32 samplesPerSecond) {
  WaveSound s;
  s.channels = channels;
  s.samplesPerSecond = samplesPerSecond;
  s.bitsPerSample = 8;
  s.blockAlign = static_cast<u16>(FrameBytes(channels, 8));
  s.bytesPerSecond = s.blockAlign * samplesPerSecond;
  s.data.assign(samples.begin(), samples.end());
  return s;
}

std::optional<std::string> WaveProblem(const WaveSound& s) {
  if (s.formatTag != kWaveFormatPcm)
    return "the samples are not plain PCM (format " + std::to_string(s.formatTag) + "); the game plays PCM only";
  if (s.bitsPerSample != 8 && s.bitsPerSample != 16)
    return std::to_string(s.bitsPerSample) + "-bit samples; the game plays 8 or 16 bits";
  if (s.channels == 0 || s.channels > 2)
    return std::to_string(s.channels) + " channels; the game plays mono or stereo";
  if (s.samplesPerSecond == 0 || s.samplesPerSecond > kMaxRate)
    return "a rate of " + std::to_string(s.samplesPerSecond) + " a second; the game plays 1 to " + std::to_string(kMaxRate);
  return std::nullopt;
}

Bytes EncodeWave(const WaveSound& s) {
  if (const auto problem = WaveProblem(s)) throw std::invalid_argument(*problem);
  const u32 frame = FrameBytes(s.channels, s.bitsPerSample);
  if (s.data.size() % frame != 0)
    throw std::invalid_argument(std::to_string(s.data.size()) + " sample bytes are not whole frames of " + std::to_string(frame));
  // Keeps the RIFF size field (header minus 8, plus the data) within u32.
  if (s.data.size() > 0xFFFFFFFFull - kWaveHeaderBytes) throw std::invalid_argument("more samples than a WAVE file holds");
  ByteWriter w;
  const u8 riff[] = {'R', 'I', 'F', 'F'}, wave[] = {'W', 'A', 'V', 'E'}, fmt[] = {'f', 'm', 't', ' '},
           data[] = {'d', 'a', 't', 'a'};
  w.bytes(riff);
  // The RIFF size counts every byte after the first eight.
  w.u32v(static_cast<u32>(kWaveHeaderBytes - 8 + s.data.size()));
  w.bytes(wave);
  w.bytes(fmt);
  w.u32v(16);
  w.u16v(kWaveFormatPcm);
  w.u16v(s.channels);
  w.u32v(s.samplesPerSecond);
  // The byte rate and block alignment are recomputed from the format, so the bytesPerSecond and
  // blockAlign values in the sound are not written.
  w.u32v(frame * s.samplesPerSecond);
  w.u16v(static_cast<u16>(frame));
  w.u16v(s.bitsPerSample);
  w.bytes(data);
  w.u32v(static_cast<u32>(s.data.size()));
  w.bytes(s.data);
  return w.take();
}

std::optional<WaveSound> ParseWave(ByteSpan file, std::string& error) {
  if (!Tag(file, 0, "RIFF") || !Tag(file, 8, "WAVE")) {
    error = "not a RIFF WAVE file";
    return std::nullopt;
  }
  WaveSound s;
  bool haveFormat = false, haveData = false;
  std::size_t at = 12;
  // At least 8 bytes are needed for a chunk header. The value at never passes file.size() because
  // next is checked before it is used.
  while (file.size() - at >= 8) {
    const u32 size = LoadU32(file.data() + at + 4);
    const std::size_t body = at + 8;
    // The value held is what the file really contains; it is smaller than size only for a cut
    // chunk.
    const std::size_t held = std::min<std::size_t>(size, file.size() - body);
    // Only the first chunk of each kind is used; later duplicates are skipped.
    if (Tag(file, at, "fmt ") && !haveFormat) {
      if (held < 16) {
        error = "its format chunk holds " + std::to_string(held) + " bytes, fewer than 16";
        return std::nullopt;
      }
      const u8* f = file.data() + body;
      s.formatTag = LoadU16(f);
      s.channels = LoadU16(f + 2);
      s.samplesPerSecond = LoadU32(f + 4);
      s.bytesPerSecond = LoadU32(f + 8);
      s.blockAlign = LoadU16(f + 12);
      s.bitsPerSample = LoadU16(f + 14);
      // An extensible chunk names its real format in its sub-format GUID.
      if (s.formatTag == kWaveFormatExtensible && held >= 40 && std::memcmp(f + 26, kSubFormatTail, sizeof kSubFormatTail) == 0)
        s.formatTag = LoadU16(f + 24);
      haveFormat = true;
    } else if (Tag(file, at, "data") && !haveData) {
      s.data.assign(file.begin() + static_cast<std::ptrdiff_t>(body), file.begin() + static_cast<std::ptrdiff_t>(body + held));
      haveData = true;
    }
    if (held < size) break;  // the chunk runs past the file: nothing follows it
    // Chunks are padded to an even length.
    const std::size_t next = body + size + (size & 1u);
    // Stops when even the pad byte would lie past the end.
    if (next > file.size()) break;
    at = next;
  }
  if (!haveFormat || !haveData) {
    // When neither chunk was found, the missing format chunk is the one reported.
    error = haveFormat ? "it has no data chunk" : "it has no format chunk";
    return std::nullopt;
  }
  return s;
}

}  // namespace velqara::content
