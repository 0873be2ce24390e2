#pragma once
// A timer component: an interval in milliseconds, an enabled switch and a tick handler.
// It sits in the form description like any element, so it is a widget, but one that is
// never shown and never takes input.

#include <QTimer>
#include <QWidget>

class TTimer : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int interval READ interval WRITE setInterval)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled)
public:
    explicit TTimer(QWidget* parent = nullptr);

    int interval() const { return timer.interval(); }
    void setInterval(int intervalMs);

    bool enabled() const { return on; }
    void setEnabled(bool enabled);

signals:
    void onTimer(QObject* Sender);

private:
    void restart();

    QTimer timer;
    bool on = true;
};
