// The movie player: the 2x enlargement, and movies written by the toolkit
// played back by the game's clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "content/files.h"
#include "content/movie_files.h"
#include "core/clock.h"
#include "core/debug.h"
#include "gfx/pixel_layout.h"
#include "gfx/screen.h"
#include "media/movie.h"
#include "platform/memory_display.h"
#include "test_support.h"

namespace velqara {
namespace {

// RGB565 masks: red in the top 5 bits, green in the middle 6, blue in the low 5.
constexpr u16 kRed565 = 0xF800, kGreen565 = 0x07E0, kBlue565 = 0x001F;

// Tells the pixel layout code the display is 565, so enlargement mixes channels by these masks;
// TearDown restores the default.
class EnlargeTest : public ::testing::Test {
 protected:
  void SetUp() override { DetectPixelLayout(kRed565, kGreen565, kBlue565); }
  void TearDown() override { ResetPixelLayout(); }
};

// Averages two 565 colours channel by channel, rounding down, so no channel carries into another.
// For example, Mean565(0xF800, 0x07E0) gives red 31 / 2 = 15 and green 63 / 2 = 31, which is
// 0x7800 | 0x03E0 = 0x7BE0.
u16 Mean565(u16 a, u16 b) {
  auto ch = [&](u16 mask, int shift) { return static_cast<u16>(((((a & mask) >> shift) + ((b & mask) >> shift)) >> 1) << shift); };
  return static_cast<u16>(ch(kRed565, 11) | ch(kGreen565, 5) | ch(kBlue565, 0));
}

TEST_F(EnlargeTest, UniformFrameStaysUniformButTheLowestLine) {
  const u16 c = 0x7BCF;
  const u32 w = 8, h = 5;
  std::vector<u16> src(w * h, c);  // exactly the frame: any read past it is caught
  std::vector<u16> dst(2 * w * 2 * h, 0);
  // The arguments are source, destination, width, height, source pitch in pixels and destination
  // pitch in bytes: 2 * w pixels of 2 bytes each.
  EnlargeFrame2x(src.data(), dst.data(), w, h, w, 2 * w * 2);
  // The lowest output line keeps green and blue but halves red.
  const u16 lowest = static_cast<u16>((((c & kRed565) >> 1) & kRed565) | (c & ~kRed565));
  for (u32 y = 0; y < 2 * h; ++y)
    for (u32 x = 0; x < 2 * w; ++x)
      ASSERT_EQ(dst[y * 2 * w + x], y == 2 * h - 1 ? lowest : c) << x << "," << y;
}

// Each source pixel becomes a 2x2 block: the top left is the pixel itself, the top right the mean
// with its right neighbour, the bottom left the mean with the pixel below, and the bottom right
// the mean with the pixel below-right.
TEST_F(EnlargeTest, PatternedFrameMixesNeighboursAndTheLastColumnUsesItself) {
  // 3 x 2 source, destination pitch wider than the picture.
  const std::vector<u16> src = {0xF800, 0x07E0, 0x001F,   // red green blue
                                0xFFFF, 0x0000, 0x8410};  // white black grey
  const u32 pitchPixels = 10;
  std::vector<u16> dst(pitchPixels * 4, 0x1234);
  EnlargeFrame2x(src.data(), dst.data(), 3, 2, 3, pitchPixels * 2);
  auto at = [&](u32 x, u32 y) { return dst[y * pitchPixels + x]; };
  // Upper-left block of the red pixel.
  EXPECT_EQ(at(0, 0), 0xF800);
  EXPECT_EQ(at(1, 0), Mean565(0xF800, 0x07E0));
  EXPECT_EQ(at(0, 1), Mean565(0xF800, 0xFFFF));
  EXPECT_EQ(at(1, 1), Mean565(0xF800, 0x0000));
  // The last column: its right neighbour is itself.
  EXPECT_EQ(at(5, 0), 0x001F);
  EXPECT_EQ(at(5, 1), Mean565(0x001F, 0x8410));
  // The last row's lower line: red halved, green and blue kept.
  EXPECT_EQ(at(0, 3), 0x7800 | 0x07E0 | 0x001F);  // white
  EXPECT_EQ(at(2, 3), 0x0000);
  // Beyond the enlarged picture nothing is written.
  EXPECT_EQ(at(6, 0), 0x1234);
}

// A movie file written by the toolkit: solid colours changing every frame,
// with a tone.
std::filesystem::path WriteTestMovie(const std::filesystem::path& dir, u32 frames) {
  // Writes a movie whose frames are solid colours, bluish on even frames and reddish on odd ones.
  // Its sound is a 440 Hz sine at amplitude 8000, exactly as long as the pictures, with each
  // sample pushed twice for two channels.
  content::MovieSpec spec;
  spec.frameCount = frames;
  spec.drawFrame = [](u32 k, std::vector<u8>& rgb) {
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
      rgb[i] = k % 2 ? 200 : 40;
      rgb[i + 1] = 120;
      rgb[i + 2] = k % 2 ? 40 : 200;
    }
  };
  // Samples per channel: sampleRate times the movie's length in seconds, frames / framesPerSecond.
  const u32 samples = spec.sampleRate * frames / spec.framesPerSecond;
  for (u32 i = 0; i < samples; ++i) {
    const i16 v = static_cast<i16>(8000 * std::sin(i * 2 * 3.14159265 * 440 / spec.sampleRate));
    spec.sound.push_back(v);
    spec.sound.push_back(v);
  }
  // The game opens this file by the name "Anpg\\Test.g_1".
  const auto path = dir / "Anpg" / "Test.g_1";
  std::string error;
  EXPECT_TRUE(content::WriteMovie(path, spec, error)) << error;
  return path;
}

class MovieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DetectPixelLayout(kRed565, kGreen565, kBlue565);
    UseVirtualClock(1000);
  }
  void TearDown() override {
    // The movie is closed before the clock and pixel layout are put back.
    CloseMovie();
    UseRealClock();
    ResetPixelLayout();
  }
  testing::ScratchDataDir dir_{"movie"};
  CDXScreen screen_{[](std::unique_ptr<platform::DisplayDevice>& out) {
    out = std::make_unique<platform::MemoryDisplayDevice>(platform::PixelLayoutChoice::Rgb565, nullptr);
    return platform::kDdOk;
  }};
  std::vector<u16> page_ = std::vector<u16>(1280 * 960, 0x1111);
};

// 10 frames at 25 a second last 400 ms. At 16 ms a pass that is 25 passes, so the test accepts
// 24..27.
TEST_F(MovieTest, PlaysAtItsOwnPaceAndEnds) {
  WriteTestMovie(dir_.root(), 10);  // 0.4 s at 25 frames a second
  ASSERT_EQ(OpenMovie("Anpg\\Test.g_1", &screen_), kMovieOk);
  StartMovie();
  u32 passes = 0;
  u16 firstRed = 0;
  bool sawSecondFrame = false;
  while (MovieFrame(1, page_.data()) == 1 && passes < 200) {
    // Samples window pixel (300, 200); >> 11 takes its 5-bit red field.
    const u16 p = page_[480 * 1280 + 200 * 1280 + 300];
    if (passes == 0) firstRed = p >> 11;
    // A red field above 20, after a first frame below 10, shows the reddish odd frame replaced the
    // bluish one.
    if ((p >> 11) > 20 && firstRed < 10) sawSecondFrame = true;
    ++passes;
    AdvanceVirtualClock(16);
  }
  // 400 ms of pictures at 16 ms a pass.
  EXPECT_GE(passes, 24u);
  EXPECT_LE(passes, 27u);
  EXPECT_LT(firstRed, 10) << "the first frame is the bluish one";
  EXPECT_TRUE(sawSecondFrame);
  // Mode 1 leaves the screen window's lowest two rows alone.
  for (u32 x = 0; x < 640; ++x) {
    ASSERT_EQ(page_[(480 + 478) * 1280 + x], 0x1111);
    ASSERT_EQ(page_[(480 + 479) * 1280 + x], 0x1111);
  }
  EXPECT_NE(page_[(480 + 477) * 1280 + 10], 0x1111);
  EXPECT_EQ(page_[(480 + 10) * 1280 + 700], 0x1111) << "nothing right of the screen window";
  EXPECT_EQ(MovieFrame(1, page_.data()), 0) << "an ended movie stays ended";
}

// ReleaseMovieDecoder does nothing while a movie is open, unloads the decoder once none is, and
// opening again loads it back.
TEST_F(MovieTest, TheDecoderLeavesOnlyWhenNoMovieIsOpenAndComesBackForTheNext) {
  const auto path = WriteTestMovie(dir_.root(), 3);
  ASSERT_EQ(OpenMovie("Anpg\\Test.g_1", &screen_), kMovieOk);
  EXPECT_TRUE(MovieDecoderLoaded());
  ReleaseMovieDecoder();
  EXPECT_TRUE(MovieDecoderLoaded()) << "not under an open movie";
  StartMovie();
  EXPECT_EQ(MovieFrame(2, page_.data()), 1);
  CloseMovie();
  ReleaseMovieDecoder();
  EXPECT_FALSE(MovieDecoderLoaded());
  // DescribeMovie still answers after the decoder was released.
  ASSERT_TRUE(DescribeMovie(path).has_value());
  ReleaseMovieDecoder();
  ASSERT_EQ(OpenMovie("Anpg\\Test.g_1", &screen_), kMovieOk);
  StartMovie();
  page_.assign(page_.size(), 0x1111);
  EXPECT_EQ(MovieFrame(2, page_.data()), 1);
  EXPECT_NE(page_[(480 + 100) * 1280 + 100], 0x1111) << "the reloaded decoder draws";
}

// The name differs from the file's only in letter case and still opens; mode 2 draws the window's
// lowest row, which mode 1 leaves alone.
TEST_F(MovieTest, ModeTwoFillsTheWholeWindow) {
  WriteTestMovie(dir_.root(), 3);
  ASSERT_EQ(OpenMovie("anpg\\test.G_1", &screen_), kMovieOk);
  StartMovie();
  ASSERT_EQ(MovieFrame(2, page_.data()), 1);
  EXPECT_NE(page_[(480 + 479) * 1280 + 10], 0x1111);
}

// Each case must fail with its code, draw nothing, leave no movie open and write the matching
// debug line. A missing file gives kMovieNotFound, a non-MPEG file gives kMovieFailed, and a null
// screen gives kMovieNoStream.
TEST_F(MovieTest, WhatIsNotAMovieEndsAtOnce) {
  // A sound file is a valid media file, but not an MPEG stream.
  std::vector<u8> wav = {'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0,
                         0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a', 0, 0, 0, 0};
  content::WriteFileBytes(dir_.root() / "Anpg" / "Wave.g_1", wav);
  std::vector<u8> junk(5000);
  for (std::size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<u8>(i * 131 + 7);
  content::WriteFileBytes(dir_.root() / "Anpg" / "Junk.g_1", junk);
  content::WriteFileBytes(dir_.root() / "Anpg" / "Empty.g_1", std::vector<u8>{});
  struct Case {
    const char* name;
    const CDXScreen* screen;
    u32 result;
  } cases[] = {
      {"Anpg\\Missing.g_1", &screen_, kMovieNotFound},
      {"Anpg\\Wave.g_1", &screen_, kMovieFailed},
      {"Anpg\\Junk.g_1", &screen_, kMovieFailed},
      {"Anpg\\Empty.g_1", &screen_, kMovieFailed},
      {"Anpg\\Junk.g_1", nullptr, kMovieNoStream},
  };
  for (const Case& c : cases) {
    ClearDebugLines();
    EXPECT_EQ(OpenMovie(c.name, c.screen), c.result) << c.name;
    StartMovie();
    EXPECT_EQ(MovieFrame(1, page_.data()), 0) << c.name;
    EXPECT_FALSE(MovieOpen());
    char line[80];
    // The expected line shows the case's result code as eight hex digits.
    std::snprintf(line, sizeof line, "pAMStream->OpenFile(wPath, 0)  failed with HRESULT(0x%8.8X)\n", c.result);
    EXPECT_TRUE(DebugHasLine(c.screen ? line : "Mpeg Open MMStream Error!\n")) << c.name;
  }
  EXPECT_EQ(page_[(480 + 100) * 1280 + 100], 0x1111) << "nothing drawn";
}

}  // namespace
}  // namespace velqara
