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

#include "AMovie_TLB.h"

#include <QPointer>
#include <QString>
#include <QWidget>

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

    QPointer<QWidget> hosted;
    mutable amovie::IActiveMovie* intf = nullptr;
};
