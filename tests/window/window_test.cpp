// The real window under Xvfb: our shell, a probe page calling every operation through
// window.tramelia, the App answered by scripted dialogs. Exits non-zero on any failure.

#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/app.hpp"
#include "app/image_request.hpp"
#include "app/picture_files.hpp"
#include "backend/pictures.hpp"
#include "shell/gui_thread.hpp"
#include "shell/scripted_dialogs.hpp"
#include "shell/window.hpp"
#include "window/checks.hpp"
#include "window/probe.hpp"

namespace {

using nlohmann::json;

// What reached the opener, and the navigations the window refused (from its log lines).
std::mutex seenMutex;
// Goes with seenMutex for both lists below: whoever appends to one does so under the lock and then
// calls notify_all, which lets waitFor check again at once instead of sleeping out its time.
std::condition_variable seenChanged;
std::vector<std::string> opened;
std::vector<std::string> refused;
// Filled by the page's Report call, which also closes the window, and parsed in main after
// runWindow has returned.
std::string report;

// Waits until `list` holds `value`; false after 10 s.
bool waitFor(const std::vector<std::string>& list, const std::string& value) {
    // `list` is a reference to `opened` or `refused`, so it may be read only with this lock held.
    // The predicate is tested before the first sleep, so an address that arrived before the call
    // counts too; the wait is for entries that come later, from the log or the opener.
    std::unique_lock lock(seenMutex);
    return seenChanged.wait_for(lock, std::chrono::seconds(10), [&] {
        return std::find(list.begin(), list.end(), value) != list.end();
    });
}

void onLogMessage(const gchar*, GLogLevelFlags, const gchar* message, gpointer) {
    std::string text = message ? message : "";
    constexpr std::string_view prefix = "navigation refused: ";
    if (text.starts_with(prefix)) {
        std::lock_guard lock(seenMutex);
        refused.push_back(text.substr(prefix.size()));
        seenChanged.notify_all();
    }
}

// A real pointer click at (x, y) of the window, as a stitcher's: xdotool moves the pointer there
// and presses the button through the X server, so the page sees a trusted click.
void clickAt(int x, int y) {
    // GTK is asked for the window's place on its own thread, and the answer comes back through
    // this promise. get() below blocks the caller until the lambda has set it, so the lambda must
    // set a value on every path, also when it finds no window; then the origin stays (-1, -1).
    std::promise<std::pair<int, int>> origin;
    auto found = origin.get_future();
    shell::onGuiThread([&origin] {
        int left = -1, top = -1;
        GList* windows = gtk_window_list_toplevels();
        for (GList* l = windows; l; l = l->next) {
            GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(l->data));
            // A toplevel has no GdkWindow before it is realized, hence the test for null. The
            // first visible one is taken.
            if (window && gtk_widget_get_visible(GTK_WIDGET(l->data))) {
                gdk_window_get_origin(window, &left, &top);
                break;
            }
        }
        g_list_free(windows);
        origin.set_value({left, top});
    });
    auto [left, top] = found.get();
    // xdotool works in screen coordinates, so the window's origin is added: with the window at
    // (100, 50), a click at (30, 20) runs "xdotool mousemove 130 70 sleep 0.1 click 1".
    std::string command = "xdotool mousemove " + std::to_string(left + x) + " " +
                          std::to_string(top + y) + " sleep 0.1 click 1";
    // Returns once xdotool has ended, and its result is not looked at: a click that did not happen
    // shows up as an address missing from `opened`.
    g_spawn_command_line_sync(command.c_str(), nullptr, nullptr, nullptr, nullptr);
}

using windowtest::expect;
using windowtest::failures;

}  // namespace

int main() {
    windowtest::startWatchdog(90, "the probe page did not report within 90 s");

    testpics::TempDir dir;
    std::string photo = dir.file("photo.png");
    testpics::writeAsymmetricPNG(photo, 20, 10);
    // Named as a PNG but holding only "nope", so the extension says picture and the contents do
    // not.
    std::string notPicture = dir.file("not a picture.png");
    testpics::writeFile(notPicture, {'n', 'o', 'p', 'e'});
    std::string saved = dir.file("chart");  // no extension: written under exactly this name
    std::string neverWritten = dir.file("never.jpg");
    // Also named as a picture, but a pipe with no writer: a plain open for reading would block on
    // it.
    std::string fifo = dir.file("fifo.png");
    ::mkfifo(fifo.c_str(), 0600);
    std::string html = dir.file("page.html");
    // The script in this page asks for a file dialog; if it ran and was answered, the dialog would
    // add to the six counted at the end.
    std::string htmlText = "<!doctype html><script>window.tramelia.App.PickFile()</script>";
    testpics::writeFile(html, {htmlText.begin(), htmlText.end()});
    // Set before the window runs so that no refusal is missed. A null domain with the message
    // level takes the messages logged without a domain of their own.
    g_log_set_handler(nullptr, G_LOG_LEVEL_MESSAGE, onLogMessage, nullptr);
    auto photoBytes = testpics::readFile(photo);

    // The six dialogs of the run, in order: a path, an empty answer, a failure, then a path, an
    // empty answer and a path again. The count is checked after the run, so a page that asks for
    // more or fewer dialogs needs both places changed.
    auto dialogs = std::make_shared<testing_dialogs::ScriptedDialogs>();
    dialogs->push(photo);
    dialogs->push(std::string());
    dialogs->push(backend::fail(std::string("dialog broke")));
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
        // Set after app.startup returns, so true means the whole hook ran.
        startupDone = true;
    };
    shell::BoundObject probe{
        "Probe",
        {shell::bindMethod<>("Fixtures",
                             [&]() -> shell::CallResult {
                                 // The size and the data URL come from the bytes read before the
                                 // window opened, so the page can compare what it is given with
                                 // the file itself. "missing" names a file that is not created.
                                 return json{{"photo", photo},
                                             {"photoSize", photoBytes.size()},
                                             {"photoDataURL", "data:image/png;base64," +
                                                                  base64Encode({photoBytes.begin(),
                                                                                photoBytes.end()})},
                                             {"notPicture", notPicture},
                                             {"fifo", fifo},
                                             {"html", html},
                                             {"missing", dir.file("missing.png")}}
                                     .dump();
                             }),
         shell::bindMethod<std::string>("Refused",
                                        [&](std::string address) -> shell::CallResult {
                                            return waitFor(refused, address) ? "true" : "false";
                                        }),
         shell::bindMethod<std::int64_t, std::int64_t, std::string>(
             "Click",
             [&](std::int64_t x, std::int64_t y, std::string address) -> shell::CallResult {
                 // The click returns before the page has acted on it, so the answer waits up to 10
                 // s for the address to reach the opener.
                 clickAt(int(x), int(y));
                 return waitFor(opened, address) ? "true" : "false";
             }),
         windowtest::reportInto(report)}};
    settings.Bind = {app.binding(), probe};

    shell::Outside outside;
    outside.Dialogs = dialogs;
    // Stands in for the system's opener: the address is recorded and no browser starts.
    outside.OpenAddress = [](const std::string& address) {
        std::lock_guard lock(seenMutex);
        opened.push_back(address);
        seenChanged.notify_all();
    };

    // Blocks until the window is closed, which the page's report does. The checks below depend on
    // what the page did meanwhile.
    auto ran = shell::runWindow(settings, outside);
    expect(bool(ran), "the window ran" + (ran ? std::string() : ": " + ran.error().Message));
    expect(startupDone, "the start-up hook ran");

    // With exceptions turned off, an empty or broken report gives a value that is not an array:
    // the next check fails and the loop is skipped, but the remaining checks still run.
    auto results = json::parse(report, nullptr, false);
    expect(results.is_array() && !results.empty(), "the probe page reported");
    if (results.is_array()) {
        for (const auto& r : results) {
            std::string detail = r.value("detail", "");
            // An entry without "ok" counts as failed, and one without a name is shown as "?".
            expect(r.value("ok", false),
                   r.value("name", "?") + (detail.empty() ? "" : " (" + detail + ")"));
        }
    }

    {
        std::lock_guard lock(seenMutex);
        std::string all;
        for (const auto& a : opened)
            all += " " + a;
        // Compares the whole list, so an extra address, a repeated one or another order fails as
        // well.
        expect(opened == std::vector<std::string>{"https://example.org/tramelia",
                                                  "https://example.org/clicked"},
               "only the clicked web addresses reached the opener:" + all);
    }
    auto asked = dialogs->log();
    expect(asked.size() == 6, "six dialogs were shown (" + std::to_string(asked.size()) + ")");
    // If the file is missing, an empty picture takes its place and the size check fails. The photo
    // is 20 by 10, so 10 stitches across make 5 rows, and the height is 5 * 21 + 1 = 106.
    auto out = std::filesystem::exists(saved) ? testpics::readJPEG(saved) : testpics::RGBPicture{};
    // 10 stitches at cell size 20 with the counting grid: 10 * 21 + 2 + 1.
    expect(out.Width == 213 && out.Height == 5 * 21 + 1, "the saved chart used cell size 20");
    expect(!std::filesystem::exists(neverWritten), "a failed save wrote no file");

    std::printf("%s\n", failures ? "FAILED" : "PASSED");
    // _Exit does not flush stdio, so without this the verdict could be lost when the output is a
    // pipe.
    std::fflush(stdout);
    std::_Exit(failures ? 1 : 0);  // workers still running are not waited for
}
