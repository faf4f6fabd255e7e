// What a custom URI scheme handler answers, and the one-shot responder it
// answers through. Free of GTK so handlers can be built and tested without a
// window; the shell supplies a responder that hands the answer back to the main
// thread before WebKit sees it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shell {

struct SchemeResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::uint8_t> body;
};

// Move-only; answers exactly once. respond() may be called from any thread.
// A responder destroyed without an answer answers 500 itself, so a request can
// never be left hanging.
class SchemeResponder {
public:
    using Sink = std::function<void(SchemeResponse)>;

    SchemeResponder() = default;
    explicit SchemeResponder(Sink sink) : sink_(std::move(sink)) {}
    SchemeResponder(SchemeResponder&& other) noexcept : sink_(std::exchange(other.sink_, nullptr)) {}
    SchemeResponder& operator=(SchemeResponder&& other) noexcept {
        if (this != &other) {
            abandon();
            sink_ = std::exchange(other.sink_, nullptr);
        }
        return *this;
    }
    SchemeResponder(const SchemeResponder&) = delete;
    SchemeResponder& operator=(const SchemeResponder&) = delete;
    ~SchemeResponder() { abandon(); }

    void respond(SchemeResponse response) {
        if (auto sink = std::exchange(sink_, nullptr)) sink(std::move(response));
    }
    bool answered() const noexcept { return !sink_; }

private:
    void abandon() noexcept {
        if (!sink_) return;
        try {
            SchemeResponse failure;
            failure.status = 500;
            const std::string_view text = "No response";
            failure.body.assign(text.begin(), text.end());
            respond(std::move(failure));
        } catch (...) {
        }
    }

    Sink sink_;
};

// A request as handlers see it: the full URI, and its path component, which is
// the text after "<scheme>://" up to the first "?" or "#", with one "/" put in
// front. (WebKit's own split would take the first path segment as a host, so
// "korvel-audio:///home/u/a.mp3" and "korvel-audio://home/u/a.mp3" would differ.)
struct SchemeRequest {
    std::string uri;
    std::string path;
};

using SchemeHandler = std::function<void(SchemeRequest, SchemeResponder)>;

// The path component described above, for a URI of scheme `scheme`.
std::string scheme_request_path(std::string_view uri, std::string_view scheme);

}  // namespace shell
