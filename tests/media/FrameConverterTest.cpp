// Pictures converted to RGB32 at the size they are drawn: whatever the format and size
// (shrunk or not, odd widths and heights, video or full range), each part of the picture
// has its colour where it belongs, the last row and column included.

#include "FrameConverter.h"
#include "Ffmpeg.h"
#include "FfmpegHandles.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using media::engine::ffmpeg;
using media::engine::FrameConverter;
using media::engine::FramePtr;

namespace {

struct Yuv {
    int y, u, v;
};
struct Quadrant {
    Yuv video; // BT.601, video range
    Yuv full;  // BT.601, full range
    QColor rgb;
};
// The picture's four quarters: red, green / blue, white.
const Quadrant kQuadrants[4] = {
    {{82, 90, 240}, {76, 85, 255}, QColor(255, 0, 0)},
    {{145, 54, 34}, {150, 44, 21}, QColor(0, 255, 0)},
    {{41, 240, 110}, {29, 255, 107}, QColor(0, 0, 255)},
    {{235, 128, 128}, {255, 128, 128}, QColor(255, 255, 255)},
};

int quadrantAt(int x, int y, int width, int height) {
    return (y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1);
}

// A decoded picture in `format` (planar YUV), made of the four quarters.
FramePtr quarters(AVPixelFormat format, int width, int height, bool fullRange) {
    FramePtr frame(av_frame_alloc());
    frame->format = format;
    frame->width = width;
    frame->height = height;
    EXPECT_GE(av_frame_get_buffer(frame.get(), 0), 0);
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Quadrant& q = kQuadrants[quadrantAt(x, y, width, height)];
            const Yuv& c = fullRange ? q.full : q.video;
            frame->data[0][y * frame->linesize[0] + x] = static_cast<uint8_t>(c.y);
            const int cx = x >> d->log2_chroma_w;
            const int cy = y >> d->log2_chroma_h;
            frame->data[1][cy * frame->linesize[1] + cx] = static_cast<uint8_t>(c.u);
            frame->data[2][cy * frame->linesize[2] + cx] = static_cast<uint8_t>(c.v);
        }
    }
    return frame;
}

bool near(QRgb got, const QColor& want) {
    constexpr int kTolerance = 12;
    return std::abs(qRed(got) - want.red()) <= kTolerance &&
           std::abs(qGreen(got) - want.green()) <= kTolerance &&
           std::abs(qBlue(got) - want.blue()) <= kTolerance;
}

struct Case {
    const char* name;
    AVPixelFormat format;
    QSize from;
    QSize to;
};

class Conversion : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(Conversion, PutsEveryQuarterWhereItBelongs) {
    ffmpeg(); // the converter reaches FFmpeg through the loaded libraries
    const Case& c = GetParam();
    const bool fullRange = c.format == AV_PIX_FMT_YUVJ420P;
    const FramePtr frame = quarters(c.format, c.from.width(), c.from.height(), fullRange);
    FrameConverter converter;
    // Twice into the same image, as a recycled one is: the second must not lean on the
    // first, so the image starts out in a colour no quarter has.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QImage target(c.to, QImage::Format_RGB32);
        target.fill(QColor(200, 0, 200));
        ASSERT_TRUE(converter.convert(frame.get(), target));
        const int w = target.width();
        const int h = target.height();
        // Away from the quarters' borders, where shrinking blends them, every pixel has
        // its quarter's colour: the first and last rows and columns are among them.
        const int margin = 3;
        int wrong = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (std::abs(2 * x + 1 - w) <= 2 * margin || std::abs(2 * y + 1 - h) <= 2 * margin)
                    continue;
                if (!near(target.pixel(x, y), kQuadrants[quadrantAt(x, y, w, h)].rgb) &&
                    wrong++ < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is "
                                  << QColor(target.pixel(x, y)).name().toStdString();
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, Conversion,
    ::testing::Values(
        Case{"SameSize", AV_PIX_FMT_YUV420P, {640, 480}, {640, 480}},
        Case{"SameSizeOddHeight", AV_PIX_FMT_YUV420P, {160, 121}, {160, 121}},
        Case{"SameSizeOddWidthAndHeight422", AV_PIX_FMT_YUV422P, {161, 119}, {161, 119}},
        Case{"ShrunkToThePane", AV_PIX_FMT_YUV420P, {640, 480}, {239, 203}},
        Case{"ShrunkEven", AV_PIX_FMT_YUV420P, {640, 480}, {240, 204}},
        Case{"Shrunk422OddHeight", AV_PIX_FMT_YUV422P, {320, 240}, {159, 121}},
        Case{"ShrunkFullRange", AV_PIX_FMT_YUVJ420P, {640, 480}, {239, 203}},
        Case{"ShrunkOtherFormat", AV_PIX_FMT_YUV444P, {64, 48}, {31, 23}},
        Case{"ToOneRow", AV_PIX_FMT_YUV420P, {64, 48}, {32, 1}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
