#pragma once
// Sound files: the game's effects (.pak) and music (.trk) are PCM WAVE
// files with the canonical 44-byte header (RIFF, a 16-byte "fmt " chunk,
// then "data"), whose samples start at byte 44. The writer makes exactly
// that; the reader takes any RIFF WAVE (extra chunks such as LIST before or
// after the samples, an extensible format chunk) and gives its format and
// samples back.
#include <optional>
#include <span>
#include <string>

#include "content/byte_writer.h"
#include "core/bytes.h"
#include "core/types.h"

namespace velqara::content {

inline constexpr u16 kWaveFormatPcm = 1;
inline constexpr u16 kWaveFormatExtensible = 0xFFFE;
inline constexpr std::size_t kWaveHeaderBytes = 44;

// A sound's format and its sample bytes as stored: frames one after
// another, each holding one sample per channel (8-bit samples unsigned,
// 16-bit signed little-endian).
struct WaveSound {
  u16 formatTag = kWaveFormatPcm;  // an extensible file's sub-format when it names one
  u16 channels = 1;
  u32 samplesPerSecond = 22050;
  u32 bytesPerSecond = 0;  // as the file states it
  u16 blockAlign = 0;      // as the file states it
  u16 bitsPerSample = 16;
  Bytes data;
};

// The bytes of one frame for a format: channels x bytes per sample.
u32 FrameBytes(u16 channels, u16 bitsPerSample);

// 16-bit samples (interleaved when stereo) as a sound; 8-bit samples
// (unsigned, 128 the middle) likewise.
WaveSound WaveFromSamples16(std::span<const i16> samples, u16 channels, u32 samplesPerSecond);
WaveSound WaveFromSamples8(std::span<const u8> samples, u16 channels, u32 samplesPerSecond);

// Why the game could not play the sound, or none when it can: PCM only,
// 8 or 16 bits, one or two channels, a rate of 1..192000 a second.
std::optional<std::string> WaveProblem(const WaveSound& sound);

// The canonical file: "RIFF", size, "WAVE", "fmt " of 16 bytes (PCM, the
// channels, the rate, block alignment x rate, the block alignment
// channels x bytes per sample, the bits), "data" and its size, the samples.
// Throws std::invalid_argument for a sound the game could not play
// (WaveProblem) or whose data is not whole frames or past 4 GB.
Bytes EncodeWave(const WaveSound& sound);

// Reads a RIFF WAVE file: the "fmt " chunk (16 bytes or more; an
// extensible one gives its sub-format's tag) and the "data" chunk, skipping
// any other chunk. A data chunk whose size runs past the file gives the
// bytes the file has. None, with `error` saying why, for a file that is not
// a RIFF WAVE or lacks either chunk.
std::optional<WaveSound> ParseWave(ByteSpan file, std::string& error);

}  // namespace velqara::content
