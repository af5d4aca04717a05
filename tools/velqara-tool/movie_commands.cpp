/*
 * Implements the toolkit's three movie commands on top of the game's movie code. DumpMovieCommand
 * prints what DescribeMovie finds as indented JSON on stdout. RenderMovieCommand plays a movie
 * into an in-memory 565 screen on a virtual clock and saves the chosen moment as a PNG.
 * PackMovieCommand turns PNG frames and an optional WAVE file into a content::MovieSpec for
 * content::WriteMovie. Each command returns kOk or the status from Fail, with a message naming the
 * command; IsMovieDump decides whether a `dump` call belongs here, and DumpMovieCommand relies on
 * it having required exactly one argument.
 */
#include "velqara-tool/movie_commands.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "content/files.h"
#include "content/movie_files.h"
#include "content/sound_files.h"
#include "core/clock.h"
#include "core/data_path.h"
#include "core/png.h"
#include "gfx/pixel_layout.h"
#include "gfx/screen.h"
#include "media/movie.h"
#include "platform/memory_display.h"
#include "velqara-tool/exit_status.h"
#include "velqara-tool/pack_images.h"

namespace velqara::tool {
namespace {

namespace fs = std::filesystem;

// The extension is compared case-insensitively, so "INTRO.G_1" and "a.MPEG" both count; a name
// with no extension gives "" and fails.
bool HasMovieExtension(const std::string& name) {
  std::string ext = fs::path(name).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext == ".g_1" || ext == ".mpg" || ext == ".mpeg";
}

// Only 1 to 9 decimal digits are accepted, so the largest value, 999999999, always fits in u32;
// signs, spaces and empty text fail, and out is written only on success.
bool ParseNumber(const std::string& text, u32& out) {
  if (text.empty() || text.size() > 9) return false;
  u32 v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + u32(c - '0');
  }
  out = v;
  return true;
}

}  // namespace

const char* const kMovieUsage =
    "  dump MOVIE.g_1              the movie's pictures and sound, its length, and\n"
    "                              whether the game shows and hears it\n"
    "  render-movie IN [--at MS] [--ending] OUT.png\n"
    "                              the screen as the game shows the movie MS\n"
    "                              milliseconds in (an opening movie, or with\n"
    "                              --ending the ending, which fills all 480 rows)\n"
    "  pack movie [--fps N] [--sound IN.wav] FRAME.png... OUT.g_1\n"
    "                              an MPEG-1 movie of the frames (all one even\n"
    "                              size, 320 x 240 for the game), N a second\n"
    "                              (24, 25, 30, 50 or 60; default 25), with\n"
    "                              the sound (16-bit, 32000, 44100 or 48000 a\n"
    "                              second, mono or stereo)\n";

// An explicit "--as" anywhere means another reader was asked for, so the movie dump is not taken
// even for a movie name.
bool IsMovieDump(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (a == "--as") return false;
  return args.size() == 1 && HasMovieExtension(args[0]);
}

int DumpMovieCommand(const std::vector<std::string>& args) {
  // args.at throws on an empty list; IsMovieDump has already required exactly one argument.
  const std::string& file = args.at(0);
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return Fail(kBadArguments, "dump: cannot read " + file);
  const auto info = DescribeMovie(file);
  if (!info) return Fail(kFailed, "dump: " + file + " is not an MPEG movie the game can open");
  nlohmann::ordered_json j;
  // An empty codec name becomes JSON null, so a movie without sound reports "audio": null rather
  // than "".
  j["video"] = info->videoCodec.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(info->videoCodec);
  j["width"] = info->width;
  j["height"] = info->height;
  j["framesPerSecond"] = info->framesPerSecond;
  j["lengthMs"] = info->durationMs;
  j["audio"] = info->audioCodec.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(info->audioCodec);
  j["samplesPerSecond"] = info->sampleRate;
  j["channels"] = info->channels;
  j["playable"] = info->playable;
  j["soundPlays"] = info->soundPlays;
  // True only for exactly 320 x 240, the size the usage text gives for the game.
  j["gameSize"] = info->width == 320 && info->height == 240;
  std::printf("%s\n", j.dump(2).c_str());
  return kOk;
}

int RenderMovieCommand(const std::vector<std::string>& args) {
  std::string in, out;
  u32 at = 0;
  bool ending = false;
  // Options may come anywhere; the first plain argument is the movie and the second the PNG, and a
  // third is refused.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--at") {
      if (i + 1 == args.size() || !ParseNumber(args[++i], at)) return Fail(kBadArguments, "render-movie: --at takes milliseconds");
    } else if (args[i] == "--ending") {
      ending = true;
    } else if (in.empty()) {
      in = args[i];
    } else if (out.empty()) {
      out = args[i];
    } else {
      return Fail(kBadArguments, "render-movie: one movie and one PNG");
    }
  }
  if (in.empty() || out.empty()) return Fail(kBadArguments, "render-movie IN [--at MS] [--ending] OUT.png");
  std::error_code ec;
  if (!fs::is_regular_file(in, ec)) return Fail(kBadArguments, "render-movie: cannot read " + in);
  // The 565 channel masks are set before the screen is made, matching the Rgb565 memory device and
  // the masks later given to Rgb16ToRgba.
  DetectPixelLayout(0xF800, 0x07E0, 0x001F);
  // OpenMovie is given only the file name, so the data directory is pointed at the movie's own
  // folder and cached listings are dropped so the lookup sees that folder.
  datapath::SetDataDirectory(fs::absolute(in).parent_path());
  datapath::ForgetListings();
  CDXScreen screen([](std::unique_ptr<platform::DisplayDevice>& device) {
    device = std::make_unique<platform::MemoryDisplayDevice>(platform::PixelLayoutChoice::Rgb565, nullptr);
    return platform::kDdOk;
  });
  // A virtual clock starting at 0 makes playback depend only on AdvanceVirtualClock calls, so the
  // same --at always gives the same picture.
  UseVirtualClock(0);
  if (OpenMovie(fs::path(in).filename().string(), &screen) != kMovieOk)
    return Fail(kFailed, "render-movie: " + in + " is not a movie the game plays");
  StartMovie();
  std::vector<u16> page(std::size_t{kPageWidth} * kPageHeight, 0);
  // Mode 2 plays the ending layout and mode 1 an opening movie.
  const i32 mode = ending ? 2 : 1;
  // The game's passes, 16 ms apart, up to the moment asked for.
  bool playing = MovieFrame(mode, page.data()) != 0;
  // One pass runs at time 0, then one every 16 ms while t <= at: --at 40 gives passes at 0, 16 and
  // 32, three in all. Once MovieFrame returns 0 the passes stop and the page keeps its last
  // picture.
  for (u32 t = 16; playing && t <= at; t += 16) {
    AdvanceVirtualClock(16);
    playing = MovieFrame(mode, page.data()) != 0;
  }
  // The movie is closed before the PNG is written, so an unwritable output still leaves it closed.
  CloseMovie();
  // kScreenWindowOffset is halved to index the u16 page; the window is then read as kScreenWidth x
  // kScreenHeight with kPageWidth as the row pitch.
  const u16* window = page.data() + kScreenWindowOffset / 2;
  if (!WritePngRgba(out, kScreenWidth, kScreenHeight,
                    Rgb16ToRgba(window, kPageWidth, kScreenWidth, kScreenHeight, 0xF800, 0x07E0, 0x001F)))
    return Fail(kBadArguments, "render-movie: cannot write " + out);
  return kOk;
}

int PackMovieCommand(const std::vector<std::string>& args) {
  // args[0] is "movie".
  u32 fps = 25;
  std::string soundFile;
  std::vector<std::string> files;
  // Starts at 1 to skip the "movie" word; every argument that is not an option or its value is a
  // file, and the last of them is the output.
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--fps") {
      // The value must parse and be one of the rates content::IsMpeg1FrameRate accepts; a missing
      // value is refused.
      if (i + 1 == args.size() || !ParseNumber(args[++i], fps) || !content::IsMpeg1FrameRate(fps))
        return Fail(kBadArguments, "pack movie: --fps takes 24, 25, 30, 50 or 60");
    } else if (args[i] == "--sound") {
      if (i + 1 == args.size()) return Fail(kBadArguments, "pack movie: --sound needs a WAVE file");
      soundFile = args[++i];
    } else {
      files.push_back(args[i]);
    }
  }
  // At least one frame PNG plus the output name are needed.
  if (files.size() < 2) return Fail(kBadArguments, "pack movie [--fps N] [--sound IN.wav] FRAME.png... OUT");
  const std::string out = files.back();
  files.pop_back();
  std::vector<RgbaImage> frames;
  for (const std::string& f : files) {
    std::string error;
    auto image = ReadPngRgba(f, error);
    if (!image) return Fail(kBadArguments, "pack movie: " + f + ": " + error);
    // The first frame sets the movie's size, and every later frame must match its width and
    // height.
    if (!frames.empty() && (image->width != frames[0].width || image->height != frames[0].height))
      return Fail(kFailed, "pack movie: " + f + " is not the size of the first frame");
    frames.push_back(std::move(*image));
  }
  content::MovieSpec spec;
  spec.width = frames[0].width;
  spec.height = frames[0].height;
  spec.framesPerSecond = fps;
  spec.frameCount = static_cast<u32>(frames.size());
  // Captures frames by reference, so it is only usable while this function runs; it copies R, G
  // and B and drops alpha, stopping at the shorter of the two buffers.
  spec.drawFrame = [&frames](u32 k, std::vector<u8>& rgb) {
    const std::vector<u8>& p = frames[k].pixels;
    for (std::size_t i = 0, o = 0; i + 3 < p.size() && o + 2 < rgb.size(); i += 4, o += 3) {
      rgb[o] = p[i];
      rgb[o + 1] = p[i + 1];
      rgb[o + 2] = p[i + 2];
    }
  };
  if (!soundFile.empty()) {
    std::vector<u8> bytes;
    if (!content::ReadFileBytes(soundFile, bytes)) return Fail(kBadArguments, "pack movie: cannot read " + soundFile);
    std::string error;
    const auto wave = content::ParseWave(bytes, error);
    if (!wave) return Fail(kFailed, "pack movie: " + soundFile + ": " + error);
    const u32 rate = wave->samplesPerSecond;
    if (wave->formatTag != content::kWaveFormatPcm || wave->bitsPerSample != 16 || wave->channels < 1 ||
        wave->channels > 2 || (rate != 32000 && rate != 44100 && rate != 48000))
      return Fail(kFailed, "pack movie: the sound must be 16-bit PCM, mono or stereo, at 32000, 44100 or 48000");
    spec.sampleRate = rate;
    const std::size_t frameBytes = std::size_t{2} * wave->channels;
    // Samples are read little-endian, 2 bytes per channel per frame; a mono sample is repeated as
    // left and right, so spec.sound always holds interleaved stereo pairs. A trailing partial
    // frame is dropped: 10 bytes of stereo data give two frames, four values.
    for (std::size_t at = 0; at + frameBytes <= wave->data.size(); at += frameBytes) {
      const i16 left = static_cast<i16>(wave->data[at] | wave->data[at + 1] << 8);
      const i16 right = wave->channels == 2 ? static_cast<i16>(wave->data[at + 2] | wave->data[at + 3] << 8) : left;
      spec.sound.push_back(left);
      spec.sound.push_back(right);
    }
  }
  std::string error;
  if (!content::WriteMovie(out, spec, error)) return Fail(kFailed, "pack movie: " + error);
  return kOk;
}

}  // namespace velqara::tool
