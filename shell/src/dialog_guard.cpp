/*
 * Wraps a FileDialogs so that openFile and saveFile share one mutex. The call that gets it runs
 * the inner dialog and holds the lock until the answer is back; a call that finds it taken fails
 * with Busy instead of queueing.
 */
#include "dialog_guard.hpp"

#include <mutex>

#include "shell/work_pool.hpp"

namespace shell {

namespace {

class guardedDialogs final : public FileDialogs {
  public:
    explicit guardedDialogs(WindowContext inner) : inner(std::move(inner)) {}

    DialogResult openFile(const DialogOptions& options) override {
        return oneAtATime([&] { return inner->openFile(options); });
    }
    DialogResult saveFile(const DialogOptions& options) override {
        return oneAtATime([&] { return inner->saveFile(options); });
    }

  private:
    template <class F>
    DialogResult oneAtATime(F ask) {
        std::unique_lock lock(open, std::try_to_lock);
        if (!lock.owns_lock())
            return backend::fail("another file dialog is already open", backend::ErrorCode::Busy);
        // Declared after the lock, so it ends before another dialog can be let in.
        WorkPool::Waiting waiting;
        return ask();
    }

    WindowContext inner;
    std::mutex open;
};

}  // namespace

WindowContext guardDialogs(WindowContext dialogs) {
    return std::make_shared<guardedDialogs>(std::move(dialogs));
}

}  // namespace shell
