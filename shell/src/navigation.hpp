#pragma once
// What the web view may show and what goes to the browser. Only the page's own files are
// shown: every other navigation of the view, our own "/image" included, is refused, and a web
// address reaches the desktop's browser only when the stitcher clicked for it. GUI thread only.

#include <string>

#include "session.hpp"

namespace shell {

// Connects the view's navigation policy.
void guardNavigation(WebKitWebView* view, SessionPtr session);

// Opens `address` in the desktop's browser (or hands it to the session's hook) when it is a web
// address; anything else is refused with a log line.
void openAddress(const session& s, const std::string& address);

}  // namespace shell
