#pragma once
// What assistive technologies (a screen reader over AT-SPI) see of our own elements, where
// Qt's own faces do not fit: a picture element is a graphic named after what it shows, a
// hot spot over a painted label is a push button whose Press action does what a click does.
// Names and descriptions are the elements' accessibleName and accessibleDescription, which
// the stored form gives them. TSpeedButton needs nothing here: Qt's face for buttons names
// it by its caption and presses it by click().
//
// Announcement: a notification object that tells assistive technologies what just happened
// ("Playing: Woman"). Each announce() shows it anew under the new name, which is what a
// screen reader speaks for a notification; nothing of it is painted, and it takes no input.
//
// GUI thread only.

#include <QWidget>

namespace platform {

// Lets Qt find the faces above; idempotent.
void installAccessibleFaces();

class Announcement : public QWidget {
    Q_OBJECT
public:
    explicit Announcement(QWidget* parent);

    void announce(const QString& text);
    const QString& lastText() const { return text; }

private:
    QString text;
};

} // namespace platform
