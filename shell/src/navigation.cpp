/*
 * Decides the web view's navigations and passes web addresses on to the desktop. onDecidePolicy
 * lets our own pages load in place and ignores other targets, first giving a clicked web address
 * to openAddress. That function checks the address again, because it can also be called directly.
 */
#include "navigation.hpp"

#include "gobject_ptr.hpp"
#include "shell/bridge_protocol.hpp"

namespace shell {

namespace {

gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer data) {
    // Must come first: a response decision is not a navigation decision, so the cast below would
    // not hold. FALSE leaves it to WebKit's default handling.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
        return FALSE;
    const session& s = *CallbackData<SessionPtr>::of(data);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string target = address ? address : "";
    // A request for a new window does not pass here, even for one of our own pages.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && isOurPage(target, s.pages)) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    // A link the stitcher clicked opens in the browser; one followed by a script does not.
    if (isWebAddress(target) && webkit_navigation_action_is_user_gesture(action)) {
        openAddress(s, target);
    } else {
        g_message("navigation refused: %s", target.c_str());
    }
    // Also after openAddress: the view itself stays on its page.
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

}  // namespace

void guardNavigation(WebKitWebView* view, SessionPtr session) {
    using box = CallbackData<SessionPtr>;
    g_signal_connect_data(view, "decide-policy", G_CALLBACK(onDecidePolicy),
                          box::give(std::move(session)), box::closureDestroy, GConnectFlags(0));
}

void openAddress(const session& s, const std::string& address) {
    if (!isWebAddress(address)) {
        // Escaped so that control characters or line breaks in the address cannot break up the log
        // line.
        CharsPtr shown(g_strescape(address.c_str(), nullptr));
        g_message("openURL: refused, not a web address: %s", shown.get());
        return;
    }
    if (s.openAddressHook) {
        s.openAddressHook(address);
        return;
    }
    g_app_info_launch_default_for_uri_async(
        address.c_str(), nullptr, nullptr,
        [](GObject*, GAsyncResult* result, gpointer data) {
            // Frees the copy made by g_strdup below; the launch may finish after the caller's
            // string is gone.
            CharsPtr address(static_cast<char*>(data));
            GError* raw = nullptr;
            if (!g_app_info_launch_default_for_uri_finish(result, &raw)) {
                ErrorPtr error(raw);
                g_message("openURL: %s: %s", address.get(), error->message);
            }
        },
        g_strdup(address.c_str()));
}

}  // namespace shell
