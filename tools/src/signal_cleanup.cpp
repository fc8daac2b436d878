#include "signal_cleanup.hpp"

#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <system_error>
#include <thread>

#include "core/atomic_file.hpp"

void removeUnfinishedOnSignals() {
    sigset_t endings;
    sigemptyset(&endings);
    sigaddset(&endings, SIGINT);
    sigaddset(&endings, SIGTERM);
    // Blocked before any thread starts, so that only the watcher's sigwait takes them; a
    // handler could not remove files under the registry's lock.
    pthread_sigmask(SIG_BLOCK, &endings, nullptr);
    try {
        std::thread([endings] {
            int received = 0;
            while (sigwait(&endings, &received) != 0) {
            }
            backend::AtomicFile::removeUnfinished();
            std::signal(received, SIG_DFL);
            pthread_sigmask(SIG_UNBLOCK, &endings, nullptr);
            std::raise(received);
        }).detach();
    } catch (const std::system_error&) {
        // No watcher: the signals end the program as before, without the clean-up.
        pthread_sigmask(SIG_UNBLOCK, &endings, nullptr);
    }
}
