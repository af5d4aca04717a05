#pragma once
// The FFmpeg functions the movie player calls. FFmpeg and the many libraries
// it brings are loaded when the first movie opens and unloaded when the
// movies are done, so that the world and the battle do not carry their pages;
// a build without on-demand loading links them and the table points at them.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace velqara::ffmpeg {

#define VELQARA_FFMPEG_FUNCTIONS(X) \
  X(av_dict_free)                   \
  X(av_dict_set)                    \
  X(av_find_best_stream)            \
  X(av_frame_alloc)                 \
  X(av_frame_free)                  \
  X(av_frame_unref)                 \
  X(av_log_set_level)               \
  X(av_packet_alloc)                \
  X(av_packet_free)                 \
  X(av_packet_unref)                \
  X(av_read_frame)                  \
  X(av_seek_frame)                  \
  X(avcodec_alloc_context3)         \
  X(avcodec_find_decoder)           \
  X(avcodec_free_context)           \
  X(avcodec_get_name)               \
  X(avcodec_open2)                  \
  X(avcodec_parameters_to_context)  \
  X(avcodec_receive_frame)          \
  X(avcodec_send_packet)            \
  X(avformat_alloc_context)         \
  X(avformat_close_input)           \
  X(avformat_find_stream_info)      \
  X(avformat_open_input)            \
  X(avformat_seek_file)             \
  X(sws_freeContext)                \
  X(sws_getCachedContext)           \
  X(sws_scale)                      \
  X(swr_alloc_set_opts2)            \
  X(swr_convert)                    \
  X(swr_free)                       \
  X(swr_get_out_samples)            \
  X(swr_init)

struct Functions {
#define VELQARA_FFMPEG_POINTER(name) decltype(&::name) name = nullptr;
  VELQARA_FFMPEG_FUNCTIONS(VELQARA_FFMPEG_POINTER)
#undef VELQARA_FFMPEG_POINTER
};

// The functions, loading the libraries if they are not loaded; none when
// they cannot be loaded (a debug line names what failed).
const Functions* Load();
// Unloads the libraries; the next Load loads them again. Nothing made with
// them may be alive.
void Unload();
bool Loaded();

}  // namespace velqara::ffmpeg
