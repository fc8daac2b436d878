// Ending the window while a chart is being written: by closing the window ("close") or by
// SIGTERM ("term"). The program then removes what was not finished, as the entry does; no hidden
// temporary file may stay beside the target and the target must not appear half-written.

#include <gtk/gtk.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "app/app.hpp"
#include "app/image_request.hpp"
#include "backend/pictures.hpp"
#include "core/atomic_file.hpp"
#include "shell/gui_thread.hpp"
#include "shell/scripted_dialogs.hpp"
#include "shell/window.hpp"
#include "window/checks.hpp"

namespace {

namespace fs = std::filesystem;
using windowtest::expect;
using windowtest::failures;

// The hidden temporary files of saves in `folder`.
int temporaries(const fs::path& folder) {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        n += entry.path().filename().string().starts_with(".tramelia-");
    return n;
}

// Closes the window as its close button would.
void closeWindow() {
    shell::onGuiThread([] {
        GList* windows = gtk_window_list_toplevels();
        for (GList* l = windows; l; l = l->next) {
            if (gtk_widget_get_visible(GTK_WIDGET(l->data)))
                gtk_window_close(GTK_WINDOW(l->data));
        }
        g_list_free(windows);
    });
}

}  // namespace

int main(int argc, char** argv) {
    std::string how = argc > 1 ? argv[1] : "close";
    windowtest::startWatchdog(100, "the saving page did not finish within 100 s");

    testpics::TempDir dir;
    std::string photo = dir.file("photo.png");
    testpics::writeAsymmetricPNG(photo, 600, 400);
    std::string target = dir.file("chart.jpg");

    auto dialogs = std::make_shared<testing_dialogs::ScriptedDialogs>();
    dialogs->push(target);
    App app;
    bool sawWriting = false;
    shell::BoundObject probe{
        "Probe",
        {shell::bindMethod<>(
             "Fixtures",
             [&]() -> shell::CallResult {
                 // A chart of about 2.4 gigapixels: seconds of writing.
                 return nlohmann::json{{"photo", photo}, {"width", 1000}, {"cellSize", 60}}.dump();
             }),
         shell::bindMethod<>("EndWhileWriting", [&]() -> shell::CallResult {
             auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
             while (!(sawWriting = temporaries(dir.path()) > 0) &&
                    std::chrono::steady_clock::now() < until) {
                 std::this_thread::sleep_for(std::chrono::milliseconds(5));
             }
             if (how == "term")
                 ::kill(::getpid(), SIGTERM);
             else
                 closeWindow();
             return std::string("null");
         })}};
    shell::Settings settings;
    settings.Title = "tramelia";
    settings.Width = 800;
    settings.Height = 600;
    settings.Pages = {"/tests/window/saving", imageRequest};
    settings.OnStartup = [&](shell::WindowContext context) { app.startup(std::move(context)); };
    settings.Bind = {app.binding(), probe};
    shell::Outside outside;
    outside.Dialogs = dialogs;

    auto ran = shell::runWindow(settings, outside);
    backend::AtomicFile::removeUnfinished();  // as the entry does once the window is gone
    expect(bool(ran), "the window ran");
    expect(sawWriting, "the chart was being written when the window was ended (" + how + ")");
    expect(temporaries(dir.path()) == 0, "no temporary file was left beside the target");
    expect(!fs::exists(target), "the unfinished chart did not replace the target");

    std::printf("%s\n", failures ? "FAILED" : "PASSED");
    std::fflush(stdout);
    std::_Exit(failures ? 1 : 0);
}
