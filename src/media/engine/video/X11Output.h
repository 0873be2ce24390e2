#pragma once
// X11Output: on X11, puts a clip's pictures straight into the window from shared memory
// (MIT-SHM), past Qt's backing store. Through the backing store each picture is copied
// once more into the window's image, and before every paint Qt waits on a round trip for
// the server to have read that image; here the decode thread converts each picture into
// memory the server reads itself, and a new picture is one request.
//
// Pictures come from sharedImage(): RGB32 images whose pixels live in a memfd that the
// server has mapped too. The server reads a picture after put() returns, so a picture put
// must not be written again before released() says the server is done with it (it sends
// an event when it is, on a connection of our own that is read as pictures are put).
//
// The window's own image still holds an older picture, which Qt shows again only when the
// server asks for that part of the window to be redrawn; the video surface repaints itself
// through Qt once pictures stop coming, so that a redraw then shows the latest.
//
// Used only where it is exact: Qt on X11, a server on this machine with MIT-SHM 1.2, a
// window of depth 24 whose pixels are 32-bit little-endian words (as RGB32 is), at any
// device pixel ratio (pictures then come converted at the surface's size times it).
// QT_XCB_NO_MITSHM, Qt's switch for its own use of shared memory, turns this off too. Anywhere
// else, create() and sharedImage() give nothing and pictures are painted through Qt.
//
// Threads: create(), put(), released(), sync() on the GUI thread; sharedImage() on any
// thread, and an image may be dropped on any thread (the connection is thread-safe).
// owns() and syncsWaiting() on any thread.

#include "ScreenOutput.h"

#include <QImage>
#include <QRegion>

#include <cstdint>
#include <memory>
#include <optional>

class QWidget;

namespace media::engine {

class X11Output : public ScreenOutput {
public:
    // An output for `surface`, or null where shared memory cannot be used.
    static std::unique_ptr<X11Output> create(QWidget* surface);
    // Any thread: an RGB32 image of `size` in memory shared with the X server; null when
    // there is no such output in this process or the server refused the memory.
    static QImage sharedImage(QSize size);

    ~X11Output() override;
    X11Output(const X11Output&) = delete;
    X11Output& operator=(const X11Output&) = delete;

    // Puts `picture` at the surface's place in its window, around the widgets over part of
    // it that paint all they cover (the server draws nothing under them). False, and nothing
    // sent, when the picture is not a shared image of the surface's size, the window is not
    // one this output can draw into, or a widget over it lets it show through (Qt composes
    // the two).
    bool put(const QImage& picture) override;
    // Any thread: whether `picture` is in memory shared with the server (made by
    // sharedImage()), and whether the server is done reading it (true for an image never
    // put), whichever output put it.
    static bool inSharedMemory(const QImage& picture);
    static bool serverDone(const QImage& picture);
    bool owns(const QImage& picture) const override { return inSharedMemory(picture); }
    bool released(const QImage& picture) const override { return serverDone(picture); }
    // Waits for the server to have read every picture put so far, by any output. Cheap
    // once the server has said it read them all: no round trip then.
    void sync() override;
    // The server reads a picture as the next request comes: none is left to it for later.
    std::size_t picturesHeld() const override { return 0; }
    std::function<QImage(QSize)> imageMaker() const override {
        return [](QSize size) { return sharedImage(size); };
    }
    // Pictures go on a connection of their own, which the server does not order with
    // Qt's: before Qt paints, the server has read every picture sent, or a late one would
    // land on top of what Qt paints and stay there.
    void beforeQtPaints() override { sync(); }
    void withdraw() override { sync(); }
    // Any thread: how many threads are inside sync() waiting for the server now. A test
    // that keeps the server busy lets go once the output waits on it, not after a guess.
    static int syncsWaiting();

private:
    explicit X11Output(QWidget* surface);
    static std::optional<bool> windowFits(std::uint32_t window);
    // Whether pictures can go into `window`, with `gc` made for it when they can.
    bool usable(std::uint32_t window);
    // Limits the pictures put to `region` of the window (its pixels), or to none when empty.
    void limitTo(const QRegion& region);

    QWidget* surface;
    std::uint32_t gc = 0;       // none when the window cannot take our pictures
    std::uint32_t gcWindow = 0; // the window last looked at
    QRegion clip;               // the part of the window pictures go to; empty: all of it
};

} // namespace media::engine
