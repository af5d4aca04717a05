#pragma once
// Writing movies: MPEG-1 system streams with MPEG-1 video and MPEG audio
// layer II, the kind of file the engine's movie player shows.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/types.h"

namespace velqara::content {

struct MovieSpec {
  u32 width = 320;
  u32 height = 240;
  u32 framesPerSecond = 25;
  u32 frameCount = 0;
  // Fills `rgb` (width x height x 3 bytes, rows top to bottom) with frame k.
  std::function<void(u32 k, std::vector<u8>& rgb)> drawFrame;
  // The sound track: interleaved 16-bit stereo at `sampleRate` (32000,
  // 44100 or 48000); empty for a silent movie.
  std::vector<i16> sound;
  u32 sampleRate = 44100;
  u32 videoBitRate = 1500000;
};

// Encodes and writes the movie; false with `error` set when it cannot.
bool WriteMovie(const std::filesystem::path& path, const MovieSpec& spec, std::string& error);

}  // namespace velqara::content
