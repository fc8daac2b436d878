// The real window under Xvfb: our shell, a probe page calling every operation through
// window.tramelia, the App answered by scripted dialogs. Exits non-zero on any failure.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "app.hpp"
#include "backend/pictures.hpp"
#include "shell/scripted_dialogs.hpp"
#include "shell/window.hpp"
#include "window/checks.hpp"

namespace {

using nlohmann::json;

std::mutex openedMutex;
std::vector<std::string> opened;
std::string report;

using windowtest::expect;
using windowtest::failures;

}  // namespace

int main() {
    windowtest::startWatchdog(90, "the probe page did not report within 90 s");

    testpics::TempDir dir;
    std::string photo = dir.file("photo.png");
    testpics::writeAsymmetricPNG(photo, 20, 10);
    std::string notPicture = dir.file("not a picture.png");
    testpics::writeFile(notPicture, {'n', 'o', 'p', 'e'});
    std::string saved = dir.file("chart");  // no extension: written under exactly this name
    std::string neverWritten = dir.file("never.jpg");
    auto photoBytes = testpics::readFile(photo);

    auto dialogs = std::make_shared<testing_dialogs::ScriptedDialogs>();
    dialogs->push(photo);
    dialogs->push(std::string());
    dialogs->push(std::unexpected(std::string("dialog broke")));
    dialogs->push(saved);
    dialogs->push(std::string());
    dialogs->push(neverWritten);

    App app;
    std::atomic<bool> startupDone = false;
    shell::Settings settings;
    settings.Title = "tramelia";
    settings.Width = 1280;
    settings.Height = 800;
    settings.StartState = shell::WindowState::Maximised;
    settings.BackgroundColour = {27, 38, 54, 1};
    settings.Pages = {"/tests/window/page", imageRequest};
    settings.OnStartup = [&](shell::WindowContext context) {
        // A slow hook: calls must still wait for it before they are served.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        app.startup(std::move(context));
        startupDone = true;
    };
    shell::BoundObject probe{
        "Probe",
        {shell::bindMethod<>("Fixtures",
                             [&]() -> shell::CallResult {
                                 return json{{"photo", photo},
                                             {"photoSize", photoBytes.size()},
                                             {"photoDataURL", "data:image/png;base64," +
                                                                  base64Encode({photoBytes.begin(),
                                                                                photoBytes.end()})},
                                             {"notPicture", notPicture},
                                             {"missing", dir.file("missing.png")}}
                                     .dump();
                             }),
         shell::bindMethod<std::string>("Report", [&](std::string text) -> shell::CallResult {
             report = std::move(text);
             shell::quitWindow();
             return std::string("null");
         })}};
    settings.Bind = {app.binding(), probe};

    shell::Outside outside;
    outside.Dialogs = dialogs;
    outside.OpenAddress = [](const std::string& address) {
        std::lock_guard lock(openedMutex);
        opened.push_back(address);
    };

    auto ran = shell::runWindow(settings, outside);
    expect(bool(ran), "the window ran" + (ran ? std::string() : ": " + ran.error()));
    expect(startupDone, "the start-up hook ran");

    auto results = json::parse(report, nullptr, false);
    expect(results.is_array() && !results.empty(), "the probe page reported");
    if (results.is_array()) {
        for (const auto& r : results) {
            std::string detail = r.value("detail", "");
            expect(r.value("ok", false),
                   r.value("name", "?") + (detail.empty() ? "" : " (" + detail + ")"));
        }
    }

    {
        std::lock_guard lock(openedMutex);
        expect(opened == std::vector<std::string>{"https://example.org/tramelia"},
               "only the web address reached the opener (" + std::to_string(opened.size()) + ")");
    }
    auto asked = dialogs->log();
    expect(asked.size() == 6, "six dialogs were shown (" + std::to_string(asked.size()) + ")");
    auto out = std::filesystem::exists(saved) ? testpics::readJPEG(saved) : testpics::RGBPicture{};
    // 10 stitches at cell size 20 with the counting grid: 10 * 21 + 2 + 1.
    expect(out.Width == 213 && out.Height == 5 * 21 + 1, "the saved chart used cell size 20");
    expect(!std::filesystem::exists(neverWritten), "a failed save wrote no file");

    std::printf("%s\n", failures ? "FAILED" : "PASSED");
    std::fflush(stdout);
    std::_Exit(failures ? 1 : 0);  // workers still running are not waited for
}
