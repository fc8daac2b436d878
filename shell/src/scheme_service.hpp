#pragma once
// The page service in the web view: our scheme answers the page's own files at once on the GUI
// thread and hands every other request to the fallback handler on the session's pool, in a lane
// of its own ("page service"). When that lane is full the request is answered "503 busy" at once.

#include "session.hpp"

namespace shell {

// Registers the page scheme on `context` as secure and CORS-enabled. GUI thread only.
void servePageScheme(WebKitWebContext* context, SessionPtr session);

}  // namespace shell
