#pragma once
// The movie control bar's sound level, shown for a moment after it changes: a row of steps
// rising left to right, those up to the level filled. It takes the time's place in the bar,
// below the pane's picture, so nothing is laid over a clip's picture anywhere.

#include <QWidget>

namespace media {

class MovieLevelMeter : public QWidget {
    Q_OBJECT
public:
    explicit MovieLevelMeter(QWidget* parent = nullptr);

    // `step` of `steps`, counted from 1.
    void setLevel(int step, int steps);
    int step() const { return shownStep; }
    int steps() const { return shownSteps; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int shownStep = 0;
    int shownSteps = 0;
};

} // namespace media
