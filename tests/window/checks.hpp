#pragma once
// What the real-window test programs share: a line per check, and a watchdog that turns a
// window that never reports into a failure instead of a hang.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace windowtest {

inline int failures = 0;

inline void expect(bool ok, const std::string& what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    if (!ok)
        ++failures;
}

// Ends the process with status 1 and `complaint` after `seconds`, whatever the window does.
inline void startWatchdog(int seconds, const char* complaint) {
    std::thread([seconds, complaint] {
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        std::printf("FAIL %s\n", complaint);
        std::fflush(stdout);
        std::_Exit(1);
    }).detach();
}

}  // namespace windowtest
