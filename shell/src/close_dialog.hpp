#pragma once
// The window's side of the close guard (close_guard.hpp): the question before the window closes,
// as a native message dialog modal to the window. It never blocks the loop (no nested loop): a
// signal that ends the window while the dialog is up ends it at once, the dialog with it.
// GUI thread only.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "shell/close_guard.hpp"

namespace shell {

// Makes closing `window` ask `guard`'s question while it has one, and lets `guard` close the
// window. The page in `view` (the window's child) is asked to save on Save; a page whose process
// ended has lost its edits with it, so its question goes too. Detaches from `guard` when the
// window is destroyed.
void guardClosing(GtkWindow* window, WebKitWebView* view, std::shared_ptr<CloseGuard> guard);

}  // namespace shell
