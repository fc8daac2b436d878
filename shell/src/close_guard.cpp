/*
 * Keeps the pending close question and the window's closer behind one mutex, so they can be set
 * and read from different threads.
 */
#include "shell/close_guard.hpp"

namespace shell {

void CloseGuard::ask(std::optional<CloseQuestion> question) {
    std::lock_guard lock(mutex_);
    question_ = std::move(question);
}

std::optional<CloseQuestion> CloseGuard::question() const {
    std::lock_guard lock(mutex_);
    return question_;
}

backend::Status CloseGuard::close() {
    std::function<void()> closer;
    {
        std::lock_guard lock(mutex_);
        closer = closer_;
    }
    if (!closer)
        return backend::fail("the window is not open");
    // Called on a copy, with the mutex released, so a closer that calls back into this guard
    // cannot deadlock.
    closer();
    return {};
}

void CloseGuard::attach(std::function<void()> closer) {
    std::lock_guard lock(mutex_);
    closer_ = std::move(closer);
    question_.reset();
}

}  // namespace shell
