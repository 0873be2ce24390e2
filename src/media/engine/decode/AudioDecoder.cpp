#include "AudioDecoder.h"

#include "CheckedMath.h"
#include "DeclaredFormat.h"
#include "Ffmpeg.h"
#include "KioskLog.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace media::engine {

namespace {
// A timestamp further than this from where the sound would continue is a real jump (a
// gap or a cut in the file), not rounding or resampler delay.
constexpr double kJumpSeconds = 0.1;
// Output frames resampled at once (about 0.2 s at 48 kHz). Sound at a low rate becomes many
// times its size at the device's, so it is resampled in slices of about this much output,
// not a decoded frame at a time.
constexpr std::int64_t kSliceFrames = 8192;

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
                                                   AudioBuffer& buffer, const std::string& name) {
    if (!stream || output.rate <= 0 || output.channels <= 0)
        return nullptr;
    std::unique_ptr<AudioDecoder> decoder(new AudioDecoder(stream, output, buffer, name));
    if (!decoder->context || !decoder->frame)
        return nullptr;
    return decoder;
}

AudioDecoder::AudioDecoder(const AVStream* stream, AudioFormat output, AudioBuffer& buffer,
                           const std::string& name)
    : output(output)
    , buffer(buffer)
    , name(name)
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
    // The header was checked before the decoder was made; what a decoder makes of the
    // data may still claim otherwise. Such sound is skipped, the rest plays.
    if (const auto why = soundRefusal(decoded->sample_rate, decoded->ch_layout.nb_channels)) {
        if (!refusalLogged)
            platform::kioskLog(
                QString::fromStdString(name + ": part of its sound is left out: " + *why));
        refusalLogged = true;
        return true;
    }
    const Input input{decoded->sample_rate, decoded->ch_layout.nb_channels, decoded->format};
    if (resampler && input != resampled)
        resampler.reset(); // the sound changed its form: a resampler for the new one
    if (!resampler) {
        AVChannelLayout in{};
        if (decoded->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC)
            ffmpeg().av_channel_layout_copy(&in, &decoded->ch_layout);
        else
            ffmpeg().av_channel_layout_default(&in, decoded->ch_layout.nb_channels);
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
        resampled = input;
    }
    next = soundFrameAt(next, decoded->best_effort_timestamp, timeBase, originSeconds, output.rate);

    const auto format = static_cast<AVSampleFormat>(decoded->format);
    const int sampleBytes = ffmpeg().av_get_bytes_per_sample(format);
    const bool planar = ffmpeg().av_sample_fmt_is_planar(format) != 0;
    const int planes = planar ? input.channels : 1;
    const int frameBytes = sampleBytes * (planar ? 1 : input.channels);
    if (sampleBytes <= 0)
        return true;
    const int step = static_cast<int>(std::clamp<std::int64_t>(
        kSliceFrames * input.rate / output.rate, 1, std::max(decoded->nb_samples, 1)));
    std::array<const std::uint8_t*, kMaxSoundChannels> slice{};
    for (int done = 0; done < decoded->nb_samples; done += step) {
        for (int p = 0; p < planes; ++p)
            slice[static_cast<std::size_t>(p)] =
                decoded->extended_data[p] + static_cast<std::ptrdiff_t>(done) * frameBytes;
        if (!convert(slice.data(), std::min(step, decoded->nb_samples - done)))
            return false;
    }
    return true;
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
