// Serving the embedded page files at the application's own origin.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shell {

// The resource name for a request path: query and fragment cut off, one
// trailing "/" dropped, percent escapes decoded, the empty path meaning
// "/index.html". Returns nullopt for a path that cannot name an embedded file
// (a bad escape, an embedded NUL, a "." or ".." segment).
std::optional<std::string> page_file_name(std::string_view request_path);

// Content type by file extension ("application/octet-stream" for unknown ones).
std::string_view page_content_type(std::string_view file_name);

// Decodes every %XX escape; nullopt when an escape is malformed.
std::optional<std::string> percent_decode(std::string_view text);

}  // namespace shell
