// The real file dialogs in the page's language: the page switches between Portuguese and English
// and asks for the photo's, the chart file's and the Save As dialogs; this program reads every
// word on each dialog in GTK (title, filter, buttons, the places beside the files) and cancels
// it. The environment asks for German and a plain C locale, so only the page's word counts.

#include <gtk/gtk.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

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

void collectWords(GtkWidget* widget, std::set<std::string>& words) {
    if (GTK_IS_LABEL(widget))
        words.insert(gtk_label_get_label(GTK_LABEL(widget)));
    if (GTK_IS_BUTTON(widget) && gtk_button_get_label(GTK_BUTTON(widget)))
        words.insert(gtk_button_get_label(GTK_BUTTON(widget)));
    if (GTK_IS_CONTAINER(widget)) {
        gtk_container_forall(
            GTK_CONTAINER(widget),
            +[](GtkWidget* child, gpointer data) {
                collectWords(child, *static_cast<std::set<std::string>*>(data));
            },
            &words);
    }
}

std::string filterName(GtkFileChooser* chooser) {
    GtkFileFilter* filter = gtk_file_chooser_get_filter(chooser);
    const char* name = filter ? gtk_file_filter_get_name(filter) : nullptr;
    return name ? name : "";
}

struct expected {
    std::string title, filter;
    std::vector<std::string> words;  // the buttons and places, in the toolkit's own words
};

// In the page's order: for each language, the photo, the chart file, Save As.
const std::vector<expected> dialogs = {
    {"Selecione uma imagem",
     "Imagens (*.png;*.jpg;*.jpeg)",
     {"A_brir", "_Cancelar", "Outros locais"}},
    {"Abrir Gráfico", "Gráficos OXS (*.oxs)", {"A_brir", "_Cancelar", "Outros locais"}},
    {"Salvar Gráfico Como…",
     "Gráficos OXS (*.oxs)",
     {"_Salvar", "_Cancelar", "Outros locais", "_Nome:"}},
    {"Selecione uma imagem",
     "Imagens (*.png;*.jpg;*.jpeg)",
     {"_Open", "_Cancel", "Other Locations"}},
    {"Open Chart", "OXS charts (*.oxs)", {"_Open", "_Cancel", "Other Locations"}},
    {"Save Chart As…", "OXS charts (*.oxs)", {"_Save", "_Cancel", "Other Locations", "_Name:"}},
};

struct script {
    std::size_t step = 0;
    GtkWidget* reading = nullptr;
    gint64 since = 0;
};

// GUI thread: reads the visible file chooser until every word it should hold is there (the
// places fill in as the dialog settles) or 5 s have passed, then checks and cancels it.
gboolean answerDialogs(gpointer data) {
    auto* s = static_cast<script*>(data);
    GtkWidget* dialog = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* l = windows; l; l = l->next) {
        auto* w = GTK_WIDGET(l->data);
        if (GTK_IS_FILE_CHOOSER_DIALOG(w) && gtk_widget_get_visible(w) &&
            !g_object_get_data(G_OBJECT(w), "answered"))
            dialog = w;
    }
    g_list_free(windows);
    if (!dialog)
        return G_SOURCE_CONTINUE;
    if (dialog != s->reading) {
        s->reading = dialog;
        s->since = g_get_monotonic_time();
    }
    const std::string step = "dialog " + std::to_string(s->step + 1) + ": ";
    if (s->step >= dialogs.size()) {
        expect(false, step + "more dialogs than asked for");
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        return G_SOURCE_CONTINUE;
    }
    const expected& want = dialogs[s->step];
    std::set<std::string> words;
    collectWords(dialog, words);
    std::vector<std::string> missing;
    for (const auto& word : want.words) {
        if (!words.contains(word))
            missing.push_back(word);
    }
    if (!missing.empty() && g_get_monotonic_time() - s->since < 5 * G_USEC_PER_SEC)
        return G_SOURCE_CONTINUE;

    const std::string title = gtk_window_get_title(GTK_WINDOW(dialog));
    expect(title == want.title, step + "titled " + want.title + " (" + title + ")");
    const std::string filter = filterName(GTK_FILE_CHOOSER(dialog));
    expect(filter == want.filter, step + "filter " + want.filter + " (" + filter + ")");
    std::string absent;
    for (const auto& word : missing)
        absent += " " + word;
    expect(missing.empty(), step + "the toolkit's words in the page's language, missing:" +
                                (absent.empty() ? " none" : absent));
    g_object_set_data(G_OBJECT(dialog), "answered", GINT_TO_POINTER(1));
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    ++s->step;
    return G_SOURCE_CONTINUE;
}

}  // namespace

int main() {
    windowtest::startWatchdog(90, "the language page did not report within 90 s");

    testpics::TempDir dir;
    std::string photo = dir.file("photo.png");
    testpics::writeAsymmetricPNG(photo, 20, 10);

    App app;
    std::string report;
    shell::BoundObject probe{"Probe",
                             {windowtest::fixturesAnswer(json{{"photo", photo}}.dump()),
                              windowtest::reportInto(report)}};
    shell::Settings settings;
    settings.Title = "tramelia";
    settings.Width = 1280;
    settings.Height = 800;
    settings.Pages = {"/tests/window/language", imageRequest};
    settings.OnStartup = [&](shell::WindowContext context) { app.startup(std::move(context)); };
    settings.Bind = {app.binding(), probe};

    script answers;
    // The timer fires once the window's loop runs; the window sets the locale up itself.
    g_timeout_add(100, answerDialogs, &answers);
    auto ran = shell::runWindow(settings, {});
    expect(bool(ran), "the window ran");

    auto results = json::parse(report, nullptr, false);
    const json cancelled[] = {json{{"value", ""}}, json{{"value", nullptr}}, json{{"value", ""}}};
    expect(results.is_array() && results.size() == dialogs.size(),
           "the page reported every dialog: " + report);
    for (std::size_t i = 0; results.is_array() && i < results.size() && i < dialogs.size(); ++i)
        expect(results[i] == cancelled[i % 3], "dialog " + std::to_string(i + 1) + " cancelled");
    expect(answers.step == dialogs.size(), "every dialog was shown");
    std::printf("%s\n", failures ? "FAILED" : "PASSED");
    std::fflush(stdout);
    std::_Exit(failures ? 1 : 0);
}
