/*
 * Opens one GTK window around a WebKit view, runs the loop until it is closed or quit, and serves
 * the page inside it. A single session ties the parts together: the scheme handler answers page
 * requests from it, the script message handler runs bound calls on it, and the destroy handler
 * marks it dead. Slow work goes to detached threads, which hold the session and come back through
 * onGuiThread, where `alive` is checked before an answer is given. runWindow must fill the session
 * and set `started` before the page is loaded, since calls wait on that future.
 */
#include "shell/window.hpp"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <glib-unix.h>
#include <cstdio>
#include <future>
#include <memory>
#include <thread>

#include "shell/bridge_protocol.hpp"
#include "shell/gobject_ptr.hpp"
#include "shell/gtk_dialogs.hpp"
#include "shell/page_service.hpp"

namespace shell {

namespace {

// Must equal the detail after "::" in the signal name connected in runWindow, or no message
// reaches onScriptMessage.
constexpr const char* handlerName = "tramelia";
constexpr const char* globalName = "tramelia";

// What one window run shares between the GUI thread and its workers. Workers hold it by
// shared_ptr, so it outlives the window; the GTK members are touched on the GUI thread only and
// are cleared when the window goes.
struct session {
    // Written before the loop starts, read-only afterwards: any thread.
    std::vector<BoundObject> objects;
    PageFiles pages;
    std::string token;
    // Becomes ready when the start-up hook has returned; each bound call waits on it before it
    // runs.
    std::shared_future<void> started;
    std::function<void(const std::string&)> openAddressHook;

    // GUI thread only.
    bool alive = true;
    WebKitWebView* view = nullptr;
    std::shared_ptr<dialogParent> parent;
};
using SessionPtr = std::shared_ptr<session>;

// Runs `work` once on the GUI thread (from any thread).
void onGuiThread(std::function<void()> work) {
    // The closure moves to the heap because it may run after this function returns. While the loop
    // owns the default context, a call from a worker is queued for it and a call from the GUI
    // thread runs at once; the last callback frees the closure in both cases.
    auto* task = new std::function<void()>(std::move(work));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        task, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

bool isOurAddress(std::string_view address) {
    std::string_view origin = pageOrigin;
    return address.starts_with(origin) &&
           (address.size() == origin.size() || address[origin.size()] == '/' ||
            address[origin.size()] == '?' || address[origin.size()] == '#');
}

const char* reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

// GUI thread only.
void finishRequest(WebKitURISchemeRequest* request, Response response) {
    // The body is handed over without a copy: the bytes point into this heap string, and their
    // free function deletes it when the last reference goes, which may be after this function if
    // the stream is still being read.
    auto* body = new std::string(std::move(response.Body));
    BytesPtr bytes(g_bytes_new_with_free_func(
        body->data(), body->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, body));
    ObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
    ObjectPtr<WebKitURISchemeResponse> answer(webkit_uri_scheme_response_new(
        stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
    webkit_uri_scheme_response_set_status(answer.get(), static_cast<guint>(response.Status),
                                          reasonPhrase(response.Status));
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : response.Headers) {
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    if (auto type = response.header("Content-Type")) {
        webkit_uri_scheme_response_set_content_type(answer.get(), type->c_str());
    }
    webkit_uri_scheme_response_set_http_headers(answer.get(), headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, answer.get());
}

// GUI thread: page files at once; the fallback handler on a worker, since it reads files.
void onSchemeRequest(WebKitURISchemeRequest* request, gpointer data) {
    SessionPtr s = *static_cast<SessionPtr*>(data);
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    Request r =
        requestFromAddress(method ? method : "GET", webkit_uri_scheme_request_get_uri(request));
    if (auto page = servePageFile(r, s->pages.Root, embeddedFile)) {
        finishRequest(request, std::move(*page));
        return;
    }
    // The worker outlives this callback, so it needs its own reference; the GUI task below drops
    // it.
    g_object_ref(request);
    std::thread([s, request, r = std::move(r)] {
        Response response;
        try {
            response = serveFallback(r, s->pages.Fallback);
        } catch (const std::exception& e) {
            response = errorResponse(500, e.what());
        }
        onGuiThread([s, request, response = std::move(response)]() mutable {
            if (s->alive)
                finishRequest(request, std::move(response));
            // Outside the check, so the reference is dropped even when the window has gone and no
            // answer is given.
            g_object_unref(request);
        });
    }).detach();
}

void openAddress(session& s, const std::string& address) {
    if (!isWebAddress(address)) {
        g_message("openURL: refused, not a web address: %s", address.c_str());
        return;
    }
    if (s.openAddressHook) {
        s.openAddressHook(address);
        return;
    }
    // The launch ends after this function has returned, so the callback gets its own copy of the
    // address and frees it through CharsPtr. Success is silent; a failure is only logged.
    g_app_info_launch_default_for_uri_async(
        address.c_str(), nullptr, nullptr,
        [](GObject*, GAsyncResult* result, gpointer data) {
            CharsPtr address(static_cast<char*>(data));
            GError* raw = nullptr;
            if (!g_app_info_launch_default_for_uri_finish(result, &raw)) {
                ErrorPtr error(raw);
                g_message("openURL: %s: %s", address.get(), error->message);
            }
        },
        g_strdup(address.c_str()));
}

// GUI thread. Every call goes to a worker of its own and answers back here.
gboolean onScriptMessage(WebKitUserContentManager*, JSCValue* value,
                         WebKitScriptMessageReply* reply, gpointer data) {
    SessionPtr s = *static_cast<SessionPtr*>(data);
    const char* pageAddress = s->view ? webkit_web_view_get_uri(s->view) : nullptr;
    // After the window is destroyed `view` is null, so a late message is refused like one from a
    // foreign page or one that is not a string.
    if (!pageAddress || !isOurAddress(pageAddress) || !jsc_value_is_string(value)) {
        webkit_script_message_reply_return_error_message(reply, "bridge: message refused");
        return TRUE;
    }
    CharsPtr text(jsc_value_to_string(value));
    auto message = parseMessage(text.get(), s->token);
    if (!message) {
        webkit_script_message_reply_return_error_message(reply, message.error().c_str());
        return TRUE;
    }
    if (auto* address = std::get_if<OpenAddress>(&*message)) {
        openAddress(*s, address->Address);
        return TRUE;  // answered with undefined
    }
    auto call = std::get<BridgeCall>(std::move(*message));
    // WebKit lends the reply and the context for this call only; both references are given back in
    // the GUI task.
    webkit_script_message_reply_ref(reply);
    JSCContext* context = jsc_value_get_context(value);
    g_object_ref(context);
    std::thread([s, reply, context, call = std::move(call)] {
        // Blocks this worker, not the GUI, until the start-up hook has returned.
        s->started.wait();
        CallResult result;
        // A throwing method becomes an error result, encoded and returned to the page like any
        // other.
        try {
            result = callBound(s->objects, call.Object, call.Method, call.Arguments);
        } catch (const std::exception& e) {
            result = std::unexpected(std::string(e.what()));
        }
        // std::function needs a copyable closure, so the text crosses threads as a raw pointer and
        // a unique_ptr takes it back first thing in the GUI task.
        auto* encoded = new std::string(encodeReply(result));
        onGuiThread([s, reply, context, encoded] {
            std::unique_ptr<std::string> owned(encoded);
            if (s->alive) {
                // These bytes borrow the text without copying; `owned` is declared outside the
                // block and so outlives them.
                BytesPtr bytes(g_bytes_new_static(owned->data(), owned->size()));
                ObjectPtr<JSCValue> answer(jsc_value_new_string_from_bytes(context, bytes.get()));
                webkit_script_message_reply_return_value(reply, answer.get());
            }
            webkit_script_message_reply_unref(reply);
            g_object_unref(context);
        });
    }).detach();
    return TRUE;
}

// GUI thread: only our own page runs here; web addresses the stitcher clicks go to the browser.
gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer data) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
        return FALSE;
    auto* s = static_cast<SessionPtr*>(data)->get();
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string target = address ? address : "";
    // A new window is never granted, not even for our own address: only a navigation in this view
    // may go on.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && isOurAddress(target)) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    // A navigation that a script starts on its own, with no gesture or clicked link, does not open
    // the browser.
    if (isWebAddress(target) && (webkit_navigation_action_is_user_gesture(action) ||
                                 webkit_navigation_action_get_navigation_type(action) ==
                                     WEBKIT_NAVIGATION_TYPE_LINK_CLICKED)) {
        openAddress(*s, target);
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

// GLib calls this from the main loop, not from a raw signal handler, so stdio and GTK may be used.
gboolean onInterrupt(gpointer) {
    std::fputs("\nCtrl+C detected. Shutting down...\n", stderr);
    std::fflush(stderr);
    if (gtk_main_level() > 0)
        gtk_main_quit();
    return G_SOURCE_CONTINUE;
}

// Later GUI tasks see `alive` false and give no answer. The raw session pointer stays valid
// because runWindow holds the session until the window has been destroyed.
void onWindowDestroy(GtkWidget*, gpointer data) {
    auto* s = static_cast<session*>(data);
    s->alive = false;
    s->view = nullptr;
    if (s->parent)
        s->parent->window = nullptr;
    if (gtk_main_level() > 0)
        gtk_main_quit();
}

// The display named on the command line comes first, then DISPLAY; with neither, the message has
// no name. DISPLAY=:0 gives "cannot open display: :0".
std::string displayError() {
    const char* name = gdk_get_display_arg_name();
    if (!name || !*name)
        name = g_getenv("DISPLAY");
    if (!name || !*name)
        return "cannot open display";
    return std::string("cannot open display: ") + name;
}

}  // namespace

std::expected<void, std::string> runWindow(const Settings& settings, const Outside& outside) {
    if (!gtk_init_check(nullptr, nullptr))
        return std::unexpected(displayError());
    // The program stores nothing but the pictures the stitcher saves: the file dialogs must not
    // add the photos and charts to the desktop's list of recent files.
    g_object_set(gtk_settings_get_default(), "gtk-recent-files-enabled", FALSE, nullptr);

    auto s = std::make_shared<session>();
    s->objects = settings.Bind;
    s->pages = settings.Pages;
    s->token = newToken();
    s->openAddressHook = outside.OpenAddress;
    s->parent = std::make_shared<dialogParent>();

    // The page service and the bridge: an ephemeral context keeps nothing on disk.
    ObjectPtr<WebKitWebContext> context(webkit_web_context_new_ephemeral());
    // The context owns this SessionPtr and deletes it through the last argument, so the handler's
    // data lives as long as the registration.
    webkit_web_context_register_uri_scheme(context.get(), pageScheme, onSchemeRequest,
                                           new SessionPtr(s),
                                           [](gpointer p) { delete static_cast<SessionPtr*>(p); });
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context.get());
    webkit_security_manager_register_uri_scheme_as_secure(security, pageScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, pageScheme);

    ObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
    webkit_user_content_manager_register_script_message_handler_with_reply(content.get(),
                                                                           handlerName, nullptr);
    // Owned by the signal connection: GLib deletes it when the handler is disconnected or the
    // content manager is destroyed.
    auto* messageData = new SessionPtr(s);
    g_signal_connect_data(
        content.get(), "script-message-with-reply-received::tramelia", G_CALLBACK(onScriptMessage),
        messageData, [](gpointer p, GClosure*) { delete static_cast<SessionPtr*>(p); },
        GConnectFlags(0));
    std::string script = bridgeScript(globalName, handlerName, s->token, s->objects);
    std::string allowed = std::string(pageOrigin) + "/*";
    // The list ends with a null, as WebKit expects; only pages under our origin get the script, in
    // the top frame and before their own scripts run.
    const char* allowList[] = {allowed.c_str(), nullptr};
    WebKitUserScript* userScript =
        webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowList, nullptr);
    webkit_user_content_manager_add_script(content.get(), userScript);
    webkit_user_script_unref(userScript);

    // The window and its web view.
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    s->parent->window = GTK_WINDOW(window);
    gtk_window_set_title(GTK_WINDOW(window), settings.Title.c_str());
    g_signal_connect(window, "destroy", G_CALLBACK(onWindowDestroy), s.get());

    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(),
                                              "user-content-manager", content.get(), nullptr));
    s->view = view;
    WebKitSettings* viewSettings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_developer_extras(viewSettings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(viewSettings, FALSE);
    // WebKit wants each channel from 0 to 1: 51 becomes 0.2 and 255 becomes 1.
    GdkRGBA background{settings.BackgroundColour.R / 255.0, settings.BackgroundColour.G / 255.0,
                       settings.BackgroundColour.B / 255.0, settings.BackgroundColour.A / 255.0};
    webkit_web_view_set_background_color(view, &background);
    g_signal_connect(view, "context-menu",
                     G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                    WebKitHitTestResult*, gpointer) -> gboolean { return TRUE; }),
                     nullptr);
    auto* policyData = new SessionPtr(s);
    g_signal_connect_data(
        view, "decide-policy", G_CALLBACK(onDecidePolicy), policyData,
        [](gpointer p, GClosure*) { delete static_cast<SessionPtr*>(p); }, GConnectFlags(0));
    // A file dropped on the window is not taken in: the view stops being a drop target.
    gtk_drag_dest_unset(GTK_WIDGET(view));
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

    // The start-up hook runs beside the page load; calls wait for it before they are served.
    WindowContext windowContext = outside.Dialogs ? outside.Dialogs : makeGtkDialogs(s->parent);
    std::promise<void> started;
    s->started = started.get_future().share();
    // set_value comes after the hook, so no bound call runs before the hook has finished; without
    // a hook it is set at once.
    std::thread([hook = settings.OnStartup, windowContext, started = std::move(started)]() mutable {
        if (hook)
            hook(windowContext);
        started.set_value();
    }).detach();

    webkit_web_view_load_uri(view, (std::string(pageOrigin) + "/").c_str());
    if (settings.Width > 0 && settings.Height > 0) {
        gtk_window_set_default_size(GTK_WINDOW(window), settings.Width, settings.Height);
    }
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    gtk_widget_show_all(window);
    if (settings.StartState == WindowState::Maximised)
        gtk_window_maximize(GTK_WINDOW(window));

    guint interrupt = g_unix_signal_add(SIGINT, onInterrupt, nullptr);
    guint terminate = g_unix_signal_add(SIGTERM, onInterrupt, nullptr);
    gtk_main();
    g_source_remove(interrupt);
    g_source_remove(terminate);

    // After a normal close the window is already gone and `alive` is false. Destroying it here
    // runs onWindowDestroy, so workers still running find the session dead.
    if (s->alive)
        gtk_widget_destroy(window);  // the loop ended by a signal
    return {};
}

// Callable from any thread; without a running loop the task does nothing.
void quitWindow() {
    onGuiThread([] {
        if (gtk_main_level() > 0)
            gtk_main_quit();
    });
}

std::expected<void, std::string> run(const Settings& settings) {
    return runWindow(settings, {});
}

}  // namespace shell
