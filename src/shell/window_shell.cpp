#include "shell/window_shell.hpp"

#include "shell/app_origin.hpp"
#include "shell/automation.hpp"
#include "shell/command_bridge.hpp"
#include "shell/gobject_ptr.hpp"
#include "shell/navigation_policy.hpp"
#include "shell/uri_schemes.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace shell {

struct Application::Impl {
    WindowConfig config;
    std::vector<std::unique_ptr<SchemeEntry>> schemes;
    PageOrigin page;
    BridgeEndpoint bridge;
    AutomationTarget automation;

    GObjectPtr<WebKitWebContext> context;
    GObjectPtr<WebKitUserContentManager> content_manager;
    WebKitWebView* view = nullptr;  // owned by the window
    GtkWidget* window = nullptr;    // owned by GTK's toplevel list until destroyed

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl();

    bool build(std::string& error);
    bool create_context(std::string& error);
    void install_bridge();
    bool create_view(std::string& error);
    void create_window();
};

Application::Impl::~Impl() {
    // Every handler was connected with a member of this object as its data;
    // none may run once it is gone.
    if (view != nullptr) g_signal_handlers_disconnect_by_data(view, this);
    if (window != nullptr) {
        g_signal_handlers_disconnect_by_data(window, this);
        gtk_widget_destroy(window);
    }
    if (content_manager) g_signal_handlers_disconnect_by_data(content_manager.get(), &bridge);
    if (context) {
        g_signal_handlers_disconnect_by_data(context.get(), this);
        g_signal_handlers_disconnect_by_data(context.get(), &automation);
    }
}

bool Application::Impl::build(std::string& error) {
    if (!create_context(error)) return false;
    install_bridge();
    if (!create_view(error)) return false;
    create_window();
    return true;
}

// The one place the web context and its process model are set up.
bool Application::Impl::create_context(std::string& error) {
    // Ephemeral: the page keeps nothing in web storage, cookies or caches, and
    // so nothing of it is ever written to disk.
    auto data_manager = adopt(webkit_website_data_manager_new_ephemeral());
    context = adopt(webkit_web_context_new_with_website_data_manager(data_manager.get()));
    if (!context) {
        error = "the web view context could not be created";
        return false;
    }
    // One document for the life of the process: no memory or disk cache of
    // resources for pages it will never show again.
    webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    // The web process runs in WebKit's bubblewrap sandbox: a page script that
    // escaped the engine would still see no home directory. This must be set
    // before the first web process starts, which the first view's load does.
    webkit_web_context_set_sandbox_enabled(context.get(), TRUE);
    register_uri_schemes(context.get(), page, schemes);
    cancel_downloads(context.get(), this);
    if (config.automation) allow_automation(context.get(), &automation);
    return true;
}

void Application::Impl::install_bridge() {
    content_manager = adopt(webkit_user_content_manager_new());
    install_command_bridge(content_manager.get(), &bridge);
}

bool Application::Impl::create_view(std::string& error) {
    auto settings = adopt(webkit_settings_new_with_settings(
        "enable-javascript", TRUE,
        "enable-developer-extras", config.developer_tools ? TRUE : FALSE,
        // Without this, WebKit drops a window.open that no click started, such
        // as the update dialog's open of the download address from its timer.
        // No window is ever created: the new-window policy hands web addresses
        // to the browser and refuses everything else.
        "javascript-can-open-windows-automatically", TRUE,
        "enable-back-forward-navigation-gestures", FALSE,
        // The page is flat panels and text: the CPU draws it without the GL
        // stack (under software GL that stack cost more memory than the whole
        // page, and every animation frame a full composite), and the engine
        // features the page never uses stay off.
        "hardware-acceleration-policy", WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER,
        "enable-page-cache", FALSE,
        "enable-webgl", FALSE,
        "enable-webaudio", FALSE,
        "enable-webrtc", FALSE,
        "enable-media-stream", FALSE,
        "enable-mediasource", FALSE,
        "enable-encrypted-media", FALSE,
        nullptr));
    view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,
        "web-context", context.get(),
        "user-content-manager", content_manager.get(),
        "settings", settings.get(),
        "is-controlled-by-automation", config.automation ? TRUE : FALSE,
        nullptr));
    if (view == nullptr) {
        error = "the web view could not be created";
        return false;
    }
    bridge.view = view;
    automation.view = view;
    install_navigation_policy(view, this);
    g_signal_connect(view, "close", G_CALLBACK(+[](WebKitWebView*, Impl* self) {
        if (self->window != nullptr) gtk_widget_destroy(self->window);
    }), this);
    // Dropped files would otherwise become a navigation to file://; the page
    // has no drop feature, so the view takes no drops at all.
    gtk_drag_dest_unset(GTK_WIDGET(view));
    // WebKitGTK binds no zoom keys itself (zoom is an embedder feature), and
    // this shell adds none, so the page always renders at 100%.
    return true;
}

void Application::Impl::create_window() {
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
    g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, Impl* self) {
        self->window = nullptr;
        self->view = nullptr;
        self->bridge.view = nullptr;
        self->automation.view = nullptr;
        gtk_main_quit();
    }), this);

    const std::string start = std::string(kAppOrigin) + "/index.html";
    webkit_web_view_load_uri(view, start.c_str());
    gtk_widget_show_all(window);
    gtk_window_present(GTK_WINDOW(window));
    gtk_widget_grab_focus(GTK_WIDGET(view));
}

Application::Application() : impl_(std::make_unique<Impl>()) {}
Application::~Application() = default;

void Application::register_scheme(std::string scheme, SchemeHandler handler) {
    impl_->schemes.push_back(std::make_unique<SchemeEntry>(SchemeEntry{std::move(scheme), std::move(handler)}));
}

void Application::set_command_handler(CommandHandler handler, WorkerCommands on_worker) {
    impl_->bridge.handler = std::move(handler);
    impl_->bridge.on_worker = std::move(on_worker);
}

int Application::run(const WindowConfig& config, std::string& error) {
    impl_->config = config;
    impl_->page.resource_root = config.page_resource_root;
    impl_->automation.application_name = config.application_name;
    impl_->automation.version = config.version;
    auto policy = content_security_policy(config.connect_sources);
    if (!policy) {
        error = "The application failed while running: a connect source of the page is not an http(s) URL";
        return 1;
    }
    impl_->page.content_security_policy = std::move(*policy);
    if (!gtk_init_check(nullptr, nullptr)) {
        error = "Failed to initialize the window system: no display available";
        return 1;
    }
    if (!impl_->build(error)) {
        error = "The application failed while running: " + error;
        return 1;
    }
    gtk_main();
    // The handler's state lives as long as this call: no worker may still be
    // using it once it returns.
    drain_command_bridge(&impl_->bridge);
    return 0;
}

}  // namespace shell
