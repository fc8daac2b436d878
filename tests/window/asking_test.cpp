// Closing the window of the shipped page while its chart has unsaved edits: the window asks, in
// the page's language, through its own dialog. Cancel (or Escape) keeps the window; Discard
// closes it; Save saves the chart file through the page and closes only once it was saved (a
// cancelled save dialog keeps the window). Without unsaved edits the window closes at once.
//
// The page is the built bundle the program embeds, with one more script (asking/asking.js) that
// opens a photo, erases a stitch with the keyboard and hands over; App is the real one, its file
// dialogs scripted. Usage: asking_test save|discard|unedited|term (SIGTERM while it asks)|keyq
// (the page's Ctrl+Q asks as the close button does)|saved (a chart saved in its file and edited
// again: the question's Save writes that file without a dialog). With SHOTS=<folder>, a
// screenshot of the question.

#include <gtk/gtk.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/app.hpp"
#include "app/image_request.hpp"
#include "backend/pictures.hpp"
#include "export/oxs.hpp"
#include "shell/gui_thread.hpp"
#include "shell/page_service.hpp"
#include "shell/scripted_dialogs.hpp"
#include "shell/window.hpp"
#include "window/checks.hpp"

namespace {

using windowtest::expect;
using windowtest::failures;
namespace fs = std::filesystem;

constexpr std::string_view pageRoot = "/frontend/dist";

// The shipped page with the probe added after the page's own module script.
std::optional<std::string> pageFile(const std::string& resourcePath) {
    if (!resourcePath.starts_with(pageRoot))
        return std::nullopt;
    std::string path = resourcePath.substr(pageRoot.size());
    if (path == "/asking-probe.js")
        return shell::embeddedFile("/tests/window/asking/asking.js");
    auto body = shell::embeddedFile(std::string(pageRoot) + path);
    if (body && path == "/index.html") {
        auto at = body->find("</body>");
        body->insert(at == std::string::npos ? body->size() : at,
                     "<script type=\"module\" src=\"/asking-probe.js\"></script>\n");
    }
    return body;
}

void fail(const std::string& what) {
    std::printf("FAIL %s\n", what.c_str());
    std::fflush(stdout);
    std::_Exit(1);
}

// `work` on the GUI thread, its answer back to the calling worker.
template <class F>
auto onGui(F work) -> decltype(work()) {
    std::promise<decltype(work())> answer;
    auto future = answer.get_future();
    shell::onGuiThread([&] { answer.set_value(work()); });
    if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
        fail("the GUI thread did not answer within 20 s");
    return future.get();
}

// Polls `test` until it holds; fails the test with `what` after 20 s.
template <class F>
void waitFor(const std::string& what, F test) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!test()) {
        if (std::chrono::steady_clock::now() > until)
            fail("timed out waiting for " + what);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The visible top-level window that is (or is not) the question. GUI thread.
GtkWindow* topLevel(bool question) {
    GtkWindow* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* l = windows; l && !found; l = l->next) {
        auto* window = GTK_WINDOW(l->data);
        if (gtk_widget_get_visible(GTK_WIDGET(window)) && GTK_IS_MESSAGE_DIALOG(window) == question)
            found = window;
    }
    g_list_free(windows);
    return found;
}

struct shownQuestion {
    std::string Text, Detail;
    std::vector<std::string> Buttons;  // Discard, Cancel, Save
};

shownQuestion readQuestion();

// Closes the main window as its close button would and waits for the question.
shownQuestion closeAndRead() {
    onGui([] {
        gtk_window_close(topLevel(false));
        return 0;
    });
    return readQuestion();
}

// Waits for the question and reads it.
shownQuestion readQuestion() {
    waitFor("the question", [] { return onGui([] { return topLevel(true) != nullptr; }); });
    return onGui([] {
        auto* dialog = topLevel(true);
        shownQuestion shown;
        gchar* text = nullptr;
        gchar* detail = nullptr;
        g_object_get(dialog, "text", &text, "secondary-text", &detail, nullptr);
        shown.Text = text ? text : "";
        shown.Detail = detail ? detail : "";
        g_free(text);
        g_free(detail);
        for (int response : {GTK_RESPONSE_REJECT, GTK_RESPONSE_CANCEL, GTK_RESPONSE_ACCEPT}) {
            GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), response);
            shown.Buttons.push_back(button ? gtk_button_get_label(GTK_BUTTON(button)) : "");
        }
        return shown;
    });
}

void screenshot(const std::string& name) {
    const char* shots = std::getenv("SHOTS");
    if (!shots)
        return;
    // Only for looking: the question mapped, then a moment for the window manager to draw it.
    waitFor("the question on screen", [] {
        return onGui(
            [] { return topLevel(true) && gtk_widget_get_mapped(GTK_WIDGET(topLevel(true))); });
    });
    std::string command =
        "sleep 0.5; import -window root '" + std::string(shots) + "/" + name + ".png'";
    if (std::system(command.c_str()) != 0)
        std::printf("note: %s failed\n", command.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "save";
    const bool english = mode != "save";
    windowtest::startWatchdog(110, "the asking page did not finish within 110 s");

    testpics::TempDir dir;
    std::string photo = dir.file("rosa.png");
    testpics::writeAsymmetricPNG(photo, 120, 90);
    std::string target = dir.file("rosa.oxs");
    auto dialogs = std::make_shared<testing_dialogs::ScriptedDialogs>();
    dialogs->push(photo);
    if (mode != "saved")
        dialogs->push(std::string());  // the first save dialog is cancelled
    dialogs->push(target);

    App app;
    auto guard = app.closeGuard();
    std::atomic<int> savesEnded = 0;
    std::atomic<bool> windowGone = false;
    bool driven = false;

    auto drive = [&]() -> shell::CallResult {
        driven = true;
        onGui([&] {
            g_signal_connect(topLevel(false), "destroy", G_CALLBACK(+[](GtkWidget*, gpointer gone) {
                                 static_cast<std::atomic<bool>*>(gone)->store(true);
                             }),
                             &windowGone);
            return 0;
        });
        if (mode == "unedited") {
            onGui([] {
                gtk_window_close(topLevel(false));
                return 0;
            });
            waitFor("the window to close at once", [&] { return windowGone.load(); });
            return std::string("null");
        }
        // Ctrl+Q was pressed in the page: the question comes as for the close button.
        shownQuestion shown = mode == "keyq" ? readQuestion() : closeAndRead();
        screenshot("close-question-" + mode);
        const shownQuestion wanted =
            english ? shownQuestion{"Save your edited chart before closing?",
                                    "Edits that are not saved will be lost.",
                                    {"Discard", "Cancel", "Save"}}
                    : shownQuestion{"Salvar o gráfico editado antes de fechar?",
                                    "As edições que não forem salvas serão perdidas.",
                                    {"Descartar", "Cancelar", "Salvar"}};
        expect(shown.Text == wanted.Text && shown.Detail == wanted.Detail,
               "the question reads \"" + shown.Text + "\" / \"" + shown.Detail + "\"");
        expect(shown.Buttons == wanted.Buttons, "its answers are " + shown.Buttons[0] + ", " +
                                                    shown.Buttons[1] + ", " + shown.Buttons[2]);

        if (mode == "term") {
            // SIGTERM while the question is up ends the window at once, the question with it.
            ::kill(::getpid(), SIGTERM);
            return std::string("null");
        }
        if (mode == "saved") {
            // The chart has its file: Save writes it there, without a dialog, then closes.
            onGui([] {
                gtk_dialog_response(GTK_DIALOG(topLevel(true)), GTK_RESPONSE_ACCEPT);
                return 0;
            });
            waitFor("the window to close once saved", [&] { return windowGone.load(); });
            return std::string("null");
        }
        if (mode == "discard" || mode == "keyq") {
            bool closed = onGui([&] {
                gtk_dialog_response(GTK_DIALOG(topLevel(true)), GTK_RESPONSE_REJECT);
                return windowGone.load();
            });
            expect(closed, "Discard closes the window");
            return std::string("null");
        }

        // Cancel, Escape (the dialog's close key) and the dialog's own close button keep it.
        struct keeping {
            const char* name;
            void (*answer)(GtkDialog*);
        };
        const keeping keeps[] = {
            {"Cancel", [](GtkDialog* d) { gtk_dialog_response(d, GTK_RESPONSE_CANCEL); }},
            {"Escape", [](GtkDialog* d) { g_signal_emit_by_name(d, "close"); }},
            {"closing the question",
             [](GtkDialog* d) { gtk_dialog_response(d, GTK_RESPONSE_DELETE_EVENT); }},
        };
        for (std::size_t i = 0; i < std::size(keeps); ++i) {
            if (i > 0)
                closeAndRead();
            onGui([&] {
                keeps[i].answer(GTK_DIALOG(topLevel(true)));
                return 0;
            });
            // Escape closes the question through a queued event: wait for it to go.
            waitFor("the question to go", [] { return onGui([] { return !topLevel(true); }); });
            bool kept = onGui([&] { return !windowGone && topLevel(false) != nullptr; });
            expect(kept, std::string(keeps[i].name) + " keeps the window");
        }

        // Save: the page saves the chart file through its dialog; cancelled, the window stays.
        for (int round = 1; round <= 2; ++round) {
            closeAndRead();
            onGui([] {
                gtk_dialog_response(GTK_DIALOG(topLevel(true)), GTK_RESPONSE_ACCEPT);
                return 0;
            });
            if (round == 1) {
                waitFor("the cancelled save to end", [&] { return savesEnded == 1; });
                expect(!windowGone, "a cancelled save keeps the window");
            }
        }
        return std::string("null");
    };

    shell::BoundObject probe{
        "Probe",
        {shell::bindMethod<>("Fixtures",
                             [&]() -> shell::CallResult {
                                 return nlohmann::json{{"lang", english ? "en" : "pt"},
                                                       {"undo", mode == "unedited"},
                                                       {"keyq", mode == "keyq"},
                                                       {"saveFirst", mode == "saved"}}
                                     .dump();
                             }),
         shell::bindMethod<>(
             "Asks", [&]() -> shell::CallResult { return guard->question() ? "true" : "false"; }),
         shell::bindMethod<>("SaveEnded",
                             [&]() -> shell::CallResult {
                                 ++savesEnded;
                                 return std::string("null");
                             }),
         shell::bindMethod<>("Drive", drive),
         shell::bindMethod<std::string>("Fail", [&](std::string why) -> shell::CallResult {
             fail("the page: " + why);
             return std::string("null");
         })}};

    shell::Settings settings;
    settings.Title = "tramelia";
    settings.FollowPageTitle = true;
    settings.Width = 1280;
    settings.Height = 800;
    settings.Pages = {std::string(pageRoot), imageRequest, pageFile};
    settings.OnStartup = [&](shell::WindowContext context) { app.startup(std::move(context)); };
    settings.Bind = {app.binding(), probe};
    settings.Closing = guard;
    shell::Outside outside;
    outside.Dialogs = dialogs;

    auto ran = shell::runWindow(settings, outside);
    expect(bool(ran), "the window ran");
    expect(driven, "the page made its edit and handed over (" + mode + ")");
    std::size_t saves = 0;
    for (const auto& asked : dialogs->log())
        saves += asked.save;
    if (mode == "save") {
        expect(saves == 2, "Save asked for the chart file twice, got " + std::to_string(saves));
        std::ifstream in(target);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        expect(text.find("<stitch ") != std::string::npos,
               "the window closed once the chart file was saved");
    } else if (mode == "saved") {
        // Asked once, by the first save; the question's Save wrote the second edit unasked.
        expect(saves == 1, "only the first save asked where, got " + std::to_string(saves));
        auto chart = backend::ReadOXS(target);
        const std::size_t size = chart ? chart->Cells.size() : 0;
        std::size_t bare = 0;
        for (std::size_t i = 0; i < size; ++i)
            bare += chart->Cells[i] == backend::noStitch;
        expect(bare == 2, "the chart file holds both erased stitches, got " + std::to_string(bare));
    } else {
        expect(saves == 0, "nothing was saved");
        expect(!fs::exists(target), "no chart file was written");
    }
    std::printf("%s\n", failures ? "FAILED" : "PASSED");
    std::fflush(stdout);
    std::_Exit(failures ? 1 : 0);
}
