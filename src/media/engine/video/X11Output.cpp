#include "X11Output.h"

#include "Layout.h"
#include "ShmPicturePool.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <optional>
#include <vector>

namespace media::engine {

namespace {

// What the process shares with its X server: a connection of its own, the segments
// attached through it (its pictures), and what the server's completion events say of them.
// Its own connection, not Qt's, so that those events wait in its socket until the GUI
// thread next puts a picture, instead of waking that thread through Qt's event queue once
// a frame. Made once, on the GUI thread, the first time an output is asked for where one
// can work; it lives as long as the process (images may be dropped at any time on any
// thread).
class SharedMemory : public ShmPicturePool {
public:
    // The server maps a segment itself, and a detach is carried out after the puts sent
    // before it: a segment may go as soon as its image does.
    SharedMemory(xcb_connection_t* connection, std::uint8_t firstEvent)
        : ShmPicturePool(Forget::atOnce)
        , connection(connection)
        , completion(static_cast<std::uint8_t>(firstEvent + XCB_SHM_COMPLETION)) {}

    xcb_connection_t* const connection;

    // GUI thread: takes in what the server has said since last time.
    void readEvents();

protected:
    std::optional<std::uintptr_t> share(int fd, std::size_t, QSize, int) override;
    void unshare(std::uintptr_t handle) override;

private:
    const std::uint8_t completion;
};

std::atomic<SharedMemory*> sharedMemory{nullptr};
std::atomic<int> syncing{0}; // threads waiting in sync() for the server's answer

std::optional<std::uintptr_t> SharedMemory::share(int fd, std::size_t, QSize, int) {
    const std::uint32_t id = xcb_generate_id(connection);
    if (id == ~0u) {
        close(fd);
        return std::nullopt;
    }
    // The connection takes the descriptor and closes it once sent; the server keeps its
    // own mapping.
    xcb_void_cookie_t cookie = xcb_shm_attach_fd_checked(connection, id, fd, /*read_only=*/1);
    if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
        std::free(error);
        // A server that cannot map our memory: every picture is a plain one from now on,
        // without asking again.
        refuse();
        return std::nullopt;
    }
    return id;
}

void SharedMemory::unshare(std::uintptr_t handle) {
    xcb_shm_detach(connection, static_cast<std::uint32_t>(handle));
    xcb_flush(connection);
}

void SharedMemory::readEvents() {
    // Only completions are asked for. An error (a put into a window already destroyed, as
    // the program ends) needs no answer: the picture was simply not shown.
    for (xcb_generic_event_t* event = xcb_poll_for_event(connection); event;
         event = xcb_poll_for_queued_event(connection)) {
        if ((event->response_type & 0x7f) == completion)
            readOnce(reinterpret_cast<const xcb_shm_completion_event_t*>(event)->shmseg);
        std::free(event);
    }
}

// The address of the server at the other end of `connection`'s socket; empty unless it is
// a local (unix) one, the only kind memory can be handed over.
QByteArray localServer(xcb_connection_t* connection) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getpeername(xcb_get_file_descriptor(connection), reinterpret_cast<sockaddr*>(&address),
                    &length) != 0 ||
        address.ss_family != AF_UNIX)
        return {};
    return QByteArray(reinterpret_cast<const char*>(&address), static_cast<qsizetype>(length));
}

// Connects to Qt's X server and checks what shared memory needs; nullptr when anything is
// missing.
SharedMemory* connectSharedMemory() {
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* qt = x11 ? x11->connection() : nullptr;
    const QByteArray server = qt ? localServer(qt) : QByteArray();
    if (server.isEmpty())
        return nullptr;
    // The same server Qt talks to: DISPLAY names it, and the sockets must meet.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) || localServer(connection) != server) {
        xcb_disconnect(connection);
        return nullptr;
    }
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
    xcb_shm_query_version_reply_t* version =
        extension && extension->present
            ? xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr)
            : nullptr;
    const bool passesDescriptors =
        version && (version->major_version > 1 ||
                    (version->major_version == 1 && version->minor_version >= 2));
    std::free(version);
    if (!passesDescriptors) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return new SharedMemory(connection, extension->first_event);
}

// Looks once, on the GUI thread; the answer stands for the life of the process.
SharedMemory* findSharedMemory() {
    static bool looked = false;
    if (!looked) {
        looked = true;
        sharedMemory.store(connectSharedMemory(), std::memory_order_release);
    }
    return sharedMemory.load(std::memory_order_relaxed);
}

} // namespace

std::unique_ptr<X11Output> X11Output::create(QWidget* surface) {
    if (!findSharedMemory())
        return nullptr;
    return std::unique_ptr<X11Output>(new X11Output(surface));
}

QImage X11Output::sharedImage(QSize size) {
    SharedMemory* memory = sharedMemory.load(std::memory_order_acquire);
    return memory ? memory->image(size) : QImage();
}

X11Output::X11Output(QWidget* surface)
    : surface(surface) {}

X11Output::~X11Output() {
    if (gc)
        xcb_free_gc(sharedMemory.load()->connection, gc);
}

// Whether pictures can be copied into `window` as they are: depth 24 with 32-bit pixels
// in the server's byte order, which is this machine's (RGB32 is a native 0xffRRGGBB word).
// Unknown while the server does not know the window yet.
std::optional<bool> X11Output::windowFits(std::uint32_t window) {
    xcb_connection_t* connection = sharedMemory.load()->connection;
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (!geometry)
        return std::nullopt;
    const std::uint8_t depth = geometry->depth;
    std::free(geometry);
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const bool littleEndian = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
    if (depth != 24 || (setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != littleEndian)
        return false;
    const xcb_format_t* format = xcb_setup_pixmap_formats(setup);
    const int formats = xcb_setup_pixmap_formats_length(setup);
    return std::any_of(format, format + formats, [](const xcb_format_t& f) {
        return f.depth == 24 && f.bits_per_pixel == 32;
    });
}

bool X11Output::usable(std::uint32_t window) {
    if (window == gcWindow)
        return gc != 0;
    xcb_connection_t* connection = sharedMemory.load()->connection;
    if (gc)
        xcb_free_gc(connection, gc);
    gc = 0;
    gcWindow = 0;
    clip = QRegion();
    const std::optional<bool> fits = window ? windowFits(window) : std::nullopt;
    if (!fits)
        return false; // asked again next time
    gcWindow = window;
    if (*fits) {
        gc = xcb_generate_id(connection);
        const std::uint32_t noExposures = 0;
        xcb_create_gc(connection, gc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    }
    return gc != 0;
}

bool X11Output::inSharedMemory(const QImage& picture) {
    SharedMemory* memory = sharedMemory.load(std::memory_order_acquire);
    return memory && memory->owns(picture);
}

bool X11Output::put(const QImage& picture) {
    SharedMemory* memory = sharedMemory.load();
    memory->readEvents();
    const double ratio = surface->devicePixelRatioF();
    if (picture.size() != devicePixels(surface->size(), ratio))
        return false;
    QWidget* host = surface->nativeParentWidget();
    if (!host || !usable(static_cast<std::uint32_t>(host->effectiveWinId())))
        return false;
    const QPoint origin = surface->mapTo(host, QPoint(0, 0));
    // What lets the picture show through is Qt's to compose: it paints the picture then.
    const std::optional<QRegion> covers = covered(surface, host, QRect(origin, surface->size()));
    if (!covers)
        return false;
    // The window's own pixels: layout units times the ratio Qt scales them by.
    const QRect area(devicePixels(origin, ratio), picture.size());
    // Around what covers part of the picture, whose pixels Qt paints; exact only at a
    // whole-number ratio, where a cover's edges fall on the window's pixels.
    QRegion shown(area);
    if (!covers->isEmpty()) {
        const int scale = static_cast<int>(ratio);
        if (scale != ratio)
            return false;
        for (const QRect& cover : *covers)
            shown -= QRect(cover.topLeft() * scale, cover.size() * scale);
        if (shown.isEmpty())
            return false;
    }
    limitTo(shown == QRegion(area) ? QRegion() : shown);

    const std::optional<std::uintptr_t> segment = memory->put(picture);
    if (!segment)
        return false; // a plain picture: Qt paints it
    xcb_connection_t* connection = memory->connection;
    const auto width = static_cast<std::uint16_t>(area.width());
    const auto height = static_cast<std::uint16_t>(area.height());
    xcb_shm_put_image(connection, gcWindow, gc, width, height, 0, 0, width, height,
                      static_cast<std::int16_t>(area.x()), static_cast<std::int16_t>(area.y()), 24,
                      XCB_IMAGE_FORMAT_Z_PIXMAP, /*send_event=*/1,
                      static_cast<std::uint32_t>(*segment), 0);
    xcb_flush(connection);
    return true;
}

bool X11Output::serverDone(const QImage& picture) {
    SharedMemory* memory = sharedMemory.load(std::memory_order_acquire);
    return !memory || memory->released(picture);
}

void X11Output::sync() {
    SharedMemory* memory = sharedMemory.load();
    memory->readEvents();
    if (!memory->anyUnread())
        return; // the server has said so for each: no need to ask
    xcb_connection_t* connection = memory->connection;
    // Requests are carried out in order: once this one is answered, every put before it
    // has been read.
    ++syncing;
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    --syncing;
    memory->readEvents();
    memory->allRead();
}

void X11Output::limitTo(const QRegion& region) {
    if (region == clip)
        return;
    clip = region;
    xcb_connection_t* connection = sharedMemory.load()->connection;
    if (region.isEmpty()) {
        const std::uint32_t none = XCB_NONE;
        xcb_change_gc(connection, gc, XCB_GC_CLIP_MASK, &none);
        return;
    }
    std::vector<xcb_rectangle_t> rectangles;
    for (const QRect& r : region)
        rectangles.push_back({static_cast<std::int16_t>(r.x()), static_cast<std::int16_t>(r.y()),
                              static_cast<std::uint16_t>(r.width()),
                              static_cast<std::uint16_t>(r.height())});
    xcb_set_clip_rectangles(connection, XCB_CLIP_ORDERING_YX_BANDED, gc, 0, 0,
                            static_cast<std::uint32_t>(rectangles.size()), rectangles.data());
}

int X11Output::syncsWaiting() {
    return syncing.load();
}

} // namespace media::engine
