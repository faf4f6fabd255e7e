// The command bridge: `window.korvelHost.invoke(command, args)` in the page,
// a CommandHandler on the main thread in the host.
#pragma once

#include "shell/window_shell.hpp"

#include <webkit2/webkit2.h>

namespace shell {

// The host half: who answers, and the one view whose page may ask.
struct BridgeEndpoint {
    CommandHandler handler;
    WebKitWebView* view = nullptr;  // set once the view exists; calls before that are refused
};

// Adds the page half of the bridge to `manager` and routes every call to
// `endpoint`. The connection is made with `endpoint` as its data, so the owner
// disconnects it by data before `endpoint` goes away.
void install_command_bridge(WebKitUserContentManager* manager, BridgeEndpoint* endpoint);

}  // namespace shell
