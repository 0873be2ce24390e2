#include "FrameConverter.h"

#include "Ffmpeg.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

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

// The formats swscale's fast YUV-to-RGB converter takes.
bool fastFormat(AVPixelFormat format) {
    return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUV422P;
}

// How wide the fast converter works for a picture `width` wide: it reads and writes whole
// blocks of 16 pixels.
int convertedWidth(int width) {
    return (width + 15) & ~15;
}

// The chroma row that goes with luma row `row`.
int chromaRow(AVPixelFormat format, int row) {
    return format == AV_PIX_FMT_YUV420P ? row / 2 : row;
}

// Rows are padded to this many bytes: the converters read whole blocks of 16 and more
// pixels past a row's width.
constexpr int kAlign = 64;

int aligned(int bytes) {
    return (bytes + kAlign - 1) / kAlign * kAlign;
}

// Planar YUV of `rows` rows laid out in memory of our own, each plane's rows padded past
// the width up to a whole block, which the converter reads.
struct YuvLayout {
    int lumaStride;
    int chromaStride;
    std::size_t lumaBytes;
    std::size_t chromaBytes;

    YuvLayout(AVPixelFormat format, int width, int rows)
        : lumaStride(aligned(convertedWidth(width)))
        , chromaStride(aligned(convertedWidth(width) / 2))
        , lumaBytes(static_cast<std::size_t>(lumaStride) * rows)
        , chromaBytes(static_cast<std::size_t>(chromaStride) * (chromaRow(format, rows - 1) + 1)) {}

    std::size_t bytes() const { return lumaBytes + 2 * chromaBytes; }
    // The planes, laid out from `base`.
    void planes(uint8_t* base, uint8_t* data[4], int linesize[4]) const {
        data[0] = base;
        data[1] = base + lumaBytes;
        data[2] = base + lumaBytes + chromaBytes;
        data[3] = nullptr;
        linesize[0] = lumaStride;
        linesize[1] = linesize[2] = chromaStride;
        linesize[3] = 0;
    }
};

// `buffer`, grown to hold `bytes` from an address aligned for the converters. A new one is
// zeroed: what the converters read past a row is then set.
uint8_t* room(std::unique_ptr<uint8_t[]>& buffer, std::size_t& size, std::size_t bytes) {
    if (bytes + kAlign > size) {
        size = bytes + kAlign;
        buffer.reset(new uint8_t[size]());
    }
    const auto address = reinterpret_cast<std::uintptr_t>(buffer.get());
    return buffer.get() + (kAlign - address % kAlign) % kAlign;
}

// Tells `context` whether its source uses the full 0-255 range or the video range.
void setSourceRange(SwsContext* context, bool fullRange) {
    int* inverse = nullptr;
    int* table = nullptr;
    int srcRange = 0, dstRange = 0, brightness = 0, contrast = 0, saturation = 0;
    if (ffmpeg().sws_getColorspaceDetails(context, &inverse, &srcRange, &table, &dstRange,
                                          &brightness, &contrast, &saturation) >= 0 &&
        srcRange != static_cast<int>(fullRange))
        ffmpeg().sws_setColorspaceDetails(context, inverse, fullRange ? 1 : 0, table, dstRange,
                                          brightness, contrast, saturation);
}

// A context from `fromFormat` at `from` to `toFormat` at `to`, kept in `slot`.
SwsContext* context(ScaleContextPtr& slot, QSize from, AVPixelFormat fromFormat, QSize to,
                    AVPixelFormat toFormat) {
    // Bilinear when shrinking; at equal size swscale takes an unscaled path whatever the
    // flag says.
    slot.reset(ffmpeg().sws_getCachedContext(slot.release(), from.width(), from.height(),
                                             fromFormat, to.width(), to.height(), toFormat,
                                             SWS_BILINEAR, nullptr, nullptr, nullptr));
    return slot.get();
}

} // namespace

bool FrameConverter::convert(const AVFrame* frame, QImage& target) {
    bool fullRange = frame->color_range == AVCOL_RANGE_JPEG;
    const AVPixelFormat source = plainFormat(static_cast<AVPixelFormat>(frame->format), fullRange);
    if (target.isNull() || target.format() != QImage::Format_RGB32 || source == AV_PIX_FMT_NONE ||
        frame->width <= 0 || frame->height <= 0)
        return false;
    const QSize size(frame->width, frame->height);
    // The fast way reads past the width up to a whole block: FFmpeg pads its rows, but
    // rows that end sooner go the general way.
    const int converted = convertedWidth(target.width());
    if (fastFormat(source) && (size != target.size() || (frame->linesize[0] >= converted &&
                                                         frame->linesize[1] >= converted / 2 &&
                                                         frame->linesize[2] >= converted / 2))) {
        Planes picture{.format = source, .size = size};
        std::copy(frame->data, frame->data + 4, picture.data);
        std::copy(frame->linesize, frame->linesize + 4, picture.linesize);
        if (size != target.size()) {
            Planes smaller;
            if (!shrink(picture, target.size(), smaller))
                return false;
            picture = smaller;
        }
        return toRgb(picture, fullRange, target);
    }
    SwsContext* any = context(scaler, size, source, target.size(), AV_PIX_FMT_RGB32);
    if (!any)
        return false;
    setSourceRange(any, fullRange);
    // Qt's RGB32 and FFmpeg's RGB32 are both 0xAARRGGBB words in native order, and
    // swscale writes an opaque alpha: it converts straight into the image's bits.
    uint8_t* planes[4] = {target.bits(), nullptr, nullptr, nullptr};
    const int strides[4] = {static_cast<int>(target.bytesPerLine()), 0, 0, 0};
    return ffmpeg().sws_scale(any, frame->data, frame->linesize, 0, frame->height, planes,
                              strides) > 0;
}

bool FrameConverter::shrink(const Planes& picture, QSize size, Planes& result) {
    const YuvLayout layout(picture.format, size.width(), size.height());
    uint8_t* planes[4];
    int strides[4];
    layout.planes(room(shrunk, shrunkBytes, layout.bytes()), planes, strides);
    SwsContext* yuv = context(shrinker, picture.size, picture.format, size, picture.format);
    if (!yuv || ffmpeg().sws_scale(yuv, picture.data, picture.linesize, 0, picture.size.height(),
                                   planes, strides) <= 0)
        return false;
    result = Planes{.format = picture.format, .size = size};
    std::copy(planes, planes + 4, result.data);
    std::copy(strides, strides + 4, result.linesize);
    return true;
}

bool FrameConverter::toRgb(const Planes& picture, bool fullRange, QImage& target) {
    const int width = target.width();
    const int height = target.height();
    // The fast converter takes pixels in blocks of 16 and rows in pairs. The pixels past
    // the picture's width up to a whole block are converted from what lies past its rows,
    // and dropped; an odd last row is converted as a pair of itself.
    const int converted = convertedWidth(width);
    const int even = height & ~1;
    const auto rowBytes = static_cast<std::size_t>(converted) * 4;
    // Where the even rows go: into the image, unless its rows leave no room for the pixels
    // past its width.
    const bool direct = static_cast<std::size_t>(target.bytesPerLine()) >= rowBytes;
    const YuvLayout pairLayout(picture.format, width, 2);
    const std::size_t evenBytes = direct ? 0 : rowBytes * even;
    const std::size_t pairBytes = even == height ? 0 : pairLayout.bytes() + 2 * rowBytes;
    uint8_t* memory = room(scratch, scratchBytes, evenBytes + pairBytes);
    if (even > 0) {
        SwsContext* rgb = context(rows, QSize(converted, even), picture.format,
                                  QSize(converted, even), AV_PIX_FMT_RGB32);
        if (!rgb)
            return false;
        setSourceRange(rgb, fullRange);
        uint8_t* planes[4] = {direct ? target.bits() : memory, nullptr, nullptr, nullptr};
        const int strides[4] = {
            direct ? static_cast<int>(target.bytesPerLine()) : static_cast<int>(rowBytes), 0, 0, 0};
        if (ffmpeg().sws_scale(rgb, picture.data, picture.linesize, 0, even, planes, strides) <= 0)
            return false;
        for (int row = 0; !direct && row < even; ++row)
            std::memcpy(target.scanLine(row), memory + row * rowBytes,
                        static_cast<std::size_t>(width) * 4);
    }
    if (even == height)
        return true;
    const int last = height - 1;
    uint8_t* pair[4];
    int pairStrides[4];
    pairLayout.planes(memory + evenBytes, pair, pairStrides);
    for (int plane = 0; plane < 3; ++plane) {
        const bool luma = plane == 0;
        const int row = luma ? last : chromaRow(picture.format, last);
        const int copies = luma ? 2 : chromaRow(picture.format, 1) + 1;
        for (int copy = 0; copy < copies; ++copy)
            std::memcpy(pair[plane] + copy * pairStrides[plane],
                        picture.data[plane] +
                            static_cast<std::ptrdiff_t>(row) * picture.linesize[plane],
                        static_cast<std::size_t>(luma ? converted : converted / 2));
    }
    uint8_t* rgbPair = memory + evenBytes + pairLayout.bytes();
    SwsContext* rgb = context(lastRow, QSize(converted, 2), picture.format, QSize(converted, 2),
                              AV_PIX_FMT_RGB32);
    if (!rgb)
        return false;
    setSourceRange(rgb, fullRange);
    uint8_t* planes[4] = {rgbPair, nullptr, nullptr, nullptr};
    const int strides[4] = {static_cast<int>(rowBytes), 0, 0, 0};
    if (ffmpeg().sws_scale(rgb, pair, pairStrides, 0, 2, planes, strides) <= 0)
        return false;
    std::memcpy(target.scanLine(last), rgbPair, static_cast<std::size_t>(width) * 4);
    return true;
}

} // namespace media::engine
