#pragma once
// The form: a top-level window built from a stored form description. It raises onResize
// after every change of its outer size (frame and caption included), which is what its
// layout handler reads; the frame's size can arrive from the window manager after the
// client size, so a move that changes the outer size counts as a size change too.

#include <QSize>
#include <QWidget>

class TForm : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool maximized READ maximized WRITE setMaximized)
    Q_PROPERTY(int fontHeight READ fontHeight WRITE setFontHeight)
public:
    explicit TForm(QWidget* parent = nullptr);

    // Whether the form asks to be shown maximized.
    bool maximized() const { return startMaximized; }
    void setMaximized(bool on) { startMaximized = on; }

    // The window font's character height in pixels.
    int fontHeight() const { return font().pixelSize(); }
    void setFontHeight(int pixels);

    // The outer size: what the window occupies on the screen, frame included.
    QSize outerSize() const { return frameGeometry().size(); }

signals:
    void onResize(QObject* Sender);

protected:
    bool event(QEvent* event) override;

private:
    void noticeSize();

    bool startMaximized = false;
    QSize lastOuterSize;
};
