// Closing the window while calls, a dialog and a request of the page service are still running:
// their answers arrive after the window has gone and must be dropped without touching it.

#include <glib.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/app.hpp"
#include "app/image_request.hpp"
#include "backend/pictures.hpp"
#include "shell/window.hpp"
#include "window/checks.hpp"

namespace {

// An open dialog that stays up until the test lets it go.
class heldDialogs final : public shell::FileDialogs {
  public:
    shell::DialogResult openFile(const shell::DialogOptions&) override {
        asked.set_value();
        return release.get_future().get();
    }
    shell::DialogResult saveFile(const shell::DialogOptions&) override { return std::string(); }

    std::promise<void> asked;
    std::promise<shell::DialogResult> release;
};

}  // namespace

int main() {
    windowtest::startWatchdog(90, "the closing page did not finish within 90 s");

    testpics::TempDir dir;
    std::string photo = dir.file("photo.png");
    testpics::writeAsymmetricPNG(photo, 600, 400);

    App app;
    auto dialogs = std::make_shared<heldDialogs>();
    auto asked = dialogs->asked.get_future();
    shell::BoundObject probe{
        "Probe",
        {shell::bindMethod<>("Fixtures",
                             [&]() -> shell::CallResult {
                                 return nlohmann::json{{"photo", photo}}.dump();
                             }),
         shell::bindMethod<>("Close", [&]() -> shell::CallResult {
             asked.wait();  // the dialog is up
             shell::quitWindow();
             return std::string("null");
         })}};
    shell::Settings settings;
    settings.Title = "tramelia";
    settings.Width = 1280;
    settings.Height = 800;
    settings.Pages = {"/tests/window/closing", imageRequest};
    settings.OnStartup = [&](shell::WindowContext context) { app.startup(std::move(context)); };
    settings.Bind = {app.binding(), probe};

    shell::Outside outside;
    outside.Dialogs = dialogs;
    auto ran = shell::runWindow(settings, outside);
    if (!ran) {
        std::printf("FAIL the window did not run: %s\n", ran.error().Message.c_str());
        return 1;
    }

    // The window is gone. Let the dialog answer and the workers finish, then run whatever they
    // queued for the GUI thread, as a loop that went on would.
    dialogs->release.set_value(photo);
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < until) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::puts("ok   answers after the window closed were dropped without harm");
    std::puts("PASSED");
    std::fflush(stdout);
    std::_Exit(0);
}
