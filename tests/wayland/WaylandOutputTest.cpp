// Pictures on Wayland go on a subsurface of the window in shared-memory buffers: what the
// compositor shows is the picture, Qt does not paint the video while pictures come (only
// once after they stop), a widget over the video stays over it, hiding the display takes
// the picture down with it, moving it takes the picture along, and a picture is handed back for
// reuse only once the compositor has let go of it. With the seam that forces Qt's drawing, pictures
// are painted through Qt. Run as a client of a headless sway (wayland-output.sh starts it); what
// the output shows is read with grim.

#include "WaylandOutput.h"
#include "PictureBounds.h"
#include "VideoSurface.h"

#include "PaintCounter.h"
#include "Wait.h"

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using media::engine::PictureBounds;
using media::engine::VideoSurface;
using media::engine::WaylandOutput;

namespace {

constexpr QSize kPicture(160, 120);
const QColor kGrey(90, 90, 90); // the window's background

// The compositor's output as a screenshot. The window fills it (sway tiles it alone, with
// no border), so window and output coordinates are one.
QImage outputPixels() {
    static QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("shot.png"));
    QFile::remove(file);
    if (QProcess::execute(QStringLiteral("grim"), {file}) != 0)
        return {};
    return QImage(file);
}

bool shows(QRect area, QColor colour) {
    const QImage pixels = outputPixels();
    if (pixels.isNull() || !pixels.rect().contains(area))
        return false;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (QColor(pixels.pixel(x, y)).rgb() != colour.rgb())
                return false;
    return true;
}

// A window with a display whose video area fits a 160x120 picture exactly, and the video
// surface in it.
struct Stage {
    QWidget window;
    QWidget* display = nullptr;
    PictureBounds bounds;
    VideoSurface* surface = nullptr;

    Stage() {
        window.setStyleSheet(QStringLiteral("background: rgb(90, 90, 90)"));
        display = new QWidget(&window);
        display->setGeometry(30, 40, kPicture.width() + 2, kPicture.height() + 2);
        surface = new VideoSurface(display, bounds, kPicture);
        window.show();
        EXPECT_TRUE(
            waitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
        EXPECT_TRUE(waitUntil([&] { return shows(QRect(0, 0, 400, 30), kGrey); }));
    }
    QRect video() const { return QRect(surface->mapTo(&window, QPoint(0, 0)), surface->size()); }
};

QImage sharedPicture(VideoSurface& surface, QColor colour) {
    QImage image = surface.imageMaker()(kPicture);
    EXPECT_FALSE(image.isNull());
    image.fill(colour);
    return image;
}

// Puts up pictures of `colour` until the output shows it: the first after a new place is
// painted by Qt, whose commit carries the place, and the subsurface takes the ones after.
void showShared(Stage& stage, QColor colour) {
    EXPECT_TRUE(waitUntil(
        [&] {
            stage.surface->present(sharedPicture(*stage.surface, colour));
            return shows(stage.video(), colour);
        },
        5000))
        << "the output does not show " << colour.name().toStdString();
}

} // namespace

TEST(SubsurfacePictures, GoToTheCompositorWithoutQtPaintingThem) {
    ASSERT_TRUE(QGuiApplication::platformName().startsWith(QStringLiteral("wayland")));
    Stage stage;
    ASSERT_TRUE(stage.surface->imageMaker()) << "no subsurfaces on sway";
    showShared(stage, Qt::red);
    PaintCounter counter(stage.surface);
    const QColor colours[] = {Qt::green, Qt::blue, QColor(10, 200, 120)};
    for (const QColor& colour : colours) {
        stage.surface->present(sharedPicture(*stage.surface, colour));
        EXPECT_TRUE(waitUntil([&] { return shows(stage.video(), colour); }, 5000))
            << "the output does not show " << colour.name().toStdString();
        EXPECT_EQ(counter.paints, 0) << "Qt painted the video while pictures came";
    }
    // The window around the picture is untouched.
    EXPECT_TRUE(shows(QRect(0, 0, 400, 30), kGrey));
    // Once pictures stop, Qt paints the last one once, under the subsurface.
    EXPECT_TRUE(waitUntil([&] { return counter.paints == 1; }, 2000));
    EXPECT_TRUE(shows(stage.video(), colours[2]));
}

TEST(SubsurfacePictures, AWidgetOverTheVideoStaysOverIt) {
    Stage stage;
    showShared(stage, Qt::red);
    const QRect video = stage.video();
    auto* cover = new QWidget(&stage.window);
    cover->setStyleSheet(QStringLiteral("background: rgb(250, 250, 0)"));
    cover->setGeometry(video.x() - 10, video.y() - 10, 60, 50);
    cover->show();
    cover->raise();
    const QRect covered(video.topLeft(), QSize(50, 40));
    const QRect open(video.x() + 60, video.y() + 50, video.width() - 60, video.height() - 50);
    // Shown over the picture already up, and over each picture after it.
    EXPECT_TRUE(waitUntil([&] { return shows(covered, QColor(250, 250, 0)); }, 5000));
    stage.surface->present(sharedPicture(*stage.surface, Qt::blue));
    EXPECT_TRUE(waitUntil([&] { return shows(open, Qt::blue); }, 5000));
    EXPECT_TRUE(shows(covered, QColor(250, 250, 0)));

    // The cover gone, the whole picture shows, from the subsurface again.
    delete cover;
    showShared(stage, Qt::green);
    PaintCounter counter(stage.surface);
    stage.surface->present(sharedPicture(*stage.surface, Qt::magenta));
    EXPECT_TRUE(waitUntil([&] { return shows(stage.video(), Qt::magenta); }, 5000));
    EXPECT_EQ(counter.paints, 0);
}

TEST(SubsurfacePictures, HidingTheDisplayTakesThePictureDown) {
    Stage stage;
    showShared(stage, Qt::red);
    const QRect video = stage.video();
    stage.display->hide();
    EXPECT_TRUE(waitUntil([&] { return shows(video, kGrey); }, 5000))
        << "the picture stayed up with its display hidden";
    // Shown again, the latest picture is there again.
    stage.display->show();
    showShared(stage, Qt::green);
}

TEST(SubsurfacePictures, FollowTheDisplayWhenItMovesAndGrows) {
    Stage stage;
    showShared(stage, Qt::red);
    const QRect before = stage.video();
    // Moved clear of where it was, and given room for a larger picture: the picture goes
    // along, and nothing of it stays behind.
    stage.display->setGeometry(250, 150, kPicture.width() + 42, kPicture.height() + 42);
    EXPECT_TRUE(waitUntil([&] { return shows(before, kGrey); }, 5000))
        << "the picture stayed where the display was";
    showShared(stage, Qt::blue);
    EXPECT_EQ(stage.video().topLeft(), QPoint(271, 171)) << "not centred in the display";
    EXPECT_TRUE(shows(before, kGrey));
}

TEST(SubsurfacePictures, APictureIsHandedBackOnlyOnceTheCompositorLetsGoOfIt) {
    Stage stage;
    showShared(stage, Qt::red);
    const auto output = WaylandOutput::create(stage.surface); // asks of any picture
    ASSERT_TRUE(output);
    int handedBack = 0;
    for (int i = 0; i < 30; ++i) {
        const QImage back =
            stage.surface->present(sharedPicture(*stage.surface, i % 2 ? Qt::blue : Qt::green));
        if (!back.isNull()) {
            ++handedBack;
            EXPECT_TRUE(output->owns(back));
            EXPECT_TRUE(output->released(back)) << "handed back while the compositor holds it";
        }
        QCoreApplication::processEvents();
    }
    EXPECT_GE(handedBack, 15) << "pictures are not handed back for reuse";
    EXPECT_TRUE(waitUntil([&] { return shows(stage.video(), Qt::blue); }, 5000));
}

// A subsurface taken down waits for its window's next commit, which a window whose surface
// goes first never makes: what waited for it is freed all the same, not kept to exit.
TEST(SubsurfacePictures, WhatWaitedForAWindowThatWentIsFreed) {
    Stage stage;
    showShared(stage, Qt::red);
    delete stage.surface; // its subsurface taken down, to go with the window's next commit
    stage.surface = nullptr;
    stage.window.windowHandle()->destroy(); // the window's surface gone before it commits
    Stage next;
    showShared(next, Qt::green);
    EXPECT_EQ(WaylandOutput::takenDownWaiting(), 0u);
}

TEST(ThroughQt, PicturesArePaintedByQt) {
    if (!qEnvironmentVariableIsSet("VESTORA_VIDEO_THROUGH_QT"))
        GTEST_SKIP() << "run with VESTORA_VIDEO_THROUGH_QT=1";
    Stage stage;
    EXPECT_FALSE(stage.surface->imageMaker());
    PaintCounter counter(stage.surface);
    QImage picture(kPicture, QImage::Format_RGB32);
    picture.fill(Qt::red);
    stage.surface->present(picture);
    EXPECT_TRUE(waitUntil([&] { return shows(stage.video(), Qt::red); }, 5000));
    EXPECT_GE(counter.paints, 1);
}
