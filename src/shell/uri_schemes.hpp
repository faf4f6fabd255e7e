// The custom URI schemes of the web view: the page's own origin, served from
// the embedded files, and the schemes the program registers (korvel-audio),
// whose handlers may answer later from any thread.
#pragma once

#include "shell/scheme_response.hpp"

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

namespace shell {

struct SchemeEntry {
    std::string scheme;
    SchemeHandler handler;
};

// What the own origin serves: the embedded files under `resource_root`, each
// answer with `content_security_policy` as its policy header.
struct PageOrigin {
    std::string resource_root;
    std::string content_security_policy;
};

// Registers the own origin and every entry with `context`, each as a secure,
// CORS-enabled scheme. `page` and the entries must outlive the context.
void register_uri_schemes(WebKitWebContext* context, PageOrigin& page,
                          const std::vector<std::unique_ptr<SchemeEntry>>& schemes);

}  // namespace shell
