#include "WaylandOutput.h"

#include "Layout.h"
#include "PictureChange.h"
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

    // GUI thread: a buffer of the part `pixels` of the picture the pool calls `handle`,
    // the whole picture's or one made of its rows, counted as the compositor's until it lets
    // go of it.
    wl_buffer* lend(std::uintptr_t handle, const QRect& pixels);

protected:
    std::optional<std::uintptr_t> share(int fd, std::size_t bytes, QSize size,
                                        int bytesPerLine) override;
    void unshare(std::uintptr_t handle) override;
};

// One picture's memory as the compositor has it: the buffer of the whole picture, and
// buffers of parts of it (the same rows of the same memory, for pieces around what covers
// the picture) made from its pool as pieces first ask for them. The picture is read once
// the compositor has let go of every buffer of it that it was given. Made on any thread
// (share()), freed on any thread once none is held (unshare()), used between on the GUI
// thread.
struct SharedPicture {
    struct Part {
        QRect pixels;
        wl_buffer* buffer;
    };
    wl_shm_pool* pool;
    QSize size;
    int bytesPerLine;
    wl_buffer* whole = nullptr;
    std::vector<Part> parts{};
    std::vector<wl_buffer*> held{}; // given to the compositor, not let go of yet
};

std::atomic<Compositor*> compositorState{nullptr};

// GUI thread, in dispatch(): the compositor is done reading one buffer of a picture.
void onRelease(void* data, wl_buffer* buffer) {
    auto* picture = static_cast<SharedPicture*>(data);
    std::erase(picture->held, buffer);
    if (picture->held.empty())
        compositorState.load()->readAll(reinterpret_cast<std::uintptr_t>(picture));
}
const wl_buffer_listener releaseListener{.release = onRelease};

// XRGB8888: a little-endian 0xffRRGGBB word, as RGB32, with no alpha for the compositor to
// blend.
wl_buffer* makeBuffer(SharedPicture* picture, const QRect& pixels) {
    wl_buffer* buffer = wl_shm_pool_create_buffer(
        picture->pool, pixels.y() * picture->bytesPerLine + pixels.x() * 4, pixels.width(),
        pixels.height(), picture->bytesPerLine, WL_SHM_FORMAT_XRGB8888);
    wl_buffer_add_listener(buffer, &releaseListener, picture);
    return buffer;
}

std::optional<std::uintptr_t> Compositor::share(int fd, std::size_t bytes, QSize size,
                                                int bytesPerLine) {
    // The request carries a copy of the descriptor; the compositor maps the memory itself.
    auto* picture =
        new SharedPicture{.pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes)),
                          .size = size,
                          .bytesPerLine = bytesPerLine};
    close(fd);
    picture->whole = makeBuffer(picture, QRect(QPoint(0, 0), size));
    return reinterpret_cast<std::uintptr_t>(picture);
}

void Compositor::unshare(std::uintptr_t handle) {
    auto* picture = reinterpret_cast<SharedPicture*>(handle);
    for (const SharedPicture::Part& part : picture->parts)
        wl_buffer_destroy(part.buffer);
    wl_buffer_destroy(picture->whole);
    wl_shm_pool_destroy(picture->pool);
    delete picture;
}

wl_buffer* Compositor::lend(std::uintptr_t handle, const QRect& pixels) {
    auto* picture = reinterpret_cast<SharedPicture*>(handle);
    wl_buffer* buffer = picture->whole;
    if (pixels != QRect(QPoint(0, 0), picture->size)) {
        auto part = std::find_if(picture->parts.begin(), picture->parts.end(),
                                 [&](const SharedPicture::Part& p) { return p.pixels == pixels; });
        if (part == picture->parts.end())
            part = picture->parts.insert(part, {pixels, makeBuffer(picture, pixels)});
        buffer = part->buffer;
    }
    if (std::find(picture->held.begin(), picture->held.end(), buffer) == picture->held.end())
        picture->held.push_back(buffer);
    return buffer;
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
    dropPieces();
}

bool WaylandOutput::placeInWindow(Place* place) const {
    QWidget* top = surface->window();
    QWindow* handle = top->windowHandle();
    place->parent = windowSurface(surface);
    if (!place->parent)
        return false;
    // The window's surface is in layout units times Qt's own scale (QT_SCALE_FACTOR) on
    // top of the compositor's; only the compositor's whole-number scale is a buffer's.
    const double ratio = surface->devicePixelRatioF();
    const double bufferScale = handle->handle()->devicePixelRatio();
    place->scale = static_cast<int>(std::lround(ratio));
    if (place->scale < 1 || ratio != place->scale || bufferScale != ratio)
        return false;
    const QPoint inWindow = surface->mapTo(top, QPoint(0, 0));
    const std::optional<QRegion> covers = covered(surface, top, QRect(inWindow, surface->size()));
    if (!covers)
        return false;
    // A subsurface shows all of its buffer: around what covers part of the picture, the
    // picture goes in pieces, each a subsurface of its own.
    const QRegion shown =
        QRegion(QRect(QPoint(0, 0), surface->size())) - covers->translated(-inWindow);
    if (shown.isEmpty() || shown.rectCount() > kMaxPieces)
        return false;
    place->parts.assign(shown.begin(), shown.end());
    const QMargins frame = handle->frameMargins();
    place->position = inWindow + QPoint(frame.left(), frame.top());
    place->size = surface->size();
    return true;
}

void WaylandOutput::makePieces(wl_surface* parent, std::size_t count) {
    dropPieces();
    Compositor* state = compositorState.load();
    for (std::size_t i = 0; i < count; ++i) {
        Piece piece;
        piece.surface = wl_compositor_create_surface(state->compositor);
        // No input: clicks on the picture are the window's.
        wl_region* nothing = wl_compositor_create_region(state->compositor);
        wl_surface_set_input_region(piece.surface, nothing);
        wl_region_destroy(nothing);
        // Above the window's surface; synchronised with it until the first picture.
        piece.subsurface =
            wl_subcompositor_get_subsurface(state->subcompositor, piece.surface, parent);
        pieces.push_back(piece);
    }
    parentSurface = parent;
    placed = Place();
    shown = false;
}

void WaylandOutput::dropPieces() {
    if (placing) {
        wl_callback_destroy(placing);
        placing = nullptr;
    }
    if (pieces.empty())
        return;
    Compositor* state = compositorState.load();
    if (windowSurface(surface) != parentSurface) {
        // The window's surface is gone (the window destroyed or made anew), and the
        // subsurfaces with it: nothing is left to show or to wait for.
        for (const Piece& piece : pieces) {
            wl_subsurface_destroy(piece.subsurface);
            wl_surface_destroy(piece.surface);
        }
    } else {
        withdraw();
        for (const Piece& piece : pieces) {
            auto retired =
                std::make_unique<Retired>(Retired{.child = piece.surface,
                                                  .subsurface = piece.subsurface,
                                                  .frame = windowCommitted(parentSurface),
                                                  .top = surface->window(),
                                                  .window = parentSurface});
            wl_callback_add_listener(retired->frame, &parentFrameListener, retired.get());
            state->retired.push_back(std::move(retired));
        }
    }
    wl_display_flush(state->display);
    pieces.clear();
    parentSurface = nullptr;
    shown = false;
}

bool WaylandOutput::put(const QImage& picture) {
    Compositor* state = compositorState.load();
    state->dispatch();
    Place place;
    if (!placeInWindow(&place)) {
        withdraw();
        return false;
    }
    if (place.parent != parentSurface || place.parts.size() != pieces.size())
        makePieces(place.parent, place.parts.size());
    // A new place takes effect with the window's next commit: Qt paints this picture, and
    // its commit carries the place; the pictures after it go to the subsurfaces.
    if (place != placed) {
        withdraw();
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const QRect& part = place.parts[i];
            const QPoint at = place.position + part.topLeft();
            wl_subsurface_set_position(pieces[i].subsurface, at.x(), at.y());
            wl_surface_set_buffer_scale(pieces[i].surface, place.scale);
            // The picture has no alpha (XRGB8888): a compositor that leaves out what opaque
            // surfaces cover need not draw the window under it. (sway 1.7 draws every
            // surface in the damage regardless; its cost under our picture is the window's.)
            wl_region* opaque = wl_compositor_create_region(state->compositor);
            wl_region_add(opaque, 0, 0, part.width(), part.height());
            wl_surface_set_opaque_region(pieces[i].surface, opaque);
            wl_region_destroy(opaque);
        }
        placed = place;
        if (placing)
            wl_callback_destroy(placing);
        placing = windowCommitted(parentSurface);
        static const wl_callback_listener placedListener{.done = onPlaced};
        wl_callback_add_listener(placing, &placedListener, this);
        wl_display_flush(state->display);
        return false;
    }
    // Until the window has committed the new place, the subsurfaces would show at the old
    // one: Qt paints the pictures meanwhile.
    if (placing)
        return false;
    if (picture.size() != devicePixels(surface->size(), place.scale)) {
        withdraw();
        return false;
    }
    const std::optional<std::uintptr_t> handle = state->put(picture);
    if (!handle) {
        withdraw(); // a plain picture: Qt paints it
        return false;
    }
    // Only what changed since the picture up is for the compositor to redraw. The picture
    // up is the one put last while the subsurfaces show ours: the one this picture replaces,
    // not handed back yet, so still as it was put.
    const QRect whole(QPoint(0, 0), picture.size());
    QRegion damage(whole);
    if (shown && lastPut.bits && lastPut.size == picture.size() &&
        lastPut.bytesPerLine == picture.bytesPerLine()) {
        if (unlookedPictures > 0) {
            --unlookedPictures;
        } else {
            damage = changedPart(lastPut.bits, picture.constBits(), picture.size(),
                                 picture.bytesPerLine());
            // Filmed pictures change nearly all over, each time: looking costs more than it
            // saves then, and the next few are damaged whole without a look.
            qint64 changed = 0;
            for (const QRect& r : damage)
                changed += qint64(r.width()) * r.height();
            if (changed * 4 >= qint64(whole.width()) * whole.height() * 3)
                unlookedPictures = kUnlookedPictures;
        }
    }
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const QRect& part = place.parts[i];
        const QRect pixels(part.topLeft() * place.scale, part.size() * place.scale);
        if (!shown)
            wl_subsurface_set_desync(pieces[i].subsurface);
        wl_surface_attach(pieces[i].surface, state->lend(*handle, pixels), 0, 0);
        for (const QRect& changed : damage& pixels) {
            const QRect inPiece = changed.translated(-pixels.topLeft());
            wl_surface_damage_buffer(pieces[i].surface, inPiece.x(), inPiece.y(), inPiece.width(),
                                     inPiece.height());
        }
        wl_surface_commit(pieces[i].surface);
    }
    wl_display_flush(state->display);
    shown = true;
    lastPut = {picture.constBits(), picture.size(), picture.bytesPerLine()};
    return true;
}

void WaylandOutput::withdraw() {
    if (pieces.empty() || !shown)
        return;
    // Synchronised: the null buffer is taken in with the window's next commit, which
    // carries what Qt paints there instead.
    for (const Piece& piece : pieces) {
        wl_subsurface_set_sync(piece.subsurface);
        wl_surface_attach(piece.surface, nullptr, 0, 0);
        wl_surface_commit(piece.surface);
    }
    wl_display_flush(compositorState.load()->display);
    shown = false;
}

void WaylandOutput::beforeQtPaints() {
    if (!shown)
        return;
    Place place;
    if (placeInWindow(&place) && place.parent == parentSurface && place == placed)
        return;
    // Something now covers the picture otherwise, or it moved: Qt paints it in this paint.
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
