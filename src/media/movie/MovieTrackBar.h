#pragma once
// The movie control's position bar: a classic trackbar (a sunken channel and a raised
// thumb) that follows the clip's position. It shows where the clip is and takes no input:
// the engine offers no seeking, so a thumb that could be dragged would only promise it.
// Assistive technologies see a slider whose value is the clip's time in seconds.

#include <QWidget>

#include <cstdint>

namespace media {

class MovieTrackBar : public QWidget {
    Q_OBJECT
public:
    explicit MovieTrackBar(QWidget* parent = nullptr);

    // Frames: the clip's length and the current frame (clamped to 0..maximum).
    void setRange(std::int64_t maximum);
    void setValue(std::int64_t value);
    std::int64_t maximum() const { return top; }
    std::int64_t value() const { return current; }
    // The clip's rate, which turns frames into the seconds the bar reports (0: unknown).
    void setFramesPerSecond(double fps) { rate = fps; }
    double seconds(std::int64_t frames) const { return rate > 0 ? frames / rate : 0.0; }

    // The thumb's rectangle for the current value.
    QRect thumbRect() const;

    QSize sizeHint() const override { return {100, 22}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::int64_t top = 0;
    std::int64_t current = 0;
    double rate = 0.0;
};

} // namespace media
