#pragma once
// The bridge in the web view: the document-start script that publishes the bound objects as
// window.tramelia in our page's main frame, and the message handler that serves their calls.
// A call is checked on the GUI thread (our page, the run's secret, a known operation), runs on
// the session's pool in the lane of its operation ("App.ProcessImage") once the start-up hook has
// returned, and is answered back on the GUI thread. A call refused by a full lane is rejected at
// once with the pool's text.

#include "session.hpp"

namespace shell {

// Adds the script and the handler to `content`. GUI thread only.
void connectBridge(WebKitUserContentManager* content, SessionPtr session);

}  // namespace shell
