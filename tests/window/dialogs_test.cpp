// The native file dialogs in the real window: the page asks through window.tramelia, this program
// finds each GtkFileChooserDialog on screen, checks its options and answers it as a stitcher would.

#include <gtk/gtk.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "app/app.hpp"
#include "app/image_request.hpp"
#include "backend/pictures.hpp"
#include "shell/window.hpp"
#include "window/checks.hpp"
#include "window/probe.hpp"

namespace {

using nlohmann::json;

using windowtest::expect;
using windowtest::failures;

// A copy of one chooser filter, holding strings of its own so it can be compared after the GTK
// objects it was read from are released.
struct filterSeen {
    std::string name;
    std::vector<std::string> patterns;
};

// GTK has no getter for a filter's patterns, so each filter is serialised to a GVariant, a name
// plus an array of (kind, text) pairs, and read back from there. Filters keep the chooser's order,
// and a chooser without filters gives an empty vector.
std::vector<filterSeen> filtersOf(GtkFileChooser* chooser) {
    std::vector<filterSeen> out;
    GSList* filters = gtk_file_chooser_list_filters(chooser);
    for (GSList* l = filters; l; l = l->next) {
        GVariant* v = gtk_file_filter_to_gvariant(GTK_FILE_FILTER(l->data));
        const char* name = nullptr;
        GVariantIter* iter = nullptr;
        // The "&s" format borrows the string from `v` instead of copying it, so the name has to be
        // copied into `f` before `v` is released below. The iterator, in contrast, is allocated
        // here and must be freed.
        g_variant_get(v, "(&sa(us))", &name, &iter);
        filterSeen f{name ? name : "", {}};
        guint32 kind = 0;
        const char* pattern = nullptr;
        while (g_variant_iter_loop(iter, "(u&s)", &kind, &pattern)) {
            // Kind 0 marks a glob pattern; other kinds, such as MIME types, are left out of the
            // result.
            if (kind == 0)
                f.patterns.emplace_back(pattern);
        }
        g_variant_iter_free(iter);
        g_variant_unref(v);
        out.push_back(std::move(f));
    }
    // Only the list nodes belong to the caller; the filters themselves stay with the chooser.
    g_slist_free(filters);
    return out;
}

// State kept between ticks of answerDialogs. It lives in main's frame, which outlasts the loop
// that runs the timer.
struct script {
    // Dialogs answered so far, which also selects the next answer: 0 cancels the open dialog, 1
    // accepts a save, 2 cancels a save. A full run ends at 3.
    int step = 0;
    // Where the accepted save goes; main creates it before the window starts, so the chooser can
    // switch to it.
    std::string folder;
    bool windowManager = false;  // a window manager runs, so the window can be maximised
    // The save dialog being accepted, and when to press its button (again): the chooser settles
    // its folder and checks the name in the background, and drops a press that comes too early.
    GtkWidget* accepting = nullptr;
    // In microseconds of g_get_monotonic_time, so a change of the system clock does not disturb
    // the retries.
    gint64 acceptAt = 0;
};

// GUI thread: answers the next visible file chooser, one step at a time.
gboolean answerDialogs(gpointer data) {
    // Each tick first looks over the top-level windows, then presses the button of a save still
    // being accepted, and last checks and answers at most one new dialog. It must return quickly
    // and never wait, because the dialogs need this same loop to make progress.
    auto* s = static_cast<script*>(data);
    GList* windows = gtk_window_list_toplevels();
    GtkWindow* mainWindow = nullptr;
    GtkWidget* dialog = nullptr;
    for (GList* l = windows; l; l = l->next) {
        auto* w = GTK_WIDGET(l->data);
        if (!gtk_widget_get_visible(w))
            continue;
        if (GTK_IS_FILE_CHOOSER_DIALOG(w)) {
            // An accepted save dialog stays up while it checks the name in the background.
            if (g_object_get_data(G_OBJECT(w), "answered"))
                continue;
            dialog = w;
        } else if (g_strcmp0(gtk_window_get_title(GTK_WINDOW(w)), "tramelia") == 0) {
            mainWindow = GTK_WINDOW(w);
        }
    }
    // The stored pointer may belong to a dialog already destroyed, so it is only compared with the
    // live windows and is not dereferenced until one of them matches. `accepting` is cleared on
    // the first tick that finds the dialog gone or hidden.
    if (s->accepting) {
        bool up = false;
        for (GList* l = windows; l; l = l->next) {
            up = up || (l->data == s->accepting && gtk_widget_get_visible(GTK_WIDGET(l->data)));
        }
        if (up && g_get_monotonic_time() >= s->acceptAt) {
            gtk_dialog_response(GTK_DIALOG(s->accepting), GTK_RESPONSE_ACCEPT);
            // If this press was dropped, the next one comes two seconds later, leaving the chooser
            // time to finish its check in between.
            s->acceptAt = g_get_monotonic_time() + 2 * G_USEC_PER_SEC;
        }
        if (!up)
            s->accepting = nullptr;
    }
    g_list_free(windows);
    if (!dialog)
        return G_SOURCE_CONTINUE;

    // Marked before it is answered: the accepted dialog is still visible on later ticks and would
    // otherwise be counted as the next step.
    g_object_set_data(G_OBJECT(dialog), "answered", GINT_TO_POINTER(1));
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    std::string title = gtk_window_get_title(GTK_WINDOW(dialog));
    bool save = gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SAVE;
    auto filters = filtersOf(chooser);
    std::string step = "dialog " + std::to_string(s->step + 1) + ": ";
    expect(gtk_window_get_modal(GTK_WINDOW(dialog)), step + "modal");
    expect(mainWindow && gtk_window_get_transient_for(GTK_WINDOW(dialog)) == mainWindow,
           step + "belongs to the window");
    expect(!gtk_file_chooser_get_show_hidden(chooser), step + "hidden files not shown");
    expect(!gtk_file_chooser_get_select_multiple(chooser), step + "one file");

    // Checked once, with the first dialog, when the main window is certain to be up. Should it not
    // be found, the "belongs to the window" check above has already failed.
    if (s->step == 0 && mainWindow) {
        int width = 0, height = 0;
        gtk_window_get_default_size(mainWindow, &width, &height);
        expect(width == 1280 && height == 800, "window: default size 1280x800");
        expect(gtk_window_get_resizable(mainWindow) && gtk_window_get_decorated(mainWindow),
               "window: resizable, with the desktop's frame");
        if (s->windowManager) {
            expect(gtk_window_is_maximized(mainWindow), "window: maximised");
        }
        GtkWidget* view = gtk_bin_get_child(GTK_BIN(mainWindow));
        expect(view && !gtk_drag_dest_get_target_list(view), "window: the view takes no drops");
    }
    if (s->step == 0) {
        expect(!save && title == "Selecione uma imagem",
               step + "open dialog titled (" + title + ")");
        expect(filters.size() == 1 && filters[0].name == "Imagens (*.png;*.jpg;*.jpeg)" &&
                   filters[0].patterns == std::vector<std::string>{"*.png", "*.jpg", "*.jpeg"},
               step + "one filter with three patterns");
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    } else {
        // Read before the script types its own name below, so this is the default the program
        // proposed. The returned string is the caller's to free.
        char* current = gtk_file_chooser_get_current_name(chooser);
        expect(save && title == "Salvar Gráfico de Ponto Cruz",
               step + "save dialog titled (" + title + ")");
        expect(current && std::string(current) == "ponto_cruz.jpg",
               step + "default name ponto_cruz.jpg");
        g_free(current);
        expect(gtk_file_chooser_get_do_overwrite_confirmation(chooser),
               step + "confirms overwriting");
        expect(filters.size() == 1 && filters[0].name == "Imagens JPG" &&
                   filters[0].patterns == std::vector<std::string>{"*.jpg"},
               step + "one filter *.jpg");
        if (s->step == 1) {
            gtk_file_chooser_set_current_folder(chooser, s->folder.c_str());
            // The space in the name is deliberate work for the checks in main: the file must
            // appear under exactly this name, and the recent-files list would hold it
            // percent-encoded.
            gtk_file_chooser_set_current_name(chooser, "my chart.jpg");
            s->accepting = dialog;
            // Only schedules the first press, half a second from now; a later tick makes it
            // through `accepting`.
            s->acceptAt = g_get_monotonic_time() + G_USEC_PER_SEC / 2;
        } else {
            // Any dialog beyond the third is cancelled here too, and then fails the count in main.
            gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        }
    }
    ++s->step;
    return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
    windowtest::startWatchdog(90, "the dialogs page did not report within 90 s");

    testpics::TempDir dir;
    std::string photo = dir.file("photo.png");
    testpics::writeAsymmetricPNG(photo, 20, 10);
    std::filesystem::create_directory(dir.file("out"));

    App app;
    std::string report;
    script answers{0, dir.file("out"), argc > 1 && std::string(argv[1]) == "--window-manager"};
    shell::BoundObject probe{"Probe",
                             {windowtest::fixturesAnswer(json{{"photo", photo}}.dump()),
                              windowtest::reportInto(report)}};
    shell::Settings settings;
    settings.Title = "tramelia";
    settings.Width = 1280;
    settings.Height = 800;
    settings.StartState = shell::WindowState::Maximised;
    settings.Pages = {"/tests/window/dialogs", imageRequest};
    settings.OnStartup = [&](shell::WindowContext context) { app.startup(std::move(context)); };
    settings.Bind = {app.binding(), probe};

    // The timer only fires once the window's loop runs.
    gtk_init_check(nullptr, nullptr);
    // The timer hangs on the default main context, so answerDialogs runs on the GUI thread,
    // between the window's own events, and may call GTK directly.
    g_timeout_add(100, answerDialogs, &answers);
    auto ran = shell::runWindow(settings, {});
    expect(bool(ran), "the window ran");

    // Parsing without exceptions: an empty or broken report gives a discarded value, which is not
    // an array, so the check fails with the text shown instead of ending the program.
    auto results = json::parse(report, nullptr, false);
    expect(results.is_array() && results.size() == 3,
           "the page reported three outcomes: " + report);
    if (results.is_array() && results.size() == 3) {
        // The outcomes follow the order of the script's steps: open cancelled, save accepted, save
        // cancelled.
        expect(results[0] == json{{"value", ""}}, "cancelled open dialog gives an empty path");
        expect(results[1] == json{{"value", nullptr}}, "saving resolves with null");
        expect(results[2] == json{{"value", nullptr}}, "cancelled save resolves with null");
    }
    std::string saved = dir.file("out/my chart.jpg");
    bool written = std::filesystem::exists(saved);
    expect(written, "the chart was written where the dialog said");
    if (written) {
        auto picture = testpics::readJPEG(saved);
        // Works out to 73x36. Cells repeat every 7 pixels, so another cell size would change both
        // numbers.
        expect(picture.Width == 10 * 7 + 2 + 1 && picture.Height == 5 * 7 + 1,
               "with cell size 6 (" + std::to_string(picture.Width) + "x" +
                   std::to_string(picture.Height) + ")");
    }
    // The folder started empty, so exactly one entry means the accepted save left its file and
    // nothing else.
    expect(std::distance(std::filesystem::directory_iterator(dir.file("out")),
                         std::filesystem::directory_iterator{}) == 1,
           "the cancelled save wrote nothing");
    expect(answers.step == 3, "three dialogs were shown");
    const char* data = g_getenv("XDG_DATA_HOME");
    std::string recent = std::string(data ? data : g_get_user_data_dir()) + "/recently-used.xbel";
    std::string recentText;
    // With no recent-files list at all the text stays empty and the check below passes, as nothing
    // was recorded.
    if (std::filesystem::exists(recent)) {
        auto bytes = testpics::readFile(recent);
        recentText.assign(bytes.begin(), bytes.end());
    }
    expect(recentText.find("my%20chart.jpg") == std::string::npos &&
               recentText.find("my chart.jpg") == std::string::npos,
           "the saved chart is not added to the desktop's recent files");
    std::printf("%s\n", failures ? "FAILED" : "PASSED");
    // _Exit does not flush stdio, so without this the last lines could be lost when the output
    // goes to a pipe.
    std::fflush(stdout);
    std::_Exit(failures ? 1 : 0);
}
