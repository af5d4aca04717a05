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
  u32 framesPerSecond = 25;  // one of MPEG-1's: IsMpeg1FrameRate
  u32 frameCount = 0;
  // Fills `rgb` (width x height x 3 bytes, rows top to bottom) with frame k.
  std::function<void(u32 k, std::vector<u8>& rgb)> drawFrame;
  // The sound track: interleaved 16-bit stereo at `sampleRate` (32000,
  // 44100 or 48000); empty for a silent movie.
  std::vector<i16> sound;
  u32 sampleRate = 44100;
  u32 videoBitRate = 1500000;
};

// Whether MPEG-1 can show `fps` pictures a second (it knows 24, 25, 30, 50
// and 60 of the whole rates).
inline bool IsMpeg1FrameRate(u32 fps) { return fps == 24 || fps == 25 || fps == 30 || fps == 50 || fps == 60; }

// Encodes and writes the movie; false with `error` set when it cannot.
bool WriteMovie(const std::filesystem::path& path, const MovieSpec& spec, std::string& error);

}  // namespace velqara::content
