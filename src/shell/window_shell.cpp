#include "shell/window_shell.hpp"

#include "shell/gobject_ptr.hpp"
#include "shell/page_files.hpp"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <string.h>  // explicit_bzero

namespace shell {
namespace {

constexpr const char* kAppScheme = "korvel-app";
constexpr const char* kAppOrigin = "korvel-app://localhost";
constexpr const char* kBridgeName = "korvelBridge";

// Page side of the bridge, injected before any page script runs. The host's
// error reply rejects WebKit's promise with an Error; callers expect the
// error text itself, so the rejection is unwrapped here.
constexpr const char* kBridgeScript = R"JS(
(() => {
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.korvelBridge;
  if (!channel) return;
  const invoke = (command, args = {}) => {
    let argsText;
    try {
      argsText = JSON.stringify(args === undefined ? {} : args);
    } catch (error) {
      return Promise.reject(String(error && error.message ? error.message : error));
    }
    return channel.postMessage({ cmd: String(command), args: argsText === undefined ? 'null' : argsText }).then(
      (answer) => JSON.parse(answer),
      (error) => Promise.reject(error instanceof Error ? error.message : String(error)),
    );
  };
  Object.defineProperty(window, 'korvelHost', {
    value: Object.freeze({ invoke }),
    writable: false,
    enumerable: false,
    configurable: false,
  });
})();
)JS";

bool is_own_origin(const char* uri) {
    return uri != nullptr && g_str_has_prefix(uri, kAppOrigin) &&
           (uri[std::strlen(kAppOrigin)] == '/' || uri[std::strlen(kAppOrigin)] == '\0');
}

bool is_web_address(const char* uri) {
    return uri != nullptr && (g_ascii_strncasecmp(uri, "http://", 7) == 0 || g_ascii_strncasecmp(uri, "https://", 8) == 0);
}

// Web addresses go to the user's default browser; everything else is refused.
void open_externally(const char* uri) {
    if (!is_web_address(uri)) {
        g_printerr("Refused to open %s: only http and https addresses are opened\n", uri != nullptr ? uri : "(null)");
        return;
    }
    GError* raw_error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri, nullptr, &raw_error)) {
        GErrorPtr error(raw_error);
        g_printerr("Could not open %s in the default browser: %s\n", uri, error->message);
    }
}

struct SchemeEntry {
    std::string scheme;
    SchemeHandler handler;
};

// An answer travelling from any thread back to the main thread.
struct PendingResponse {
    std::shared_ptr<WebKitURISchemeRequest> request;
    SchemeResponse response;
};

void free_body(gpointer data) {
    delete static_cast<std::vector<std::uint8_t>*>(data);  // NOLINT(cppcoreguidelines-owning-memory): GBytes free callback
}

using HeaderList = std::vector<std::pair<std::string, std::string>>;

void finish_request_with_bytes(WebKitURISchemeRequest* request, int status, const HeaderList& header_list,
                               GBytes* bytes) {
    auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes));
    auto scheme_response =
        adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes))));
    webkit_uri_scheme_response_set_status(scheme_response.get(), static_cast<guint>(status), nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : header_list) {
        soup_message_headers_append(headers, name.c_str(), value.c_str());
        if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0)
            webkit_uri_scheme_response_set_content_type(scheme_response.get(), value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(scheme_response.get(), headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, scheme_response.get());
}

void finish_request(WebKitURISchemeRequest* request, SchemeResponse response) {
    // Hand the body to GBytes without copying it: audio bodies can be large.
    auto* body = new std::vector<std::uint8_t>(std::move(response.body));  // NOLINT(cppcoreguidelines-owning-memory)
    GBytesPtr bytes(g_bytes_new_with_free_func(body->data(), body->size(), free_body, body));
    finish_request_with_bytes(request, response.status, response.headers, bytes.get());
}

gboolean finish_on_main_thread(gpointer data) {
    std::unique_ptr<PendingResponse> pending(static_cast<PendingResponse*>(data));
    finish_request(pending->request.get(), std::move(pending->response));
    return G_SOURCE_REMOVE;
}

// Trampoline for every registered custom scheme except the page's own.
void on_custom_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
    auto* entry = static_cast<SchemeEntry*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    SchemeRequest scheme_request{uri != nullptr ? uri : "", scheme_request_path(uri != nullptr ? uri : "", entry->scheme)};

    // The request must be released on the main thread, so the reference moves
    // along with the answer and the sink keeps none once it has fired.
    std::shared_ptr<WebKitURISchemeRequest> owned(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)),
                                                  [](WebKitURISchemeRequest* r) { g_object_unref(r); });
    SchemeResponder responder([owned = std::move(owned)](SchemeResponse response) mutable {
        auto* pending = new PendingResponse{std::move(owned), std::move(response)};  // NOLINT(cppcoreguidelines-owning-memory)
        g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, finish_on_main_thread, pending, nullptr);
    });
    entry->handler(std::move(scheme_request), std::move(responder));
}

}  // namespace

struct Application::Impl {
    std::vector<std::unique_ptr<SchemeEntry>> schemes;
    CommandHandler command_handler;
    WindowConfig config;
    GtkWidget* window = nullptr;  // owned by GTK's toplevel list until destroyed
    WebKitWebView* view = nullptr;  // owned by the window
    GObjectPtr<WebKitWebContext> context;
    GObjectPtr<WebKitUserContentManager> content_manager;

    // ---- the page's own origin -------------------------------------------
    static void on_app_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        SchemeResponse response;
        const char* path = webkit_uri_scheme_request_get_path(request);
        if (auto name = page_file_name(path != nullptr ? path : "")) {
            const std::string resource = self->config.page_resource_root + *name;
            GError* raw_error = nullptr;
            GBytesPtr bytes(g_resources_lookup_data(resource.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, &raw_error));
            GErrorPtr error(raw_error);
            if (bytes) {
                // The bundle's bytes are served as they are, without a copy.
                const HeaderList headers = {{"Content-Type", std::string(page_content_type(*name))}};
                finish_request_with_bytes(request, 200, headers, bytes.get());
                return;
            }
        }
        response.status = 404;
        response.headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
        const std::string text = std::string("Not found: ") + (path != nullptr ? path : "");
        response.body.assign(text.begin(), text.end());
        finish_request(request, std::move(response));
    }

    // ---- the command bridge ----------------------------------------------
    static gboolean on_script_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                      gpointer data) {
        auto* self = static_cast<Impl*>(data);
        // Only the application's own page may call the host.
        if (!is_own_origin(webkit_web_view_get_uri(self->view))) {
            webkit_script_message_reply_return_error_message(reply, "Host calls are accepted only from the application's page");
            return TRUE;
        }
        if (!jsc_value_is_object(message)) {
            webkit_script_message_reply_return_error_message(reply, "Malformed host call");
            return TRUE;
        }
        auto cmd = adopt(jsc_value_object_get_property(message, "cmd"));
        auto args = adopt(jsc_value_object_get_property(message, "args"));
        if (!jsc_value_is_string(cmd.get()) || !jsc_value_is_string(args.get())) {
            webkit_script_message_reply_return_error_message(reply, "Malformed host call");
            return TRUE;
        }
        GCharPtr name(jsc_value_to_string(cmd.get()));
        GCharPtr args_json(jsc_value_to_string(args.get()));
        BridgeAnswer answer = self->command_handler
                                  ? self->command_handler(name.get(), args_json.get())
                                  : BridgeAnswer{false, std::string("command ") + name.get() + " not found"};
        explicit_bzero(args_json.get(), std::strlen(args_json.get()));
        if (answer.ok) {
            auto value = adopt(jsc_value_new_string(jsc_value_get_context(message), answer.payload.c_str()));
            webkit_script_message_reply_return_value(reply, value.get());
        } else {
            webkit_script_message_reply_return_error_message(reply, answer.payload.c_str());
        }
        explicit_bzero(answer.payload.data(), answer.payload.size());
        return TRUE;
    }

    // ---- navigation -------------------------------------------------------
    // The view never leaves the application's origin: links and new windows
    // to web addresses open in the default browser, anything else (a file
    // dropped on the window included) is ignored.
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer) {
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
        auto* navigation = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(navigation));
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
            (is_own_origin(uri) || g_strcmp0(uri, "about:blank") == 0)) {
            webkit_policy_decision_use(decision);
            return TRUE;
        }
        const bool user_asked = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ||
                                webkit_navigation_action_get_navigation_type(navigation) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
        if (user_asked) open_externally(uri);
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }

    // window.open: same rule; no second view is ever created.
    static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* navigation, gpointer) {
        open_externally(webkit_uri_request_get_uri(webkit_navigation_action_get_request(navigation)));
        return nullptr;
    }

    static void on_view_close(WebKitWebView*, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        if (self->window != nullptr) gtk_widget_destroy(self->window);
    }

    static void on_window_destroy(GtkWidget*, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        self->window = nullptr;
        self->view = nullptr;
        gtk_main_quit();
    }

    // ---- automation (test builds only) -----------------------------------
    static WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer data) {
        return static_cast<Impl*>(data)->view;
    }

    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        WebKitApplicationInfo* info = webkit_application_info_new();
        webkit_application_info_set_name(info, self->config.application_name.c_str());
        guint64 major = 0, minor = 0, micro = 0;
        if (std::sscanf(self->config.version.c_str(), "%lu.%lu.%lu", &major, &minor, &micro) != 3) major = 0;
        webkit_application_info_set_version(info, major, minor, micro);
        webkit_automation_session_set_application_info(session, info);
        webkit_application_info_unref(info);
        g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), self);
    }

    bool build(std::string& error);
};

bool Application::Impl::build(std::string& error) {
    // The web view's own storage lives under the application identifier.
    GCharPtr data_dir(g_build_filename(g_get_user_data_dir(), config.application_id.c_str(), nullptr));
    GCharPtr cache_dir(g_build_filename(g_get_user_cache_dir(), config.application_id.c_str(), nullptr));
    auto data_manager = adopt(WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER,
        "base-data-directory", data_dir.get(), "base-cache-directory", cache_dir.get(), nullptr)));
    context = adopt(webkit_web_context_new_with_website_data_manager(data_manager.get()));
    if (!context) {
        error = "the web view context could not be created";
        return false;
    }

    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context.get());
    webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAppScheme);
    webkit_web_context_register_uri_scheme(context.get(), kAppScheme, on_app_scheme_request, this, nullptr);
    for (const auto& entry : schemes) {
        webkit_security_manager_register_uri_scheme_as_secure(security, entry->scheme.c_str());
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, entry->scheme.c_str());
        webkit_web_context_register_uri_scheme(context.get(), entry->scheme.c_str(), on_custom_scheme_request,
                                               entry.get(), nullptr);
    }
    if (config.automation) {
        webkit_web_context_set_automation_allowed(context.get(), TRUE);
        g_signal_connect(context.get(), "automation-started", G_CALLBACK(on_automation_started), this);
    }

    content_manager = adopt(webkit_user_content_manager_new());
    const char* allow[] = {"korvel-app://*/*", nullptr};
    WebKitUserScript* script = webkit_user_script_new(kBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(content_manager.get(), script);
    webkit_user_script_unref(script);
    g_signal_connect(content_manager.get(), "script-message-with-reply-received::korvelBridge",
                     G_CALLBACK(on_script_message), this);
    webkit_user_content_manager_register_script_message_handler_with_reply(content_manager.get(), kBridgeName, nullptr);

    WebKitSettings* settings = webkit_settings_new_with_settings(
        "enable-javascript", TRUE,
        "enable-developer-extras", config.developer_tools ? TRUE : FALSE,
        "javascript-can-open-windows-automatically", FALSE,
        "enable-back-forward-navigation-gestures", FALSE,
        nullptr);
    view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,
        "web-context", context.get(),
        "user-content-manager", content_manager.get(),
        "settings", settings,
        "is-controlled-by-automation", config.automation ? TRUE : FALSE,
        nullptr));
    g_object_unref(settings);
    if (view == nullptr) {
        error = "the web view could not be created";
        return false;
    }
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view, "create", G_CALLBACK(on_create), this);
    g_signal_connect(view, "close", G_CALLBACK(on_view_close), this);
    // Dropped files would otherwise become a navigation to file://; the page
    // has no drop feature, so the view takes no drops at all.
    gtk_drag_dest_unset(GTK_WIDGET(view));
    // WebKitGTK binds no zoom keys itself (zoom is an embedder feature), and
    // this shell adds none, so the page always renders at 100%.

    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), config.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), config.width, config.height);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    gtk_window_set_resizable(GTK_WINDOW(window), TRUE);
    gtk_window_set_decorated(GTK_WINDOW(window), TRUE);
    if (!config.icon_resource.empty()) {
        GError* raw_error = nullptr;
        auto icon = adopt(gdk_pixbuf_new_from_resource(config.icon_resource.c_str(), &raw_error));
        GErrorPtr icon_error(raw_error);
        if (icon) gtk_window_set_icon(GTK_WINDOW(window), icon.get());
    }
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroy), this);

    const std::string start = std::string(kAppOrigin) + "/index.html";
    webkit_web_view_load_uri(view, start.c_str());
    gtk_widget_show_all(window);
    gtk_window_present(GTK_WINDOW(window));
    gtk_widget_grab_focus(GTK_WIDGET(view));
    return true;
}

Application::Application() : impl_(std::make_unique<Impl>()) {}
Application::~Application() = default;

void Application::register_scheme(std::string scheme, SchemeHandler handler) {
    impl_->schemes.push_back(std::make_unique<SchemeEntry>(SchemeEntry{std::move(scheme), std::move(handler)}));
}

void Application::set_command_handler(CommandHandler handler) {
    impl_->command_handler = std::move(handler);
}

int Application::run(const WindowConfig& config, std::string& error) {
    impl_->config = config;
    if (!gtk_init_check(nullptr, nullptr)) {
        error = "Failed to initialize the window system: no display available";
        return 1;
    }
    if (!impl_->build(error)) {
        error = "The application failed while running: " + error;
        return 1;
    }
    gtk_main();
    return 0;
}

}  // namespace shell
