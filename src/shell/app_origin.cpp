/*
 * Decides which addresses belong to the page's own origin or count as web addresses, reduces
 * http(s) URLs to origins, and assembles the page's content security policy. web_origin and
 * is_scheme_source vet each connect source before it can be joined into the policy text, so a
 * malformed source yields no policy at all.
 */
#include "shell/app_origin.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

namespace shell {
namespace {

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) { return lower(a) == lower(b); });
}

bool is_scheme_source(std::string_view source) {
    // Requires a letter first and a colon last, with at least one letter before it:
    // "korvel-audio:" passes, ":" and "1a:" fail.
    if (source.size() < 2 || source.back() != ':' || !std::isalpha(static_cast<unsigned char>(source.front())))
        return false;
    return std::all_of(source.begin(), source.end() - 1, [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
}

// Host characters of a host-source: names, IPv4 and bracketed IPv6 addresses.
bool is_host_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '[' || c == ']' || c == ':';
}

}  // namespace

bool is_own_origin(std::string_view uri) {
    if (uri.substr(0, kAppOrigin.size()) != kAppOrigin) return false;
    return uri.size() == kAppOrigin.size() || uri[kAppOrigin.size()] == '/';
}

bool is_web_address(std::string_view uri) {
    return starts_with_ignoring_case(uri, "http://") || starts_with_ignoring_case(uri, "https://");
}

std::optional<std::string> web_origin(std::string_view url) {
    if (!is_web_address(url)) return std::nullopt;
    const std::size_t scheme_end = url.find("://");
    // is_web_address ensures that "://" is present, so scheme_end is never npos.
    std::string_view authority = url.substr(scheme_end + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;
    // Spaces, ';' and ',' would split or end a source expression in the policy.
    if (!std::all_of(authority.begin(), authority.end(), is_host_char)) return std::nullopt;
    std::string origin;
    for (char c : url.substr(0, scheme_end + 3)) origin.push_back(lower(c));
    for (char c : authority) origin.push_back(lower(c));
    return origin;
}

std::optional<std::string> content_security_policy(std::span<const std::string> connect_sources) {
    std::vector<std::string> connect;
    for (const std::string& source : connect_sources) {
        std::optional<std::string> entry = is_scheme_source(source) ? std::optional<std::string>(source) : web_origin(source);
        if (!entry) return std::nullopt;
        if (std::find(connect.begin(), connect.end(), *entry) == connect.end()) connect.push_back(std::move(*entry));
    }
    std::string connect_src = connect.empty() ? "'none'" : "";
    for (const std::string& entry : connect) connect_src += (connect_src.empty() ? "" : " ") + entry;

    return "default-src 'none'; script-src 'self'; style-src 'self'; font-src 'self'; "
           "img-src 'self' data: blob:; media-src blob:; connect-src " +
           connect_src + "; frame-src 'none'; object-src 'none'; base-uri 'none'; form-action 'none'";
}

}  // namespace shell
