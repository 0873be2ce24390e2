#pragma once
// Polling with a deadline: asynchronous results are awaited, never slept for.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

template <class Condition> bool waitUntil(Condition condition, int timeoutMs = 5000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// For a loop the test does not drive (the program's own, a modal box's): runs `action`
// from that loop once `condition` holds, checked at each turn of it, or `expired` if it
// does not hold within `timeoutMs`. Nothing runs once `context` is gone.
template <class Condition, class Action, class Expired>
void whenTrue(QObject* context, Condition condition, Action action, Expired expired,
              int timeoutMs = 5000) {
    auto* check = new QTimer(context);
    check->setInterval(1);
    QObject::connect(check, &QTimer::timeout, check,
                     [check, condition, action, expired, deadline = QDeadlineTimer(timeoutMs)] {
                         const bool holds = condition();
                         if (!holds && !deadline.hasExpired())
                             return;
                         check->stop();
                         check->deleteLater();
                         if (holds)
                             action();
                         else
                             expired();
                     });
    check->start();
}
