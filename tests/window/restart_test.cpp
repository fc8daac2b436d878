// The page's process ends under the window (killed here, as the system kills it when a huge
// chart exhausts its memory): the window loads the page again at "#restarted", the bridge serves
// the new page, and the call the old page left waiting is answered without harm.

#include <dirent.h>
#include <glib.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <future>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "app/app.hpp"
#include "app/image_request.hpp"
#include "backend/pictures.hpp"
#include "shell/window.hpp"
#include "window/checks.hpp"

namespace {

using windowtest::expect;

std::mutex logMutex;
std::string ended;  // the window's log line about the ended process

void onLogMessage(const gchar*, GLogLevelFlags, const gchar* message, gpointer) {
    std::string text = message ? message : "";
    if (text.starts_with("the page's process ended")) {
        std::lock_guard lock(logMutex);
        ended = text;
    }
}

// Kills every web process this program started; returns how many.
int killWebProcesses() {
    int killed = 0;
    DIR* proc = ::opendir("/proc");
    while (dirent* entry = proc ? ::readdir(proc) : nullptr) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0)
            continue;
        std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
        std::string line;
        std::getline(stat, line);
        // pid (comm) state ppid ...
        const auto close = line.rfind(')');
        const auto open = line.find('(');
        if (close == std::string::npos || open == std::string::npos)
            continue;
        const std::string name = line.substr(open + 1, close - open - 1);
        int parent = 0;
        char state = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) != 2)
            continue;
        if (parent == ::getpid() && name.starts_with("WebKitWebProces") &&
            ::kill(pid, SIGKILL) == 0)
            ++killed;
    }
    if (proc)
        ::closedir(proc);
    return killed;
}

}  // namespace

int main() {
    windowtest::startWatchdog(90, "the restarted page did not report within 90 s");
    g_log_set_handler(nullptr, G_LOG_LEVEL_MESSAGE, onLogMessage, nullptr);

    testpics::TempDir dir;
    std::string photo = dir.file("photo.png");
    testpics::writeAsymmetricPNG(photo, 20, 10);

    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> held;
    auto holdEnded = held.get_future();
    int killed = 0;
    std::string report;

    App app;
    shell::BoundObject probe{
        "Probe",
        {shell::bindMethod<>("Fixtures",
                             [&]() -> shell::CallResult {
                                 return nlohmann::json{{"photo", photo}}.dump();
                             }),
         shell::bindMethod<>("Hold",
                             [&]() -> shell::CallResult {
                                 released.wait();
                                 held.set_value();
                                 return std::string("null");
                             }),
         shell::bindMethod<>("Kill",
                             [&]() -> shell::CallResult {
                                 killed = killWebProcesses();
                                 return std::string("null");
                             }),
         shell::bindMethod<std::string>("Report", [&](std::string text) -> shell::CallResult {
             report = std::move(text);
             // The old page's call answers now, into a reply whose page is gone.
             release.set_value();
             holdEnded.wait();
             shell::quitWindow();
             return std::string("null");
         })}};
    shell::Settings settings;
    settings.Title = "tramelia";
    settings.Width = 1280;
    settings.Height = 800;
    settings.Pages = {"/tests/window/restart", imageRequest};
    settings.OnStartup = [&](shell::WindowContext context) { app.startup(std::move(context)); };
    settings.Bind = {app.binding(), probe};

    auto ran = shell::runWindow(settings, {});
    expect(bool(ran), "the window ran" + (ran ? std::string() : ": " + ran.error().Message));
    expect(killed > 0, "the page's process was killed (" + std::to_string(killed) + ")");
    {
        std::lock_guard lock(logMutex);
        expect(!ended.empty(), "the window noticed: " + ended);
    }
    auto result = nlohmann::json::parse(report, nullptr, false);
    expect(result.is_object() && result.value("address", "") == "tramelia://app/#restarted",
           "the page came back at #restarted: " + report);
    expect(result.is_object() && result.value("bridge", false) == true,
           "the bridge answers the new page");

    // Whatever the workers queued for the GUI thread (the old page's answer) runs too.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    std::printf("%s\n", windowtest::failures ? "FAILED" : "PASSED");
    std::fflush(stdout);
    std::_Exit(windowtest::failures ? 1 : 0);
}
