#include "FrameConverter.h"

#include "Ffmpeg.h"

namespace media::engine {

namespace {

// Decoders still report the deprecated full-range "J" formats for JPEG; swscale wants the
// plain format plus the range flag.
AVPixelFormat plainFormat(AVPixelFormat format, bool& fullRange) {
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        fullRange = true;
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        fullRange = true;
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        fullRange = true;
        return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
        fullRange = true;
        return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P:
        fullRange = true;
        return AV_PIX_FMT_YUV411P;
    default:
        return format;
    }
}

} // namespace

bool FrameConverter::convert(const AVFrame* frame, QImage& target) {
    bool fullRange = frame->color_range == AVCOL_RANGE_JPEG;
    const AVPixelFormat source = plainFormat(static_cast<AVPixelFormat>(frame->format), fullRange);
    if (target.isNull() || target.format() != QImage::Format_RGB32 || source == AV_PIX_FMT_NONE)
        return false;
    // Bilinear when shrinking; at equal size swscale takes its unscaled fast path whatever
    // the flag says.
    SwsContext* context = ffmpeg().sws_getCachedContext(
        scaler.release(), frame->width, frame->height, source, target.width(), target.height(),
        AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr);
    scaler.reset(context);
    if (!context)
        return false;
    if (fullRange) {
        int* inverse = nullptr;
        int* table = nullptr;
        int srcRange = 0, dstRange = 0, brightness = 0, contrast = 0, saturation = 0;
        if (ffmpeg().sws_getColorspaceDetails(context, &inverse, &srcRange, &table, &dstRange,
                                              &brightness, &contrast, &saturation) >= 0 &&
            srcRange != 1)
            ffmpeg().sws_setColorspaceDetails(context, inverse, 1, table, dstRange, brightness,
                                              contrast, saturation);
    }
    // Qt's RGB32 and FFmpeg's RGB32 are both 0xAARRGGBB words in native order, and
    // swscale writes an opaque alpha: it converts straight into the image's bits.
    uint8_t* planes[4] = {target.bits(), nullptr, nullptr, nullptr};
    const int strides[4] = {static_cast<int>(target.bytesPerLine()), 0, 0, 0};
    const int rows = ffmpeg().sws_scale(context, frame->data, frame->linesize, 0, frame->height,
                                        planes, strides);
    return rows > 0;
}

} // namespace media::engine
