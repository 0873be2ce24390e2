#pragma once
// Paints one demo-clip frame: a paper-toned page with the garment sketch on the left, the
// clip's title in its own language on the right, and a frame counter at the foot. The
// still parts are painted once per clip and copied under every frame.
//
// Everything is laid out in a logical 640x480 page and scaled to the clip's size. Text
// needs a QGuiApplication (for the font database) before the first painter is made.

#include "ClipLook.h"

#include <QFont>
#include <QImage>
#include <QRectF>

namespace makeclips {

class FramePainter {
public:
    FramePainter(ClipLook look, QSize size, int frames, double framesPerSecond);
    void paint(QImage& frame, int index) const;

private:
    void paintBackground();
    void fitTitle();

    ClipLook look;
    QSize size;
    int frames;
    double framesPerSecond;
    QImage background;
    QFont kickerFont;
    QFont titleFont;
    QFont subtitleFont;
    QFont footFont;
    QRectF titleBox; // where the fitted title sits, in page units
};

} // namespace makeclips
