#pragma once
// The application object: one per process, over QApplication. It owns the message loop and
// the forms, and it is the one place where failures become the error box.
//
// Every event handler of ours (clicks, timer ticks, resizes) is called through guard()
// (EventGuard.h), right where Qt delivers the event, so an exception never unwinds through
// Qt's own frames: the application object shows it in the error box and the loop goes on.
// notify() is the last net for anything thrown elsewhere inside an event.

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include "EventGuard.h"

#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <vector>

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    // Font fallbacks and the application title; the first step of start-up.
    void Initialize();

    // Allocates a form, stores it in `reference` before its constructor runs (so code
    // running during construction already sees it), then constructs it. If construction
    // throws, `reference` is set back to null and the exception goes on. The first form
    // created becomes the main form, which Run() shows.
    template <class T> void CreateForm(T*& reference);

    // Shows the main form (maximized if it asks to be) and runs the message loop until
    // Terminate() or the last window closes; then destroys the forms, newest first. Where no
    // window manager runs, a form that asks to be maximized covers the screen's available
    // area by itself.
    void Run();
    void Terminate();

    // Shows the error box for an exception: our Exception's or a std::exception's message,
    // and an empty message for any other thrown object. Its text goes to the kiosk's log
    // too, as "error: TEXT".
    void HandleException(std::exception_ptr error);
    void ShowException(const QString& message);

    // A failure before the message loop: one line on standard error saying why, then the
    // error box. The caller ends the program with a non-zero exit code.
    void HandleStartupException(std::exception_ptr error);

    // The application title: the executable's file name as the error box shows it.
    QString Title() const { return title; }
    QWidget* MainForm() const { return mainForm; }

    template <class F> void guard(F&& handler) noexcept {
        platform::guard(std::forward<F>(handler));
    }

    bool notify(QObject* receiver, QEvent* event) override;

    // Test seam: where error boxes go instead of the screen. Empty restores the real box.
    using ErrorSink = std::function<void(const QString& caption, const QString& text)>;
    static void setErrorSink(ErrorSink sink);

private:
    static QString exceptionMessage(std::exception_ptr error);
    void showBox(const QString& message);
    void adoptForm(QWidget* form, QWidget** reference);
    void destroyForms();

    QString title;
    QPointer<QWidget> mainForm;
    struct OwnedForm {
        QPointer<QWidget> form; // a form may be deleted by its own code before the end
        QWidget** reference;
        QWidget* address;
    };
    std::vector<OwnedForm> forms;
};

// The one application object, as every part of the program knows it.
extern TApplication* Application;

template <class T> void TApplication::CreateForm(T*& reference) {
    void* memory = ::operator new(sizeof(T));
    reference = static_cast<T*>(memory);
    try {
        ::new (memory) T(nullptr);
    } catch (...) {
        reference = nullptr;
        ::operator delete(memory);
        throw;
    }
    adoptForm(reference, reinterpret_cast<QWidget**>(&reference));
}
