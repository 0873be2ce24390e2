// Where the video goes: the first picture is in the display when Open returns; pictures
// are drawn at their natural size centred inside the display's bevel, scaled down with
// their aspect kept only when they do not fit; the display's face shows around them.

#include "MediaFixture.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace mediatest;

namespace {

QColor kFrameColour(200, 40, 40);

std::string colourClip(int width, int height) {
    clipwriter::ClipSettings settings{.width = width,
                                      .height = height,
                                      .frames = 3,
                                      .codec = clipwriter::VideoCodec::Mjpeg,
                                      .audio = false};
    settings.draw = [](QImage& frame, int) { frame.fill(kFrameColour); };
    return makeClip("colour-" + std::to_string(width) + "x" + std::to_string(height) + ".avi",
                    settings);
}

bool near(QColor a, QColor b, int tolerance = 24) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

struct LayoutCase {
    const char* name;
    QSize panel;
    QSize clip;
    QRect expected; // the video's rectangle in the panel
};

const LayoutCase kLayouts[] = {
    {"Fits_centred", {322, 242}, {160, 120}, {81, 61, 160, 120}},
    {"ExactlyInsideTheBevel", {162, 122}, {160, 120}, {1, 1, 160, 120}},
    {"Wider_scaledToWidth", {102, 202}, {320, 240}, {1, 63, 100, 75}},
    {"Taller_scaledToHeight", {302, 62}, {160, 120}, {111, 1, 80, 60}},
    {"LargeClipSmallPane", {239, 203}, {640, 480}, {1, 12, 237, 178}},
};

class Layouts : public ::testing::TestWithParam<LayoutCase> {};

} // namespace

TEST(Display, FirstPicture_isInTheDisplay_whenOpenReturns) {
    Stage stage({322, 242});
    stage.form.show();
    stage.player->setFileName(colourClip(160, 120));
    stage.player->Open();
    // No event has been processed since Open: what the display shows now, Open put there.
    const QImage shown = stage.panel->grab().toImage();
    const QPalette palette = stage.panel->palette();
    EXPECT_TRUE(near(shown.pixelColor(161, 121), kFrameColour)) << "the picture, centred";
    EXPECT_EQ(shown.pixel(40, 40), palette.color(QPalette::Button).rgb()) << "the face around it";
    EXPECT_EQ(shown.pixel(0, 100), palette.color(QPalette::Light).rgb()) << "the bevel";
    EXPECT_EQ(shown.pixel(321, 100), palette.color(QPalette::Dark).rgb()) << "the bevel";
}

TEST_P(Layouts, Picture_isNaturalSizeCentred_orScaledDownKeepingAspect) {
    const LayoutCase& c = GetParam();
    Stage stage(c.panel);
    stage.form.show();
    stage.player->setFileName(colourClip(c.clip.width(), c.clip.height()));
    stage.player->Open();
    QWidget* surface = stage.player->engine().surface();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->geometry(), c.expected);
    const QImage shown = stage.panel->grab().toImage();
    EXPECT_TRUE(near(shown.pixelColor(c.expected.topLeft()), kFrameColour));
    EXPECT_TRUE(near(shown.pixelColor(c.expected.bottomRight()), kFrameColour));
    // Every pixel outside the picture is the panel's own.
    const QPalette palette = stage.panel->palette();
    if (c.expected.left() > 1) {
        EXPECT_EQ(shown.pixel(c.expected.left() - 1, c.expected.center().y()),
                  palette.color(QPalette::Button).rgb());
    }
    if (c.expected.top() > 1) {
        EXPECT_EQ(shown.pixel(c.expected.center().x(), c.expected.top() - 1),
                  palette.color(QPalette::Button).rgb());
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, Layouts, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Display, Resize_refitsThePicture_andLaterPicturesComeAtTheNewSize) {
    Stage stage({322, 242});
    stage.form.show();
    const clipwriter::ClipSettings settings{
        .width = 160, .height = 120, .frames = 40, .audio = false};
    stage.player->setFileName(makeClip("resize.avi", settings));
    stage.player->Open();
    QWidget* surface = stage.player->engine().surface();
    EXPECT_EQ(surface->geometry(), QRect(81, 61, 160, 120));

    stage.panel->resize(82, 122);
    EXPECT_EQ(surface->geometry(), QRect(1, 31, 80, 60));
    stage.player->Play();
    // Pictures decoded after the resize are converted at the new size.
    stage.clockToFrame(20, 15, 1);
    ASSERT_TRUE(waitFor([&] { return stage.player->Position() == 20; }));
    ASSERT_TRUE(waitFor([&] { return shownPatternIndex(*stage.player) == 20; }));
    EXPECT_EQ(surface->grab().toImage().size(), QSize(80, 60));

    stage.panel->resize(400, 300);
    EXPECT_EQ(surface->geometry(), QRect(120, 90, 160, 120));
}
