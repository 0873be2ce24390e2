#include "AudioDecoder.h"

#include "CheckedMath.h"
#include "Ffmpeg.h"

#include <algorithm>
#include <cmath>

namespace media::engine {

namespace {
// A timestamp further than this from where the sound would continue is a real jump (a
// gap or a cut in the file), not rounding or resampler delay.
constexpr double kJumpSeconds = 0.1;

AVSampleFormat toFfmpeg(SampleFormat format) {
    switch (format) {
    case SampleFormat::U8:
        return AV_SAMPLE_FMT_U8;
    case SampleFormat::S16:
        return AV_SAMPLE_FMT_S16;
    case SampleFormat::S32:
        return AV_SAMPLE_FMT_S32;
    case SampleFormat::Float:
        return AV_SAMPLE_FMT_FLT;
    case SampleFormat::None:
        break;
    }
    return AV_SAMPLE_FMT_NONE;
}
} // namespace

std::int64_t soundFrameAt(std::optional<std::int64_t> next, std::int64_t pts, AVRational timeBase,
                          double originSeconds, int rate) {
    // A time that comes to no countable frame (a damaged timestamp, time base or origin)
    // is as good as none.
    const std::optional<std::int64_t> byTime =
        pts == AV_NOPTS_VALUE ? std::nullopt
                              : wholeNumberOf((pts * av_q2d(timeBase) - originSeconds) * rate);
    if (!byTime)
        return next.value_or(0);
    // A distance too great to subtract is a jump like any other.
    const std::optional<std::int64_t> distance =
        next ? checkedSub(*byTime, *next) : std::optional<std::int64_t>();
    if (!distance || std::abs(static_cast<double>(*distance)) > kJumpSeconds * rate)
        return *byTime; // may be negative: the buffer drops sound from before clip time 0
    return *next;
}

std::unique_ptr<AudioDecoder> AudioDecoder::create(const AVStream* stream, AudioFormat output,
                                                   AudioBuffer& buffer) {
    if (!stream || output.rate <= 0 || output.channels <= 0)
        return nullptr;
    std::unique_ptr<AudioDecoder> decoder(new AudioDecoder(stream, output, buffer));
    if (!decoder->context || !decoder->frame)
        return nullptr;
    return decoder;
}

AudioDecoder::AudioDecoder(const AVStream* stream, AudioFormat output, AudioBuffer& buffer)
    : output(output)
    , buffer(buffer)
    , timeBase(stream->time_base) {
    const AVCodec* codec = ffmpeg().avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return;
    CodecContextPtr candidate(ffmpeg().avcodec_alloc_context3(codec));
    if (!candidate || ffmpeg().avcodec_parameters_to_context(candidate.get(), stream->codecpar) < 0)
        return;
    candidate->pkt_timebase = stream->time_base;
    candidate->thread_count = 1;
    if (ffmpeg().avcodec_open2(candidate.get(), codec, nullptr) < 0)
        return;
    context = std::move(candidate);
    frame.reset(ffmpeg().av_frame_alloc());
}

bool AudioDecoder::decode(const AVPacket* packet) {
    // An empty packet would read as the end of the stream to the decoder.
    if (packet && packet->size == 0)
        return true;
    ffmpeg().avcodec_send_packet(context.get(), packet); // refused data is damage, dropped
    while (ffmpeg().avcodec_receive_frame(context.get(), frame.get()) >= 0) {
        const bool more = place(frame.get());
        ffmpeg().av_frame_unref(frame.get());
        if (!more)
            return false;
    }
    if (!packet && resampler) // the resampler's last few samples
        return convert(nullptr, 0);
    return true;
}

bool AudioDecoder::place(const AVFrame* decoded) {
    if (!resampler) {
        AVChannelLayout in{};
        if (decoded->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC &&
            decoded->ch_layout.nb_channels > 0)
            ffmpeg().av_channel_layout_copy(&in, &decoded->ch_layout);
        else
            ffmpeg().av_channel_layout_default(&in, std::max(1, decoded->ch_layout.nb_channels));
        AVChannelLayout out{};
        ffmpeg().av_channel_layout_default(&out, output.channels);
        SwrContext* raw = nullptr;
        const int err = ffmpeg().swr_alloc_set_opts2(
            &raw, &out, toFfmpeg(output.sampleFormat), output.rate, &in,
            static_cast<AVSampleFormat>(decoded->format), decoded->sample_rate, 0, nullptr);
        ffmpeg().av_channel_layout_uninit(&in);
        ffmpeg().av_channel_layout_uninit(&out);
        resampler.reset(raw);
        if (err < 0 || ffmpeg().swr_init(resampler.get()) < 0) {
            resampler.reset();
            return true; // unplayable sound: the clip goes on silent
        }
    }
    next = soundFrameAt(next, decoded->best_effort_timestamp, timeBase, originSeconds, output.rate);
    return convert(const_cast<const std::uint8_t**>(decoded->extended_data), decoded->nb_samples);
}

bool AudioDecoder::convert(const std::uint8_t** input, int frames) {
    const int room = ffmpeg().swr_get_out_samples(resampler.get(), frames);
    if (room <= 0)
        return true;
    converted.resize(static_cast<std::size_t>(room) * output.bytesPerFrame());
    std::uint8_t* planes[1] = {converted.data()};
    const int made = ffmpeg().swr_convert(resampler.get(), planes, room, input, frames);
    if (made <= 0)
        return true;
    if (!buffer.write(next.value_or(0), converted.data(), made))
        return false;
    next = next.value_or(0) + made;
    return true;
}

} // namespace media::engine
