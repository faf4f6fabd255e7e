// Who can call the host, and why only the application's own page can.
//
// WebKitGTK 4.1 tells a message handler nothing about the frame or origin that
// posted a message, and a handler registered in the page's own script world is
// reachable from every frame of every document the view ever shows. So the
// handler lives in a script world of its own, kBridgeWorld. The only script in
// that world is kWorldScript, injected into the top frame only, and only into
// documents at kAppUrlPattern (korvel-app://localhost/*): no other frame and no
// other origin has any way to post to the handler. The page's script world gets
// kPageScript, which defines window.korvelHost and talks to kWorldScript over a
// DOM element that the two scripts hand each other before any page script
// runs and that is never left in the document, so no later script can find it.
// The handler additionally refuses every call while the view shows anything
// but the own origin, which the navigation policy never lets it do.
//
// Calls the owner names as worker commands are checked the same way, then
// queued and run on a GTask worker one at a time; the reply is kept and
// answered from the main loop when the worker is done. Answers may therefore
// overtake one another, which the page's promises (one per call id) allow.
#include "shell/command_bridge.hpp"

#include "shell/app_origin.hpp"
#include "shell/gobject_ptr.hpp"
#include "shell/webkit_ptr.hpp"

#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string.h>  // explicit_bzero

namespace shell {
namespace {

constexpr const char* kBridgeName = "korvelBridge";
constexpr const char* kBridgeWorld = "korvel-bridge";

// In kBridgeWorld, the only world where the handler exists. Takes the first
// element offered from the page's world as its end of the channel, then
// forwards each call to the handler and dispatches the answer back on it.
constexpr const char* kWorldScript = R"JS(
(() => {
  'use strict';
  const channel = window.webkit.messageHandlers['@HANDLER@'];
  let port = null;
  const claim = (event) => {
    if (port !== null || !(event.target instanceof Element)) return;
    port = event.target;
    document.removeEventListener('korvel-bridge-offer', claim, true);
    event.stopImmediatePropagation();
    port.addEventListener('korvel-bridge-call', (call) => {
      let request;
      try {
        request = JSON.parse(call.detail);
      } catch {
        return;
      }
      // "ID OK TEXT": the host's answer text goes through as it is, not
      // quoted into another JSON text that the page would parse twice (a
      // long history is megabytes).
      const answer = (ok, value) =>
        port.dispatchEvent(new CustomEvent('korvel-bridge-answer', { detail: `${Number(request.id)} ${ok ? 1 : 0} ${value}` }));
      channel.postMessage({ cmd: String(request.cmd), args: String(request.args) }).then(
        (text) => answer(true, text),
        (error) => answer(false, error instanceof Error ? error.message : String(error)),
      );
    });
    port.dispatchEvent(new CustomEvent('korvel-bridge-accepted'));
  };
  document.addEventListener('korvel-bridge-offer', claim, true);
  document.dispatchEvent(new CustomEvent('korvel-bridge-ready'));
})();
)JS";

// In the page's world. Whichever of the two scripts runs second completes the
// hand-over: this one offers its element at once and again when the other
// announces itself. Calls travel as JSON text, answers come back as the host's
// JSON text or its error text; the promise rejects with the text itself.
constexpr const char* kPageScript = R"JS(
(() => {
  'use strict';
  const port = document.createElement('korvel-bridge');
  const pending = new Map();
  let nextId = 0;
  let accepted = false;
  const offer = () => {
    if (accepted) return;
    (document.documentElement || document).appendChild(port);
    try {
      port.dispatchEvent(new CustomEvent('korvel-bridge-offer', { bubbles: true }));
    } finally {
      port.remove();
    }
  };
  port.addEventListener('korvel-bridge-accepted', () => {
    accepted = true;
    document.removeEventListener('korvel-bridge-ready', offer, true);
  });
  port.addEventListener('korvel-bridge-answer', (event) => {
    const detail = String(event.detail);
    const idEnd = detail.indexOf(' ');
    const id = Number(detail.slice(0, idEnd));
    const ok = detail.slice(idEnd + 1, idEnd + 2) === '1';
    const value = detail.slice(idEnd + 3);
    const call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    if (!ok) {
      call.reject(value);
      return;
    }
    try {
      call.resolve(JSON.parse(value));
    } catch (error) {
      call.reject(String(error && error.message ? error.message : error));
    }
  });
  document.addEventListener('korvel-bridge-ready', offer, true);
  offer();
  const invoke = (command, args = {}) => {
    let argsText;
    try {
      argsText = JSON.stringify(args === undefined ? {} : args);
    } catch (error) {
      return Promise.reject(String(error && error.message ? error.message : error));
    }
    if (!accepted) return Promise.reject('host bridge unavailable');
    const id = ++nextId;
    return new Promise((resolve, reject) => {
      pending.set(id, { resolve, reject });
      const detail = JSON.stringify({ id, cmd: String(command), args: argsText === undefined ? 'null' : argsText });
      port.dispatchEvent(new CustomEvent('korvel-bridge-call', { detail }));
    });
  };
  Object.defineProperty(window, 'korvelHost', {
    value: Object.freeze({ invoke }),
    writable: false,
    enumerable: false,
    configurable: false,
  });
})();
)JS";

// Gives the answer's storage back once JavaScriptCore has read it, wiped: an
// answer may carry a recovery phrase.
void release_answer(gpointer owner) {
    std::unique_ptr<std::string> text(static_cast<std::string*>(owner));
    explicit_bzero(text->data(), text->size());
}

// The answer's JSON text as a JavaScript string. From a byte span, text that
// is all ASCII (a history of megabytes is) becomes a one-byte string in a
// single copy; from a C string it would first be converted to UTF-16 whole.
GObjectPtr<JSCValue> answer_string(JSCContext* context, std::string&& text) {
    auto owned = std::make_unique<std::string>(std::move(text));
    const void* bytes = owned->data();
    const std::size_t size = owned->size();
    GBytesPtr span(g_bytes_new_with_free_func(bytes, size, release_answer, owned.release()));
    return adopt(jsc_value_new_string_from_bytes(context, span.get()));
}

void refuse(WebKitScriptMessageReply* reply, const char* text) {
    webkit_script_message_reply_return_error_message(reply, text);
}

// Hands `answer` to the page, then wipes what is left of it.
void reply_with(WebKitScriptMessageReply* reply, JSCContext* context, BridgeAnswer&& answer) {
    if (answer.ok) {
        auto value = answer_string(context, std::move(answer.payload));
        webkit_script_message_reply_return_value(reply, value.get());
    } else {
        webkit_script_message_reply_return_error_message(reply, answer.payload.c_str());
    }
    explicit_bzero(answer.payload.data(), answer.payload.size());
}

void wipe(GCharPtr& text) {
    if (text) explicit_bzero(text.get(), std::strlen(text.get()));
}

}  // namespace

// A call answered on a worker thread: what the worker reads, and what the main
// thread needs to answer it afterwards. The endpoint owns it, so the reply and
// the context are released on the main thread.
struct WorkerCall {
    WorkerCall(const CommandHandler& run, GCharPtr command, GCharPtr arguments, ScriptMessageReplyPtr kept,
               GObjectPtr<JSCContext> of_reply)
        : handler(run), name(std::move(command)), args_json(std::move(arguments)), reply(std::move(kept)),
          context(std::move(of_reply)) {}
    WorkerCall(const WorkerCall&) = delete;
    WorkerCall& operator=(const WorkerCall&) = delete;
    WorkerCall(WorkerCall&&) = delete;
    WorkerCall& operator=(WorkerCall&&) = delete;
    ~WorkerCall() { wipe(args_json); }  // a call dropped before it ran

    const CommandHandler& handler;
    GCharPtr name;
    GCharPtr args_json;
    ScriptMessageReplyPtr reply;
    GObjectPtr<JSCContext> context;
    BridgeAnswer answer;
};

BridgeEndpoint::BridgeEndpoint() = default;
BridgeEndpoint::~BridgeEndpoint() = default;

namespace {

// GTask trampolines. The worker reads and writes only the call it is given,
// which stays first in the endpoint's list until the callback, on the main
// thread, has answered it.
void run_on_worker(GTask* task, gpointer, gpointer data, GCancellable*) {
    auto* call = static_cast<WorkerCall*>(data);
    call->answer = call->handler(call->name.get(), call->args_json.get());
    wipe(call->args_json);
    g_task_return_boolean(task, TRUE);
}

void on_worker_done(GObject*, GAsyncResult*, gpointer data);

void start_first_worker_call(BridgeEndpoint* endpoint) {
    auto task = adopt(g_task_new(nullptr, nullptr, on_worker_done, endpoint));
    g_task_set_task_data(task.get(), endpoint->worker_calls.front().get(), nullptr);
    g_task_run_in_thread(task.get(), run_on_worker);
}

void on_worker_done(GObject*, GAsyncResult*, gpointer data) {
    auto* endpoint = static_cast<BridgeEndpoint*>(data);
    WorkerCall& call = *endpoint->worker_calls.front();
    reply_with(call.reply.get(), call.context.get(), std::move(call.answer));
    endpoint->worker_calls.pop_front();
    if (!endpoint->worker_calls.empty()) start_first_worker_call(endpoint);
}

gboolean on_script_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                           BridgeEndpoint* endpoint) {
    const char* shown = endpoint->view != nullptr ? webkit_web_view_get_uri(endpoint->view) : nullptr;
    if (shown == nullptr || !is_own_origin(shown)) {
        refuse(reply, "Host calls are accepted only from the application's page");
        return TRUE;
    }
    if (!jsc_value_is_object(message)) {
        refuse(reply, "Malformed host call");
        return TRUE;
    }
    auto cmd = adopt(jsc_value_object_get_property(message, "cmd"));
    auto args = adopt(jsc_value_object_get_property(message, "args"));
    if (!jsc_value_is_string(cmd.get()) || !jsc_value_is_string(args.get())) {
        refuse(reply, "Malformed host call");
        return TRUE;
    }
    GCharPtr name(jsc_value_to_string(cmd.get()));
    GCharPtr args_json(jsc_value_to_string(args.get()));
    if (!endpoint->handler) {
        wipe(args_json);
        refuse(reply, (std::string("command ") + name.get() + " not found").c_str());
        return TRUE;
    }
    if (endpoint->on_worker && endpoint->on_worker(name.get())) {
        // Answered later, from the main loop: the reply is kept until then.
        endpoint->worker_calls.push_back(std::make_unique<WorkerCall>(
            endpoint->handler, std::move(name), std::move(args_json),
            ScriptMessageReplyPtr(webkit_script_message_reply_ref(reply)), retain(jsc_value_get_context(message))));
        if (endpoint->worker_calls.size() == 1) start_first_worker_call(endpoint);
        return TRUE;
    }
    BridgeAnswer answer = endpoint->handler(name.get(), args_json.get());
    wipe(args_json);
    reply_with(reply, jsc_value_get_context(message), std::move(answer));
    return TRUE;
}

UserScriptPtr top_frame_script(const std::string& source, const char* world) {
    const std::string pattern(kAppUrlPattern);
    const char* allow[] = {pattern.c_str(), nullptr};
    return UserScriptPtr(world != nullptr
        ? webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                           WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, allow, nullptr)
        : webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr));
}

}  // namespace

void install_command_bridge(WebKitUserContentManager* manager, BridgeEndpoint* endpoint) {
    std::string world_script(kWorldScript);
    const std::string placeholder = "@HANDLER@";
    world_script.replace(world_script.find(placeholder), placeholder.size(), kBridgeName);

    webkit_user_content_manager_add_script(manager, top_frame_script(world_script, kBridgeWorld).get());
    webkit_user_content_manager_add_script(manager, top_frame_script(kPageScript, nullptr).get());

    const std::string signal = std::string("script-message-with-reply-received::") + kBridgeName;
    g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_script_message), endpoint);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, kBridgeName, kBridgeWorld);
}

void drain_command_bridge(BridgeEndpoint* endpoint) {
    auto& calls = endpoint->worker_calls;
    if (!calls.empty()) calls.erase(std::next(calls.begin()), calls.end());
    while (!calls.empty()) g_main_context_iteration(nullptr, TRUE);
}

}  // namespace shell
