#include "EventGuard.h"

namespace platform {

namespace {
ExceptionHandler installed;
}

void setExceptionHandler(ExceptionHandler handler) {
    installed = std::move(handler);
}

void handleException(std::exception_ptr error) noexcept {
    if (!installed)
        std::rethrow_exception(error); // noexcept: std::terminate, which prints what() first
    installed(error);
}

} // namespace platform
