#pragma once
// FFmpeg, loaded when the first clip needs it rather than with the program.
//
// libavcodec and libavformat bring some 150 libraries with them (every encoder and
// protocol Debian builds in); mapping and relocating them takes about as long as Qt needs
// to put a whole window on screen. The program links none of them: the engine reaches
// FFmpeg only through ffmpeg(), a table of the entry points it calls, filled from the
// libraries of the exact major versions it was compiled against. The window comes up
// first and the libraries load behind it.
//
//   ffmpeg().avcodec_send_packet(context, packet);
//
// Threads: ffmpeg() may be called from any thread. The first call loads the libraries
// and every other caller waits for it; after that it costs one atomic read. A failed load
// throws Exception and leaves nothing loaded, so the next call tries again. Code outside
// the decoding library asks whether the libraries are in through FfmpegLoader.h (and the
// rest of the program through the core's Engine.h), which keep FFmpeg's own headers out
// of it.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace media::engine {

// The entry points the engine calls, each with the library it comes from.
#define VESTORA_FFMPEG_ENTRY_POINTS(X)                                                             \
    X(avutil, av_channel_layout_copy)                                                              \
    X(avutil, av_channel_layout_default)                                                           \
    X(avutil, av_channel_layout_uninit)                                                            \
    X(avutil, av_dict_get)                                                                         \
    X(avutil, av_fourcc_make_string)                                                               \
    X(avutil, av_frame_alloc)                                                                      \
    X(avutil, av_frame_free)                                                                       \
    X(avutil, av_frame_unref)                                                                      \
    X(avutil, av_freep)                                                                            \
    X(avutil, av_get_bytes_per_sample)                                                             \
    X(avutil, av_log_set_level)                                                                    \
    X(avutil, av_malloc)                                                                           \
    X(avutil, av_rescale)                                                                          \
    X(avutil, av_rescale_q_rnd)                                                                    \
    X(avutil, av_sample_fmt_is_planar)                                                             \
    X(avutil, av_strerror)                                                                         \
    X(swresample, swr_alloc_set_opts2)                                                             \
    X(swresample, swr_convert)                                                                     \
    X(swresample, swr_free)                                                                        \
    X(swresample, swr_get_out_samples)                                                             \
    X(swresample, swr_init)                                                                        \
    X(swscale, sws_freeContext)                                                                    \
    X(swscale, sws_getCachedContext)                                                               \
    X(swscale, sws_getColorspaceDetails)                                                           \
    X(swscale, sws_scale)                                                                          \
    X(swscale, sws_setColorspaceDetails)                                                           \
    X(avcodec, av_packet_alloc)                                                                    \
    X(avcodec, av_packet_clone)                                                                    \
    X(avcodec, av_packet_free)                                                                     \
    X(avcodec, av_packet_unref)                                                                    \
    X(avcodec, avcodec_alloc_context3)                                                             \
    X(avcodec, avcodec_decode_subtitle2)                                                           \
    X(avcodec, avcodec_find_decoder)                                                               \
    X(avcodec, avcodec_free_context)                                                               \
    X(avcodec, avcodec_get_name)                                                                   \
    X(avcodec, avcodec_open2)                                                                      \
    X(avcodec, avcodec_parameters_to_context)                                                      \
    X(avcodec, avcodec_receive_frame)                                                              \
    X(avcodec, avcodec_send_packet)                                                                \
    X(avcodec, avsubtitle_free)                                                                    \
    X(avformat, av_find_input_format)                                                              \
    X(avformat, av_find_best_stream)                                                               \
    X(avformat, av_probe_input_buffer2)                                                            \
    X(avformat, av_read_frame)                                                                     \
    X(avformat, avformat_alloc_context)                                                            \
    X(avformat, avformat_close_input)                                                              \
    X(avformat, avformat_find_stream_info)                                                         \
    X(avformat, avformat_open_input)                                                               \
    X(avformat, avio_alloc_context)                                                                \
    X(avformat, avio_closep)                                                                       \
    X(avformat, avio_context_free)                                                                 \
    X(avformat, avio_feof)                                                                         \
    X(avformat, avio_open2)

struct Ffmpeg {
#define VESTORA_FFMPEG_POINTER(library, name) decltype(&::name) name = nullptr;
    VESTORA_FFMPEG_ENTRY_POINTS(VESTORA_FFMPEG_POINTER)
#undef VESTORA_FFMPEG_POINTER
};

// The loaded libraries; loads them first if need be. Throws Exception ("Cannot load
// FFmpeg's libavcodec.so.59: ...") when they are missing or lack an entry point.
const Ffmpeg& ffmpeg();

} // namespace media::engine
