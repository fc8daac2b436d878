/*
 * Turns GTK's asynchronous file chooser into a blocking call for worker threads. ask() packs a
 * copy of the options and a promise into a dialogRequest, sends it to the GUI thread and waits on
 * the future. showDialog builds the chooser and moves the request into the data of its "response"
 * handler, and onResponse fulfils the promise and drops the dialog.
 */
#include "gtk_dialogs.hpp"

#include <future>
#include <string_view>

#include "gobject_ptr.hpp"
#include "shell/gui_thread.hpp"

namespace shell {

namespace {

// Owned by one holder at a time on its way from worker to dialog. The holder must set `answer`
// exactly once: a second set_value throws, and destroying the request unanswered makes the
// worker's get() throw.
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
    // Splits at each ';' and skips empty pieces: "*.png;;*.jpg" adds "*.png" and "*.jpg".
    while (!patterns.empty()) {
        auto semi = patterns.find(';');
        std::string one(patterns.substr(0, semi));
        if (!one.empty())
            gtk_file_filter_add_pattern(f, one.c_str());
        patterns = semi == std::string_view::npos ? std::string_view{} : patterns.substr(semi + 1);
    }
    gtk_file_chooser_add_filter(chooser, f);  // the chooser takes the floating reference
}

using requestBox = CallbackData<std::unique_ptr<dialogRequest>>;

// GUI thread. The dialog is released here, and with it the request (the handler's data).
void onResponse(GtkNativeDialog* dialog, gint response, gpointer data) {
    dialogRequest& request = *requestBox::of(data);
    // Takes over the reference showDialog left unowned, so each return below releases it.
    // `request` belongs to the dialog's handler and must not be used after that.
    ObjectPtr<GtkNativeDialog> owned(dialog);
    if (response != GTK_RESPONSE_ACCEPT) {
        // Cancelling is not an error: the worker gets a success holding an empty path.
        request.answer.set_value(std::string());
        return;
    }
    CharsPtr name(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
    if (!name) {
        request.answer.set_value(backend::fail("the chosen file is not local"));
        return;
    }
    request.answer.set_value(std::string(name.get()));
}

// GUI thread: builds and shows the dialog; the answer arrives in onResponse.
void showDialog(std::unique_ptr<dialogRequest> request) {
    // Read here, not when the worker asked, because the window may have closed while the request
    // was queued.
    GtkWindow* window = request->parent->window;
    if (!window) {
        request->answer.set_value(
            backend::fail("the window is closed", backend::ErrorCode::Cancelled));
        return;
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
        // GTK then asks before it accepts the name of an existing file.
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        if (!o.DefaultFilename.empty()) {
            gtk_file_chooser_set_current_name(chooser, o.DefaultFilename.c_str());
        }
    }
    // Connected before the dialog is shown, so no response can be missed. From here the handler
    // owns the request and `request` is empty.
    g_signal_connect_data(dialog, "response", G_CALLBACK(onResponse),
                          requestBox::give(std::move(request)), requestBox::closureDestroy,
                          GConnectFlags(0));
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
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
            return backend::fail("a file dialog was asked for on the GUI thread");
        }
        auto request = std::make_unique<dialogRequest>(parent, options, save);
        // Taken before the request is moved away, as the pointer is null afterwards.
        auto answer = request->answer.get_future();
        onGuiThread([request = std::move(request)]() mutable { showDialog(std::move(request)); });
        return answer.get();
    }

    std::shared_ptr<dialogParent> parent;
};

}  // namespace

WindowContext makeGtkDialogs(std::shared_ptr<dialogParent> parent) {
    return std::make_shared<gtkDialogs>(std::move(parent));
}

}  // namespace shell
