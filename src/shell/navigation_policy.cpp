#include "shell/navigation_policy.hpp"

#include "shell/app_origin.hpp"
#include "shell/gobject_ptr.hpp"

namespace shell {
namespace {

// The view never leaves the application's origin: links and new windows to
// web addresses open in the default browser, anything else (a file dropped on
// the window included) is ignored.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* navigation = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(navigation));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        ((uri != nullptr && is_own_origin(uri)) || g_strcmp0(uri, "about:blank") == 0)) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    const bool user_asked = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ||
                            webkit_navigation_action_get_navigation_type(navigation) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
    if (user_asked) open_externally(uri);
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

// window.open: the same hand-off, with or without a user gesture (the update
// dialog opens the download address from a timer); no second view is created.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* navigation, gpointer) {
    open_externally(webkit_uri_request_get_uri(webkit_navigation_action_get_request(navigation)));
    return nullptr;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
    webkit_download_cancel(download);
}

}  // namespace

void open_externally(const char* uri) {
    if (uri == nullptr || !is_web_address(uri)) {
        // Only the scheme is named: the rest of a refused address is the
        // page's text and may carry anything.
        GCharPtr scheme(uri != nullptr ? g_uri_parse_scheme(uri) : nullptr);
        g_printerr("Refused to open a%s %s address: only http and https addresses are opened\n",
                   scheme ? "" : "n", scheme ? scheme.get() : "unreadable");
        return;
    }
    GError* raw_error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri, nullptr, &raw_error)) {
        GErrorPtr error(raw_error);
        g_printerr("Could not open %s in the default browser: %s\n", uri, error->message);
    }
}

void install_navigation_policy(WebKitWebView* view, gpointer owner) {
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), owner);
    g_signal_connect(view, "create", G_CALLBACK(on_create), owner);
}

void cancel_downloads(WebKitWebContext* context, gpointer owner) {
    g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), owner);
}

}  // namespace shell
