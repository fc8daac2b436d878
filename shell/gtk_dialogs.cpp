/*
 * Lets a worker thread ask for a file through a native GTK dialog and wait for the answer. The
 * worker puts its question and a promise into a heap request, posts that to the GUI thread and
 * blocks on the future. The GUI thread shows the dialog and returns to its loop; the response
 * handler later fulfils the promise, which wakes the worker.
 */
#include "shell/gtk_dialogs.hpp"

#include <future>
#include <string_view>

#include "shell/gobject_ptr.hpp"

namespace shell {

namespace {

// Owned by one function at a time: ask creates it, and either showDialog (no window) or onResponse
// frees it after setting the answer once. Its share of the parent keeps that alive meanwhile.
struct dialogRequest {
    std::shared_ptr<dialogParent> parent;
    DialogOptions options;
    bool save = false;
    std::promise<DialogResult> answer;
};

void addFilter(GtkFileChooser* chooser, const DialogFilter& filter) {
    GtkFileFilter* f = gtk_file_filter_new();
    gtk_file_filter_set_name(f, filter.DisplayName.c_str());
    std::string_view patterns = filter.Pattern;
    while (!patterns.empty()) {
        // For "*.png;*.jpg" the first pass finds 5, adds "*.png" and leaves "*.jpg"; the second
        // finds no semicolon, adds the rest and ends the loop. Empty pieces, as in "a;;b", are
        // skipped.
        auto semi = patterns.find(';');
        std::string one(patterns.substr(0, semi));
        if (!one.empty())
            gtk_file_filter_add_pattern(f, one.c_str());
        patterns = semi == std::string_view::npos ? std::string_view{} : patterns.substr(semi + 1);
    }
    gtk_file_chooser_add_filter(chooser, f);  // the chooser takes the floating reference
}

void onResponse(GtkNativeDialog* dialog, gint response, gpointer data) {
    // Takes the request back from the signal's raw pointer, so both returns free it.
    std::unique_ptr<dialogRequest> request(static_cast<dialogRequest*>(data));
    std::string path;
    if (response == GTK_RESPONSE_ACCEPT) {
        CharsPtr name(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
        if (!name) {
            request->answer.set_value(std::unexpected(std::string("the chosen file is not local")));
            g_object_unref(dialog);
            return;
        }
        path = name.get();
    }
    // Any response but accept leaves the path empty, which callers read as a cancel, not an error.
    request->answer.set_value(path);
    g_object_unref(dialog);
}

// GUI thread: builds and shows the dialog; the answer arrives in onResponse.
gboolean showDialog(gpointer data) {
    auto* request = static_cast<dialogRequest*>(data);
    // Read here rather than in ask, since the window may close while the request waits in the
    // queue.
    GtkWindow* window = request->parent->window;
    if (!window) {
        request->answer.set_value(std::unexpected(std::string("the window is closed")));
        delete request;
        return G_SOURCE_REMOVE;
    }
    const DialogOptions& o = request->options;
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        o.Title.c_str(), window,
        request->save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
        request->save ? "_Save" : "_Open", "_Cancel");
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    gtk_file_chooser_set_select_multiple(chooser, FALSE);
    gtk_file_chooser_set_show_hidden(chooser, o.ShowHiddenFiles);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    for (const auto& filter : o.Filters)
        addFilter(chooser, filter);
    if (!o.DefaultDirectory.empty()) {
        gtk_file_chooser_set_current_folder(chooser, o.DefaultDirectory.c_str());
    }
    if (request->save) {
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        if (!o.DefaultFilename.empty()) {
            gtk_file_chooser_set_current_name(chooser, o.DefaultFilename.c_str());
        }
    }
    // From here the request belongs to onResponse; showDialog must not free it.
    g_signal_connect(dialog, "response", G_CALLBACK(onResponse), request);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
    return G_SOURCE_REMOVE;
}

class gtkDialogs final : public FileDialogs {
  public:
    explicit gtkDialogs(std::shared_ptr<dialogParent> parent) : parent(std::move(parent)) {}

    DialogResult openFile(const DialogOptions& options) override { return ask(options, false); }
    DialogResult saveFile(const DialogOptions& options) override { return ask(options, true); }

  private:
    DialogResult ask(const DialogOptions& options, bool save) {
        if (g_main_context_is_owner(g_main_context_default())) {
            // Waiting here would stop the very loop that has to show the dialog.
            return std::unexpected(std::string("a file dialog was asked for on the GUI thread"));
        }
        auto* request = new dialogRequest{parent, options, save, {}};
        // The future must be taken before the hand-over, because the GUI thread may answer and
        // delete the request before the invoke returns.
        auto answer = request->answer.get_future();
        g_main_context_invoke(nullptr, showDialog, request);
        return answer.get();
    }

    std::shared_ptr<dialogParent> parent;
};

}  // namespace

WindowContext makeGtkDialogs(std::shared_ptr<dialogParent> parent) {
    return std::make_shared<gtkDialogs>(std::move(parent));
}

}  // namespace shell
