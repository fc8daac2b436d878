/*
 * Puts the guard's question between a request to close the window and its closing. onDelete lets
 * the window go when the guard has no question; otherwise it keeps the window and shows one
 * dialog, whose answer onAnswer turns into closing, saving or staying. The handlers share one
 * `closing` through counted boxes, and onDestroy clears its pointers so that a later handler finds
 * null, not a dead widget.
 */
#include "close_dialog.hpp"

#include <string>

#include "gobject_ptr.hpp"
#include "shell/window.hpp"

namespace shell {

namespace {

// Shared by the window's handlers and the dialog's, whichever goes last. GUI thread only.
struct closing {
    // Borrowed pointers: GTK owns the widgets, and each is set to null when its widget goes.
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    std::shared_ptr<CloseGuard> guard;
    GtkWidget* dialog = nullptr;  // the question on screen, if any
};
using closingPtr = std::shared_ptr<closing>;
using closingBox = CallbackData<closingPtr>;

// Only starts the save: the script's result is not read, and the window stays open. The event name
// is pasted between single quotes, so it must contain none.
void askPageToSave(WebKitWebView* view) {
    std::string script = std::string("window.dispatchEvent(new Event('") + closeSaveEvent + "'))";
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
}

void onAnswer(GtkDialog* dialog, gint answer, gpointer data) {
    closingPtr state = closingBox::of(data);  // a copy: destroying the dialog frees `data`
    // Cleared so that the next close request builds a new dialog instead of presenting a destroyed
    // one.
    state->dialog = nullptr;
    gtk_widget_destroy(GTK_WIDGET(dialog));
    if (!state->window)
        return;
    if (answer == GTK_RESPONSE_REJECT) {
        // Destroying the window emits no delete-event, so the question is not asked a second time.
        gtk_widget_destroy(GTK_WIDGET(state->window));
    } else if (answer == GTK_RESPONSE_ACCEPT && state->view) {
        askPageToSave(state->view);
    }
    // Cancel, Escape or the dialog closed: the window stays.
}

GtkWidget* makeDialog(GtkWindow* parent, const CloseQuestion& question) {
    // The text goes in as an argument, not as the format, so a percent sign in it stays literal.
    GtkWidget* dialog = gtk_message_dialog_new(
        parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", question.Text.c_str());
    if (!question.Detail.empty()) {
        gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s",
                                                 question.Detail.c_str());
    }
    // The labels are the page's own words, taken as they are (no mnemonic underscores).
    auto add = [&](const std::string& label, gint answer) {
        GtkWidget* button = gtk_dialog_add_button(GTK_DIALOG(dialog), label.c_str(), answer);
        gtk_button_set_use_underline(GTK_BUTTON(button), FALSE);
    };
    // onAnswer relies on these codes: REJECT closes without saving, ACCEPT saves, and any other
    // answer leaves the window open.
    add(question.Discard, GTK_RESPONSE_REJECT);
    add(question.Cancel, GTK_RESPONSE_CANCEL);
    add(question.Save, GTK_RESPONSE_ACCEPT);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    return dialog;
}

gboolean onDelete(GtkWidget*, GdkEvent*, gpointer data) {
    const closingPtr& state = closingBox::of(data);
    auto question = state->guard->question();
    if (!question)
        return FALSE;  // nothing unsaved: the window closes
    // A second close request while the question is up brings that dialog forward, so there are
    // never two.
    if (state->dialog) {
        gtk_window_present(GTK_WINDOW(state->dialog));
        return TRUE;
    }
    state->dialog = makeDialog(state->window, *question);
    g_signal_connect_data(state->dialog, "response", G_CALLBACK(onAnswer), closingBox::give(state),
                          closingBox::closureDestroy, GConnectFlags(0));
    gtk_widget_show_all(state->dialog);
    return TRUE;
}

void onDestroy(GtkWidget*, gpointer data) {
    const closingPtr& state = closingBox::of(data);
    // The guard is shared and may outlive the window, so its callback is taken away here.
    state->guard->attach(nullptr);
    state->window = nullptr;
    state->view = nullptr;
    state->dialog = nullptr;  // destroyed with its parent
}

}  // namespace

void guardClosing(GtkWindow* window, WebKitWebView* view, std::shared_ptr<CloseGuard> guard) {
    auto state = std::make_shared<closing>();
    state->window = window;
    state->view = view;
    state->guard = std::move(guard);
    // The callback captures nothing: `state` owns the guard, so capturing `state` would make a
    // cycle that is never freed.
    state->guard->attach([] { quitWindow(); });
    g_signal_connect_data(window, "delete-event", G_CALLBACK(onDelete), closingBox::give(state),
                          closingBox::closureDestroy, GConnectFlags(0));
    g_signal_connect_data(window, "destroy", G_CALLBACK(onDestroy), closingBox::give(state),
                          closingBox::closureDestroy, GConnectFlags(0));
    // Once its web process has ended, the page can no longer handle the save event, so the guard
    // is handed an empty question.
    g_signal_connect_data(
        view, "web-process-terminated",
        G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
            closingBox::of(data)->guard->ask(std::nullopt);
        }),
        closingBox::give(state), closingBox::closureDestroy, GConnectFlags(0));
}

}  // namespace shell
