#pragma once
// Reports when a window has painted for the first time: milliseconds since the moment the
// launcher wrote into VESTORA_BENCH_LAUNCH_NS (CLOCK_REALTIME, ns) and the peak resident
// memory so far, as "first_paint_ms: X" and "peak_rss_mib: Y" on standard output.

#include <QObject>

class FirstPaint : public QObject {
public:
    explicit FirstPaint(QObject* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool reported = false;
};
