#include "main/audio_scheme.hpp"

#include "wallet/audio_protection.hpp"

#include "audio_test_files.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace korvel {
namespace {

using testing::Bytes;
using testing::bytes_of;
using testing::patterned_bytes;
using testing::ScratchDir;

using Headers = std::vector<std::pair<std::string, std::string>>;
const Headers AUDIO_HEADERS = {{"Content-Type", "audio/mpeg"}, {"Access-Control-Allow-Origin", "*"}};
constexpr std::string_view DECRYPTED_LINE = "🔒 Decrypted DRM audio successfully in memory\n";
constexpr std::string_view RAW_LINE = "🔓 File is not encrypted or decryption failed, serving raw bytes\n";

Bytes sealed(Bytes plain, std::string_view key_text) {
    EXPECT_TRUE(seal_audio_in_place(plain, derive_audio_key(key_text)).ok());
    return plain;
}

// One request through the registered handler, as the shell makes it: the path
// component already cut at "?" and "#", with one "/" in front.
shell::SchemeResponse fetch(const shell::SchemeHandler& handler, std::string path) {
    std::promise<shell::SchemeResponse> answer;
    auto future = answer.get_future();
    handler(shell::SchemeRequest{"korvel-audio://" + path.substr(1), std::move(path)},
            shell::SchemeResponder([&answer](shell::SchemeResponse r) { answer.set_value(std::move(r)); }));
    if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "no answer";
        std::abort();  // the worker still refers to `answer`
    }
    return future.get();
}

TEST(AudioRequestPath, DecodesEscapesAndDropsOneLeadingSlash) {
    const struct {
        std::string_view request_path, file_path;
    } cases[] = {
        {"/E:/music/track%20one.mp3", "E:/music/track one.mp3"},
        {"//home/user/a.mp3", "/home/user/a.mp3"},
        {"/home/user/a.mp3", "home/user/a.mp3"},
        {"///srv/a.mp3", "//srv/a.mp3"},
        // Decoded once: "%2520" is a name with "%20" in it.
        {"/music/a%2520b.mp3", "music/a%20b.mp3"},
        {"//home/%E7%94%A8%E6%88%B7/%e9%9f%b3%e4%b9%90/%E6%AD%8C.mp3", "/home/用户/音乐/歌.mp3"},
        {"//m/a%3Fb%23c%25d+e.mp3", "/m/a?b#c%d+e.mp3"},
        {"/%2Fhome/a.mp3", "/home/a.mp3"},
        // Not escapes: kept as written.
        {"//m/100%.mp3", "/m/100%.mp3"},
        {"//m/a%2", "/m/a%2"},
        {"//m/a%G1%1g.mp3", "/m/a%G1%1g.mp3"},
        {"/", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(audio_request_path(c.request_path), c.file_path) << "request path " << c.request_path;
    }
}

class AudioSchemeTest : public ::testing::Test {
protected:
    static constexpr std::string_view KEY = "0x4c0883a69102937d6231471b5dbb6204fe5129617082792ae468d01a3f362318";

    // The request path the page's URL yields for a file in the scratch directory.
    std::string request_for(std::string_view name) const { return "/" + (dir_ / name).string(); }

    ScratchDir dir_;
    ActiveWalletState wallet_;
    shell::SchemeHandler handler_ = make_audio_scheme_handler(wallet_);
};

TEST_F(AudioSchemeTest, ServesDecryptedOrRawAndAnswersFailuresWith500) {
    const Bytes plain = bytes_of("ID3\x04 plain audio frames, long enough to be more than a tag");
    dir_.write("plain.mp3", plain);
    dir_.write("mine.kvl", sealed(plain, KEY));
    dir_.write("theirs.kvl", sealed(plain, "0xsomeone-else"));
    dir_.write("empty-key.kvl", sealed(plain, ""));
    dir_.write("twice.kvl", sealed(sealed(plain, KEY), KEY));
    dir_.write("short.bin", bytes_of("0123456789"));
    dir_.write("empty.bin", {});
    dir_.write("歌 one.kvl", sealed(plain, KEY));
    dir_.write("a%20b.mp3", bytes_of("literal percent name"));
    std::filesystem::create_directory(dir_ / "folder.mp3");

    const std::optional<std::string> never_set;
    const struct {
        const char* name;
        std::optional<std::string> key;
        std::string request_path;
        int status;
        Bytes body;
        std::string_view line;
    } cases[] = {
        {"plain file", std::string(KEY), request_for("plain.mp3"), 200, plain, RAW_LINE},
        {"protected under the current key", std::string(KEY), request_for("mine.kvl"), 200, plain, DECRYPTED_LINE},
        {"protected under another key", std::string(KEY), request_for("theirs.kvl"), 200,
         sealed(plain, "0xsomeone-else"), RAW_LINE},
        {"protected, no key set yet", never_set, request_for("mine.kvl"), 200, sealed(plain, KEY), RAW_LINE},
        {"protected under the empty key, no key set", never_set, request_for("empty-key.kvl"), 200, plain,
         DECRYPTED_LINE},
        {"doubly protected: one layer removed", std::string(KEY), request_for("twice.kvl"), 200, sealed(plain, KEY),
         DECRYPTED_LINE},
        {"shorter than a tag", std::string(KEY), request_for("short.bin"), 200, bytes_of("0123456789"), RAW_LINE},
        {"empty file", std::string(KEY), request_for("empty.bin"), 200, {}, RAW_LINE},
        {"escaped space and UTF-8 name", std::string(KEY), "/" + (dir_.root() / "%E6%AD%8C%20one.kvl").string(), 200,
         plain, DECRYPTED_LINE},
        {"escaped percent", std::string(KEY), "/" + (dir_.root() / "a%2520b.mp3").string(), 200,
         bytes_of("literal percent name"), RAW_LINE},
        {"directory", std::string(KEY), request_for("folder.mp3"), 500, bytes_of("Is a directory"), ""},
        {"missing file", std::string(KEY), request_for("missing.mp3"), 500, bytes_of("Encrypted audio file not found"),
         ""},
        {"NUL escape does not cut the path", std::string(KEY), request_for("plain.mp3%00.txt"), 500,
         bytes_of("Encrypted audio file not found"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ActiveWalletState wallet;
        if (c.key) wallet.set_active_key(*c.key);
        const auto handler = make_audio_scheme_handler(wallet);

        ::testing::internal::CaptureStdout();
        const shell::SchemeResponse response = fetch(handler, c.request_path);
        const std::string printed = ::testing::internal::GetCapturedStdout();

        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.headers, c.status == 200 ? AUDIO_HEADERS : Headers{});
        EXPECT_EQ(response.body, c.body);
        EXPECT_EQ(printed, c.line);
    }
}

// Each request keeps the key it copied when it arrived, although the key is
// replaced right after every request while earlier ones are still being read
// and decrypted; and each is answered exactly once.
TEST_F(AudioSchemeTest, ParallelRequestsKeepTheKeyTheyCopiedAndAnswerOnce) {
    const std::string keys[] = {"0xaa", "0xbb", "0xcc", ""};
    std::vector<Bytes> plains, files;
    for (int i = 0; i < 4; ++i) {
        plains.push_back(patterned_bytes(200'000 + static_cast<std::size_t>(i)));
        files.push_back(sealed(plains.back(), keys[i]));
        dir_.write("track" + std::to_string(i) + ".kvl", files.back());
    }

    constexpr int requests = 120;
    std::mutex mutex;
    std::condition_variable changed;
    std::map<int, int> answer_count;
    std::map<int, shell::SchemeResponse> answers;

    ::testing::internal::CaptureStdout();
    for (int r = 0; r < requests; ++r) {
        const int key_index = r % 4, file_index = (r / 4) % 4;
        wallet_.set_active_key(keys[key_index]);
        handler_(shell::SchemeRequest{"", request_for("track" + std::to_string(file_index) + ".kvl")},
                 shell::SchemeResponder([&, r](shell::SchemeResponse response) {
                     std::lock_guard lock(mutex);
                     ++answer_count[r];
                     answers[r] = std::move(response);
                     changed.notify_all();
                 }));
        wallet_.set_active_key("a key no request copies");
    }
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60),
                                     [&] { return static_cast<int>(answers.size()) == requests; }));
    }
    // A late second answer would arrive after the first ones; give it time to show.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::testing::internal::GetCapturedStdout();

    std::lock_guard lock(mutex);
    for (int r = 0; r < requests; ++r) {
        const int key_index = r % 4, file_index = (r / 4) % 4;
        SCOPED_TRACE("request " + std::to_string(r));
        EXPECT_EQ(answer_count[r], 1);
        EXPECT_EQ(answers[r].status, 200);
        EXPECT_TRUE(answers[r].body == (key_index == file_index ? plains[file_index] : files[file_index]));
    }
}

}  // namespace
}  // namespace korvel
