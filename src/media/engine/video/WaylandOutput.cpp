#include "WaylandOutput.h"

#include "Layout.h"
#include "ShmPicturePool.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformwindow.h>

#include <wayland-client.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace media::engine {

namespace {

// A subsurface taken down stays until the window's next commit has taken the null buffer
// in (destroying it earlier would unmap it at once, before Qt's paint is there): then the
// window's frame callback frees it. A window whose surface goes first (closed, or made
// anew) never commits again and its frame callback never comes: what waited for it is
// freed once the GUI thread next looks (Compositor::forgetOrphans).
struct Retired {
    wl_surface* child = nullptr;
    wl_subsurface* subsurface = nullptr;
    wl_callback* frame = nullptr;
    QPointer<QWidget> top;        // the window whose commit it waits for
    wl_surface* window = nullptr; // that window's surface when it was taken down
};

void destroyRetired(Retired& retired) {
    wl_callback_destroy(retired.frame);
    wl_subsurface_destroy(retired.subsurface);
    wl_surface_destroy(retired.child);
}

// What the process holds of the compositor: Qt's connection, a queue of our own on it,
// the globals bound on that queue and the buffers made (its pictures). Made once, on the
// GUI thread, the first time an output is asked for; it lives as long as the process
// (images may be dropped at any time on any thread).
class Compositor : public ShmPicturePool {
public:
    // The compositor reads a buffer from our mapping until it lets go of it: a buffer
    // whose image is gone is freed only then.
    Compositor()
        : ShmPicturePool(Forget::whenUnread) {}

    wl_display* display = nullptr;
    wl_event_queue* queue = nullptr;
    wl_compositor* compositor = nullptr;
    wl_subcompositor* subcompositor = nullptr;
    wl_shm* shm = nullptr;

    // GUI thread: takes in what the compositor has said since last time, and frees what
    // waited for a window that has gone.
    void dispatch();
    void forgetOrphans();

    std::vector<std::unique_ptr<Retired>> retired; // GUI thread only

protected:
    std::optional<std::uintptr_t> share(int fd, std::size_t bytes, QSize size,
                                        int bytesPerLine) override;
    void unshare(std::uintptr_t handle) override {
        wl_buffer_destroy(reinterpret_cast<wl_buffer*>(handle));
    }
};

std::atomic<Compositor*> compositorState{nullptr};

// GUI thread, in dispatch(): the compositor is done reading the buffer.
void onRelease(void* data, wl_buffer* buffer) {
    static_cast<Compositor*>(data)->readAll(reinterpret_cast<std::uintptr_t>(buffer));
}
const wl_buffer_listener releaseListener{.release = onRelease};

std::optional<std::uintptr_t> Compositor::share(int fd, std::size_t bytes, QSize size,
                                                int bytesPerLine) {
    // XRGB8888: a little-endian 0xffRRGGBB word, as RGB32, with no alpha for the
    // compositor to blend. The request carries a copy of the descriptor; the compositor
    // maps the memory itself.
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes));
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, size.width(), size.height(),
                                                  bytesPerLine, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool); // the buffer keeps the memory
    close(fd);
    wl_buffer_add_listener(buffer, &releaseListener, this);
    return reinterpret_cast<std::uintptr_t>(buffer);
}

void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version) {
    auto* state = static_cast<Compositor*>(data);
    // Version 4 of the compositor: damage in the buffer's own pixels.
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && version >= 4)
        state->compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    else if (std::strcmp(interface, wl_subcompositor_interface.name) == 0)
        state->subcompositor = static_cast<wl_subcompositor*>(
            wl_registry_bind(registry, name, &wl_subcompositor_interface, 1));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        state->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
}
void onGlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener registryListener{.global = onGlobal, .global_remove = onGlobalRemove};

// Binds what subsurfaces of shared memory need, on a queue of our own on Qt's connection;
// nullptr when the compositor lacks any of it.
Compositor* connectCompositor() {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    auto* display = native ? static_cast<wl_display*>(native->nativeResourceForIntegration(
                                 QByteArrayLiteral("wl_display")))
                           : nullptr;
    if (!display)
        return nullptr;
    auto* state = new Compositor;
    state->display = display;
    state->queue = wl_display_create_queue(display);
    // The registry and all that comes of it send their events to our queue, not Qt's.
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), state->queue);
    wl_registry* registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    wl_registry_add_listener(registry, &registryListener, state);
    const bool answered = wl_display_roundtrip_queue(display, state->queue) >= 0;
    wl_registry_destroy(registry);
    if (answered && state->compositor && state->subcompositor && state->shm)
        return state;
    if (state->compositor)
        wl_compositor_destroy(state->compositor);
    if (state->subcompositor)
        wl_subcompositor_destroy(state->subcompositor);
    if (state->shm)
        wl_shm_destroy(state->shm);
    wl_event_queue_destroy(state->queue);
    delete state;
    return nullptr;
}

// Looks once, on the GUI thread; the answer stands for the life of the process.
Compositor* findCompositor() {
    static bool looked = false;
    if (!looked) {
        looked = true;
        compositorState.store(connectCompositor(), std::memory_order_release);
    }
    return compositorState.load(std::memory_order_relaxed);
}

// The surface of `widget`'s window as Qt has it now; null while the window has none (not
// yet made, or already destroyed).
wl_surface* windowSurface(const QWidget* widget) {
    QWindow* handle = widget->window()->windowHandle();
    if (!handle || !handle->handle())
        return nullptr;
    return static_cast<wl_surface*>(
        QGuiApplication::platformNativeInterface()->nativeResourceForWindow(
            QByteArrayLiteral("surface"), handle));
}

void onParentFrame(void* data, wl_callback*, std::uint32_t) {
    Compositor* state = compositorState.load();
    std::erase_if(state->retired, [data](const std::unique_ptr<Retired>& retired) {
        if (retired.get() != data)
            return false;
        destroyRetired(*retired);
        return true;
    });
}
const wl_callback_listener parentFrameListener{.done = onParentFrame};

void Compositor::dispatch() {
    wl_display_dispatch_queue_pending(display, queue);
    forgetOrphans();
}

void Compositor::forgetOrphans() {
    std::erase_if(retired, [](const std::unique_ptr<Retired>& waiting) {
        if (waiting->top && windowSurface(waiting->top) == waiting->window)
            return false;
        destroyRetired(*waiting);
        return true;
    });
}

// A frame callback on the window's surface, on our queue: done once the window's next
// commit, which carries what is pending on its surface now, has been taken in.
wl_callback* windowCommitted(wl_surface* window) {
    auto* wrapper = static_cast<wl_surface*>(wl_proxy_create_wrapper(window));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), compositorState.load()->queue);
    wl_callback* frame = wl_surface_frame(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    return frame;
}

} // namespace

void WaylandOutput::onPlaced(void* data, wl_callback* callback, std::uint32_t) {
    auto* output = static_cast<WaylandOutput*>(data);
    wl_callback_destroy(callback);
    output->placing = nullptr;
}

std::unique_ptr<WaylandOutput> WaylandOutput::create(QWidget* surface) {
    if (!findCompositor())
        return nullptr;
    return std::unique_ptr<WaylandOutput>(new WaylandOutput(surface));
}

QImage WaylandOutput::sharedImage(QSize size) {
    Compositor* state = compositorState.load(std::memory_order_acquire);
    return state ? state->image(size) : QImage();
}

std::size_t WaylandOutput::takenDownWaiting() {
    Compositor* state = compositorState.load();
    return state ? state->retired.size() : 0;
}

WaylandOutput::WaylandOutput(QWidget* surface)
    : surface(surface) {}

WaylandOutput::~WaylandOutput() {
    dropSubsurface();
}

bool WaylandOutput::placeInWindow(wl_surface** parent, QPoint* position, int* scale) const {
    QWidget* top = surface->window();
    QWindow* handle = top->windowHandle();
    *parent = windowSurface(surface);
    if (!*parent)
        return false;
    // The window's surface is in layout units times Qt's own scale (QT_SCALE_FACTOR) on
    // top of the compositor's; only the compositor's whole-number scale is a buffer's.
    const double ratio = surface->devicePixelRatioF();
    const double bufferScale = handle->handle()->devicePixelRatio();
    *scale = static_cast<int>(std::lround(ratio));
    if (*scale < 1 || ratio != *scale || bufferScale != ratio)
        return false;
    const QPoint inWindow = surface->mapTo(top, QPoint(0, 0));
    const std::optional<QRegion> covers = covered(surface, top, QRect(inWindow, surface->size()));
    if (!covers || !covers->isEmpty())
        return false;
    const QMargins frame = handle->frameMargins();
    *position = inWindow + QPoint(frame.left(), frame.top());
    return true;
}

void WaylandOutput::makeSubsurface(wl_surface* parent) {
    dropSubsurface();
    Compositor* state = compositorState.load();
    child = wl_compositor_create_surface(state->compositor);
    // No input: clicks on the picture are the window's.
    wl_region* nothing = wl_compositor_create_region(state->compositor);
    wl_surface_set_input_region(child, nothing);
    wl_region_destroy(nothing);
    // Above the window's surface; synchronised with it until the first picture.
    subsurface = wl_subcompositor_get_subsurface(state->subcompositor, child, parent);
    parentSurface = parent;
    placedAt = QPoint(INT_MIN, INT_MIN);
    placedScale = 0;
    placedSize = QSize();
    shown = false;
}

void WaylandOutput::dropSubsurface() {
    if (placing) {
        wl_callback_destroy(placing);
        placing = nullptr;
    }
    if (!subsurface)
        return;
    Compositor* state = compositorState.load();
    if (windowSurface(surface) != parentSurface) {
        // The window's surface is gone (the window destroyed or made anew), and the
        // subsurface with it: nothing is left to show or to wait for.
        wl_subsurface_destroy(subsurface);
        wl_surface_destroy(child);
        wl_display_flush(state->display);
        child = nullptr;
        subsurface = nullptr;
        parentSurface = nullptr;
        shown = false;
        return;
    }
    withdraw();
    auto retired = std::make_unique<Retired>(Retired{.child = child,
                                                     .subsurface = subsurface,
                                                     .frame = windowCommitted(parentSurface),
                                                     .top = surface->window(),
                                                     .window = parentSurface});
    wl_callback_add_listener(retired->frame, &parentFrameListener, retired.get());
    state->retired.push_back(std::move(retired));
    wl_display_flush(state->display);
    child = nullptr;
    subsurface = nullptr;
    parentSurface = nullptr;
}

bool WaylandOutput::put(const QImage& picture) {
    Compositor* state = compositorState.load();
    state->dispatch();
    wl_surface* parent = nullptr;
    QPoint position;
    int scale = 1;
    if (!placeInWindow(&parent, &position, &scale)) {
        withdraw();
        return false;
    }
    if (parent != parentSurface)
        makeSubsurface(parent);
    // A new place takes effect with the window's next commit: Qt paints this picture, and
    // its commit carries the place; the pictures after it go to the subsurface.
    if (position != placedAt || scale != placedScale || surface->size() != placedSize) {
        withdraw();
        wl_subsurface_set_position(subsurface, position.x(), position.y());
        wl_surface_set_buffer_scale(child, scale);
        // The picture has no alpha (XRGB8888): a compositor that leaves out what opaque
        // surfaces cover need not draw the window under it. (sway 1.7 draws every surface
        // in the damage regardless; its cost under our picture is the window's.)
        wl_region* opaque = wl_compositor_create_region(state->compositor);
        wl_region_add(opaque, 0, 0, surface->width(), surface->height());
        wl_surface_set_opaque_region(child, opaque);
        wl_region_destroy(opaque);
        placedAt = position;
        placedScale = scale;
        placedSize = surface->size();
        if (placing)
            wl_callback_destroy(placing);
        placing = windowCommitted(parentSurface);
        static const wl_callback_listener placedListener{.done = onPlaced};
        wl_callback_add_listener(placing, &placedListener, this);
        wl_display_flush(state->display);
        return false;
    }
    // Until the window has committed the new place, the subsurface would show at the old
    // one: Qt paints the pictures meanwhile.
    if (placing)
        return false;
    if (picture.size() != devicePixels(surface->size(), scale)) {
        withdraw();
        return false;
    }
    const std::optional<std::uintptr_t> buffer = state->put(picture);
    if (!buffer) {
        withdraw(); // a plain picture: Qt paints it
        return false;
    }
    if (!shown)
        wl_subsurface_set_desync(subsurface);
    wl_surface_attach(child, reinterpret_cast<wl_buffer*>(*buffer), 0, 0);
    wl_surface_damage_buffer(child, 0, 0, picture.width(), picture.height());
    wl_surface_commit(child);
    wl_display_flush(state->display);
    shown = true;
    return true;
}

void WaylandOutput::withdraw() {
    if (!subsurface || !shown)
        return;
    // Synchronised: the null buffer is taken in with the window's next commit, which
    // carries what Qt paints there instead.
    wl_subsurface_set_sync(subsurface);
    wl_surface_attach(child, nullptr, 0, 0);
    wl_surface_commit(child);
    wl_display_flush(compositorState.load()->display);
    shown = false;
}

void WaylandOutput::beforeQtPaints() {
    if (!shown)
        return;
    wl_surface* parent = nullptr;
    QPoint position;
    int scale = 1;
    if (placeInWindow(&parent, &position, &scale) && parent == parentSurface &&
        position == placedAt && scale == placedScale && surface->size() == placedSize)
        return;
    // Something now covers the picture, or it moved: Qt paints it in this paint.
    withdraw();
    surface->update();
}

bool WaylandOutput::owns(const QImage& picture) const {
    Compositor* state = compositorState.load(std::memory_order_acquire);
    return state && state->owns(picture);
}

bool WaylandOutput::released(const QImage& picture) const {
    Compositor* state = compositorState.load(std::memory_order_acquire);
    if (!state)
        return true;
    state->dispatch();
    return state->released(picture);
}

void WaylandOutput::sync() {
    Compositor* state = compositorState.load();
    state->dispatch();
    wl_display_roundtrip_queue(state->display, state->queue);
}

} // namespace media::engine
