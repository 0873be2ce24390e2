#pragma once
// Whether a screen reader is running on the desktop, as AT-SPI tells it: the session bus's
// accessibility status (org.a11y.Status.ScreenReaderEnabled, which Orca sets while it runs).
// Asked without waiting and followed as it changes; no session bus means no screen reader.
//
// GUI thread only.

#include <QObject>

namespace platform {

class ScreenReader : public QObject {
    Q_OBJECT
public:
    explicit ScreenReader(QObject* parent = nullptr);

    bool running() const { return on; }

signals:
    void runningChanged(bool running);

private slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList& invalidated);

private:
    void set(bool running);

    bool on = false;
};

} // namespace platform
