// The demo's title and movies as the game reads them: the background
// decodes to the whole screen, the ending reads every line of the credits
// whole, and each movie is MPEG-1 with layer II sound that plays to its end
// at the game's clock, fading in from black and out to it.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "content/big5.h"
#include "core/bytes.h"
#include "core/clock.h"
#include "core/numbered_file.h"
#include "demo/demo.h"
#include "game/game_state.h"
#include "gfx/image_formats.h"
#include "gfx/pixel_layout.h"
#include "gfx/screen.h"
#include "media/movie.h"
#include "platform/memory_display.h"
#include "shell/app.h"
#include "shell/game_modes.h"
#include "shell/title.h"
#include "test_support.h"

#if defined(VELQARA_TEST_DEMO)

namespace velqara {
namespace {

class DemoTitle : public ::testing::Test {
 protected:
  testing::DemoDataDir demo_;
};

TEST_F(DemoTitle, TheBackgroundDecodesToAPaintingOfTheWholeScreen) {
  const auto file = ReadDataFile("Misc\\desk001");
  ASSERT_TRUE(file);
  std::vector<u8> picture(4 + 640 * 480 * 2);
  ASSERT_TRUE(DecodeTga(*file, picture, 0, 0, 0, kLayout565));
  EXPECT_EQ(LoadU16(&picture[0]), 640);
  EXPECT_EQ(LoadU16(&picture[2]), 480);
  std::set<u16> colours;
  for (std::size_t i = 4; i < picture.size(); i += 2) colours.insert(LoadU16(&picture[i]));
  EXPECT_GT(colours.size(), 2000u) << "a painting, not a fill";
}

// The ending reads the credits in lines of at most 49 characters, at most
// 90 of them, and returns to the title once the 80th has scrolled away: the
// file's lines must come through unbroken, every one of them seen.
TEST_F(DemoTitle, TheEndingReadsEveryCreditsLineWhole) {
  const auto file = ReadDataFile("Misc\\Thanks.lst");
  ASSERT_TRUE(file);
  std::vector<std::string> lines;
  std::string text(file->begin(), file->end());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();  // either line end will do
    lines.push_back(line);
    at = end == std::string::npos ? text.size() : end + 1;
  }
  ASSERT_FALSE(lines.empty());
  EXPECT_LE(lines.size(), demo::kCreditsShownLines);
  EXPECT_NE(lines.front().find(*content::Utf8ToBig5(demo::kGameName)), std::string::npos) << "the game's name first";
  for (const std::string& line : lines) EXPECT_TRUE(content::Big5ToUtf8(line)) << "not Big5: " << line;

  ResetGameState();
  ResetTitle();
  StartEnding();
  for (std::size_t i = 0; i < kCreditsLines; ++i)
    EXPECT_EQ(std::string(creditsLines[i].data()), i < lines.size() ? lines[i] : "") << "line " << i;
  ResetTitle();
  ResetGameModes();
  ResetGameState();
}

// The streams of a movie file: codecs, picture size and rate, and how long
// the pictures and the sound last by their packets.
struct MovieStreams {
  AVCodecID video = AV_CODEC_ID_NONE, audio = AV_CODEC_ID_NONE;
  int width = 0, height = 0;
  double framesPerSecond = 0, videoSeconds = 0, audioSeconds = 0;
};

MovieStreams ProbeMovie(const std::string& path) {
  MovieStreams s;
  AVFormatContext* f = nullptr;
  if (avformat_open_input(&f, path.c_str(), nullptr, nullptr) < 0) return s;
  if (avformat_find_stream_info(f, nullptr) >= 0) {
    std::vector<double> end(f->nb_streams, 0.0);
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(f, packet) >= 0) {
      const AVStream* st = f->streams[packet->stream_index];
      if (packet->pts != AV_NOPTS_VALUE)
        end[static_cast<std::size_t>(packet->stream_index)] =
            std::max(end[static_cast<std::size_t>(packet->stream_index)],
                     static_cast<double>(packet->pts - std::max<i64>(0, st->start_time) + packet->duration) * av_q2d(st->time_base));
      av_packet_unref(packet);
    }
    av_packet_free(&packet);
    for (unsigned i = 0; i < f->nb_streams; ++i) {
      const AVStream* st = f->streams[i];
      if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
        s.video = st->codecpar->codec_id;
        s.width = st->codecpar->width;
        s.height = st->codecpar->height;
        s.framesPerSecond = av_q2d(st->r_frame_rate);
        s.videoSeconds = end[i];
      } else if (st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
        s.audio = st->codecpar->codec_id;
        s.audioSeconds = end[i];
      }
    }
  }
  avformat_close_input(&f);
  return s;
}

class DemoMovies : public ::testing::Test {
 protected:
  void SetUp() override {
    DetectPixelLayout(0xF800, 0x07E0, 0x001F);
    UseVirtualClock(1000);
  }
  void TearDown() override {
    CloseMovie();
    UseRealClock();
    ResetPixelLayout();
  }
  // The mean brightness (0..255) of the screen window, over every fourth
  // pixel of every fourth row.
  double Brightness() const {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < 476; y += 4)
      for (int x = 0; x < 640; x += 4) {
        const u16 p = page_[static_cast<std::size_t>((480 + y) * 1280 + x)];
        sum += ((p >> 11) * 255 / 31 + ((p >> 5) & 63) * 255 / 63 + (p & 31) * 255 / 31) / 3.0;
        ++n;
      }
    return sum / n;
  }
  testing::DemoDataDir demo_;
  CDXScreen screen_{[](std::unique_ptr<platform::DisplayDevice>& out) {
    out = std::make_unique<platform::MemoryDisplayDevice>(platform::PixelLayoutChoice::Rgb565, nullptr);
    return platform::kDdOk;
  }};
  std::vector<u16> page_ = std::vector<u16>(1280 * 960, 0);
};

TEST_F(DemoMovies, EachIsMpegOneWithLayerTwoSoundAndPlaysToItsEndFromBlackToBlack) {
  const auto& movies = demo::DemoMovies();
  for (std::size_t m = 0; m < movies.size(); ++m) {
    const demo::DemoMovie& movie = movies[m];
    SCOPED_TRACE(movie.path);
    const MovieStreams s = ProbeMovie((testing::DemoDataDir::root() / movie.path).string());
    EXPECT_EQ(s.video, AV_CODEC_ID_MPEG1VIDEO);
    EXPECT_EQ(s.audio, AV_CODEC_ID_MP2);
    EXPECT_EQ(s.width, 320);
    EXPECT_EQ(s.height, 240);
    EXPECT_DOUBLE_EQ(s.framesPerSecond, 25.0);
    EXPECT_NEAR(s.videoSeconds, movie.seconds, 0.05);
    EXPECT_NEAR(s.audioSeconds, movie.seconds, 0.1) << "the sound lasts as long as the pictures";

    // Played as the game plays it: the title's name, the opening's mode 1,
    // the ending's mode 2, a pass every 16 ms.
    std::string name = movie.path;
    std::replace(name.begin(), name.end(), '/', '\\');
    ASSERT_EQ(OpenMovie(name, &screen_), kMovieOk);
    StartMovie();
    const i32 mode = m + 1 == movies.size() ? 2 : 1;
    const double expected = movie.seconds * 1000 / 16;
    u32 passes = 0;
    double first = -1, last = 0, brightest = 0;
    for (;; ++passes) {
      // Every eighth pass is looked at, and the last few; the others only
      // keep time.
      const bool look = passes % 8 == 0 || passes + 6 >= expected;
      std::fill(page_.begin(), page_.end(), 0);
      if (MovieFrame(mode, look ? page_.data() : nullptr) == 0 || passes > 1000) break;
      if (look) {
        last = Brightness();
        if (first < 0) first = last;
        brightest = std::max(brightest, last);
      }
      AdvanceVirtualClock(16);
    }
    EXPECT_NEAR(passes, expected, 3);
    EXPECT_GT(brightest, 50) << "a picture, not the dark";
    EXPECT_LT(first, brightest / 3) << "fades in";
    EXPECT_LT(last, brightest / 6) << "fades out";
    CloseMovie();
  }
}

}  // namespace
}  // namespace velqara

#endif
