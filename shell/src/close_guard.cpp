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
    closer();
    return {};
}

backend::Status CloseGuard::requestClose() {
    std::function<void()> press;
    {
        std::lock_guard lock(mutex_);
        press = pressClose_;
    }
    if (!press)
        return backend::fail("the window is not open");
    press();
    return {};
}

void CloseGuard::attach(std::function<void()> closer, std::function<void()> pressClose) {
    std::lock_guard lock(mutex_);
    closer_ = std::move(closer);
    pressClose_ = std::move(pressClose);
    question_.reset();
}

}  // namespace shell
