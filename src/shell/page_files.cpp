/*
 * Turns a request path into an embedded resource name and a content type. page_file_name cuts off
 * the query and fragment, drops one trailing slash, decodes escapes with percent_decode and adds a
 * leading "/". It then rejects names that hold a NUL or a "." or ".." segment. page_content_type
 * matches the end of the name against a fixed table.
 */
#include "shell/page_files.hpp"

#include <array>
#include <utility>

namespace shell {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::string> percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // An escape needs two more characters: for "a%4" (size 3) at i=1, 1+2>=3, so it is
        // rejected, while "a%41" decodes to "aA".
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hex_value(text[i + 1]);
        const int low = hex_value(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        // "%2F" gives 2*16+15=47, a "/". Because decoding runs before the segment check, "%2e%2e"
        // is still caught as "..".
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return out;
}

std::optional<std::string> page_file_name(std::string_view request_path) {
    std::string_view path = request_path.substr(0, request_path.find_first_of("?#"));
    // The slash is dropped before decoding, so "/docs/" names "/docs". A bare "/" becomes empty
    // and maps to "/index.html".
    if (!path.empty() && path.back() == '/') path.remove_suffix(1);
    auto decoded = percent_decode(path);
    if (!decoded) return std::nullopt;
    if (decoded->empty()) return std::string("/index.html");
    std::string name = (*decoded)[0] == '/' ? std::move(*decoded) : "/" + *decoded;
    if (name.find('\0') != std::string::npos) return std::nullopt;
    // Resource names are exact; a dot segment can only be an attempt to
    // reach outside the page's folder, so it names nothing.
    for (std::size_t start = 1; start <= name.size();) {
        // Walks each segment after the leading slash. For "/a/../b" the segments are "a" and then
        // "..", which rejects the whole name.
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string_view segment(name.data() + start, end - start);
        if (segment == "." || segment == "..") return std::nullopt;
        start = end + 1;
    }
    return name;
}

std::string_view page_content_type(std::string_view file_name) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kTypes = {{
        {".html", "text/html"},
        {".js", "text/javascript"},
        {".css", "text/css"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".json", "application/json"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".ttf", "font/ttf"},
        {".ico", "image/x-icon"},
    }};
    // The suffix comparison is case-sensitive, so "logo.PNG" falls through to
    // application/octet-stream.
    for (const auto& [extension, type] : kTypes) {
        if (file_name.size() >= extension.size() &&
            file_name.substr(file_name.size() - extension.size()) == extension)
            return type;
    }
    return "application/octet-stream";
}

}  // namespace shell
