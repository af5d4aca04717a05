/*
 * Writes an MPEG-1 system stream with FFmpeg: MPEG-1 video from pictures the caller draws in RGB,
 * plus MP2 stereo audio when sound is given. WriteMovie sets up the muxer and encoders, opens the
 * file and writes the header. It then feeds pictures and sound chunks in time order through
 * Encode, flushes both encoders and writes the trailer. Writer owns the libav objects, so each
 * early return releases what was made so far.
 */
#include "content/movie_files.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <memory>

namespace velqara::content {
namespace {

struct Writer {
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  SwsContext* scale = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;

  ~Writer() {
    // avformat_free_context does not close the output, so the opened file is closed first; pb
    // stays null until avio_open succeeds.
    if (format != nullptr && format->pb != nullptr) avio_closep(&format->pb);
    avformat_free_context(format);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    sws_freeContext(scale);
    av_frame_free(&frame);
    av_packet_free(&packet);
  }
};

// Sends one frame (or the end, with none) and writes what the encoder gives.
bool Encode(Writer& w, AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
  if (avcodec_send_frame(codec, frame) < 0) return false;
  for (;;) {
    // An encoder may give zero or several packets per frame, so packets are drained until it wants
    // more input (EAGAIN) or has finished after the flush (EOF).
    const int r = avcodec_receive_packet(codec, w.packet);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
    if (r < 0) return false;
    // Packet times are in the encoder's time base, while the muxer may change the stream's time
    // base in avformat_write_header.
    av_packet_rescale_ts(w.packet, codec->time_base, stream->time_base);
    w.packet->stream_index = stream->index;
    if (av_interleaved_write_frame(w.format, w.packet) < 0) return false;
  }
}

}  // namespace

bool WriteMovie(const std::filesystem::path& path, const MovieSpec& spec, std::string& error) {
  // This sets libav's log level for the whole process, not only for this movie.
  av_log_set_level(AV_LOG_ERROR);
  auto fail = [&](const char* what) {
    error = std::string(what) + ": " + path.string();
    return false;
  };
  // YUV 4:2:0 halves both chroma dimensions, so odd sizes are refused, as is a missing drawFrame.
  if (spec.width == 0 || spec.height == 0 || spec.width % 2 || spec.height % 2 || !spec.drawFrame)
    return fail("a movie needs an even picture size and a picture");
  if (!IsMpeg1FrameRate(spec.framesPerSecond)) return fail("MPEG-1 shows 24, 25, 30, 50 or 60 pictures a second");
  std::error_code ec;
  // A folder error is left to avio_open, which then fails with "cannot write".
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  Writer w;
  const std::string name = path.string();
  if (avformat_alloc_output_context2(&w.format, nullptr, "mpeg", name.c_str()) < 0) return fail("no MPEG muxer");

  const AVCodec* vc = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
  if (vc == nullptr) return fail("no MPEG-1 video encoder");
  w.videoStream = avformat_new_stream(w.format, nullptr);
  w.video = avcodec_alloc_context3(vc);
  if (w.videoStream == nullptr || w.video == nullptr) return fail("out of memory");
  w.video->width = int(spec.width);
  w.video->height = int(spec.height);
  // With a time base of one picture, pts is the picture number, as set in the loop.
  w.video->time_base = AVRational{1, int(spec.framesPerSecond)};
  w.video->framerate = AVRational{int(spec.framesPerSecond), 1};
  w.video->pix_fmt = AV_PIX_FMT_YUV420P;
  w.video->bit_rate = spec.videoBitRate;
  // Peaks may reach twice the mean rate; the buffer holds one second at the mean rate.
  w.video->rc_max_rate = spec.videoBitRate * 2;
  w.video->rc_buffer_size = int(spec.videoBitRate);
  // A key frame comes every 12 pictures, and with no B-frames the packets leave in display order.
  w.video->gop_size = 12;
  w.video->max_b_frames = 0;
  w.video->thread_count = 1;
  // The flag must be set before avcodec_open2, which reads it.
  if (w.format->oformat->flags & AVFMT_GLOBALHEADER) w.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(w.video, vc, nullptr) < 0) return fail("the video encoder refused the format");
  avcodec_parameters_from_context(w.videoStream->codecpar, w.video);
  w.videoStream->time_base = w.video->time_base;

  if (!spec.sound.empty()) {
    const AVCodec* ac = avcodec_find_encoder(AV_CODEC_ID_MP2);
    if (ac == nullptr) return fail("no MPEG audio encoder");
    w.audioStream = avformat_new_stream(w.format, nullptr);
    w.audio = avcodec_alloc_context3(ac);
    if (w.audioStream == nullptr || w.audio == nullptr) return fail("out of memory");
    w.audio->sample_fmt = AV_SAMPLE_FMT_S16;
    w.audio->sample_rate = int(spec.sampleRate);
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    av_channel_layout_copy(&w.audio->ch_layout, &stereo);
    w.audio->bit_rate = 192000;
    // With a time base of one sample, a frame's pts is the index of its first sample frame.
    w.audio->time_base = AVRational{1, int(spec.sampleRate)};
    if (avcodec_open2(w.audio, ac, nullptr) < 0) return fail("the audio encoder refused the format");
    avcodec_parameters_from_context(w.audioStream->codecpar, w.audio);
    w.audioStream->time_base = w.audio->time_base;
  }

  // The multiplexer may hold packets back by up to 0.7 s, as FFmpeg's own
  // command line lets it: with no delay at all it cannot keep the
  // decoder's buffers filled, and complains of underflows on every packet.
  w.format->max_delay = 700000;
  // The stream's rate must carry the pictures at their peaks (up to twice
  // their mean), not only at their mean, or the same happens at the peaks.
  const i64 muxRate = i64(spec.videoBitRate) * 2 + (w.audio ? i64(w.audio->bit_rate) : 0);
  // A video rate of 1,000,000 with audio at 192,000 gives 2,192,000, plus a tenth for 2,411,200.
  av_opt_set_int(w.format->priv_data, "muxrate", muxRate + muxRate / 10, 0);
  if (avio_open(&w.format->pb, name.c_str(), AVIO_FLAG_WRITE) < 0) return fail("cannot write");
  if (avformat_write_header(w.format, nullptr) < 0) return fail("cannot write the header");
  w.frame = av_frame_alloc();
  w.packet = av_packet_alloc();
  if (w.frame == nullptr || w.packet == nullptr) return fail("out of memory");
  w.scale = sws_getContext(int(spec.width), int(spec.height), AV_PIX_FMT_RGB24, int(spec.width), int(spec.height),
                           AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
  if (w.scale == nullptr) return fail("no colour conversion");

  std::vector<u8> rgb(std::size_t(spec.width) * spec.height * 3);
  AVFrame* audioFrame = av_frame_alloc();
  // audioFrame is not held by Writer, so this holder frees it on every return.
  std::unique_ptr<AVFrame, void (*)(AVFrame*)> audioHolder(audioFrame, [](AVFrame* f) { av_frame_free(&f); });
  // spec.sound holds interleaved left and right samples, so a sample frame is two values; an odd
  // last value is dropped.
  const std::size_t soundFrames = spec.sound.size() / 2;
  std::size_t soundAt = 0;
  u32 k = 0;
  // Pictures and sound are written in time order so the muxer interleaves
  // them evenly.
  while (k < spec.frameCount || (w.audio && soundAt < soundFrames)) {
    // 1e30 stands for a stream that has ended, so the other stream always wins. At 25 pictures a
    // second and 44100 Hz with 1152-sample frames, the order is picture 0 (ties go to video),
    // sound at 0 and 0.026 s, then picture 1 at 0.04 s before sound at 0.052 s.
    const double videoTime = k < spec.frameCount ? double(k) / spec.framesPerSecond : 1e30;
    const double audioTime = (w.audio && soundAt < soundFrames) ? double(soundAt) / spec.sampleRate : 1e30;
    if (videoTime <= audioTime) {
      // The buffer is cleared so that drawFrame draws on black.
      std::fill(rgb.begin(), rgb.end(), u8{0});
      spec.drawFrame(k, rgb);
      // Each picture gets a fresh buffer, since the encoder may still hold a reference to the
      // previous one.
      av_frame_unref(w.frame);
      w.frame->format = AV_PIX_FMT_YUV420P;
      w.frame->width = int(spec.width);
      w.frame->height = int(spec.height);
      if (av_frame_get_buffer(w.frame, 0) < 0) return fail("out of memory");
      const u8* src[1] = {rgb.data()};
      const int srcPitch[1] = {int(spec.width * 3)};
      sws_scale(w.scale, src, srcPitch, 0, int(spec.height), w.frame->data, w.frame->linesize);
      w.frame->pts = k;
      if (!Encode(w, w.video, w.videoStream, w.frame)) return fail("video encoding failed");
      ++k;
    } else {
      // n is below frame_size only for the last chunk.
      const int n = std::min<int>(w.audio->frame_size, int(soundFrames - soundAt));
      av_frame_unref(audioFrame);
      audioFrame->format = AV_SAMPLE_FMT_S16;
      audioFrame->sample_rate = w.audio->sample_rate;
      av_channel_layout_copy(&audioFrame->ch_layout, &w.audio->ch_layout);
      audioFrame->nb_samples = w.audio->frame_size;  // the last frame is padded with silence
      if (av_frame_get_buffer(audioFrame, 0) < 0) return fail("out of memory");
      i16* out = reinterpret_cast<i16*>(audioFrame->data[0]);
      // The whole frame is zeroed first, so the part past n is silence; each sample frame takes
      // two i16 values.
      std::fill(out, out + std::size_t(w.audio->frame_size) * 2, i16{0});
      std::copy_n(spec.sound.data() + soundAt * 2, std::size_t(n) * 2, out);
      audioFrame->pts = i64(soundAt);
      if (!Encode(w, w.audio, w.audioStream, audioFrame)) return fail("audio encoding failed");
      // Advancing by n rather than frame_size ends the loop once all the sound has been written.
      soundAt += std::size_t(n);
    }
  }
  // A null frame tells the encoder to finish, and its last packets are written before the trailer.
  if (!Encode(w, w.video, w.videoStream, nullptr)) return fail("video encoding failed");
  if (w.audio && !Encode(w, w.audio, w.audioStream, nullptr)) return fail("audio encoding failed");
  if (av_write_trailer(w.format) < 0) return fail("cannot finish the file");
  return true;
}

}  // namespace velqara::content
