#pragma once
// Asking before the window closes while the page holds work it has not saved. The page (through
// an operation bound by its host) says what to ask, or that there is nothing to ask; the window
// reads it when the stitcher closes it. While a question is set, closing the window shows it as
// a native dialog with three answers: Cancel (or Escape, or closing the dialog) keeps the window,
// Discard closes it, Save asks the page to save, by the DOM event `closeSaveEvent` on its
// window; the page saves and, once the save succeeded, closes the window through `close()`. A
// save that is cancelled or fails keeps the window. SIGINT and SIGTERM never ask. Any thread.

#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "core/error.hpp"

namespace shell {

// The dialog's texts, in the page's language.
struct CloseQuestion {
    std::string Text;    // the question, e.g. "Save your edited chart before closing?"
    std::string Detail;  // a line below it
    std::string Save;
    std::string Discard;
    std::string Cancel;
};

// The event the page receives when the stitcher answers Save.
inline constexpr const char* closeSaveEvent = "tramelia-save-before-close";

class CloseGuard {
  public:
    // What closing the window asks; nullopt: the window closes at once.
    void ask(std::optional<CloseQuestion> question);
    std::optional<CloseQuestion> question() const;

    // Closes the window without asking. "the window is not open" when no window is attached.
    backend::Status close();

    // The window attaches the way it closes itself while it runs (any thread may call it), and
    // detaches (nullptr) when it goes. Forgets the question too: a new window starts with none.
    void attach(std::function<void()> closer);

  private:
    mutable std::mutex mutex_;
    std::optional<CloseQuestion> question_;
    std::function<void()> closer_;
};

}  // namespace shell
