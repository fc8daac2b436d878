// Hostile bursts in the real window: threads alive, what is refused, and how long the
// stitcher's next call waits; the window process's peak memory for large picture files.
// Run under a display: xvfb-run -a bench/window/load_bench

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "app/app.hpp"
#include "app/image_request.hpp"
#include "backend/pictures.hpp"
#include "shell/window.hpp"

namespace {

// Highest thread count since the last reset. Atomic because the sampling thread raises it while
// the Probe methods read and reset it.
std::atomic<int> peakThreads = 0;

// Linux lists one directory per live thread in /proc/self/task; the test on the first character
// leaves out "." and "..". Gives 0 if the directory cannot be opened.
int threadsNow() {
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/task")) {
        while (dirent* e = ::readdir(d))
            n += e->d_name[0] != '.';
        ::closedir(d);
    }
    return n;
}

// Finds the line that starts with field and reads the number after it. strtol skips the blanks and
// stops at the unit, so "VmHWM:  204800 kB" gives 204800. The field must include its colon; an
// absent one gives 0.
long statusKB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::strtol(line.c_str() + std::string(field).size(), nullptr, 10);
    }
    return 0;
}

// Writes the eight-byte PNG signature and then stretches the file to size. The rest is a hole that
// reads as zeros, so on file systems with sparse files a huge picture takes almost no disk space.
void writeSparse(const std::string& path, off_t size) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const char head[] = "\x89PNG\r\n\x1a\n";
    if (fd < 0 || ::write(fd, head, 8) != 8 || ::ftruncate(fd, size) != 0)
        std::abort();
    ::close(fd);
}

}  // namespace

int main() {
    using nlohmann::json;
    testpics::TempDir dir;
    // A named pipe under a picture's name: opening one for reading normally blocks until a writer
    // appears, and nothing here opens it for writing.
    std::string fifo = dir.file("fifo.png");
    ::mkfifo(fifo.c_str(), 0600);
    std::string photo = testpics::writeAsymmetricPNG(dir.file("photo.png"), 1600, 1200);
    std::string small = testpics::writeAsymmetricPNG(dir.file("small.png"), 40, 30);
    writeSparse(dir.file("200.png"), off_t{200} << 20);
    writeSparse(dir.file("500.png"), off_t{500} << 20);

    // Samples the thread count about once a millisecond, so a shorter spike can be missed. It is
    // detached and loops for the life of the process, using the global counter rather than main's
    // locals, and it counts itself too.
    std::thread([] {
        for (;;) {
            int n = threadsNow();
            int seen = peakThreads.load();
            // Raises the peak without losing a higher value stored meanwhile: a failed exchange
            // reloads seen, and the loop ends once seen is at least n.
            while (n > seen && !peakThreads.compare_exchange_weak(seen, n)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }).detach();

    App app;
    std::string report;
    shell::BoundObject probe{
        "Probe",
        {shell::bindMethod<>("Fixtures",
                             [&]() -> shell::CallResult {
                                 return json{{"fifo", fifo},
                                             {"photo", photo},
                                             {"small", small},
                                             {"big200", dir.file("200.png")},
                                             {"big500", dir.file("500.png")}}
                                     .dump();
                             }),
         shell::bindMethod<>("ResetPeak",
                             [&]() -> shell::CallResult {
                                 // Restarts from the threads alive now, not from zero, so the next
                                 // peak includes the standing ones.
                                 peakThreads = threadsNow();
                                 return std::string("null");
                             }),
         shell::bindMethod<>(
             "PeakThreads",
             [&]() -> shell::CallResult { return std::to_string(peakThreads.load()); }),
         shell::bindMethod<>("Memory",
                             [&]() -> shell::CallResult {
                                 // VmHWM is the peak resident memory of the whole process and
                                 // ResetPeak does not lower it, so a later reading also covers the
                                 // earlier loads. The division turns kB into whole MB.
                                 return json{{"peakMB", statusKB("VmHWM:") / 1024}}.dump();
                             }),
         shell::bindMethod<std::string>("Report", [&](std::string text) -> shell::CallResult {
             // The text is kept before the window quits because main parses it after runWindow
             // returns.
             report = std::move(text);
             shell::quitWindow();
             return std::string("null");
         })}};

    shell::Settings settings;
    settings.Title = "load bench";
    settings.Width = 800;
    settings.Height = 600;
    settings.Pages = {"/bench/window/load", imageRequest};
    settings.OnStartup = [&](shell::WindowContext context) { app.startup(std::move(context)); };
    settings.Bind = {app.binding(), probe};
    auto ran = shell::runWindow(settings, {});
    if (!ran) {
        std::fprintf(stderr, "Error: %s\n", ran.error().Message.c_str());
        return 1;
    }
    auto rows = json::parse(report, nullptr, false);
    // Anything but a JSON array, such as an error text from the page, is printed as it came and
    // ends with exit code 1.
    if (!rows.is_array()) {
        std::fprintf(stderr, "bench page failed: %s\n", report.c_str());
        std::_Exit(1);
    }
    std::printf("%u processors\n%-32s %10s %14s  %s\n", std::thread::hardware_concurrency(),
                "burst", "total ms", "peak threads", "outcome");
    for (const auto& r : rows) {
        std::printf("%-32s %10.0f %14d  %s\n", r["name"].get<std::string>().c_str(),
                    r["ms"].get<double>(), r["threads"].get<int>(),
                    r["detail"].get<std::string>().c_str());
    }
    // Needed before _Exit, which leaves buffered output unwritten. Leaving this way also ends the
    // endless sampling thread without waiting for it.
    std::fflush(stdout);
    std::_Exit(0);
}
