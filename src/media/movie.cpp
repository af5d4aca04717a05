/*
 * Plays MPEG movies through the FFmpeg function table. OpenMovie checks the file, decodes its
 * whole sound track into a sound buffer, rewinds and opens a video decoder. MovieFrame then
 * decodes frames as the clock passes their times, scales the newest into a 320 x 240 sample and
 * enlarges it twice over into the page's screen window. One player lives in a file-scope pointer.
 * The closer structs free FFmpeg objects through the table, so every player must be destroyed
 * before ReleaseMovieDecoder unloads the libraries.
 */
#include "media/movie.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/data_path.h"
#include "core/debug.h"
#include "gfx/pixel_layout.h"
#include "gfx/screen.h"
#include "media/ffmpeg_library.h"
#include "media/sound.h"

namespace velqara {
namespace {

constexpr u32 kFrameWidth = 320;
constexpr u32 kFrameHeight = 240;
// The sound track is decoded whole when the movie opens; a track longer
// than this plays only its start (the game's movies are a few minutes).
constexpr u32 kSoundRate = 22050;
// The limit is 22050 x 2 x 600 = 26,460,000 samples, about 53 MB of 16-bit stereo.
constexpr u32 kMaxSoundSeconds = 600;

// FFmpeg's functions while its libraries are loaded.
const ffmpeg::Functions* av = nullptr;

struct FormatCloser {
  void operator()(AVFormatContext* f) const { av->avformat_close_input(&f); }
};
struct CodecCloser {
  void operator()(AVCodecContext* c) const { av->avcodec_free_context(&c); }
};
struct FrameCloser {
  void operator()(AVFrame* f) const { av->av_frame_free(&f); }
};
struct PacketCloser {
  void operator()(AVPacket* p) const { av->av_packet_free(&p); }
};
struct ScaleCloser {
  void operator()(SwsContext* s) const { av->sws_freeContext(s); }
};

struct MoviePlayer {
  std::unique_ptr<AVFormatContext, FormatCloser> format;
  std::unique_ptr<AVCodecContext, CodecCloser> video;
  std::unique_ptr<AVFrame, FrameCloser> frame;
  std::unique_ptr<AVPacket, PacketCloser> packet;
  std::unique_ptr<SwsContext, ScaleCloser> scale;
  int videoStream = -1;
  double timeBase = 0;  // seconds per pts unit of the video stream
  // The sample: the frame shown last, 320 x 240 in the display's layout.
  std::vector<u16> sample;
  bool haveSample = false;
  // A decoded frame that is not due yet, kept for a later pass.
  bool pending = false;
  double pendingTime = 0;
  bool inputDone = false;    // the file is read to its end
  bool decoderDone = false;  // and the decoder has given its last frame
  double lastFrameEnd = 0;   // when the last frame shown stops being shown
  // False until StartMovie runs; MovieFrame starts the movie itself on its first pass.
  bool started = false;
  u32 startMs = 0;
  std::unique_ptr<platform::SoundBuffer> sound;
};

std::unique_ptr<MoviePlayer> player;

// A stream's codec name is searched for in these lists to decide whether the player shows or plays
// it.
const char* kVideoDecoders = "mpeg1video,mpeg2video";
const char* kAudioDecoders = "mp1,mp2,mp3";

// Answers none when there is no decoder for the stream, its parameters cannot be copied, or the
// decoder does not open. A thread count of 1 keeps decoding on the calling thread.
std::unique_ptr<AVCodecContext, CodecCloser> OpenDecoder(AVStream* stream) {
  const AVCodec* codec = av->avcodec_find_decoder(stream->codecpar->codec_id);
  if (codec == nullptr) return nullptr;
  std::unique_ptr<AVCodecContext, CodecCloser> c(av->avcodec_alloc_context3(codec));
  if (!c || av->avcodec_parameters_to_context(c.get(), stream->codecpar) < 0) return nullptr;
  c->thread_count = 1;
  if (av->avcodec_open2(c.get(), codec, nullptr) < 0) return nullptr;
  return c;
}

// Decodes the whole sound track into 16-bit stereo at kSoundRate.
std::vector<i16> DecodeSound(AVFormatContext* format, int index) {
  std::vector<i16> pcm;
  auto audio = OpenDecoder(format->streams[index]);
  if (!audio) return pcm;
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  SwrContext* swr = nullptr;
  if (av->swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, kSoundRate, &audio->ch_layout, audio->sample_fmt,
                          audio->sample_rate, 0, nullptr) < 0 ||
      av->swr_init(swr) < 0) {
    // Freed on either failure, since the context can exist when only swr_init failed.
    av->swr_free(&swr);
    return pcm;
  }
  std::unique_ptr<AVFrame, FrameCloser> frame(av->av_frame_alloc());
  std::unique_ptr<AVPacket, PacketCloser> packet(av->av_packet_alloc());
  // Counted in i16 samples, two per stereo frame.
  const std::size_t limit = std::size_t{kSoundRate} * 2 * kMaxSoundSeconds;
  auto drain = [&]() {
    while (av->avcodec_receive_frame(audio.get(), frame.get()) == 0) {
      // The converter's estimate of the output frames for this input; the buffer grows by that
      // many stereo pairs and is cut back to what swr_convert actually wrote.
      const int room = av->swr_get_out_samples(swr, frame->nb_samples);
      // Once the limit is reached, frames are still received and released but no longer converted.
      if (room > 0 && pcm.size() < limit) {
        const std::size_t at = pcm.size();
        pcm.resize(at + std::size_t(room) * 2);
        u8* out[1] = {reinterpret_cast<u8*>(pcm.data() + at)};
        const int got =
            av->swr_convert(swr, out, room, const_cast<const u8**>(frame->extended_data), frame->nb_samples);
        pcm.resize(at + std::size_t(std::max(got, 0)) * 2);
      }
      av->av_frame_unref(frame.get());
    }
  };
  // Reading consumes the packets of every stream up to the end of the file, which is why OpenMovie
  // has to rewind afterwards.
  while (av->av_read_frame(format, packet.get()) >= 0) {
    if (packet->stream_index == index && av->avcodec_send_packet(audio.get(), packet.get()) >= 0) drain();
    av->av_packet_unref(packet.get());
    if (pcm.size() >= limit) break;
  }
  // A null packet flushes the decoder so that its buffered frames come out in the last drain.
  av->avcodec_send_packet(audio.get(), nullptr);
  drain();
  av->swr_free(&swr);
  // One conversion can pass the limit, so the track is cut back to it.
  if (pcm.size() > limit) pcm.resize(limit);
  return pcm;
}

// Sends packets until the decoder gives a frame; false at the end.
bool DecodeNextFrame(MoviePlayer& m) {
  for (;;) {
    // EAGAIN means the decoder needs more input; any other error, including the end after a flush,
    // ends the decoding.
    const int r = av->avcodec_receive_frame(m.video.get(), m.frame.get());
    if (r == 0) return true;
    if (r != AVERROR(EAGAIN)) {
      m.decoderDone = true;
      return false;
    }
    // Input is exhausted and the flush has been sent, yet the decoder still asks for packets, so
    // nothing more can come.
    if (m.inputDone) {
      m.decoderDone = true;
      return false;
    }
    if (av->av_read_frame(m.format.get(), m.packet.get()) < 0) {
      m.inputDone = true;
      // The null packet flushes the decoder, so the frames it still holds come out on the next
      // receive.
      av->avcodec_send_packet(m.video.get(), nullptr);
      continue;
    }
    // Packets of other streams are dropped here, since the sound was decoded before playback.
    if (m.packet->stream_index == m.videoStream) av->avcodec_send_packet(m.video.get(), m.packet.get());
    av->av_packet_unref(m.packet.get());
  }
}

double FrameTime(const MoviePlayer& m, const AVFrame& f) {
  const i64 pts = f.best_effort_timestamp != AV_NOPTS_VALUE ? f.best_effort_timestamp : f.pts;
  // A frame without any timestamp is taken to begin where the previous one ended.
  if (pts == AV_NOPTS_VALUE) return m.lastFrameEnd;
  const i64 start = m.format->streams[m.videoStream]->start_time;
  // For example, pts 90000 with start time 0 and time base 1/90000 gives 1.0 s.
  return double(pts - (start == AV_NOPTS_VALUE ? 0 : start)) * m.timeBase;
}

double FrameDuration(const MoviePlayer& m) {
  const AVRational rate = m.format->streams[m.videoStream]->avg_frame_rate;
  // For example, 25/1 gives 0.04 s and 30000/1001 gives about 0.0334 s.
  if (rate.num > 0 && rate.den > 0) return double(rate.den) / rate.num;
  return 1.0 / 25;
}

// Converts the decoded frame into the sample in the display's layout.
bool TakeFrame(MoviePlayer& m) {
  AVFrame& f = *m.frame;
  if (f.width <= 0 || f.height <= 0) return false;
  // The sample takes the display's 16-bit little-endian layout, so it can be copied straight into
  // the page.
  const AVPixelFormat out = CurrentLayout() == PixelLayout::Rgb555 ? AV_PIX_FMT_RGB555LE : AV_PIX_FMT_RGB565LE;
  // The old context is released into the call, which either reuses it or frees it and makes a new
  // one, so the unique_ptr never frees it twice.
  m.scale.reset(av->sws_getCachedContext(m.scale.release(), f.width, f.height, AVPixelFormat(f.format), kFrameWidth,
                                     kFrameHeight, out, SWS_BILINEAR, nullptr, nullptr, nullptr));
  if (!m.scale) return false;
  u8* dst[4] = {reinterpret_cast<u8*>(m.sample.data()), nullptr, nullptr, nullptr};
  // 640 bytes per sample row, and the whole source height is scaled into the 240 rows.
  int pitch[4] = {int(kFrameWidth * 2), 0, 0, 0};
  av->sws_scale(m.scale.get(), f.data, f.linesize, 0, f.height, dst, pitch);
  m.haveSample = true;
  return true;
}

// The buffer is owned by the player. On any failure the movie plays silent. Block align 4 is two
// channels of two bytes, giving 88,200 bytes a second.
platform::SoundBuffer* MakeSoundBuffer(MoviePlayer& m, const std::vector<i16>& pcm) {
  platform::AudioDevice* device = SoundAudioDevice();
  if (device == nullptr || pcm.empty()) return nullptr;
  platform::SoundFormat f;
  f.channels = 2;
  f.samplesPerSecond = kSoundRate;
  f.blockAlign = 4;
  f.bitsPerSample = 16;
  f.bytesPerSecond = kSoundRate * 4;
  const u32 bytes = u32(pcm.size() * 2);
  m.sound = device->CreateBuffer(f, bytes);
  if (!m.sound) return nullptr;
  std::span<u8> first, second;
  // The locked region can come back as two spans; the data fills the first span and continues into
  // the second.
  if (!m.sound->Lock(bytes, first, second)) {
    m.sound.reset();
    return nullptr;
  }
  const u8* src = reinterpret_cast<const u8*>(pcm.data());
  const std::size_t a = std::min<std::size_t>(first.size(), bytes);
  std::copy_n(src, a, first.data());
  std::copy_n(src + a, std::min<std::size_t>(second.size(), bytes - a), second.data());
  m.sound->Unlock();
  return m.sound.get();
}

// Opens a local file as an MPEG stream for the MPEG decoders only, so that
// a data file cannot make the player open anything else; none when it is
// not such a stream (`noStream` when the decoder's libraries could not be
// loaded or the demuxer could not even be made).
std::unique_ptr<AVFormatContext, FormatCloser> OpenInput(const std::filesystem::path& path, bool& noStream) {
  av = ffmpeg::Load();
  if (av == nullptr) {
    noStream = true;
    return nullptr;
  }
  av->av_log_set_level(AV_LOG_QUIET);
  AVDictionary* options = nullptr;
  av->av_dict_set(&options, "protocol_whitelist", "file", 0);
  av->av_dict_set(&options, "format_whitelist", "mpeg,mpegvideo", 0);
  av->av_dict_set(&options, "codec_whitelist", "mpeg1video,mpeg2video,mp1,mp2,mp3", 0);
  AVFormatContext* raw = av->avformat_alloc_context();
  if (raw == nullptr) {
    av->av_dict_free(&options);
    noStream = true;
    return nullptr;
  }
  const std::string url = "file:" + path.string();
  const int opened = av->avformat_open_input(&raw, url.c_str(), nullptr, &options);
  av->av_dict_free(&options);
  if (opened < 0) return nullptr;  // the input is freed on failure
  std::unique_ptr<AVFormatContext, FormatCloser> format(raw);
  // Probes the streams so that their codec parameters, frame rates and duration are filled in.
  if (av->avformat_find_stream_info(raw, nullptr) < 0) return nullptr;
  return format;
}

}  // namespace

std::optional<MovieInfo> DescribeMovie(const std::filesystem::path& path) {
  bool noStream = false;
  auto format = OpenInput(path, noStream);
  if (!format) return std::nullopt;
  MovieInfo info;
  // The duration is in AV_TIME_BASE units (microseconds); for example, 125,000,000 gives 125000
  // ms.
  info.durationMs = format->duration > 0 ? static_cast<u32>(format->duration / (AV_TIME_BASE / 1000)) : 0;
  const int v = av->av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (v >= 0) {
    const AVStream* s = format->streams[v];
    info.videoCodec = av->avcodec_get_name(s->codecpar->codec_id);
    info.width = static_cast<u32>(std::max(s->codecpar->width, 0));
    info.height = static_cast<u32>(std::max(s->codecpar->height, 0));
    if (s->avg_frame_rate.num > 0 && s->avg_frame_rate.den > 0) info.framesPerSecond = av_q2d(s->avg_frame_rate);
    info.playable = std::string_view(kVideoDecoders).find(info.videoCodec) != std::string_view::npos;
  }
  // Passing the video stream as the related stream prefers a sound track that belongs with it.
  const int a = av->av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, v, nullptr, 0);
  if (a >= 0) {
    const AVStream* s = format->streams[a];
    info.audioCodec = av->avcodec_get_name(s->codecpar->codec_id);
    info.sampleRate = static_cast<u32>(std::max(s->codecpar->sample_rate, 0));
    info.channels = static_cast<u32>(std::max(s->codecpar->ch_layout.nb_channels, 0));
    info.soundPlays = std::string_view(kAudioDecoders).find(info.audioCodec) != std::string_view::npos;
  }
  return info;
}

u32 OpenMovie(std::string_view name, const CDXScreen* screen) {
  player.reset();
  if (screen == nullptr) {
    DebugPrint("Mpeg Open MMStream Error!\n");
    return kMovieNoStream;
  }
  const auto path = datapath::ResolveData(name);
  // Logs the code and answers it.
  auto fail = [](u32 code) {
    DebugPrint("pAMStream->OpenFile(wPath, 0)  failed with HRESULT(0x%8.8X)\n", code);
    return code;
  };
  if (!path) return fail(kMovieNotFound);

  auto m = std::make_unique<MoviePlayer>();
  bool noStream = false;
  m->format = OpenInput(*path, noStream);
  // Checked before the format: a missing format without noStream means the file is not a stream
  // this player shows.
  if (noStream) {
    DebugPrint("Mpeg Open MMStream Error!\n");
    return kMovieNoStream;
  }
  if (!m->format) return fail(kMovieFailed);
  AVFormatContext* raw = m->format.get();

  m->videoStream = av->av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (m->videoStream < 0) return fail(kMovieFailed);
  AVStream* vs = raw->streams[m->videoStream];
  // The codec is checked against the list before any decoder is opened.
  if (std::string_view(kVideoDecoders).find(av->avcodec_get_name(vs->codecpar->codec_id)) == std::string_view::npos)
    return fail(kMovieFailed);
  m->video = OpenDecoder(vs);
  if (!m->video) return fail(kMovieFailed);
  m->timeBase = av_q2d(vs->time_base);

  // The sound track, decoded whole, then the file read again from its start
  // for the pictures.
  const int audioStream = av->av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, m->videoStream, nullptr, 0);
  // Without a playable sound track nothing has been read yet, so no rewind is needed.
  if (audioStream >= 0 &&
      std::string_view(kAudioDecoders).find(av->avcodec_get_name(raw->streams[audioStream]->codecpar->codec_id)) !=
          std::string_view::npos) {
    const std::vector<i16> pcm = DecodeSound(raw, audioStream);
    MakeSoundBuffer(*m, pcm);
    // A byte seek to the start is tried first, then a backward seek to time 0 on the video stream.
    if (av->avformat_seek_file(raw, -1, INT64_MIN, 0, 0, AVSEEK_FLAG_BYTE) < 0 &&
        av->av_seek_frame(raw, m->videoStream, 0, AVSEEK_FLAG_BACKWARD) < 0) {
      m->sound.reset();  // cannot rewind: the pictures matter more
      av->avformat_close_input(&raw);
      return fail(kMovieFailed);
    }
  }
  m->frame.reset(av->av_frame_alloc());
  m->packet.reset(av->av_packet_alloc());
  // Every failing return discards m, so the player stays closed.
  if (!m->frame || !m->packet) return fail(kMovieFailed);
  // 320 x 240 = 76,800 pixels, black until the first frame is taken.
  m->sample.assign(std::size_t{kFrameWidth} * kFrameHeight, 0);
  // The player is installed only once every step has succeeded.
  player = std::move(m);
  return kMovieOk;
}

void StartMovie() {
  if (!player) return;
  player->started = true;
  player->startMs = TimeGetTime();
  if (player->sound) player->sound->Play(false);
}

i32 MovieFrame(i32 mode, u16* pagePixels) {
  if (!player) return 0;
  MoviePlayer& m = *player;
  if (!m.started) StartMovie();
  // Seconds since the movie's clock started.
  const double now = (ClockReading(m.startMs, TimeGetTime()) - m.startMs) / 1000.0;
  // Every frame that is due by now is decoded; the newest of them is shown.
  for (;;) {
    if (!m.pending) {
      if (m.decoderDone || !DecodeNextFrame(m)) break;
      m.pending = true;
      // Negative times are clamped to 0, so such frames count as already due.
      m.pendingTime = std::max(FrameTime(m, *m.frame), 0.0);
    }
    if (m.pendingTime > now && m.haveSample) break;
    m.pending = false;
    TakeFrame(m);
    // Marks when this frame stops being shown, which decides the end and times any frame without a
    // timestamp.
    m.lastFrameEnd = m.pendingTime + FrameDuration(m);
    av->av_frame_unref(m.frame.get());
  }
  // The movie ends only once the decoder is done, nothing is pending and the last frame's time has
  // passed.
  if (m.decoderDone && !m.pending && now >= m.lastFrameEnd) return 0;
  // Still playing, but with nothing to draw into or nothing decoded yet.
  if (pagePixels == nullptr || !m.haveSample) return 1;
  u16* window = pagePixels + kScreenWindowOffset / 2;
  // Mode 1 skips the sample's top row and enlarges 239 rows into 478, leaving the window's last
  // two rows untouched; any other mode fills all 480.
  if (mode == 1)
    EnlargeFrame2x(m.sample.data() + kFrameWidth, window, kFrameWidth, kFrameHeight - 1, kFrameWidth, kPagePitch);
  else
    EnlargeFrame2x(m.sample.data(), window, kFrameWidth, kFrameHeight, kFrameWidth, kPagePitch);
  return 1;
}

void CloseMovie() {
  // The sound is stopped before the player and its buffer are destroyed.
  if (player && player->sound) player->sound->Stop();
  player.reset();
}

bool MovieOpen() { return player != nullptr; }

void EnlargeFrame2x(const u16* source, u16* destination, u32 width, u32 height, u32 sourcePitch,
                    u32 destinationPitchBytes) {
  if (source == nullptr || destination == nullptr || width == 0 || height == 0) return;
  const PixelLayoutState& l = CurrentPixelLayout();
  const u16 red = l.redMask;
  // Per channel, half keeps every bit but the top one, and low keeps only the lowest bit.
  const u16 half = static_cast<u16>(((l.redMask >> 1) & l.redMask) | ((l.greenMask >> 1) & l.greenMask) |
                                    ((l.blueMask >> 1) & l.blueMask));
  const u16 low = static_cast<u16>((l.redMask & ~(l.redMask << 1)) | (l.greenMask & ~(l.greenMask << 1)) |
                                   (l.blueMask & ~(l.blueMask << 1)));
  auto mean = [&](u16 a, u16 b) {
    // Per channel this is floor(a/2) + floor(b/2) + (both odd), which equals floor((a + b)/2)
    // without carries crossing channels; for example, 7 and 4 give 3 + 2 + 0 = 5.
    return static_cast<u16>(((a >> 1) & half) + ((b >> 1) & half) + (a & b & low));
  };
  // The pitch is given in bytes and is halved to count 16-bit pixels.
  const u32 destPitch = destinationPitchBytes / 2;
  for (u32 y = 0; y < height; ++y) {
    const u16* row = source + std::size_t(y) * sourcePitch;
    const u16* below = y + 1 < height ? row + sourcePitch : nullptr;
    u16* upper = destination + std::size_t(2 * y) * destPitch;
    u16* lower = upper + destPitch;
    for (u32 x = 0; x < width; ++x) {
      const u32 right = x + 1 < width ? x + 1 : x;
      const u16 p = row[x];
      upper[2 * x] = p;
      upper[2 * x + 1] = mean(p, row[right]);
      if (below) {
        lower[2 * x] = mean(p, below[x]);
        lower[2 * x + 1] = mean(p, below[right]);
      } else {
        // Only the red channel is halved, with the others kept; for example, red 31 becomes 15.
        const u16 q = static_cast<u16>((((p & red) >> 1) & red) | (p & ~red));
        lower[2 * x] = lower[2 * x + 1] = q;
      }
    }
  }
}

void ReleaseMovieDecoder() {
  // An open player's closers still need the table, so nothing is unloaded then.
  if (player) return;
  // Cleared first so that no pointer into the unloaded table remains.
  av = nullptr;
  ffmpeg::Unload();
}

bool MovieDecoderLoaded() { return ffmpeg::Loaded(); }

void CloseMoviePlayer() {
  // Closing first frees the FFmpeg objects while the table is still loaded.
  CloseMovie();
  ReleaseMovieDecoder();
}

}  // namespace velqara
