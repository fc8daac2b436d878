#pragma once
// The window context the start-up hook is given: the window's dialogs (native or a test's), one
// at a time. The dialogs are modal, so the stitcher answers one before the page can ask for the
// next; a second dialog asked for while one is open comes only from a script and is refused with
// "another file dialog is already open". While a call waits for the stitcher its worker's place
// in the pool is lent to the other calls. Any thread but the GUI thread, as the dialogs.

#include "shell/dialogs.hpp"

namespace shell {

WindowContext guardDialogs(WindowContext dialogs);

}  // namespace shell
