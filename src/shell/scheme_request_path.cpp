#include "shell/scheme_response.hpp"

namespace shell {

std::string scheme_request_path(std::string_view uri, std::string_view scheme) {
    std::string_view rest = uri;
    // A URI of any other scheme is not stripped and keeps its whole text before "?" or "#".
    if (rest.size() > scheme.size() && rest.substr(0, scheme.size()) == scheme && rest[scheme.size()] == ':') {
        rest.remove_prefix(scheme.size() + 1);
        if (rest.substr(0, 2) == "//") rest.remove_prefix(2);
    }
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::string path = "/";
    path.append(rest);
    return path;
}

}  // namespace shell
