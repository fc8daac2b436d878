#pragma once
// The window's native file dialogs, as the host sees them: a small interface so that tests can
// answer them with a script. The window context handed to the start-up hook is one of these.

#include <memory>
#include <string>
#include <vector>

#include "core/error.hpp"

namespace shell {

struct DialogFilter {
    std::string DisplayName;  // what the dialog lists, e.g. "Imagens JPG"
    std::string Pattern;      // one or more globs joined by ";", e.g. "*.png;*.jpg"
};

// Fields left empty are left to the desktop.
struct DialogOptions {
    std::string Title;
    std::string DefaultFilename;
    std::string DefaultDirectory;
    std::vector<DialogFilter> Filters;
    bool ShowHiddenFiles = false;
};

// The chosen path, an empty text when the user cancelled, or the dialog's error.
using DialogResult = backend::Result<std::string>;

class FileDialogs {
  public:
    virtual ~FileDialogs() = default;
    // Both block the calling thread until the user closes the dialog, so they must never be
    // called on the GUI thread. The dialogs are modal to the window.
    virtual DialogResult openFile(const DialogOptions& options) = 0;
    // Asks before accepting the name of a file that exists already.
    virtual DialogResult saveFile(const DialogOptions& options) = 0;
};

// The opaque window context: the dialogs of one window. Shared, so a worker that still holds it
// after the window closed holds nothing freed.
using WindowContext = std::shared_ptr<FileDialogs>;

}  // namespace shell
