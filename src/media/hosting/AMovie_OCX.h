#pragma once
// TActiveMovie: the side movie pane's element, a wrapper that hosts the movie control.
// It makes the control through the control registry by its class id (an unregistered class
// makes construction throw "Class not registered"), keeps it filling the element, and
// speaks to it only through its interfaces: the default interface IActiveMovie, asked for
// the first time it is needed and held (one reference) until the element is destroyed,
// and the dispatch entry point for the FileName property.
//
// A failure code from the control becomes an Exception with a readable message. The movie
// control itself never fails to run or to take a file name: a clip it cannot play is
// shown as a message in its display.
//
// The element is filled while the window is being built, when FFmpeg is still loading
// behind it. Neither may wait for the libraries, so until they are in (the first time
// only) the element keeps what its client asks of the control, in order, and passes it on
// once they are; the control itself opens its clips at once. After a failed load the
// control is asked anyway: its open tries the load again and the pane says why it cannot.

#include "AMovie_TLB.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class TActiveMovie : public QWidget {
    Q_OBJECT
public:
    explicit TActiveMovie(QWidget* parent = nullptr);
    ~TActiveMovie() override;

    // The control's default interface, owned by this element (do not Release it).
    amovie::IActiveMovie* DefaultInterface() const;

    // The clip's path, through dispatch id amovie::kFileNameDispId.
    QString FileName() const;
    void setFileName(const QString& value);

    void Run();
    void Pause();
    void Stop();
    void AboutBox();

    // The hosted control widget (the registry made it; this element owns it).
    QWidget* control() const { return hosted; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitControl() const;
    // Runs `call` on the control now, or once FFmpeg is in while it is first awaited.
    void whenLibrariesIn(std::function<amovie::HResult(amovie::IActiveMovie&)> call);
    void librariesIn();

    QPointer<QWidget> hosted;
    mutable amovie::IActiveMovie* intf = nullptr;
    QString pendingFileName; // what FileName reads while the libraries are awaited
    std::vector<std::function<amovie::HResult(amovie::IActiveMovie&)>> pending;
    enum class Libraries { NotAwaited, Awaited, In };
    Libraries libraries = Libraries::NotAwaited;
};
