// A korvel-audio file of arbitrary bytes: answered exactly once. It is served
// (status 200, the audio headers) exactly when the bytes it would serve begin
// like audio: the file as stored or, only when the file really is protected
// under the key, its plain bytes. Otherwise it is refused with a text and
// nothing of the file.
#include "fuzz_support.hpp"
#include "main/audio_scheme.hpp"
#include "wallet/audio_container.hpp"
#include "wallet/audio_protection.hpp"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

// The page's form of an active key; the seed corpus holds files protected under it.
constexpr std::string_view kActiveKey = "0x4c0883a69102937d6231471b5dbb6204fe5129617082792ae468d01a3f362318";

// The scheme serves nothing under /dev, where the shared sandbox lives when
// /dev/shm is there, so the track gets a directory of its own.
class TrackDir {
public:
    TrackDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvel-fuzz-audio-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) korvel::fuzz::broken("cannot create the track directory");
        path_ = pattern;
    }
    TrackDir(const TrackDir&) = delete;
    TrackDir& operator=(const TrackDir&) = delete;
    ~TrackDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::filesystem::path track() const { return path_ / "track.mp3"; }

private:
    std::filesystem::path path_;
};

const TrackDir& track_dir() {
    static const TrackDir dir;
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    korvel::fuzz::sandbox();
    korvel::fuzz::silence_stdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using korvel::fuzz::check;
    const std::vector<std::uint8_t> stored(data, data + size);
    const auto path = track_dir().track();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        check(static_cast<bool>(out), "the fixture file is written");
    }

    int answers = 0;
    shell::SchemeResponse response;
    korvel::serve_protected_audio(path.string(), korvel::SecureString(kActiveKey),
                                  shell::SchemeResponder([&](shell::SchemeResponse r) {
                                      ++answers;
                                      response = std::move(r);
                                  }));
    check(answers == 1, "answered exactly once");
    auto opened = stored;
    const bool is_protected = korvel::open_audio_in_place(opened, korvel::derive_audio_key(kActiveKey));
    const std::vector<std::uint8_t>& would_serve = is_protected ? opened : stored;
    if (!korvel::looks_like_audio(would_serve)) {
        check(response.status == 500 && response.headers.empty(), "anything but audio is refused");
        const std::string_view refusal = "Refused: not an audio file (only audio is served)";
        check(response.body == std::vector<std::uint8_t>(refusal.begin(), refusal.end()),
              "a refusal carries its text and nothing of the file");
        return 0;
    }
    check(response.status == 200, "audio is served");
    check(response.headers.size() == 2 && response.headers[0].first == "Content-Type" &&
              response.headers[0].second == "audio/mpeg",
          "the audio headers are set");
    check(response.body == would_serve, "the body is the file, or its plain form when protected under the key");
    return 0;
}
