// The command bridge: `window.korvelHost.invoke(command, args)` in the page,
// a CommandHandler in the host, on the main thread or, for the commands the
// owner names, on a worker thread.
#pragma once

#include "shell/window_shell.hpp"

#include <webkit2/webkit2.h>

#include <deque>
#include <memory>

namespace shell {

struct WorkerCall;

// The host half: who answers, and the one view whose page may ask.
struct BridgeEndpoint {
    BridgeEndpoint();
    ~BridgeEndpoint();
    BridgeEndpoint(const BridgeEndpoint&) = delete;
    BridgeEndpoint& operator=(const BridgeEndpoint&) = delete;

    CommandHandler handler;
    WorkerCommands on_worker;
    WebKitWebView* view = nullptr;  // set once the view exists; calls before that are refused

    // Worker calls in the order they came: the first is running, the rest
    // wait for it. A page cannot make the host run more than one at a time,
    // whatever it asks.
    std::deque<std::unique_ptr<WorkerCall>> worker_calls;
};

// Adds the page half of the bridge to `manager` and routes every call to
// `endpoint`. The connection is made with `endpoint` as its data, so the owner
// disconnects it by data before `endpoint` goes away.
void install_command_bridge(WebKitUserContentManager* manager, BridgeEndpoint* endpoint);

// Drops the waiting worker calls and returns once the running one, if any, is
// done (running the main loop meanwhile): after it, no worker uses the
// handler. The page is gone by then, so the dropped calls have nobody to
// answer.
void drain_command_bridge(BridgeEndpoint* endpoint);

}  // namespace shell
