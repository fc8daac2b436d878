#pragma once
// A file-dialog double: answers each dialog from a script and records what it was asked.
// Thread-safe, since the bridge asks from worker threads.

#include <deque>
#include <mutex>
#include <vector>

#include "shell/dialogs.hpp"

namespace testing_dialogs {

class ScriptedDialogs final : public shell::FileDialogs {
  public:
    struct asked {
        bool save = false;
        shell::DialogOptions options;
    };

    // Answers, in order, for whichever dialog comes next; none left means "cancelled".
    void push(shell::DialogResult answer) {
        std::lock_guard lock(mutex);
        answers.push_back(std::move(answer));
    }

    std::vector<asked> log() const {
        std::lock_guard lock(mutex);
        return record;
    }

    shell::DialogResult openFile(const shell::DialogOptions& options) override {
        return next(false, options);
    }
    shell::DialogResult saveFile(const shell::DialogOptions& options) override {
        return next(true, options);
    }

  private:
    shell::DialogResult next(bool save, const shell::DialogOptions& options) {
        std::lock_guard lock(mutex);
        record.push_back({save, options});
        if (answers.empty())
            return std::string();
        auto answer = std::move(answers.front());
        answers.pop_front();
        return answer;
    }

    mutable std::mutex mutex;
    std::deque<shell::DialogResult> answers;
    std::vector<asked> record;
};

}  // namespace testing_dialogs
