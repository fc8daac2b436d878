#include "shell/window.hpp"

#include <gtk/gtk.h>

#include <thread>

#include "bridge.hpp"
#include "close_dialog.hpp"
#include "dialog_guard.hpp"
#include "gobject_ptr.hpp"
#include "gtk_dialogs.hpp"
#include "navigation.hpp"
#include "scheme_service.hpp"
#include "shell/bridge_protocol.hpp"
#include "shell/gui_thread.hpp"
#include "signals.hpp"

namespace shell {

namespace {

// What the window's "destroy" handler clears. GUI thread only.
struct windowParts {
    SessionPtr s;
    std::shared_ptr<dialogParent> parent;
};

void onWindowDestroy(GtkWidget*, gpointer data) {
    auto& parts = *static_cast<windowParts*>(data);
    parts.s->alive = false;
    parts.s->view = nullptr;
    parts.s->pool.stop();
    parts.parent->window = nullptr;
    if (gtk_main_level() > 0)
        gtk_main_quit();
}

std::string displayError() {
    const char* name = gdk_get_display_arg_name();
    if (!name || !*name)
        name = g_getenv("DISPLAY");
    if (!name || !*name)
        return "cannot open display";
    return std::string("cannot open display: ") + name;
}

// The start-up hook on a thread of its own, `started` set when it returns. Where no thread can be
// started the hook (which only stores the context) runs here instead.
void startHook(const std::function<void(WindowContext)>& hook, WindowContext context,
               std::promise<void> started) {
    auto body = [hook, context,
                 started = std::make_shared<std::promise<void>>(std::move(started))] {
        if (hook)
            hook(context);
        started->set_value();
    };
    try {
        std::thread(body).detach();
    } catch (const std::system_error&) {
        body();
    }
}

// The window takes the page's title, or the settings' while the page has none. The view is the
// window's child, so the window outlives every notification. GUI thread only.
struct titleSource {
    GtkWindow* Window;
    std::string Fallback;
};

void followPageTitle(WebKitWebView* view, GtkWindow* window, std::string fallback) {
    g_signal_connect_data(
        view, "notify::title", G_CALLBACK(+[](WebKitWebView* v, GParamSpec*, gpointer data) {
            const auto& source = *static_cast<titleSource*>(data);
            const gchar* title = webkit_web_view_get_title(v);
            gtk_window_set_title(source.Window, title && *title ? title : source.Fallback.c_str());
        }),
        new titleSource{window, std::move(fallback)},
        +[](gpointer data, GClosure*) { delete static_cast<titleSource*>(data); },
        GConnectFlags(0));
}

WebKitWebView* makeView(WebKitWebContext* context, WebKitUserContentManager* content,
                        const Colour& colour) {
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                              "user-content-manager", content, nullptr));
    WebKitSettings* viewSettings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_developer_extras(viewSettings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(viewSettings, FALSE);
    GdkRGBA background{colour.R / 255.0, colour.G / 255.0, colour.B / 255.0, colour.A / 255.0};
    webkit_web_view_set_background_color(view, &background);
    g_signal_connect(view, "context-menu",
                     G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                    WebKitHitTestResult*, gpointer) -> gboolean { return TRUE; }),
                     nullptr);
    // A file dropped on the window is not taken in: the view stops being a drop target.
    gtk_drag_dest_unset(GTK_WIDGET(view));
    return view;
}

const char* endingReason(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
        case WEBKIT_WEB_PROCESS_CRASHED:
            return "it crashed";
        case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
            return "it ran out of memory";
        default:
            return "it was ended";
    }
}

// A page whose process ends again at once would be loaded for ever: after this many ends within
// restartWindow, the view stays empty and the window can still be closed.
constexpr int maxQuickRestarts = 3;
constexpr gint64 restartWindow = 10 * G_USEC_PER_SEC;

// The page's process may end under it (out of memory on a huge chart, killed, crashed): the view
// is then blank and every pending call waits for a page that is gone. The window loads the page
// again, at an address that tells it to say so, and goes on. Calls still running answer into the
// old page's replies, which WebKit drops. GUI thread.
void onWebProcessEnded(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer) {
    static gint64 firstQuick = 0;
    static int quick = 0;
    const gint64 now = g_get_monotonic_time();
    if (quick == 0 || now - firstQuick > restartWindow) {
        firstQuick = now;
        quick = 0;
    }
    if (++quick > maxQuickRestarts) {
        g_message("the page's process ended (%s) again: not loading the page again",
                  endingReason(reason));
        return;
    }
    g_message("the page's process ended (%s): loading the page again", endingReason(reason));
    webkit_web_view_load_uri(view, (std::string(pageOrigin) + "/#restarted").c_str());
}

}  // namespace

backend::Status runWindow(const Settings& settings, const Outside& outside) {
    if (!gtk_init_check(nullptr, nullptr))
        return backend::fail(displayError());
    // The program stores nothing but the pictures the stitcher saves: the file dialogs must not
    // add the photos and charts to the desktop's list of recent files.
    g_object_set(gtk_settings_get_default(), "gtk-recent-files-enabled", FALSE, nullptr);

    auto s = std::make_shared<session>();
    s->objects = settings.Bind;
    s->pages = settings.Pages;
    s->token = newToken();
    s->openAddressHook = outside.OpenAddress;
    auto parent = std::make_shared<dialogParent>();

    // The page service and the bridge: an ephemeral context keeps nothing on disk.
    ObjectPtr<WebKitWebContext> context(webkit_web_context_new_ephemeral());
    servePageScheme(context.get(), s);
    ObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
    connectBridge(content.get(), s);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    parent->window = GTK_WINDOW(window);
    gtk_window_set_title(GTK_WINDOW(window), settings.Title.c_str());
    windowParts parts{s, parent};
    g_signal_connect(window, "destroy", G_CALLBACK(onWindowDestroy), &parts);
    WebKitWebView* view = makeView(context.get(), content.get(), settings.BackgroundColour);
    s->view = view;
    guardNavigation(view, s);
    if (settings.FollowPageTitle)
        followPageTitle(view, GTK_WINDOW(window), settings.Title);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(onWebProcessEnded), nullptr);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    if (settings.Closing)
        guardClosing(GTK_WINDOW(window), view, settings.Closing);

    // The start-up hook runs beside the page load; calls wait for it before they are served.
    WindowContext dialogs =
        guardDialogs(outside.Dialogs ? outside.Dialogs : makeGtkDialogs(parent));
    std::promise<void> started;
    s->started = started.get_future().share();
    startHook(settings.OnStartup, dialogs, std::move(started));

    webkit_web_view_load_uri(view, (std::string(pageOrigin) + "/").c_str());
    if (settings.Width > 0 && settings.Height > 0)
        gtk_window_set_default_size(GTK_WINDOW(window), settings.Width, settings.Height);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    gtk_widget_show_all(window);
    if (settings.StartState == WindowState::Maximised)
        gtk_window_maximize(GTK_WINDOW(window));

    {
        SignalWatch signals;
        gtk_main();
    }
    if (s->alive)
        gtk_widget_destroy(window);  // the loop ended by a signal or quitWindow
    return {};
}

void quitWindow() {
    onGuiThread([] {
        if (gtk_main_level() > 0)
            gtk_main_quit();
    });
}

backend::Status run(const Settings& settings) {
    return runWindow(settings, {});
}

}  // namespace shell
