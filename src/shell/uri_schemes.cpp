#include "shell/uri_schemes.hpp"

#include "shell/app_origin.hpp"
#include "shell/gobject_ptr.hpp"
#include "shell/page_files.hpp"

#include <libsoup/soup.h>

#include <cstdint>
#include <utility>

namespace shell {
namespace {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

void finish_with_bytes(WebKitURISchemeRequest* request, int status, const HeaderList& header_list, GBytes* bytes) {
    auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes));
    auto response = adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes))));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : header_list) {
        soup_message_headers_append(headers, name.c_str(), value.c_str());
        if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0)
            webkit_uri_scheme_response_set_content_type(response.get(), value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

using Body = std::vector<std::uint8_t>;

void finish(WebKitURISchemeRequest* request, SchemeResponse response) {
    // Hand the body to GBytes without copying it: audio bodies can be large.
    Body* body = std::make_unique<Body>(std::move(response.body)).release();
    GBytesPtr bytes(g_bytes_new_with_free_func(body->data(), body->size(),
                                               [](gpointer data) { std::default_delete<Body>()(static_cast<Body*>(data)); },
                                               body));
    finish_with_bytes(request, response.status, response.headers, bytes.get());
}

// ---- the page's own origin ------------------------------------------------
// Only "korvel-app://localhost/..." is served: the bridge, the navigation
// policy and the audio scheme's CORS answer all name that one origin, so a
// page under any other host of the scheme would be a second, unchecked origin.
void on_page_request(WebKitURISchemeRequest* request, const PageOrigin* page) {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const char* path = webkit_uri_scheme_request_get_path(request);
    HeaderList headers = {{"Content-Security-Policy", page->content_security_policy}};
    if (uri != nullptr && is_own_origin(uri)) {
        if (auto name = page_file_name(path != nullptr ? path : "")) {
            const std::string resource = page->resource_root + *name;
            GError* raw_error = nullptr;
            GBytesPtr bytes(g_resources_lookup_data(resource.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, &raw_error));
            GErrorPtr error(raw_error);
            if (bytes) {
                // The bundle's bytes are served as they are, without a copy.
                headers.emplace_back("Content-Type", std::string(page_content_type(*name)));
                finish_with_bytes(request, 200, headers, bytes.get());
                return;
            }
        }
    }
    SchemeResponse response;
    response.status = 404;
    response.headers = std::move(headers);
    response.headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
    const std::string text = std::string("Not found: ") + (path != nullptr ? path : "");
    response.body.assign(text.begin(), text.end());
    finish(request, std::move(response));
}

// ---- registered schemes -----------------------------------------------------
// An answer travelling from any thread back to the main thread. The request
// must be released on the main thread, so its reference travels along.
struct PendingResponse {
    GObjectPtr<WebKitURISchemeRequest> request;
    SchemeResponse response;
};

void on_registered_request(WebKitURISchemeRequest* request, SchemeEntry* entry) {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    SchemeRequest scheme_request{uri != nullptr ? uri : "", scheme_request_path(uri != nullptr ? uri : "", entry->scheme)};

    // Shared so that the responder stays copyable inside std::function; the
    // sink runs once, and the pending answer then owns the only reference.
    auto owned = std::make_shared<GObjectPtr<WebKitURISchemeRequest>>(retain(request));
    SchemeResponder responder([owned](SchemeResponse response) {
        auto pending = std::make_unique<PendingResponse>(PendingResponse{std::move(*owned), std::move(response)});
        // GLib owns the answer from here: it is finished when the main loop
        // runs the callback and freed by the destroy function either way, so
        // an answer still queued when the loop stops is not leaked.
        g_main_context_invoke_full(
            nullptr, G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                auto* answer = static_cast<PendingResponse*>(data);
                finish(answer->request.get(), std::move(answer->response));
                return G_SOURCE_REMOVE;
            },
            pending.release(),
            [](gpointer data) { std::default_delete<PendingResponse>()(static_cast<PendingResponse*>(data)); });
    });
    entry->handler(std::move(scheme_request), std::move(responder));
}

}  // namespace

void register_uri_schemes(WebKitWebContext* context, PageOrigin& page,
                          const std::vector<std::unique_ptr<SchemeEntry>>& schemes) {
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    const std::string app_scheme(kAppScheme);
    webkit_security_manager_register_uri_scheme_as_secure(security, app_scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, app_scheme.c_str());
    webkit_web_context_register_uri_scheme(
        context, app_scheme.c_str(),
        [](WebKitURISchemeRequest* request, gpointer data) { on_page_request(request, static_cast<const PageOrigin*>(data)); },
        &page, nullptr);
    for (const auto& entry : schemes) {
        webkit_security_manager_register_uri_scheme_as_secure(security, entry->scheme.c_str());
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, entry->scheme.c_str());
        webkit_web_context_register_uri_scheme(
            context, entry->scheme.c_str(),
            [](WebKitURISchemeRequest* request, gpointer data) {
                on_registered_request(request, static_cast<SchemeEntry*>(data));
            },
            entry.get(), nullptr);
    }
}

}  // namespace shell
