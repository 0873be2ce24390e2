#pragma once
// A push button of the classic desktop kind: raised bevel, centred caption, no glyph.
// Disabled, it draws its caption embossed and takes no clicks. A tap (TapGesture.h) is a
// click too: the button goes down under the finger and clicks when it lifts. It takes no
// focus unless the form gives it a focus policy; with the focus it shows a ring while keys
// are in use (FocusRing.h).

#include <QAbstractButton>
#include <QColor>

#include "TapGesture.h"

class TSpeedButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(int fontHeight READ fontHeight WRITE setFontHeight)
    Q_PROPERTY(QColor fontColor READ fontColor WRITE setFontColor)
public:
    explicit TSpeedButton(QWidget* parent = nullptr);

    // The caption font's character height in pixels.
    int fontHeight() const { return font().pixelSize(); }
    void setFontHeight(int pixels);

    QColor fontColor() const { return captionColor; }
    void setFontColor(const QColor& color);

signals:
    void onClick(QObject* Sender);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor captionColor = Qt::black;
    platform::TapGesture tap;
};
