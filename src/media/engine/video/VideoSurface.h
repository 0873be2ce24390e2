#pragma once
// VideoSurface: the child widget of the display element that shows a clip's current
// picture. It covers exactly the picture's rectangle (natural size, or scaled down with
// the aspect kept when the display is smaller), centred in the display's face inside its
// one-pixel bevel; the display's own face shows around it. Hiding the display hides it.
// Pictures arrive already converted to the size they are drawn at in device pixels (the
// layout size times the device pixel ratio), so painting is a copy at any scale;
// right after a resize, until pictures of the new size come, the last one is scaled.
// On X11 and Wayland (ScreenOutput.h) pictures in shared memory go straight to the display
// server instead, and Qt paints the surface only when asked to redraw it, when something
// covers it, and once after pictures stop coming.
//
// It also tells the decode thread, through PictureBounds, how much room pictures have, and
// says in the log category vestora.video (debug) each time its pictures change the way
// they go: straight to the display server or through Qt.
//
// Threads: GUI thread only (it is a widget). PictureBounds is the one thing it shares.

#include "PictureBounds.h"

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>

namespace media::engine {

class ScreenOutput;

class VideoSurface : public QWidget {
    Q_OBJECT
public:
    VideoSurface(QWidget* display, PictureBounds& bounds, QSize naturalSize);
    ~VideoSurface() override;

    // Puts up `picture` and returns the one it replaces, to be written into again once
    // the display server has read it (waited for, if it has not yet); null when there is none
    // or it is not to be reused (a plain picture where the others go straight to the
    // screen).
    QImage present(QImage picture);
    // How the decode thread makes the images it converts into, for pictures that go
    // straight to the screen; empty where pictures are painted through Qt.
    std::function<QImage(QSize)> imageMaker() const;
    // Whether the current picture has been painted since it was put up.
    bool painted() const { return wasPainted; }
    // Whether Qt is still to repaint the surface once pictures have stopped coming.
    bool settling() const { return settle.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void place();
    // Follows the window the surface is in, for its update requests.
    void watchWindow();

    PictureBounds& bounds;
    QSize natural;
    double placedRatio = 1.0; // the device pixel ratio pictures are converted for
    QImage current;
    std::deque<QImage> lent; // put before `current`, still read by the display server
    bool wasPainted = false;
    std::unique_ptr<ScreenOutput> output;
    bool wentDirect = false;   // the last picture went straight to the display server
    bool told = false;         // whether the way pictures go has been logged yet
    QPointer<QWidget> watched; // the window whose paints wait for the server
    // Brings Qt's own image of the window up to date once pictures stop coming.
    QTimer settle;
};

} // namespace media::engine
