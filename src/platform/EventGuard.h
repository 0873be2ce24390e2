#pragma once
// The seam between the elements and the application object. Every event handler of ours
// (clicks, timer ticks, resizes) runs through guard(), right where Qt delivers the event,
// so an exception never unwinds through Qt's own frames: it goes to the handler the
// application object installed (the error box), and the loop goes on. The elements need
// no more of the application than this.
//
// GUI thread only.

#include <exception>
#include <functional>
#include <utility>

namespace platform {

using ExceptionHandler = std::function<void(std::exception_ptr)>;

// Installed by the application object for its lifetime; empty takes it away again.
void setExceptionHandler(ExceptionHandler handler);

// Hands `error` to the installed handler. Without one (no application object: a
// programmer's error) the exception ends the process, with its message.
void handleException(std::exception_ptr error) noexcept;

template <class F> void guard(F&& handler) noexcept {
    try {
        std::forward<F>(handler)();
    } catch (...) {
        handleException(std::current_exception());
    }
}

} // namespace platform
