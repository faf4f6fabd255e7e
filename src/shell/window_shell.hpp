// Our window shell over GTK 3 and WebKitGTK 4.1: one window with one web view
// that shows the embedded page from the application's own origin, a command
// bridge from page to host, and custom URI schemes. It knows nothing about
// what the commands or schemes mean. The page is contained: a content security
// policy on every page file, a sandboxed web process, no website data on disk,
// no downloads, and nothing but web addresses handed to the desktop.
#pragma once

#include "shell/scheme_response.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct WindowConfig {
    std::string application_id;   // reverse-domain name
    std::string application_name;
    std::string version;
    std::string title;
    int width = 800;              // content size, logical pixels
    int height = 600;
    std::string icon_resource;    // GResource path of the window icon (PNG)
    std::string page_resource_root;  // GResource prefix of the embedded page files
    // Where the page may fetch from: http(s) URLs (their origins are allowed)
    // and scheme sources such as "korvel-audio:". Nothing else is reachable.
    std::vector<std::string> connect_sources;
    bool developer_tools = false;
    bool automation = false;      // allow a WebDriver to control the view
};

// One answer of the bridge: a JSON text on success, an error text otherwise.
struct BridgeAnswer {
    bool ok = false;
    std::string payload;
};

// Answers a page call: command name and the argument object's JSON text.
using CommandHandler = std::function<BridgeAnswer(std::string_view name, std::string_view args_json)>;
// Names the commands that may be answered away from the main thread: those
// whose handling touches nothing the main thread uses.
using WorkerCommands = std::function<bool(std::string_view name)>;

class Application {
public:
    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    void register_scheme(std::string scheme, SchemeHandler handler);
    // `handler` runs on the main thread, except for the commands
    // `on_worker` names: those it runs on a worker thread, one call at a time
    // in the order they came, so that a long one does not hold up the window.
    void set_command_handler(CommandHandler handler, WorkerCommands on_worker = {});

    // Initialises the toolkit, opens the window and runs the event loop until
    // the window is closed. Returns the process exit status; on a failure
    // before the loop runs, writes the reason to `error` and returns non-zero.
    int run(const WindowConfig& config, std::string& error);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace shell
