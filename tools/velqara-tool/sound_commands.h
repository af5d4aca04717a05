#pragma once
// Sound files in the toolkit: the effects (.pak) and music (.trk), PCM
// WAVE files with the canonical 44-byte header the game reads. `dump` shows
// the header as the game reads it, `unpack-sound` writes a clean WAVE file
// from one, and `pack sound` turns any PCM WAVE file into one.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/byte_writer.h"
#include "core/bytes.h"

namespace velqara::tool {

// The header's fields as the game reads them (channels, samplesPerSecond,
// blockAlign, bitsPerSample, dataSize), lengthMs (the data's length at the
// header's rate), usable (whether the game would load it), and what the
// game does not read: formatTag, bytesPerSecond, whether the chunk tags are
// in place (tags), and the bytes past the data (trailing) or missing from
// it (missing). Error for a file shorter than the header.
nlohmann::ordered_json DumpSoundFile(ByteSpan bytes, std::string& error);

// A clean WAVE file of what the game would play from a sound file: its
// header's format and data size, the sizes and tags set right. None, with
// `error` saying why, for a file the game would not load.
std::optional<content::Bytes> UnpackSound(ByteSpan pak, std::string& error);
// A game sound file from any PCM WAVE file (other chunks left out, a last
// partial frame dropped). None, with `error`, for a file that is not a
// WAVE file or holds sound the game cannot play.
std::optional<content::Bytes> PackSound(ByteSpan wav, std::string& error);

// `unpack-sound IN OUT.wav` and `pack sound IN.wav OUT` (the arguments after
// the command, the kind first for pack).
int UnpackSoundCommand(const std::vector<std::string>& args);
int PackSoundCommand(const std::vector<std::string>& args);
extern const char* const kUnpackSoundUsage;
extern const char* const kPackSoundUsage;

}  // namespace velqara::tool
