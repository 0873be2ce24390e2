// Every scale: at any device pixel ratio a picture covers the same part of the layout as at
// ratio 1, so it is converted once at its drawn size times the ratio, in device pixels, and
// carries that ratio for Qt to draw it pixel for pixel.

#include "Layout.h"
#include "MediaFixture.h"
#include "PictureBounds.h"
#include "Pipeline.h"

#include <gtest/gtest.h>

using namespace mediatest;
using media::engine::PictureBounds;
using media::engine::Pipeline;

namespace {

struct ScaleCase {
    const char* name;
    double ratio;
    QSize area;     // the display's room, in layout units
    QSize clip;     // coded size, square pixels
    QSize expected; // the converted picture, in device pixels
};

const ScaleCase kScales[] = {
    {"Ratio1_natural", 1.0, {698, 626}, {160, 120}, {160, 120}},
    {"Ratio1_25_natural", 1.25, {698, 626}, {160, 120}, {200, 150}},
    {"Ratio1_5_natural", 1.5, {698, 626}, {160, 120}, {240, 180}},
    {"Ratio2_natural", 2.0, {698, 626}, {160, 120}, {320, 240}},
    // Too large for its room: scaled down in layout units first, then to pixels.
    {"Ratio1_largeClipSmallPane", 1.0, {237, 175}, {320, 240}, {233, 175}},
    {"Ratio1_5_largeClipSmallPane", 1.5, {237, 175}, {320, 240}, {350, 263}},
    {"Ratio2_largeClipSmallPane", 2.0, {237, 175}, {320, 240}, {466, 350}},
};

class Scales : public ::testing::TestWithParam<ScaleCase> {};

} // namespace

TEST_P(Scales, FirstPicture_isConvertedAtItsLayoutSizeTimesTheRatio) {
    const ScaleCase& c = GetParam();
    const clipwriter::ClipSettings settings{
        .width = c.clip.width(), .height = c.clip.height(), .frames = 2, .audio = false};
    const std::string path = makeClip("scale-" + std::to_string(c.clip.width()) + ".avi", settings);
    PictureBounds bounds;
    bounds.set(c.area, c.ratio);
    EXPECT_EQ(bounds.read().ratio, c.ratio);
    EXPECT_EQ(bounds.get(), c.area);
    Pipeline pipeline(path, std::chrono::seconds(5), bounds, nullptr, {});
    const QImage picture = pipeline.takeFirstPicture();
    EXPECT_EQ(picture.size(), c.expected);
    EXPECT_DOUBLE_EQ(picture.devicePixelRatio(), c.ratio);
    // Qt draws it over exactly the layout rectangle the video surface takes.
    const QSize layout = media::engine::drawnSize(c.clip, c.area);
    EXPECT_EQ(media::engine::devicePixels(layout, c.ratio), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Display, Scales, ::testing::ValuesIn(kScales),
                         [](const auto& info) { return std::string(info.param.name); });
