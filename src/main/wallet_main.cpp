// korvel-desktop-wallet: start-up in a fixed order, then the window's event
// loop until the window is closed.
#include "common/secure_memory.hpp"
#include "main/app_config.hpp"
#include "main/audio_scheme.hpp"
#include "main/dispatcher.hpp"
#include "main/startup.hpp"
#include "wallet/active_wallet_state.hpp"

#include <cstring>
#include <iostream>

int main(int argc, char** argv) {
    // 1. The transaction cache exists before anything else starts.
    if (auto ready = korvel::prepare_cache_for_startup(); !ready) {
        std::cerr << ready.error() << '\n';
        return 1;
    }

    // 2-5. Application object, the active key, the audio scheme, the commands.
    shell::Application app;
    korvel::ActiveWalletState wallet;
    korvel::HostState state{wallet};
    app.register_scheme(korvel::AUDIO_SCHEME, korvel::make_audio_scheme_handler(wallet));
    // The list commands read only the transaction cache, through a connection
    // of their own, and touch no host state: a history of megabytes is read
    // and written out on a worker while the window goes on drawing.
    app.set_command_handler(
        [&state](std::string_view name, std::string_view args_json) {
            auto answer = korvel::dispatch_text(korvel::command_table(), state, name, args_json);
            if (!answer) return shell::BridgeAnswer{false, answer.error()};
            shell::BridgeAnswer reply{true, std::move(*answer)};
            return reply;
        },
        [](std::string_view name) { return korvel::runs_without_host_state(korvel::command_table(), name); });

    // 6-7. The window and the event loop.
    shell::WindowConfig config = korvel::main_window_config();
#ifdef KORVEL_DEVELOPER_TOOLS
    config.developer_tools = true;
#endif
#ifdef KORVEL_AUTOMATION
    // Test-only build: a WebDriver starts it with --automation.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--automation") == 0) config.automation = true;
    }
    config.developer_tools = true;
#else
    (void)argc;
    (void)argv;
#endif
    std::string error;
    const int status = app.run(config, error);
    if (status != 0) std::cerr << error << '\n';
    return status;
}
