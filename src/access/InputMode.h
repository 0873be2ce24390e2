#pragma once
// Which hand the visitor is using: keys, or a pointer (mouse, pen, finger). Focus rings are
// drawn only once a key has been used, and a pointer or a tap hides them again, so a mouse
// or touch visitor sees every screen exactly as it is painted. Watches every input event
// of the application, before any widget sees it.
//
// GUI thread only.

#include <QObject>

namespace platform {

class InputMode : public QObject {
    Q_OBJECT
public:
    // The application's one tracker, installed on first use (the application must exist).
    static InputMode& instance();

    bool keysInUse() const { return keys; }
    // For a filter that takes a key before the mode's own watch sees it.
    void keyUsed() { set(true); }
    // The visit is over: as if a pointer had taken over, the ring goes (and the voice with
    // it), so the next visitor's first key is met as the first visitor's was.
    void handBack() { set(false); }
    // Keys and pointer presses seen so far: what a check for a visit left idle compares.
    unsigned long long presses() const { return seen; }

signals:
    // Keys came into use, or a pointer took over from them.
    void changed(bool keysInUse);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit InputMode(QObject* parent);
    void set(bool keysNow);

    bool keys = false;
    unsigned long long seen = 0;
};

} // namespace platform
