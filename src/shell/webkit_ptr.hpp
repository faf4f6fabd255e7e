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

using UserScriptPtr = std::unique_ptr<WebKitUserScript, UserScriptUnref>;
using ApplicationInfoPtr = std::unique_ptr<WebKitApplicationInfo, ApplicationInfoUnref>;

}  // namespace shell
