#pragma once
// Owning handles for the FFmpeg objects of the engine. Each deleter calls the object's own
// free function, so every path out of an open or a decode loop releases what it made.
// Handles are plain values: whoever holds one is the only thread using the object.

#include "Ffmpeg.h"

#include <memory>

namespace media::engine {

struct FormatContextDeleter {
    void operator()(AVFormatContext* context) const { ffmpeg().avformat_close_input(&context); }
};
// An I/O context FFmpeg opened on a file is closed with its protocol; one made around a
// reader of our own frees its buffer and itself, having no protocol to close.
struct IoContextDeleter {
    bool ownReader = false;
    void operator()(AVIOContext* io) const {
        if (!ownReader) {
            ffmpeg().avio_closep(&io);
            return;
        }
        ffmpeg().av_freep(&io->buffer);
        ffmpeg().avio_context_free(&io);
    }
};
struct CodecContextDeleter {
    void operator()(AVCodecContext* context) const { ffmpeg().avcodec_free_context(&context); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { ffmpeg().av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { ffmpeg().av_packet_free(&packet); }
};
struct ScaleContextDeleter {
    void operator()(SwsContext* context) const { ffmpeg().sws_freeContext(context); }
};
struct ResampleContextDeleter {
    void operator()(SwrContext* context) const { ffmpeg().swr_free(&context); }
};

using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextDeleter>;
using IoContextPtr = std::unique_ptr<AVIOContext, IoContextDeleter>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using ScaleContextPtr = std::unique_ptr<SwsContext, ScaleContextDeleter>;
using ResampleContextPtr = std::unique_ptr<SwrContext, ResampleContextDeleter>;

} // namespace media::engine
