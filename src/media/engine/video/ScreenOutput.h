#pragma once
// ScreenOutput: a way for a clip's pictures to reach the display server past Qt's backing
// store (X11Output on X11, WaylandOutput on Wayland). The decode thread converts each
// picture into memory the server reads itself (imageMaker()); the GUI thread hands the
// server one picture at its due time (put()), and Qt paints the video surface only when a
// picture cannot go that way (another widget over it, a size still changing) or once
// pictures stop coming. A picture put must not be written into again before released()
// says the server is done with it.
//
// VESTORA_VIDEO_THROUGH_QT, set in the environment, keeps every picture on Qt's path, as on a
// display server that offers neither output.
//
// Threads: the GUI thread, except imageMaker()'s function, called on the decode thread.

#include <QImage>
#include <QRegion>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace media::engine {

class ScreenOutput {
public:
    virtual ~ScreenOutput() = default;

    // The output for `surface` on this display server, or null where there is none.
    static std::unique_ptr<ScreenOutput> create(QWidget* surface);

    // Any thread: makes an image the server can read of a size in device pixels (null
    // when it cannot; a plain image is made then).
    virtual std::function<QImage(QSize)> imageMaker() const = 0;
    // Puts `picture` at the surface's place; false, and nothing shown by the server, when
    // Qt must paint it.
    virtual bool put(const QImage& picture) = 0;
    // Whether `picture` was made by imageMaker().
    virtual bool owns(const QImage& picture) const = 0;
    // Whether the server is done reading `picture` (true for an image never put).
    virtual bool released(const QImage& picture) const = 0;
    // Waits for the server to be done with the pictures put so far, as far as it can.
    virtual void sync() = 0;
    // How many pictures put before the one up the server may still hold without anyone
    // waiting for it.
    virtual std::size_t picturesHeld() const = 0;
    // Just before Qt paints any of the surface's window: whatever the server shows must
    // not cover what Qt is about to paint.
    virtual void beforeQtPaints() = 0;
    // The surface is hidden: the server's picture goes with Qt's next paint.
    virtual void withdraw() = 0;

protected:
    // What covers `area`, the surface's place inside `host`: the part of it under widgets
    // stacked above the surface or one of its parents that paint every pixel they cover
    // (the server's picture may go around them, Qt paints them), empty when nothing is over
    // it. Nothing when Qt must compose the picture with what is over it: a see-through
    // widget over it (Qt would draw it over the picture), or a parent that cuts it off.
    static std::optional<QRegion> covered(const QWidget* surface, const QWidget* host,
                                          const QRect& area);
};

} // namespace media::engine
