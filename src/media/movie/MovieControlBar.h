#pragma once
// The movie control's bar, one row under the picture: the play/pause toggle, stop, the
// sound on/off toggle, softer and louder, the captions on/off toggle, the position bar and the
// elapsed time against the clip's length ("0:03 / 0:33"), whose place the sound level takes for
// a moment after it changes. It shows what it is told and reports clicks; the control decides
// what they do (softer and louder are the program's: the window that hosts the pane answers
// them). Its words go through Qt's translation (tr), and are named again when the program's
// language changes (the window's guide gives them in Korean on the Korean screens).

#include <QTimer>
#include <QWidget>

#include <cstdint>

class QLabel;

namespace media {

class MovieBarButton;
class MovieLevelMeter;
class MovieTrackBar;

class MovieControlBar : public QWidget {
    Q_OBJECT
public:
    explicit MovieControlBar(QWidget* parent = nullptr);

    static constexpr int kHeight = 26;

    struct Status {
        bool open = false;    // a clip is open: the buttons work
        bool playing = false; // the toggle offers Pause rather than Play
        std::int64_t position = 0;
        std::int64_t length = 0; // frames; 0 while unknown
        double framesPerSecond = 0.0;
        bool muted = false;     // the sound toggle offers sound on rather than off
        bool captions = false;  // the clip has captions: the captions toggle works
        bool captionsOn = true; // the captions toggle offers captions off rather than on
    };
    void setStatus(const Status& status);

    // Places the parts for the bar's current size (also done on every resize).
    void arrange();

    MovieBarButton* playButton() const { return play; }
    MovieBarButton* stopButton() const { return stop; }
    MovieBarButton* muteButton() const { return mute; }
    MovieBarButton* softerButton() const { return softer; }
    MovieBarButton* louderButton() const { return louder; }
    MovieBarButton* captionsButton() const { return captions; }
    MovieLevelMeter* levelMeter() const { return meter; }

    // Shows the sound level, `step` of `steps` counted from 1, in the time's place for
    // kLevelShownMs.
    void showLevel(int step, int steps);
    static constexpr int kLevelShownMs = 2000;
    MovieTrackBar* trackBar() const { return track; }
    QLabel* timeLabel() const { return time; }

    // "m:ss / m:ss", whole seconds, the minutes as many digits as they need.
    static QString timeText(double elapsedSeconds, double lengthSeconds);

signals:
    void playPauseClicked();
    void stopClicked();
    void muteClicked();
    void softerClicked();
    void louderClicked();
    void captionsClicked();

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void nameParts();

    Status shown;
    MovieBarButton* play = nullptr;
    MovieBarButton* stop = nullptr;
    MovieBarButton* mute = nullptr;
    MovieBarButton* softer = nullptr;
    MovieBarButton* louder = nullptr;
    MovieBarButton* captions = nullptr;
    MovieTrackBar* track = nullptr;
    QLabel* time = nullptr;
    MovieLevelMeter* meter = nullptr;
    QTimer levelShown; // while it runs, the level stands where the time was
};

} // namespace media
