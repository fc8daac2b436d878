#pragma once
// The native file dialogs of one window. Asked from a worker thread, shown on the GUI thread,
// answered back to the waiting worker.

#include <gtk/gtk.h>

#include <memory>

#include "shell/dialogs.hpp"

namespace shell {

// The window the dialogs belong to, shared between the GUI thread and waiting workers. `window`
// is read and cleared on the GUI thread only; null once the window is gone.
struct dialogParent {
    GtkWindow* window = nullptr;
};

// GUI thread only for creation; openFile/saveFile from workers (never the GUI thread).
WindowContext makeGtkDialogs(std::shared_ptr<dialogParent> parent);

}  // namespace shell
