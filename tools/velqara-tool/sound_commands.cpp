/*
 * Reads and writes the game's sound files. DumpSoundFile reports what ReadSoundHeader finds, plus
 * the header bytes the game ignores. UnpackSound and PackSound both end in content::EncodeWave, so
 * their output header is written afresh from a WaveSound rather than copied from the input. The
 * two commands read the input whole, run one conversion and write the result with WriteWholeFile.
 * They return kBadArguments for a wrong argument count or an unreadable input, and kFailed for a
 * failed conversion or write.
 */
#include "velqara-tool/sound_commands.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "content/files.h"
#include "content/sound_files.h"
#include "media/sound.h"
#include "velqara-tool/exit_status.h"
#include "velqara-tool/pack_images.h"

namespace velqara::tool {
namespace {

// True when --help or -h stands anywhere among the arguments; both commands test this before
// counting arguments, so help is printed even beside wrong ones.
bool WantsHelp(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (a == "--help" || a == "-h") return true;
  return false;
}

// Compares the four bytes at `at` with `tag`, and gives false instead of reading past a span
// shorter than at + 4.
bool TagAt(ByteSpan b, std::size_t at, const char* tag) { return b.size() >= at + 4 && std::memcmp(b.data() + at, tag, 4) == 0; }

}  // namespace

nlohmann::ordered_json DumpSoundFile(ByteSpan bytes, std::string& error) {
  const auto h = ReadSoundHeader(bytes);
  if (!h) {
    error = "a sound file starts with a " + std::to_string(kSoundHeaderSize) + "-byte header; this file has " +
            std::to_string(bytes.size()) + " bytes";
    return {};
  }
  nlohmann::ordered_json j;
  j["channels"] = h->channels;
  j["samplesPerSecond"] = h->samplesPerSecond;
  j["blockAlign"] = h->blockAlign;
  j["bitsPerSample"] = h->bitsPerSample;
  // lengthMs below counts whole frames times 1000 over the rate, truncated: 88200 data bytes with
  // blockAlign 4 at 44100 a second give 22050 frames and 500 ms. The frame count is widened to 64
  // bits before the multiply, and a zero blockAlign or rate makes it null instead of dividing by
  // zero.
  j["dataSize"] = h->dataSize;
  // The length the data lasts at the stated rate, when the header says enough.
  if (h->blockAlign != 0 && h->samplesPerSecond != 0)
    j["lengthMs"] = static_cast<u64>(h->dataSize / h->blockAlign) * 1000u / h->samplesPerSecond;
  else
    j["lengthMs"] = nullptr;
  // The same SoundHeaderUsable test that UnpackSound applies before its own check that the data
  // fits in the file.
  j["usable"] = SoundHeaderUsable(*h, bytes.size());
  // What the game does not read, for a writer to check its files by.
  j["formatTag"] = LoadU16(bytes.data() + 20);
  j["bytesPerSecond"] = LoadU32(bytes.data() + 28);
  // True only for the canonical layout: RIFF at 0, WAVE at 8, "fmt " at 12 with a chunk length of
  // 16 at 16, and "data" at 36.
  j["tags"] = TagAt(bytes, 0, "RIFF") && TagAt(bytes, 8, "WAVE") && TagAt(bytes, 12, "fmt ") && LoadU32(bytes.data() + 16) == 16 &&
              TagAt(bytes, 36, "data");
  // Bytes after the header against dataSize: at most one of trailing and missing is set, and
  // neither when they agree.
  const u64 held = bytes.size() - kSoundHeaderSize;
  if (held > h->dataSize) j["trailing"] = held - h->dataSize;
  if (held < h->dataSize) j["missing"] = h->dataSize - held;
  return j;
}

std::optional<content::Bytes> UnpackSound(ByteSpan pak, std::string& error) {
  const auto h = ReadSoundHeader(pak);
  if (!h) {
    error = "a sound file starts with a " + std::to_string(kSoundHeaderSize) + "-byte header; this file has " +
            std::to_string(pak.size()) + " bytes";
    return std::nullopt;
  }
  // Besides SoundHeaderUsable, the data must fit in the file; this keeps the copy below inside the
  // span, and bytes past dataSize are left out of the WAVE file.
  if (!SoundHeaderUsable(*h, pak.size()) || h->dataSize > pak.size() - kSoundHeaderSize) {
    error = "the game would not load it: its header (" + std::to_string(h->channels) + " channels, " +
            std::to_string(h->samplesPerSecond) + " a second, " + std::to_string(h->bitsPerSample) + " bits, block " +
            std::to_string(h->blockAlign) + ", " + std::to_string(h->dataSize) + " data bytes in a file of " +
            std::to_string(pak.size()) + ") makes no playable sound";
    return std::nullopt;
  }
  content::WaveSound s;
  s.channels = h->channels;
  s.samplesPerSecond = h->samplesPerSecond;
  s.bitsPerSample = h->bitsPerSample;
  s.data.assign(pak.begin() + kSoundHeaderSize, pak.begin() + kSoundHeaderSize + h->dataSize);
  // EncodeWave throws std::invalid_argument for a sound it cannot write, which becomes the error
  // here.
  try {
    return content::EncodeWave(s);
  } catch (const std::invalid_argument& e) {
    error = e.what();
    return std::nullopt;
  }
}

std::optional<content::Bytes> PackSound(ByteSpan wav, std::string& error) {
  // ParseWave sets `error` itself when the bytes are not a usable WAVE file; WaveProblem then
  // names any format the game cannot play.
  auto s = content::ParseWave(wav, error);
  if (!s) return std::nullopt;
  if (const auto problem = content::WaveProblem(*s)) {
    error = *problem;
    return std::nullopt;
  }
  const u32 frame = content::FrameBytes(s->channels, s->bitsPerSample);
  // Drops a last partial frame: with 16-bit stereo, 4 bytes a frame, 1003 data bytes become 1000.
  s->data.resize(s->data.size() - s->data.size() % frame);
  try {
    return content::EncodeWave(*s);
  } catch (const std::invalid_argument& e) {
    error = e.what();
    return std::nullopt;
  }
}

const char* const kUnpackSoundUsage =
    "Usage: velqara-tool unpack-sound IN OUT.wav\n"
    "\n"
    "Writes the sound of a game sound file (an effect Sndx\\NAME.pak or music\n"
    "Sndx\\MuNN.trk) as a clean WAVE file: the format and the data size its\n"
    "header gives (what the game reads), with the chunk sizes, tags, format\n"
    "tag and bytes per second set right. A file the game would not load (a\n"
    "header that makes no sense, data past the file's end) is refused.\n";

const char* const kPackSoundUsage =
    "Usage: velqara-tool pack sound IN.wav OUT\n"
    "\n"
    "Writes a game sound file (Sndx\\NAME.pak, Sndx\\MuNN.trk) from a PCM WAVE\n"
    "file: the canonical 44-byte header the game reads, then the samples.\n"
    "Chunks other than the format and the data (LIST and the like) are left\n"
    "out. The game plays PCM of 8 or 16 bits, mono or stereo, at any rate up\n"
    "to 192000 a second; anything else is refused with the reason.\n";

int UnpackSoundCommand(const std::vector<std::string>& args) {
  if (WantsHelp(args)) {
    std::fputs(kUnpackSoundUsage, stdout);
    return kOk;
  }
  if (args.size() != 2) return Fail(kBadArguments, "unpack-sound takes IN OUT.wav");
  std::vector<u8> bytes;
  if (!content::ReadFileBytes(args[0], bytes)) return Fail(kBadArguments, "unpack-sound: cannot read " + args[0]);
  std::string error;
  const auto wav = UnpackSound(bytes, error);
  if (!wav) return Fail(kFailed, "unpack-sound: " + args[0] + ": " + error);
  if (!WriteWholeFile(args[1], *wav)) return Fail(kFailed, "unpack-sound: cannot write " + args[1]);
  return kOk;
}

int PackSoundCommand(const std::vector<std::string>& args) {
  if (WantsHelp(args)) {
    std::fputs(kPackSoundUsage, stdout);
    return kOk;
  }
  if (args.size() != 3) return Fail(kBadArguments, "pack sound takes IN.wav OUT");
  std::vector<u8> bytes;
  // args[0] is the kind ("sound"), so the input is args[1] and the output args[2].
  if (!content::ReadFileBytes(args[1], bytes)) return Fail(kBadArguments, "pack: cannot read " + args[1]);
  std::string error;
  const auto pak = PackSound(bytes, error);
  if (!pak) return Fail(kFailed, "pack: " + args[1] + ": " + error);
  if (!WriteWholeFile(args[2], *pak)) return Fail(kFailed, "pack: cannot write " + args[2]);
  return kOk;
}

}  // namespace velqara::tool
