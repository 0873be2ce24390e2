#pragma once
// A picture element. It draws its picture at its top-left corner, unscaled and clipped to
// its bounds, and nothing else: without a picture it is a transparent rectangle that still
// takes clicks wherever it is visible, which is how the hot spots over the painted labels
// work. With autoSize it takes its picture's size. A tap (TapGesture.h) is a click too.
// Given a focus policy, a hot spot takes the keys' focus and shows it by a ring around its
// rectangle, outside it (FocusRing.h); click() then does what a click does, for keys and assistive
// technologies alike (its accessible face is a push button; a picture's is a graphic).

#include <QImage>
#include <QString>
#include <QWidget>

#include "TapGesture.h"

class TImage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QImage picture READ picture WRITE setPicture)
    // The stored form names its pictures by file; they come from the decodes that
    // pictures::preload() started (see Pictures.h).
    Q_PROPERTY(QString pictureFile READ pictureFile WRITE setPictureFile)
    Q_PROPERTY(bool autoSize READ autoSize WRITE setAutoSize)
public:
    explicit TImage(QWidget* parent = nullptr);

    // Kept as it comes (a GIF's stays in its 256 colours); converted only where drawn.
    const QImage& picture() const { return pic; }
    void setPicture(const QImage& picture);
    const QString& pictureFile() const { return file; }
    void setPictureFile(const QString& path);

    bool autoSize() const { return sizeToPicture; }
    void setAutoSize(bool on);

    // What a click does, raised by other means (a key, an assistive technology; the
    // accessible face reaches it by name, as it reaches the picture by its property).
    Q_INVOKABLE void click();

signals:
    // A left-button press and release both inside the element, or a tap on it.
    void onClick(QObject* Sender);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void fitToPicture();
    void updateOpacity();

    QImage pic;
    QString file;
    bool sizeToPicture = false;
    bool pressed = false;
    platform::TapGesture tap;
};
