#pragma once
// The window run with its two outside effects replaceable: the file dialogs and the launch of a
// web address. The program uses `run` (shell.hpp); a test program that drives a real window with
// scripted answers uses this. GUI thread: the caller's.

#include <functional>
#include <string>

#include "core/error.hpp"

#include "shell/shell.hpp"

namespace shell {

struct Outside {
    // When set, used instead of the native dialogs as the window context.
    WindowContext Dialogs;
    // When set, called on the GUI thread with each address that passed the web-address check,
    // instead of opening the browser.
    std::function<void(const std::string&)> OpenAddress;
};

backend::Status runWindow(const Settings& settings, const Outside& outside);

// Any thread: ends the running window's loop as closing the window would.
void quitWindow();

}  // namespace shell
