// Pictures on X11 go from shared memory straight into the window: what the server shows
// is the picture, Qt does not paint the video while pictures come (only once after they
// stop), a widget on top of the video stays on top, and the picture replaced is handed
// back for reuse at once, or once the server has read it, never before. Without shared
// memory, pictures are painted through Qt as before. Run on a real X server (x11-output.sh
// starts Xvfb).

#include "X11Output.h"
#include "PictureBounds.h"
#include "VideoSurface.h"

#include "PaintCounter.h"
#include "Wait.h"

#include <QGuiApplication>
#include <QImage>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <vector>

using media::engine::PictureBounds;
using media::engine::VideoSurface;
using media::engine::X11Output;

namespace {

constexpr QSize kPicture(160, 120);
const QColor kGrey(90, 90, 90); // the window's background

// Delivers every event posted so far, Qt's update requests (posted at low priority)
// included: whatever Qt was asked to repaint by then has been painted and sent to the
// server on Qt's connection, which the window's pixels are read through.
void deliverPosted() {
    struct Marker : QObject {
        bool delivered = false;
        bool event(QEvent* event) override {
            if (event->type() != QEvent::User)
                return QObject::event(event);
            delivered = true;
            return true;
        }
    } marker;
    QCoreApplication::postEvent(&marker, new QEvent(QEvent::User), Qt::LowEventPriority);
    EXPECT_TRUE(waitUntil([&] { return marker.delivered; })) << "the event loop is stuck";
}

bool shows(QWidget& window, QRect area, QColor colour);

// A window with a display whose video area fits a 160x120 picture exactly, and the video
// surface in it.
struct Stage {
    QWidget window;
    QWidget* display = nullptr;
    PictureBounds bounds;
    VideoSurface* surface = nullptr;

    Stage() {
        window.resize(400, 300);
        window.setStyleSheet(QStringLiteral("background: rgb(90, 90, 90)"));
        display = new QWidget(&window);
        // The video area is the display without its one-pixel bevel.
        display->setGeometry(30, 40, kPicture.width() + 2, kPicture.height() + 2);
        surface = new VideoSurface(display, bounds, kPicture);
        window.show();
        EXPECT_TRUE(
            waitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
        // The first paint of everything has reached the server.
        EXPECT_TRUE(waitUntil([&] { return shows(window, QRect(0, 0, 400, 30), kGrey); }));
        deliverPosted();
    }
};

QImage sharedPicture(VideoSurface& surface, QColor colour) {
    QImage image = surface.imageMaker()(kPicture);
    EXPECT_FALSE(image.isNull());
    image.fill(colour);
    return image;
}

// The window's pixels as the X server has them.
QImage windowPixels(QWidget& window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    const QSize size = window.size();
    xcb_get_image_reply_t* reply =
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                          static_cast<xcb_drawable_t>(window.winId()), 0, 0,
                                          static_cast<std::uint16_t>(size.width()),
                                          static_cast<std::uint16_t>(size.height()), ~0u),
                            nullptr);
    if (!reply)
        return {};
    QImage image(xcb_get_image_data(reply), size.width(), size.height(), size.width() * 4,
                 QImage::Format_RGB32);
    QImage copy = image.copy();
    std::free(reply);
    return copy;
}

// Whether the window shows `colour` over all of `area` (window coordinates).
bool shows(QWidget& window, QRect area, QColor colour) {
    const QImage pixels = windowPixels(window);
    if (pixels.isNull())
        return false;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (QColor(pixels.pixel(x, y)).rgb() != colour.rgb())
                return false;
    return true;
}

QRect videoRect(const Stage& stage) {
    return QRect(stage.surface->mapTo(&stage.window, QPoint(0, 0)), stage.surface->size());
}

// Watches Qt's paints of a window: counts those made while a picture in `sent` was still
// unread by the server.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* window) { window->installEventFilter(this); }
    std::vector<QImage> sent;
    int paints = 0;
    int early = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest) {
            ++paints;
            if (!std::all_of(sent.begin(), sent.end(), X11Output::serverDone))
                ++early;
        }
        return false;
    }
};

// Keeps the X server to a connection of its own until the output waits in sync() for the
// server to read its pictures (or a deadline passes), then lets go from a thread of its
// own: what Qt and the output send meanwhile waits in the server, which then reads the two
// connections in an order of its choosing, not in the order they were sent. `outputWaited`
// says afterwards whether the output did wait.
class ServerHold {
public:
    explicit ServerHold(bool& outputWaited)
        : connection(xcb_connect(nullptr, nullptr)) {
        xcb_grab_server(connection);
        // Answered only once the grab is in force.
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        release = std::thread([this, &outputWaited] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (X11Output::syncsWaiting() == 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            outputWaited = X11Output::syncsWaiting() > 0;
            xcb_ungrab_server(connection);
            xcb_flush(connection);
        });
    }
    ~ServerHold() {
        release.join();
        xcb_disconnect(connection);
    }
    ServerHold(const ServerHold&) = delete;
    ServerHold& operator=(const ServerHold&) = delete;

private:
    xcb_connection_t* connection;
    std::thread release;
};

} // namespace

TEST(SharedMemoryPictures, GoStraightToTheWindowWithoutQtPaintingThem) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    Stage stage;
    ASSERT_TRUE(stage.surface->imageMaker()) << "no shared memory on a local Xvfb";
    ASSERT_EQ(stage.surface->size(), kPicture);
    PaintCounter counter(stage.surface);

    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, QColor(10, 200, 120)};
    for (const QColor& colour : colours) {
        stage.surface->present(sharedPicture(*stage.surface, colour));
        EXPECT_TRUE(waitUntil([&] { return shows(stage.window, videoRect(stage), colour); }, 2000))
            << "the window does not show " << colour.name().toStdString();
    }
    EXPECT_EQ(counter.paints, 0) << "Qt painted the video while pictures came";
    // The display around the picture is untouched.
    EXPECT_TRUE(shows(stage.window, QRect(0, 0, 400, 30), kGrey));

    // Once pictures stop, Qt paints the last one once, so that a redraw of the window
    // shows it and not an older one.
    EXPECT_TRUE(waitUntil([&] { return counter.paints == 1; }, 2000));
    // And only once: no repaint is still to come, and none asked for is undelivered.
    EXPECT_FALSE(stage.surface->settling());
    deliverPosted();
    EXPECT_EQ(counter.paints, 1);
    EXPECT_TRUE(shows(stage.window, videoRect(stage), colours[3]));
    stage.window.repaint();
    EXPECT_TRUE(waitUntil([&] { return shows(stage.window, videoRect(stage), colours[3]); }, 2000));
}

TEST(SharedMemoryPictures, AWidgetOnTopOfTheVideoStaysOnTop) {
    Stage stage;
    const QRect video = videoRect(stage);
    // A caption over the video's top left corner, which Qt draws over the picture; opaque
    // or not, what it covers is Qt's to compose.
    struct Case {
        const char* name;
        bool opaque;
    };
    for (const Case& c : {Case{"opaque", true}, Case{"see-through", false}}) {
        SCOPED_TRACE(c.name);
        auto* cover = new QWidget(&stage.window);
        if (c.opaque)
            cover->setStyleSheet(QStringLiteral("background: rgb(250, 250, 0)"));
        else
            cover->setAttribute(Qt::WA_TranslucentBackground);
        cover->setGeometry(video.x() - 10, video.y() - 10, 60, 50);
        cover->show();
        cover->raise();
        PaintCounter counter(stage.surface);
        stage.surface->present(sharedPicture(*stage.surface, Qt::blue));
        const QRect covered(video.topLeft(), QSize(50, 40));
        const QRect open(video.x() + 60, video.y() + 50, video.width() - 60, video.height() - 50);
        EXPECT_TRUE(waitUntil([&] { return shows(stage.window, open, Qt::blue); }, 2000));
        EXPECT_TRUE(
            shows(stage.window, covered, c.opaque ? QColor(250, 250, 0) : QColor(Qt::blue)));
        EXPECT_GE(counter.paints, 1);

        // The cover gone, the whole picture shows, straight from shared memory again.
        delete cover;
        deliverPosted(); // Qt's repaint of what the cover left
        const int paints = counter.paints;
        stage.surface->present(sharedPicture(*stage.surface, Qt::green));
        EXPECT_TRUE(waitUntil([&] { return shows(stage.window, video, Qt::green); }, 2000));
        EXPECT_EQ(counter.paints, paints);
    }
}

TEST(SharedMemoryPictures, WhatQtPaintsAfterPicturesWereSentStaysOnTop) {
    // Pictures put just before Qt paints over their place (the display hidden by Back in
    // mid-clip, a widget shown over the video) while the server is busy with another
    // client. Qt must not paint before the server has read them, and its paint must be
    // what shows afterwards.
    struct Case {
        const char* name;
        // Readies the change and gives it, to be made while the server is held; what asks
        // the server itself (a widget's style) is done before.
        std::function<std::function<void()>(Stage&)> prepare;
        QColor shown; // over the video's place, afterwards
    };
    const Case cases[] = {
        {"display hidden", [](Stage& stage) { return [&stage] { stage.display->hide(); }; }, kGrey},
        // Shown beside the video first: showing a widget asks the server where the pointer
        // is, which would wait for the hold to end.
        {"widget moved over the video",
         [](Stage& stage) -> std::function<void()> {
             auto* cover = new QWidget(&stage.window);
             cover->setStyleSheet(QStringLiteral("background: rgb(250, 250, 0)"));
             const QRect over = videoRect(stage).adjusted(-5, -5, 5, 5);
             cover->setGeometry(over.translated(0, over.height() + 10));
             cover->show();
             return [cover, over] { cover->move(over.topLeft()); };
         },
         QColor(250, 250, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage stage;
        // Installed before the surface's own watch, so it sees each of Qt's paints of the
        // window after the surface has had its say.
        PaintWatch watch(&stage.window);
        stage.surface->present(sharedPicture(*stage.surface, Qt::green));
        ASSERT_TRUE(
            waitUntil([&] { return shows(stage.window, videoRect(stage), Qt::green); }, 2000));
        // Made before the hold: making one asks the server to map its memory.
        watch.sent.push_back(sharedPicture(*stage.surface, Qt::red));
        const std::function<void()> change = c.prepare(stage);
        bool outputWaited = false;
        {
            ServerHold hold(outputWaited);
            stage.surface->present(watch.sent.back());
            change();
            // Qt goes on to paint while the server is still held.
            EXPECT_TRUE(waitUntil([&] { return watch.paints >= 1; })) << "Qt never painted";
        }
        EXPECT_TRUE(outputWaited) << "nothing waited for the server to read the picture";
        EXPECT_TRUE(
            waitUntil([&] { return shows(stage.window, videoRect(stage), c.shown); }, 2000));
        EXPECT_GE(watch.paints, 1);
        EXPECT_EQ(watch.early, 0) << "Qt painted while pictures sent before were unread";
        // And it stays so: once the server has read every picture sent, none can come on top.
        EXPECT_TRUE(waitUntil([&] {
            return std::all_of(watch.sent.begin(), watch.sent.end(), X11Output::serverDone);
        }));
        deliverPosted();
        EXPECT_TRUE(shows(stage.window, videoRect(stage), c.shown));
    }
}

TEST(SharedMemoryPictures, AnImageHandedBackIsDoneWithAndThePoolStaysSmall) {
    Stage stage;
    // As the decode thread does: a new image only when none has been handed back.
    std::set<const uchar*> made;
    std::vector<QImage> pool;
    for (int frame = 0; frame < 300; ++frame) {
        QImage picture;
        if (pool.empty()) {
            picture = stage.surface->imageMaker()(kPicture);
            made.insert(picture.constBits());
        } else {
            picture = std::move(pool.back());
            pool.pop_back();
        }
        ASSERT_FALSE(picture.isNull());
        picture.fill(QColor::fromHsv(frame % 360, 255, 255));
        const uchar* bits = picture.constBits();
        if (QImage free = stage.surface->present(std::move(picture)); !free.isNull()) {
            EXPECT_NE(free.constBits(), bits) << "the picture just put was handed back";
            EXPECT_TRUE(X11Output::inSharedMemory(free));
            EXPECT_TRUE(X11Output::serverDone(free)) << "handed back while the server reads it";
            for (const QImage& spare : pool)
                EXPECT_NE(spare.constBits(), free.constBits()) << "handed back twice";
            pool.push_back(std::move(free));
        }
        // Now and then the GUI thread is idle for a frame's time, as between frames.
        if (frame % 10 == 0)
            QCoreApplication::processEvents();
    }
    // The picture up and the one converted into: the one replaced always comes back.
    EXPECT_EQ(made.size(), 2u) << "an image was not handed back: the pool grew";
}

TEST(SharedMemoryPictures, APictureTheServerHasNotReadIsWaitedForAndThenHandedBack) {
    Stage stage;
    stage.surface->present(sharedPicture(*stage.surface, Qt::green));
    ASSERT_TRUE(waitUntil([&] { return shows(stage.window, videoRect(stage), Qt::green); }, 2000));
    QImage red = sharedPicture(*stage.surface, Qt::red);
    const uchar* redBits = red.constBits();
    QImage blue = sharedPicture(*stage.surface, Qt::blue); // asks the server: not in the hold
    QImage back;
    bool outputWaited = false;
    {
        // The server reads the red picture only once another client lets it go.
        ServerHold hold(outputWaited);
        stage.surface->present(std::move(red));
        back = stage.surface->present(std::move(blue));
    }
    EXPECT_TRUE(outputWaited) << "the picture replaced was not waited for";
    EXPECT_EQ(back.constBits(), redBits) << "the picture replaced was not handed back";
    EXPECT_TRUE(X11Output::serverDone(back)) << "handed back while the server could still read it";
    EXPECT_TRUE(waitUntil([&] { return shows(stage.window, videoRect(stage), Qt::blue); }, 2000));
}

TEST(SharedMemoryPictures, APlainPictureIsShownButNotHandedBack) {
    Stage stage;
    PaintCounter counter(stage.surface);
    QImage plain(kPicture, QImage::Format_RGB32);
    plain.fill(Qt::magenta);
    EXPECT_FALSE(X11Output::inSharedMemory(plain));
    EXPECT_TRUE(stage.surface->present(plain).isNull());
    EXPECT_TRUE(
        waitUntil([&] { return shows(stage.window, videoRect(stage), Qt::magenta); }, 2000));
    EXPECT_GE(counter.paints, 1) << "a plain picture is painted through Qt";
    // The plain picture, once replaced, is not given to the decode thread to convert into.
    EXPECT_TRUE(stage.surface->present(sharedPicture(*stage.surface, Qt::cyan)).isNull());
    EXPECT_TRUE(waitUntil([&] { return shows(stage.window, videoRect(stage), Qt::cyan); }, 2000));
}

// Run in a process of its own with QT_XCB_NO_MITSHM=1 (x11-output.sh).
TEST(WithoutSharedMemory, PicturesArePaintedThroughQt) {
    // Either switch: Qt's own for shared memory, or ours for every picture through Qt.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM") &&
        !qEnvironmentVariableIsSet("VESTORA_VIDEO_THROUGH_QT"))
        GTEST_SKIP() << "run with QT_XCB_NO_MITSHM=1 or VESTORA_VIDEO_THROUGH_QT=1";
    Stage stage;
    EXPECT_FALSE(stage.surface->imageMaker());
    EXPECT_TRUE(X11Output::sharedImage(kPicture).isNull());
    PaintCounter counter(stage.surface);
    QImage picture(kPicture, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const uchar* first = picture.constBits();
    stage.surface->present(picture);
    EXPECT_TRUE(waitUntil([&] { return shows(stage.window, videoRect(stage), Qt::red); }, 2000));
    EXPECT_GE(counter.paints, 1);
    // Plain pictures are handed back for reuse as before, as soon as they are replaced.
    picture = QImage(kPicture, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const QImage back = stage.surface->present(std::move(picture));
    EXPECT_EQ(back.constBits(), first);
    EXPECT_TRUE(waitUntil([&] { return shows(stage.window, videoRect(stage), Qt::green); }, 2000));
}
