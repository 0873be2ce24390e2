#pragma once
// CaptionView: the words of a clip's narration, in the display element's own area beneath
// the picture, where a visitor reads them. It never lies over the picture while the display
// has room below it (a 640x480 clip in the window's 700x628 panel has 74 pixels), so the
// picture keeps going straight to the display server (ScreenOutput::covered); only in a
// display without that room does it cover the picture's lower edge, and Qt draws the
// picture there. Hiding the display hides it.
//
// At most two lines, wrapped at words, white on a dark box, the letters a twentieth of the
// picture's height or more, in a face with Hangul (Nanum). Qt draws the text at the
// screen's device pixels, so it is sharp at every scale; it repaints only when the words
// change, never with the pictures.
//
// Threads: GUI thread only (it is a widget).

#include <QPointer>
#include <QString>
#include <QWidget>

namespace media::engine {

class CaptionView : public QWidget {
    Q_OBJECT
public:
    // `picture`: the sibling the words go beneath (the video surface).
    CaptionView(QWidget* display, QWidget* picture);

    // The words up now ("" between cues).
    void setText(const QString& text);
    QString text() const { return words; }
    // Captions on or off; the words are kept either way.
    void setOn(bool on);
    bool isOn() const { return on; }
    // The face's pixel size for a picture `pictureHeight` high.
    static int pixelSizeFor(int pictureHeight);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void place();
    void showOrHide();

    QPointer<QWidget> display;
    QPointer<QWidget> picture;
    QString words;
    bool on = true;
};

} // namespace media::engine
