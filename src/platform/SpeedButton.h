#pragma once
// A push button of the classic desktop kind: raised bevel, centred caption, no glyph.
// Disabled, it draws its caption embossed and takes no clicks.

#include <QAbstractButton>
#include <QColor>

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
    void paintEvent(QPaintEvent* event) override;

private:
    QColor captionColor = Qt::black;
};
