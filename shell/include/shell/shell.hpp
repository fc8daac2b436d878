#pragma once
// The window shell: one window showing the built-in page in a web view, its page service, the
// bridge that publishes bound objects to the page, native file dialogs and opening web addresses
// in the desktop's browser. The only code of the program that includes GTK or WebKit.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/error.hpp"

#include "shell/bind.hpp"
#include "shell/close_guard.hpp"
#include "shell/dialogs.hpp"
#include "shell/page_service.hpp"

namespace shell {

struct Colour {
    std::uint8_t R = 255, G = 255, B = 255, A = 255;
};

enum class WindowState { Normal, Maximised };

struct Settings {
    std::string Title;
    // With FollowPageTitle, the window shows the page document's title once it has one (a page
    // that names what it shows names the window too), and Title while it has none.
    bool FollowPageTitle = false;
    int Width = 0;  // the default size: the size of the window when not maximised
    int Height = 0;
    WindowState StartState = WindowState::Normal;
    Colour BackgroundColour;  // the web view's, behind the page
    PageFiles Pages;          // the embedded page tree and its fallback handler
    // Called once with the window context, on a thread of its own, before the first bound call
    // is served. The page loads without waiting for it.
    std::function<void(WindowContext)> OnStartup;
    std::vector<BoundObject> Bind;  // published as window.tramelia.<Name>
    // When set, closing the window asks its question first, while it has one (close_guard.hpp).
    std::shared_ptr<CloseGuard> Closing;
};

// Runs the window on the calling thread, which becomes the GUI thread, until the window is closed
// or the process gets SIGINT/SIGTERM. An error when the window cannot be shown at all (no
// display). Calls still running when it returns are not waited for.
backend::Status run(const Settings& settings);

}  // namespace shell
