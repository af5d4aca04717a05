// Movies in the toolkit: `pack movie` makes a movie from PNG frames and a
// WAVE sound that the game opens and hears, `dump` says so, and
// `render-movie` shows the frame the game shows at a moment.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "content/sound_files.h"
#include "core/png.h"
#include "test_support.h"
#include "velqara-tool/pack_images.h"

namespace velqara {
namespace {

namespace fs = std::filesystem;
using testing::RunTool;
using testing::ToolRun;

// Writes an opaque single-colour w by h PNG, failing the test if the write fails.
void SolidPng(const fs::path& p, u32 w, u32 h, u8 r, u8 g, u8 b) {
  std::vector<u8> rgba(std::size_t{w} * h * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = r;
    rgba[i + 1] = g;
    rgba[i + 2] = b;
    rgba[i + 3] = 255;
  }
  ASSERT_TRUE(WritePngRgba(p.string(), w, h, rgba));
}

// The colour of the output picture's pixel (x, y).
std::array<int, 3> PixelAt(const fs::path& p, u32 x, u32 y) {
  std::string error;
  auto png = tool::ReadPngRgba(p.string(), error);
  // An unreadable picture or an out-of-range point gives -1s, which Near never accepts.
  if (!png || x >= png->width || y >= png->height) return {-1, -1, -1};
  const std::size_t at = (std::size_t{y} * png->width + x) * 4;
  return {png->pixels[at], png->pixels[at + 1], png->pixels[at + 2]};
}

// Allows each channel to differ by up to 24 from the wanted colour, for the colour shifts that
// movie encoding brings.
bool Near(std::array<int, 3> got, std::array<int, 3> want) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(got[i] - want[i]) > 24) return false;
  return true;
}

// Packs three 320 by 240 solid frames (red, green, blue) with 1.5 s of mono 44100 Hz sound. It
// then checks that dump reports a playable movie at game size, and that render-movie shows the
// right frame at three moments.
TEST(MovieTool, PackedMovieDumpsAndRendersFrameByFrame) {
  testing::ScratchDataDir dir("movie-tool");
  const fs::path red = dir.root() / "a.png", green = dir.root() / "b.png", blue = dir.root() / "c.png";
  SolidPng(red, 320, 240, 220, 30, 30);
  SolidPng(green, 320, 240, 30, 200, 40);
  SolidPng(blue, 320, 240, 30, 40, 210);
  content::WaveSound wave;
  wave.channels = 1;
  wave.samplesPerSecond = 44100;
  for (int i = 0; i < 44100 * 3 / 2; ++i) {
    // A square wave whose sign flips every 50 samples, stored as 16-bit little-endian, low byte
    // first.
    const i16 s = static_cast<i16>((i / 50) % 2 ? 6000 : -6000);
    wave.data.push_back(static_cast<u8>(s));
    wave.data.push_back(static_cast<u8>(static_cast<u16>(s) >> 8));
  }
  const fs::path wav = dir.root() / "s.wav";
  dir.Write("s.wav", content::EncodeWave(wave));

  const fs::path movie = dir.root() / "m.g_1";
  ToolRun r = RunTool("pack movie --fps 25 --sound " + wav.string() + " " + red.string() + " " + green.string() + " " +
                      blue.string() + " " + movie.string());
  ASSERT_EQ(r.status, 0) << r.err;

  r = RunTool("dump " + movie.string());
  ASSERT_EQ(r.status, 0) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["width"], 320);
  EXPECT_EQ(j["height"], 240);
  EXPECT_EQ(j["playable"], true);
  EXPECT_EQ(j["soundPlays"], true);
  EXPECT_EQ(j["gameSize"], true);
  EXPECT_GE(j["lengthMs"].get<int>(), 100);

  // 25 frames a second: the first at 0, the second from 40 ms, the last
  // from 80 ms on; the picture fills the screen.
  const struct {
    u32 at;
    std::array<int, 3> colour;
  } moments[] = {{0, {220, 30, 30}}, {48, {30, 200, 40}}, {112, {30, 40, 210}}};
  for (const auto& m : moments) {
    const fs::path shot = dir.root() / ("at" + std::to_string(m.at) + ".png");
    r = RunTool("render-movie " + movie.string() + " --at " + std::to_string(m.at) + " " + shot.string());
    ASSERT_EQ(r.status, 0) << r.err;
    // One point near the middle and one near a corner both show the frame's colour.
    EXPECT_TRUE(Near(PixelAt(shot, 320, 240), m.colour)) << "at " << m.at;
    EXPECT_TRUE(Near(PixelAt(shot, 5, 5), m.colour)) << "at " << m.at;
  }
}

// Each of these calls must end with a non-zero status: frames of different sizes, 2 frames a
// second, 8-bit sound, and junk bytes given to dump or render-movie.
TEST(MovieTool, RefusesWhatTheGameCannotUse) {
  testing::ScratchDataDir dir("movie-tool-bad");
  const fs::path a = dir.root() / "a.png", b = dir.root() / "b.png";
  SolidPng(a, 320, 240, 10, 10, 10);
  SolidPng(b, 160, 120, 10, 10, 10);
  const std::string out = (dir.root() / "m.g_1").string();
  EXPECT_NE(RunTool("pack movie " + a.string() + " " + b.string() + " " + out).status, 0);  // sizes differ
  EXPECT_NE(RunTool("pack movie --fps 2 " + a.string() + " " + a.string() + " " + out).status, 0);  // not an MPEG-1 rate
  // Neither refused pack leaves an output file behind.
  EXPECT_FALSE(fs::exists(out));

  content::WaveSound eight;
  eight.bitsPerSample = 8;
  eight.data.assign(2000, 128);
  dir.Write("e.wav", content::EncodeWave(eight));
  EXPECT_NE(RunTool("pack movie --sound " + (dir.root() / "e.wav").string() + " " + a.string() + " " + a.string() +
                    " " + out)
                .status,
            0);

  dir.Write("junk.g_1", std::vector<u8>(4000, 0x5A));
  EXPECT_NE(RunTool("dump " + (dir.root() / "junk.g_1").string()).status, 0);
  EXPECT_NE(RunTool("render-movie " + (dir.root() / "junk.g_1").string() + " " + (dir.root() / "j.png").string()).status, 0);
}

}  // namespace
}  // namespace velqara
