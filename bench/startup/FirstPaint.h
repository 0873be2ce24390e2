#pragma once
// Reports when a window has painted for the first time: milliseconds since the moment the
// launcher wrote into VESTORA_BENCH_LAUNCH_NS (CLOCK_REALTIME, ns) and the peak resident
// memory so far, as "first_paint_ms: X" and "peak_rss_mib: Y" on standard output, then
// ends the program. With `awaitVideo`, it goes on until a video surface (the widget the
// clip engine draws in, of any player) has painted, or five seconds have passed, and
// reports that too, as "first_video_ms: X" and "video_peak_rss_mib: Y".

#include <QObject>

class FirstPaint : public QObject {
public:
    explicit FirstPaint(QObject* window, bool awaitVideo = false);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void windowPainted();
    void videoPainted();

    QObject* window;
    bool awaitVideo;
    bool reported = false;
    bool videoReported = false;
};
