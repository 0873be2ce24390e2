// What a picture element shows on screen, read back from the window as painted: its
// picture where the picture is, and whatever lies beneath everywhere else (no picture, a
// picture smaller than the element, a picture's transparent pixels). An element whose
// picture covers it opaquely hides what is beneath, which Qt then need not paint.

#include "Image.h"
#include "Wait.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <cctype>
#include <ostream>
#include <string>

namespace {

constexpr QRgb kBeneath = qRgb(200, 30, 30);
constexpr QRgb kPicture = qRgb(20, 40, 220);

struct ImageCase {
    const char* name;
    QSize pictureSize; // empty: no picture
    bool halfTransparent;
    QPoint spot; // in the element
    QRgb expected;
};

void PrintTo(const ImageCase& c, std::ostream* out) {
    *out << c.name;
}

QImage picture(QSize size, bool halfTransparent) {
    QImage image(size, halfTransparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(kPicture);
    if (halfTransparent) {
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(QPoint(size.width() / 2, 0), size), Qt::transparent);
    }
    return image;
}

class ImageOnScreen : public ::testing::TestWithParam<ImageCase> {};

TEST_P(ImageOnScreen, showsItsPictureAndWhatIsBeneathElsewhere) {
    const ImageCase& c = GetParam();
    QWidget stage;
    stage.setAutoFillBackground(true);
    QPalette palette = stage.palette();
    palette.setColor(QPalette::Window, kBeneath);
    stage.setPalette(palette);
    stage.resize(80, 60);
    auto* image = new TImage(&stage);
    image->setGeometry(10, 10, 40, 30);
    if (!c.pictureSize.isEmpty())
        image->setPicture(picture(c.pictureSize, c.halfTransparent));
    stage.show();
    ASSERT_TRUE(waitUntil([&] { return stage.windowHandle()->isExposed(); }));

    QImage shown;
    const QPoint at = c.spot + QPoint(10, 10);
    ASSERT_TRUE(waitUntil([&] {
        shown = stage.screen()->grabWindow(stage.winId()).toImage();
        return shown.rect().contains(at) && shown.pixel(at) != qRgb(0, 0, 0);
    }));
    EXPECT_EQ(shown.pixel(at), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImageOnScreen,
    ::testing::Values(ImageCase{"no picture", {}, false, {20, 15}, kBeneath},
                      ImageCase{"covering picture", {40, 30}, false, {39, 29}, kPicture},
                      ImageCase{"larger picture, clipped", {90, 90}, false, {39, 29}, kPicture},
                      ImageCase{"smaller picture, inside it", {20, 15}, false, {5, 5}, kPicture},
                      ImageCase{"smaller picture, beyond it", {20, 15}, false, {30, 20}, kBeneath},
                      ImageCase{"transparent half", {40, 30}, true, {30, 10}, kBeneath},
                      ImageCase{"opaque half", {40, 30}, true, {5, 10}, kPicture}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

} // namespace
