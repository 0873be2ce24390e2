// Pictures reach the display server past Qt: on X11 from shared memory straight into the
// window, on Wayland on a subsurface of the window in shared-memory buffers. The same cases
// for both, one row per display server: what the server shows is the picture, Qt does not
// paint the video while pictures come (only once after they stop), a widget over the video
// stays over it, hiding the display takes the picture down with it, moving it takes the
// picture along, and a picture is handed back for reuse only once the server is done with
// it. With shared memory switched off (QT_XCB_NO_MITSHM) or the seam that forces Qt's
// drawing (VESTORA_VIDEO_THROUGH_QT), pictures are painted through Qt. What only X11 can be
// made to show (a server held by another client while pictures are sent) has cases of its
// own. Run on Xvfb by tests/x11/x11-output.sh and as a client of a headless sway by
// tests/wayland/wayland-output.sh, each with the rows of its server.

#include "ScreenOutput.h"
#include "PictureBounds.h"
#include "VideoSurface.h"
#include "WaylandOutput.h"
#include "X11Output.h"

#include "PaintCounter.h"
#include "Wait.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QProcess>
#include <QTemporaryDir>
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
using media::engine::ScreenOutput;
using media::engine::VideoSurface;
using media::engine::WaylandOutput;
using media::engine::X11Output;

namespace {

constexpr QSize kPicture(160, 120);
const QColor kGrey(90, 90, 90); // the window's background
const QColor kYellow(250, 250, 0);

// The window's pixels as the X server has them.
QImage x11Pixels(QWidget& window) {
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

// The compositor's output as a screenshot. The window fills it (sway tiles it alone, with
// no border), so window and output coordinates are one.
QImage waylandPixels(QWidget&) {
    static QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("shot.png"));
    QFile::remove(file);
    if (QProcess::execute(QStringLiteral("grim"), {file}) != 0)
        return {};
    return QImage(file);
}

// What differs between the two display servers, as the cases see it.
struct Server {
    const char* name;
    const char* platform; // what Qt's platform name starts with
    QImage (*pixels)(QWidget& window);
    QImage (*sharedImage)(QSize size);
    // Whether Qt's platform may repaint the window unasked, over and above the output's
    // paints: on Wayland it does now and then on a busy machine (seen under the sanitizers).
    bool repaintsUnasked;
};

const Server kX11{"x11", "xcb", &x11Pixels, &X11Output::sharedImage, false};
const Server kWayland{"wayland", "wayland", &waylandPixels, &WaylandOutput::sharedImage, true};

// Delivers every event posted so far, Qt's update requests (posted at low priority)
// included: whatever Qt was asked to repaint by then has been painted and sent to the
// server.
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

// A 640x480 window (the whole screen on both servers) with a display whose video area
// fits a 160x120 picture exactly, and the video surface in it.
struct Stage {
    const Server& server;
    QWidget window;
    QWidget* display = nullptr;
    PictureBounds bounds;
    VideoSurface* surface = nullptr;

    explicit Stage(const Server& server)
        : server(server) {
        window.setGeometry(0, 0, 640, 480); // on X11 all of it on the screen, to be read back
        // The window's own background, which its children do not take on.
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, kGrey);
        window.setPalette(palette);
        display = new QWidget(&window);
        // The video area is the display without its one-pixel bevel.
        display->setGeometry(30, 40, kPicture.width() + 2, kPicture.height() + 2);
        surface = new VideoSurface(display, bounds, kPicture);
        window.show();
        EXPECT_TRUE(
            waitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
        // The first paint of everything has reached the server.
        EXPECT_TRUE(waitUntil([&] { return shows(QRect(0, 0, 400, 30), kGrey); }));
        deliverPosted();
    }

    // Whether the server shows `colour` over all of `area` (window coordinates).
    bool shows(QRect area, QColor colour) {
        const QImage pixels = server.pixels(window);
        if (pixels.isNull() || !pixels.rect().contains(area))
            return false;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (QColor(pixels.pixel(x, y)).rgb() != colour.rgb())
                    return false;
        return true;
    }
    QRect video() const { return QRect(surface->mapTo(&window, QPoint(0, 0)), surface->size()); }

    QImage sharedPicture(QColor colour) {
        QImage image = surface->imageMaker()(kPicture);
        EXPECT_FALSE(image.isNull());
        image.fill(colour);
        return image;
    }
    // Puts up pictures of `colour` until the server shows it: on Wayland the first after a
    // new place is painted by Qt, whose commit carries the place, and the subsurface takes
    // the ones after; on X11 the first goes straight.
    void showShared(QColor colour) {
        EXPECT_TRUE(waitUntil(
            [&] {
                surface->present(sharedPicture(colour));
                return shows(video(), colour);
            },
            5000))
            << "the server does not show " << colour.name().toStdString();
    }
};

class ScreenOutputTest : public testing::TestWithParam<const Server*> {
protected:
    void SetUp() override {
        ASSERT_TRUE(QGuiApplication::platformName().startsWith(QLatin1String(GetParam()->platform)))
            << "the " << GetParam()->name << " cases run on Qt's " << GetParam()->platform
            << " platform";
    }
    const Server& server() const { return *GetParam(); }
};

TEST_P(ScreenOutputTest, PicturesGoToTheServerWithoutQtPaintingThem) {
    Stage stage(server());
    ASSERT_TRUE(stage.surface->imageMaker()) << "no output on a local " << server().name;
    ASSERT_EQ(stage.surface->size(), kPicture);
    stage.showShared(Qt::red);
    PaintCounter counter(stage.surface);
    const QColor colours[] = {Qt::green, Qt::blue, QColor(10, 200, 120)};
    for (const QColor& colour : colours) {
        stage.surface->present(stage.sharedPicture(colour));
        EXPECT_TRUE(waitUntil([&] { return stage.shows(stage.video(), colour); }, 5000))
            << "the server does not show " << colour.name().toStdString();
        EXPECT_EQ(counter.paints, 0) << "Qt painted the video while pictures came";
    }
    // The window around the picture is untouched.
    EXPECT_TRUE(stage.shows(QRect(0, 0, 400, 30), kGrey));

    // Once pictures stop, Qt paints the last one once, so that a redraw of the window
    // shows it and not an older one.
    EXPECT_TRUE(waitUntil([&] { return counter.paints >= 1 && !stage.surface->settling(); }, 2000));
    // And only once: no repaint is still to come, and none asked for is undelivered.
    deliverPosted();
    if (!server().repaintsUnasked) {
        EXPECT_EQ(counter.paints, 1);
    }
    EXPECT_TRUE(stage.shows(stage.video(), colours[2]));
    stage.window.repaint();
    EXPECT_TRUE(waitUntil([&] { return stage.shows(stage.video(), colours[2]); }, 2000));
}

// A widget that paints every pixel of itself yellow, as the side pane's display and bar do.
class YellowWidget : public QWidget {
public:
    explicit YellowWidget(QWidget* parent)
        : QWidget(parent) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kYellow); }
};

TEST_P(ScreenOutputTest, AWidgetOverTheVideoStaysOverIt) {
    // A widget over the video's top left corner. One that paints all it covers (its own
    // opaque background, or opaque children of a see-through one, like the side pane) has
    // the picture go around it, straight from the output; one the picture shows through
    // is Qt's to draw over it, and Qt paints the picture then.
    struct Case {
        const char* name;
        std::function<QWidget*(QWidget* window)> make;
        // Where the picture shows through the cover, in the video's coordinates (the
        // cover lies over its top left 50x40); empty where the cover is opaque all over.
        QRect through;
    };
    const Case cases[] = {
        {"opaque background",
         [](QWidget* window) {
             auto* cover = new QWidget(window);
             QPalette palette = cover->palette();
             palette.setColor(QPalette::Window, kYellow);
             cover->setPalette(palette);
             cover->setAutoFillBackground(true);
             return cover;
         },
         {}},
        {"opaque children",
         [](QWidget* window) {
             auto* cover = new QWidget(window);
             cover->setAttribute(Qt::WA_TranslucentBackground);
             auto* top = new YellowWidget(cover);
             top->setGeometry(0, 0, 60, 30);
             auto* bottom = new YellowWidget(cover);
             bottom->setGeometry(0, 30, 60, 20);
             return cover;
         },
         {}},
        {"see-through",
         [](QWidget* window) {
             auto* cover = new QWidget(window);
             cover->setAttribute(Qt::WA_TranslucentBackground);
             return cover;
         },
         QRect(0, 0, 50, 40)},
        {"see-through between opaque children",
         [](QWidget* window) {
             auto* cover = new QWidget(window);
             auto* top = new YellowWidget(cover);
             top->setGeometry(0, 0, 60, 20);
             auto* bottom = new YellowWidget(cover);
             bottom->setGeometry(0, 30, 60, 20);
             return cover;
         },
         QRect(0, 10, 50, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage stage(server());
        stage.showShared(Qt::red);
        const QRect video = stage.video();
        QWidget* cover = c.make(&stage.window);
        cover->setGeometry(video.x() - 10, video.y() - 10, 60, 50);
        cover->show();
        cover->raise();
        const bool opaque = c.through.isEmpty();
        const QRect covered =
            opaque ? QRect(video.topLeft(), QSize(50, 40)) : c.through.translated(video.topLeft());
        const QRect open(video.x() + 60, video.y() + 50, video.width() - 60, video.height() - 50);
        const QColor underCover = opaque ? kYellow : QColor(Qt::blue);
        if (opaque) {
            EXPECT_TRUE(waitUntil([&] { return stage.shows(covered, kYellow); }, 5000));
            // On Wayland the first picture around it is Qt's, whose commit places the pieces.
            EXPECT_TRUE(waitUntil(
                [&] {
                    stage.surface->present(stage.sharedPicture(Qt::cyan));
                    return stage.shows(open, Qt::cyan);
                },
                5000));
            deliverPosted();
        }
        // Shown over the picture already up, and over each picture after it; the pictures
        // around an opaque cover still go straight to the server.
        PaintCounter counter(stage.surface);
        for (const QColor& colour : {QColor(Qt::blue), QColor(Qt::green), QColor(Qt::blue)}) {
            stage.surface->present(stage.sharedPicture(colour));
            EXPECT_TRUE(waitUntil([&] { return stage.shows(open, colour); }, 5000))
                << "the picture around the cover is not " << colour.name().toStdString();
        }
        EXPECT_TRUE(waitUntil([&] { return stage.shows(covered, underCover); }, 5000));
        if (opaque) {
            EXPECT_EQ(counter.paints, 0) << "Qt painted the picture around an opaque cover";
        } else {
            EXPECT_GE(counter.paints, 1) << "Qt did not paint the picture under the cover";
        }

        // The cover gone, the whole picture shows, straight from the output again.
        delete cover;
        deliverPosted(); // Qt's repaint of what the cover left
        stage.showShared(Qt::green);
        PaintCounter after(stage.surface);
        stage.surface->present(stage.sharedPicture(Qt::magenta));
        EXPECT_TRUE(waitUntil([&] { return stage.shows(stage.video(), Qt::magenta); }, 5000));
        EXPECT_EQ(after.paints, 0);
    }
}

TEST_P(ScreenOutputTest, APictureThatChangesLittleFromTheOneBeforeShowsWhole) {
    // The server may be told to redraw only what changed: what changed must show, and so
    // must what did not, whole, with the picture in one piece or around a cover.
    for (const bool withCover : {false, true}) {
        SCOPED_TRACE(withCover ? "around a cover" : "in one piece");
        Stage stage(server());
        const QRect video = stage.video();
        QRect open = video;
        if (withCover) {
            auto* cover = new YellowWidget(&stage.window);
            cover->setGeometry(video.x() - 10, video.y() - 10, 60, 50);
            cover->show();
            open = QRect(video.x() + 50, video.y(), video.width() - 50, video.height());
        }
        // Until a picture goes straight to the server (Qt paints none): the ones after it
        // change only a little from the one up.
        EXPECT_TRUE(waitUntil(
            [&] {
                PaintCounter counter(stage.surface);
                stage.surface->present(stage.sharedPicture(Qt::red));
                deliverPosted();
                return counter.paints == 0 && stage.shows(open, Qt::red);
            },
            5000))
            << "no picture went straight to the server";
        // A block across the cover's right edge and below it, where pieces meet.
        const QRect block(40, 30, 30, 20);
        auto changed = [&](QColor colour) {
            QImage picture = stage.sharedPicture(Qt::red);
            for (int y = block.top(); y <= block.bottom(); ++y)
                for (int x = block.left(); x <= block.right(); ++x)
                    picture.setPixel(x, y, colour.rgb());
            return picture;
        };
        const QRect blockOnScreen = block.translated(video.topLeft()) & open;
        for (const QColor& colour : {QColor(Qt::blue), QColor(Qt::green)}) {
            stage.surface->present(changed(colour));
            EXPECT_TRUE(waitUntil([&] { return stage.shows(blockOnScreen, colour); }, 5000))
                << "the change to " << colour.name().toStdString() << " does not show";
            EXPECT_TRUE(
                stage.shows(QRect(open.x(), video.bottom() - 20, open.width(), 20), Qt::red))
                << "what did not change is not shown whole";
        }
        stage.surface->present(stage.sharedPicture(Qt::red));
        EXPECT_TRUE(waitUntil([&] { return stage.shows(open, Qt::red); }, 5000))
            << "the change was not taken back";
    }
}

TEST_P(ScreenOutputTest, HidingTheDisplayTakesThePictureDown) {
    Stage stage(server());
    stage.showShared(Qt::red);
    const QRect video = stage.video();
    stage.display->hide();
    EXPECT_TRUE(waitUntil([&] { return stage.shows(video, kGrey); }, 5000))
        << "the picture stayed up with its display hidden";
    // Shown again, the latest picture is there again.
    stage.display->show();
    stage.showShared(Qt::green);
}

TEST_P(ScreenOutputTest, PicturesFollowTheDisplayWhenItMovesAndGrows) {
    Stage stage(server());
    stage.showShared(Qt::red);
    const QRect before = stage.video();
    // Moved clear of where it was, and given room for a larger picture: the picture goes
    // along, and nothing of it stays behind.
    stage.display->setGeometry(250, 150, kPicture.width() + 42, kPicture.height() + 42);
    EXPECT_TRUE(waitUntil([&] { return stage.shows(before, kGrey); }, 5000))
        << "the picture stayed where the display was";
    stage.showShared(Qt::blue);
    EXPECT_EQ(stage.video().topLeft(), QPoint(271, 171)) << "not centred in the display";
    EXPECT_TRUE(stage.shows(before, kGrey));
}

TEST_P(ScreenOutputTest, APictureIsHandedBackOnlyOnceTheServerIsDoneWithIt) {
    Stage stage(server());
    const auto output = ScreenOutput::create(stage.surface); // asks of any picture
    ASSERT_TRUE(output);
    // As the decode thread does: a new image only when none has been handed back.
    std::set<const uchar*> made;
    std::vector<QImage> pool;
    constexpr int kFrames = 300;
    int handedBack = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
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
            ++handedBack;
            EXPECT_NE(free.constBits(), bits) << "the picture just put was handed back";
            EXPECT_TRUE(output->owns(free));
            EXPECT_TRUE(output->released(free)) << "handed back while the server reads it";
            for (const QImage& spare : pool)
                EXPECT_NE(spare.constBits(), free.constBits()) << "handed back twice";
            pool.push_back(std::move(free));
        }
        // Now and then the GUI thread is idle for a frame's time, as between frames.
        if (frame % 10 == 0)
            QCoreApplication::processEvents();
    }
    if (output->picturesHeld() == 0) {
        // The picture up and the one converted into: the one replaced always comes back.
        EXPECT_EQ(made.size(), 2u) << "an image was not handed back: the pool grew";
    } else {
        EXPECT_GE(handedBack, kFrames / 2) << "pictures are not handed back for reuse";
    }
}

TEST_P(ScreenOutputTest, APlainPictureIsShownButNotHandedBack) {
    Stage stage(server());
    PaintCounter counter(stage.surface);
    QImage plain(kPicture, QImage::Format_RGB32);
    plain.fill(Qt::magenta);
    const auto output = ScreenOutput::create(stage.surface);
    ASSERT_TRUE(output);
    EXPECT_FALSE(output->owns(plain));
    EXPECT_TRUE(stage.surface->present(plain).isNull());
    EXPECT_TRUE(waitUntil([&] { return stage.shows(stage.video(), Qt::magenta); }, 5000));
    EXPECT_GE(counter.paints, 1) << "a plain picture is painted through Qt";
    // The plain picture, once replaced, is not given to the decode thread to convert into.
    EXPECT_TRUE(stage.surface->present(stage.sharedPicture(Qt::cyan)).isNull());
    stage.showShared(Qt::cyan);
}

// Run in a process of its own with QT_XCB_NO_MITSHM=1 or VESTORA_VIDEO_THROUGH_QT=1.
TEST_P(ScreenOutputTest, PicturesArePaintedThroughQt) {
    // Either switch: Qt's own for shared memory on X11, or ours for every picture through Qt.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM") &&
        !qEnvironmentVariableIsSet("VESTORA_VIDEO_THROUGH_QT"))
        GTEST_SKIP() << "run with QT_XCB_NO_MITSHM=1 or VESTORA_VIDEO_THROUGH_QT=1";
    Stage stage(server());
    EXPECT_FALSE(stage.surface->imageMaker());
    if (qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) {
        EXPECT_TRUE(server().sharedImage(kPicture).isNull());
    }
    PaintCounter counter(stage.surface);
    QImage picture(kPicture, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const uchar* first = picture.constBits();
    stage.surface->present(picture);
    EXPECT_TRUE(waitUntil([&] { return stage.shows(stage.video(), Qt::red); }, 5000));
    EXPECT_GE(counter.paints, 1);
    // Plain pictures are handed back for reuse as before, as soon as they are replaced.
    picture = QImage(kPicture, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const QImage back = stage.surface->present(std::move(picture));
    EXPECT_EQ(back.constBits(), first);
    EXPECT_TRUE(waitUntil([&] { return stage.shows(stage.video(), Qt::green); }, 5000));
}

INSTANTIATE_TEST_SUITE_P(X11, ScreenOutputTest, testing::Values(&kX11),
                         [](const auto& info) { return std::string(info.param->name); });
INSTANTIATE_TEST_SUITE_P(Wayland, ScreenOutputTest, testing::Values(&kWayland),
                         [](const auto& info) { return std::string(info.param->name); });

// What only the Wayland output has: subsurfaces taken down that wait for their window.
class SubsurfaceTest : public ScreenOutputTest {};

// A subsurface taken down waits for its window's next commit, which a window whose surface
// goes first never makes: what waited for it is freed all the same, not kept to exit.
TEST_P(SubsurfaceTest, WhatWaitedForAWindowThatWentIsFreed) {
    Stage stage(server());
    stage.showShared(Qt::red);
    delete stage.surface; // its subsurface taken down, to go with the window's next commit
    stage.surface = nullptr;
    stage.window.windowHandle()->destroy(); // the window's surface gone before it commits
    Stage next(server());
    next.showShared(Qt::green);
    EXPECT_EQ(WaylandOutput::takenDownWaiting(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Wayland, SubsurfaceTest, testing::Values(&kWayland),
                         [](const auto&) { return std::string("wayland"); });

// Watches Qt's paints of a window: counts those made while a picture in `sent` was still
// unread by the X server.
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

TEST(HeldX11Server, WhatQtPaintsAfterPicturesWereSentStaysOnTop) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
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
             const QRect over = stage.video().adjusted(-5, -5, 5, 5);
             cover->setGeometry(over.translated(0, over.height() + 10));
             cover->show();
             return [cover, over] { cover->move(over.topLeft()); };
         },
         kYellow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage stage(kX11);
        // Installed before the surface's own watch, so it sees each of Qt's paints of the
        // window after the surface has had its say.
        PaintWatch watch(&stage.window);
        stage.surface->present(stage.sharedPicture(Qt::green));
        ASSERT_TRUE(waitUntil([&] { return stage.shows(stage.video(), Qt::green); }, 2000));
        // Made before the hold: making one asks the server to map its memory.
        watch.sent.push_back(stage.sharedPicture(Qt::red));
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
        EXPECT_TRUE(waitUntil([&] { return stage.shows(stage.video(), c.shown); }, 2000));
        EXPECT_GE(watch.paints, 1);
        EXPECT_EQ(watch.early, 0) << "Qt painted while pictures sent before were unread";
        // And it stays so: once the server has read every picture sent, none can come on top.
        EXPECT_TRUE(waitUntil([&] {
            return std::all_of(watch.sent.begin(), watch.sent.end(), X11Output::serverDone);
        }));
        deliverPosted();
        EXPECT_TRUE(stage.shows(stage.video(), c.shown));
    }
}

TEST(HeldX11Server, APictureTheServerHasNotReadIsWaitedForAndThenHandedBack) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    Stage stage(kX11);
    stage.surface->present(stage.sharedPicture(Qt::green));
    ASSERT_TRUE(waitUntil([&] { return stage.shows(stage.video(), Qt::green); }, 2000));
    QImage red = stage.sharedPicture(Qt::red);
    const uchar* redBits = red.constBits();
    QImage blue = stage.sharedPicture(Qt::blue); // asks the server: not in the hold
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
    EXPECT_TRUE(waitUntil([&] { return stage.shows(stage.video(), Qt::blue); }, 2000));
}
