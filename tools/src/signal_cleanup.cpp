#include "signal_cleanup.hpp"

#include <pthread.h>

#include <csignal>
#include <optional>

#include "core/atomic_file.hpp"
#include "core/parallel.hpp"

void removeUnfinishedOnSignals() {
    sigset_t endings;
    sigemptyset(&endings);
    sigaddset(&endings, SIGINT);
    sigaddset(&endings, SIGTERM);
    // Blocked before any thread starts, so that only the watcher's sigwait takes them; a
    // handler could not remove files under the registry's lock.
    pthread_sigmask(SIG_BLOCK, &endings, nullptr);
    // The watcher is one of the process's helpers, held for the life of the program: the job
    // never ends, so its owner is never destroyed (it would wait for it).
    auto watcher = backend::onFreeHelper([endings] {
        int received = 0;
        while (sigwait(&endings, &received) != 0) {
        }
        backend::AtomicFile::removeUnfinished();
        std::signal(received, SIG_DFL);
        pthread_sigmask(SIG_UNBLOCK, &endings, nullptr);
        std::raise(received);
    });
    if (!watcher) {
        // No watcher: the signals end the program as before, without the clean-up.
        pthread_sigmask(SIG_UNBLOCK, &endings, nullptr);
        return;
    }
    new backend::helperJob(std::move(*watcher));
}
