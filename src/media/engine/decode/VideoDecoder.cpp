#include "VideoDecoder.h"

#include "DeclaredFormat.h"
#include "Ffmpeg.h"
#include "OpenError.h"

#include <algorithm>
#include <string>
#include <thread>

namespace media::engine {

namespace {

// Pictures up to this many pixels are decoded on the clip's own thread alone.
constexpr long long kOneThreadPixels = 960LL * 540;

std::function<void()>& pictureDecodedHook() {
    static std::function<void()> hook;
    return hook;
}

std::string codecName(const AVCodecParameters* parameters) {
    if (parameters->codec_id != AV_CODEC_ID_NONE)
        return ffmpeg().avcodec_get_name(parameters->codec_id);
    if (parameters->codec_tag != 0) {
        char tag[AV_FOURCC_MAX_STRING_SIZE] = {};
        ffmpeg().av_fourcc_make_string(tag, parameters->codec_tag);
        return tag;
    }
    return "unknown";
}

} // namespace

VideoDecoder::VideoDecoder(const AVStream* stream, const std::string& path) {
    const AVCodecParameters* parameters = stream->codecpar;
    const AVCodec* codec = ffmpeg().avcodec_find_decoder(parameters->codec_id);
    if (!codec)
        throwOpenError(path, "no decoder for its video (codec " + codecName(parameters) + ")");
    // Zero is allowed here: some streams say their size only in the first picture, which
    // is checked again before it is converted.
    if (parameters->width != 0 || parameters->height != 0)
        if (const auto why = pictureRefusal(parameters->width, parameters->height))
            throwOpenError(path, *why);

    context.reset(ffmpeg().avcodec_alloc_context3(codec));
    frame.reset(ffmpeg().av_frame_alloc());
    if (!context || !frame)
        throwOpenError(path, describeError(AVERROR(ENOMEM)));
    int err = ffmpeg().avcodec_parameters_to_context(context.get(), parameters);
    if (err < 0)
        throwOpenError(path, describeError(err));
    context->pkt_timebase = stream->time_base;
    // A picture of up to about half of 720p decodes on one core with room to spare, and
    // frame threads would add their own delay and memory to every open of it. Larger ones
    // (a content author's HD clip) take the codec's frame or slice threads, up to four,
    // where the machine has the cores: sound first, and the sound waits behind the picture
    // in the file.
    const unsigned cores = std::thread::hardware_concurrency();
    const bool large =
        static_cast<long long>(parameters->width) * parameters->height > kOneThreadPixels;
    context->thread_count = large && cores > 1 ? static_cast<int>(std::min(cores, 4u)) : 1;
    context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    // The size check above must hold for what the decoder allocates too.
    context->max_pixels = kMaxPicturePixels;
    err = ffmpeg().avcodec_open2(context.get(), codec, nullptr);
    if (err < 0)
        throwOpenError(path, "its video cannot be decoded (codec " + codecName(parameters) + ")");
}

void VideoDecoder::send(const AVPacket* packet) {
    // The decoder's output is always drained before the next packet, so it never answers
    // EAGAIN; any other refusal is damaged data, dropped on purpose.
    ffmpeg().avcodec_send_packet(context.get(), packet);
}

const AVFrame* VideoDecoder::receive() {
    ffmpeg().av_frame_unref(frame.get());
    while (true) {
        const int err = ffmpeg().avcodec_receive_frame(context.get(), frame.get());
        if (err < 0)
            return nullptr;
        if (!pictureRefusal(frame->width, frame->height)) {
            if (const auto& hook = pictureDecodedHook())
                hook();
            return frame.get();
        }
        ffmpeg().av_frame_unref(frame.get()); // a damaged header claimed an absurd size: skip it
    }
}

void VideoDecoder::setSkip(PictureSkip skip) {
    if (skip == skipping)
        return;
    skipping = skip;
    switch (skip) {
    case PictureSkip::None:
        context->skip_frame = AVDISCARD_DEFAULT;
        break;
    case PictureSkip::Unreferenced:
        context->skip_frame = AVDISCARD_NONREF;
        break;
    case PictureSkip::AllButKey:
        context->skip_frame = AVDISCARD_NONKEY;
        break;
    }
}

void setPictureDecodedHookForTests(std::function<void()> hook) {
    pictureDecodedHook() = std::move(hook);
}

} // namespace media::engine
