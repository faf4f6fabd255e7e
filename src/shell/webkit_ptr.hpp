// Owning handles for WebKit's boxed (non-GObject) types. GObject-based ones
// (the context, the settings, the content manager) use GObjectPtr.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>

namespace shell {

struct UserScriptUnref {
    void operator()(WebKitUserScript* script) const noexcept {
        if (script != nullptr) webkit_user_script_unref(script);
    }
};
struct ApplicationInfoUnref {
    void operator()(WebKitApplicationInfo* info) const noexcept {
        if (info != nullptr) webkit_application_info_unref(info);
    }
};

struct ScriptMessageReplyUnref {
    void operator()(WebKitScriptMessageReply* reply) const noexcept {
        if (reply != nullptr) webkit_script_message_reply_unref(reply);
    }
};

using UserScriptPtr = std::unique_ptr<WebKitUserScript, UserScriptUnref>;
using ApplicationInfoPtr = std::unique_ptr<WebKitApplicationInfo, ApplicationInfoUnref>;
using ScriptMessageReplyPtr = std::unique_ptr<WebKitScriptMessageReply, ScriptMessageReplyUnref>;

}  // namespace shell
