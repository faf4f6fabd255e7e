#include "main/audio_scheme.hpp"

#include "wallet/audio_container.hpp"
#include "wallet/audio_protection.hpp"

#include "audio_test_files.hpp"
#include "special_files.hpp"
#include "../support/temp_home.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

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
using testing::audio_bytes;
using testing::ScratchDir;
using testing::ShmFile;
using testing::TempHome;
using testing::UnixSocket;
using testing::write_file;

using Headers = std::vector<std::pair<std::string, std::string>>;
const Headers AUDIO_HEADERS = {{"Content-Type", "audio/mpeg"}, {"Access-Control-Allow-Origin", "korvel-app://localhost"}};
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

TEST_F(AudioSchemeTest, ServesDecryptedOrRawAudioAndAnswersEverythingElseWith500) {
    const Bytes plain = bytes_of("ID3\x04 plain audio frames, long enough to be more than a tag");
    const Bytes wave = bytes_of(std::string_view("RIFF\x24\x00\x00\x00WAVEfmt a literal percent name", 36));
    dir_.write("plain.mp3", plain);
    dir_.write("mine.kvl", sealed(plain, KEY));
    dir_.write("theirs.kvl", sealed(plain, "0xsomeone-else"));
    dir_.write("empty-key.kvl", sealed(plain, ""));
    dir_.write("twice.kvl", sealed(sealed(plain, KEY), KEY));
    dir_.write("short.bin", bytes_of("0123456789"));
    dir_.write("empty.bin", {});
    dir_.write("歌 one.kvl", sealed(plain, KEY));
    dir_.write("a%20b.wav", wave);
    std::filesystem::create_directory(dir_ / "folder.mp3");

    const std::optional<std::string> never_set;
    const Bytes not_audio = bytes_of("Refused: not an audio file (only audio is served)");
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
        {"protected under the empty key, no key set", never_set, request_for("empty-key.kvl"), 200, plain,
         DECRYPTED_LINE},
        {"escaped space and UTF-8 name", std::string(KEY), "/" + (dir_.root() / "%E6%AD%8C%20one.kvl").string(), 200,
         plain, DECRYPTED_LINE},
        {"escaped percent", std::string(KEY), "/" + (dir_.root() / "a%2520b.wav").string(), 200, wave, RAW_LINE},
        // What would be served as stored is ciphertext: not audio.
        {"protected under another key", std::string(KEY), request_for("theirs.kvl"), 500, not_audio, ""},
        {"protected, no key set yet", never_set, request_for("mine.kvl"), 500, not_audio, ""},
        {"doubly protected: one layer removed is still ciphertext", std::string(KEY), request_for("twice.kvl"), 500,
         not_audio, DECRYPTED_LINE},
        {"shorter than a tag", std::string(KEY), request_for("short.bin"), 500, not_audio, ""},
        {"empty file", std::string(KEY), request_for("empty.bin"), 500, not_audio, ""},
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

// What a page script that turned hostile would ask for: the wallet's own
// files, the kernel's, nodes that block or act when opened, and readable files
// that are not audio. Each is refused with a text and nothing of the file, and
// none blocks the worker (fetch() gives up after 20 s).
TEST_F(AudioSchemeTest, RefusesEverythingThatIsNotAnOrdinaryAudioFile) {
    TempHome home;
    const Bytes audio = audio_bytes(4096);
    const auto data_dir = home.data_dir();
    std::filesystem::create_directory(data_dir);
    write_file(data_dir / "wallet.json", bytes_of(R"({"ciphertext":"00","nonce":"00","salt":"00"})"));
    write_file(data_dir / "song.mp3", audio);  // audio, but among the wallet's files
    std::filesystem::create_directory_symlink(data_dir, dir_ / "innocent-folder");
    ASSERT_EQ(::mkfifo((dir_ / "pipe.mp3").c_str(), 0600), 0);
    const UnixSocket socket(dir_ / "socket.mp3");
    dir_.write("id_ed25519", bytes_of("-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAA\n"));
    dir_.write("photo.mp3", bytes_of("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00"));
    const ShmFile shm("korvel-scheme-test.mp3", audio);

    const std::string in_data_dir = "Refused: files in the wallet's data directory are not served";
    const std::string system_file = "Refused: files under /proc, /sys and /dev are not served";
    const std::string not_audio = "Refused: not an audio file (only audio is served)";
    const struct {
        const char* name;
        std::filesystem::path path;
        std::string text;
    } cases[] = {
        {"the keystore", data_dir / "wallet.json", in_data_dir},
        {"audio inside the data directory", data_dir / "song.mp3", in_data_dir},
        {"the data directory through a symbolic link", dir_ / "innocent-folder" / "song.mp3", in_data_dir},
        {"the data directory through ..", data_dir / ".." / ".korvel" / "song.mp3", in_data_dir},
        {"a FIFO", dir_ / "pipe.mp3", "Not a regular file"},
        {"a socket", dir_ / "socket.mp3", "Not a regular file"},
        {"a character device", "/dev/zero", "Not a regular file"},
        {"a kernel file", "/proc/self/status", system_file},
        {"audio stored under /dev", shm.path(), system_file},
        {"a private key", dir_ / "id_ed25519", not_audio},
        {"a JPEG photo", dir_ / "photo.mp3", not_audio},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::testing::internal::CaptureStdout();
        const shell::SchemeResponse response = fetch(handler_, "/" + c.path.string());
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(response.status, 500);
        EXPECT_EQ(response.headers, Headers{});
        EXPECT_EQ(std::string(response.body.begin(), response.body.end()), c.text);
        EXPECT_EQ(printed, "");
    }
}

TEST(AudioContainer, KnownSignaturesOnly) {
    using namespace std::string_view_literals;
    const struct {
        const char* name;
        std::string_view bytes;
        bool audio;
    } cases[] = {
        {"MP3 with an ID3 tag", "ID3\x04\x00\x00\x00\x00\x00\x00"sv, true},
        {"MPEG-1 layer III frame", "\xFF\xFB\x90\x64"sv, true},
        {"MPEG-2 layer III frame", "\xFF\xF3\x48\xC4"sv, true},
        {"ADTS AAC", "\xFF\xF1\x50\x80\x02\x1F\xFC"sv, true},
        {"RIFF/WAVE", "RIFF\x24\x08\x00\x00WAVEfmt "sv, true},
        {"FLAC", "fLaC\x00\x00\x00\x22"sv, true},
        {"Ogg", "OggS\x00\x02\x00\x00"sv, true},
        {"MP4/M4A", "\x00\x00\x00\x20" "ftypM4A "sv, true},
        {"Matroska/WebM", "\x1A\x45\xDF\xA3\x9F\x42\x86\x81"sv, true},
        {"AIFF", "FORM\x00\x00\x10\x00" "AIFFCOMM"sv, true},
        {"AIFF-C", "FORM\x00\x00\x10\x00" "AIFCFVER"sv, true},
        {"empty", ""sv, false},
        {"a cut ID3 tag", "ID"sv, false},
        {"RIFF that is not WAVE (AVI)", "RIFF\x24\x08\x00\x00" "AVI LIST"sv, false},
        {"FORM that is not AIFF", "FORM\x00\x00\x10\x00" "ILBMBMHD"sv, false},
        {"JPEG", "\xFF\xD8\xFF\xE0\x00\x10JFIF"sv, false},
        {"MPEG sync with the reserved version", "\xFF\xEB\x90\x64"sv, false},
        {"MPEG sync with a bad bit rate", "\xFF\xFB\xF0\x64"sv, false},
        {"PNG", "\x89PNG\r\n\x1A\n"sv, false},
        {"SQLite database", "SQLite format 3\x00"sv, false},
        {"JSON keystore", R"({"ciphertext":)"sv, false},
        {"ftyp one byte too late", "\x00\x00\x00\x00\x20" "ftypM4A"sv, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(looks_like_audio(bytes_of(c.bytes)), c.audio) << c.name;
    }
}

// Each request keeps the key it copied when it arrived, although the key is
// replaced right after every request while earlier ones are still being read
// and decrypted; and each is answered exactly once.
TEST_F(AudioSchemeTest, ParallelRequestsKeepTheKeyTheyCopiedAndAnswerOnce) {
    const std::string keys[] = {"0xaa", "0xbb", "0xcc", ""};
    std::vector<Bytes> plains, files;
    for (int i = 0; i < 4; ++i) {
        plains.push_back(audio_bytes(200'000 + static_cast<std::size_t>(i)));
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
        // Under another key the file is its ciphertext, which is refused.
        if (key_index == file_index) {
            EXPECT_EQ(answers[r].status, 200);
            EXPECT_TRUE(answers[r].body == plains[file_index]);
        } else {
            EXPECT_EQ(answers[r].status, 500);
        }
    }
}

}  // namespace
}  // namespace korvel
