// Request paths of the korvel-audio scheme, as any page could send them: the
// mapping to a file path never reads past its input, never grows it, and
// leaves paths without escapes as they are, less one leading "/".
#include "fuzz_support.hpp"
#include "main/audio_scheme.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using korvel::fuzz::check;
    const std::string_view request_path = korvel::fuzz::text_of(data, size);
    const std::string file_path = korvel::audio_request_path(request_path);
    check(file_path.size() <= request_path.size(), "decoding never lengthens the path");
    if (request_path.find('%') == std::string_view::npos) {
        std::string_view expected = request_path;
        if (!expected.empty() && expected.front() == '/') expected.remove_prefix(1);
        check(file_path == expected, "a path without escapes loses only one leading slash");
    }
    return 0;
}
