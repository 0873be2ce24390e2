#pragma once
// WaylandOutput: on Wayland, puts a clip's pictures on a subsurface of the window's
// surface, placed over the video surface's rectangle, fed with shared-memory buffers
// (wl_shm) that the decode thread converts into. The compositor composes it with the
// window, so a new picture is one commit of a small surface, with damage limited to the
// picture, and Qt never repaints the window for it.
//
// Where widgets that paint every pixel they cover lie over part of the picture (the side
// pane over the panel on a large screen), the picture goes around them in pieces: a
// subsurface for each rectangle of it that nothing covers, each fed a buffer of those rows
// of the same shared memory (a subsurface shows the whole of its buffer, and would hide
// what Qt paints there). Qt paints the covers on the window below, as ever.
//
// The subsurfaces are desynchronised while pictures come, so each commit shows at once,
// with damage on what changed since the picture before (PictureChange.h).
// They are taken down (a null buffer) synchronised with the window instead, so that they
// go in the same commit as what Qt paints in their place: no flash of an older picture
// between a clip and the screen that follows, or while something is drawn over it. Qt
// paints the picture itself whenever the subsurfaces cannot show it as Qt would: a widget
// over it that lets it show through (Qt composes the two), a size, place or set of pieces
// that changed since the last picture, a device pixel ratio that is not a whole number (a
// buffer's scale is), a window without a surface. The subsurfaces take no input: clicks
// reach the window as if they were not there.
//
// Used only where it is exact: Qt's Wayland platform, a compositor offering
// wl_subcompositor and wl_compositor 4 or later. Anywhere else (XWayland, another
// platform) create() gives nothing and pictures are painted through Qt.
//
// Threads: create(), put(), released(), sync(), withdraw(), beforeQtPaints() on the GUI
// thread; sharedImage() on any thread, and an image may be dropped on any thread (requests
// on libwayland's proxies are thread-safe; the buffers' list is guarded by a mutex). The
// compositor's events for us (buffer releases) come on a queue of our own, dispatched on
// the GUI thread when it puts or syncs, never through Qt's event loop.

#include "ScreenOutput.h"

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

class QWidget;
struct wl_surface;
struct wl_subsurface;
struct wl_callback;

namespace media::engine {

class WaylandOutput : public ScreenOutput {
public:
    // An output for `surface`, or null where the compositor lacks what it needs.
    static std::unique_ptr<WaylandOutput> create(QWidget* surface);
    // Any thread: an RGB32 image of `size` in a buffer the compositor can read; null when
    // there is no such output in this process.
    static QImage sharedImage(QSize size);

    ~WaylandOutput() override;
    WaylandOutput(const WaylandOutput&) = delete;
    WaylandOutput& operator=(const WaylandOutput&) = delete;

    std::function<QImage(QSize)> imageMaker() const override {
        return [](QSize size) { return sharedImage(size); };
    }
    bool put(const QImage& picture) override;
    bool owns(const QImage& picture) const override;
    bool released(const QImage& picture) const override;
    // One round trip to the compositor, in which it lets go of pictures it is done with.
    void sync() override;
    // A compositor keeps the picture it shows until the next has been taken in, and lets
    // go of it only then: the one before the picture up, and one more for a slow frame.
    std::size_t picturesHeld() const override { return 2; }
    void beforeQtPaints() override;
    void withdraw() override;

    // Whether the compositor shows a picture of ours now (as of the last commit).
    bool showing() const { return shown; }
    // GUI thread: how many subsurfaces taken down still wait for their window's next commit
    // (each is freed with it, or once its window has gone).
    static std::size_t takenDownWaiting();

private:
    // Where the picture goes in the window: the window's surface, the video surface's place
    // in it and its size (its units), the buffer scale, and the parts of the picture (in
    // its layout units) that nothing covers, one piece each.
    struct Place {
        wl_surface* parent = nullptr;
        QPoint position{INT_MIN, INT_MIN};
        QSize size;
        int scale = 0;
        std::vector<QRect> parts;
        bool operator==(const Place& other) const {
            return position == other.position && size == other.size && scale == other.scale &&
                   parts == other.parts;
        }
    };
    // A piece of the picture on a subsurface of its own.
    struct Piece {
        wl_surface* surface = nullptr;
        wl_subsurface* subsurface = nullptr;
    };
    // More pieces than this and Qt paints the picture: a cover that leaves it in shreds.
    static constexpr int kMaxPieces = 8;

    explicit WaylandOutput(QWidget* surface);
    // Where the picture goes; false when the subsurfaces cannot show it there as Qt would.
    bool placeInWindow(Place* place) const;
    void makePieces(wl_surface* parent, std::size_t count);
    void dropPieces();
    static void onPlaced(void* data, wl_callback* callback, std::uint32_t time);

    QWidget* surface;
    wl_surface* parentSurface = nullptr; // the window's, Qt's own
    std::vector<Piece> pieces;
    Place placed; // as last set
    // The pixels of the picture put last, to tell what the next one changes.
    struct {
        const uchar* bits = nullptr;
        QSize size;
        qsizetype bytesPerLine = 0;
    } lastPut;
    // Pictures still to be damaged whole without looking at what they change, after one
    // that changed nearly all over.
    int unlookedPictures = 0;
    static constexpr int kUnlookedPictures = 12;
    // Asked when a new place was set; done once the window has committed it.
    wl_callback* placing = nullptr;
    bool shown = false;
};

} // namespace media::engine
