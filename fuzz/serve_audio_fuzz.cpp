// A korvel-audio file of arbitrary bytes: answered exactly once with status
// 200 and the audio headers, and the body is the file as stored or, only when
// the file really is protected under the key, its plain bytes.
#include "fuzz_support.hpp"
#include "main/audio_scheme.hpp"
#include "wallet/audio_protection.hpp"

#include <fstream>
#include <vector>

namespace {

// The page's form of an active key; the seed corpus holds files protected under it.
constexpr std::string_view kActiveKey = "0x4c0883a69102937d6231471b5dbb6204fe5129617082792ae468d01a3f362318";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    korvel::fuzz::sandbox();
    korvel::fuzz::silence_stdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using korvel::fuzz::check;
    const std::vector<std::uint8_t> stored(data, data + size);
    const auto path = korvel::fuzz::sandbox().work() / "track.mp3";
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
    check(response.status == 200, "a readable file is served");
    check(response.headers.size() == 2 && response.headers[0].first == "Content-Type" &&
              response.headers[0].second == "audio/mpeg",
          "the audio headers are set");
    if (response.body != stored) {
        auto resealed = response.body;
        check(korvel::seal_audio_in_place(resealed, korvel::derive_audio_key(kActiveKey)).ok() && resealed == stored,
              "a changed body is the plain form of a file protected under the key");
    }
    return 0;
}
