/*
 * Tests audio protection at two levels. The key and seal functions are checked against externally
 * computed values and shown to separate different key texts. Sealed data opens only under its own
 * key, and any refusal leaves the buffer exactly as it was. The encrypt_audio command is then run
 * through the dispatcher with a scratch directory: failing calls must leave every file and the
 * directory listing unchanged, hostile paths are refused, and a successful call writes exactly
 * what sealed() produces with mode 0644 under umask 022.
 */
#include "wallet/audio_protection.hpp"

#include "deployment_profile.hpp"
#include "main/dispatcher.hpp"
#include "wallet/active_wallet_state.hpp"

#include "../support/temp_home.hpp"
#include "audio_test_files.hpp"
#include "special_files.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>
#include <string>

namespace korvel {
namespace {

using testing::Bytes;
using testing::bytes_of;
using testing::patterned_bytes;
using testing::read_bytes;
using testing::ScratchDir;
using testing::TempHome;
using testing::UnixSocket;
using testing::write_file;

// The key text a page would hand over, used as a plain string.
constexpr std::string_view PAGE_KEY = "0x4c0883a69102937d6231471b5dbb6204fe5129617082792ae468d01a3f362318";

// A separate encoder, so the known-answer checks do not run through the product's own hex code.
std::string hex(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

// Seals a copy and returns it. The result is the plain size plus AUDIO_TAG_SIZE.
Bytes sealed(Bytes plain, std::string_view key_text) {
    const Result<void> done = seal_audio_in_place(plain, derive_audio_key(key_text));
    EXPECT_TRUE(done.ok());
    return plain;
}

// Values computed outside this code base (sha256sum, Node's AES-GCM) for the
// production salt; another profile's salt gives other values.
TEST(AudioKeyFormat, MatchesIndependentlyComputedValues) {
    if (AUDIO_KEY_SALT != "KORVEL-AUDIO-SALT-v01") GTEST_SKIP() << "values are for the production salt";
    EXPECT_EQ(hex(derive_audio_key(PAGE_KEY).bytes()),
              "8b9bf0e2f698c58f8199e800f02c3cce4c1d0e415c247ea5d2106618fda28df5");
    // The empty key text still derives a key rather than failing.
    EXPECT_EQ(hex(derive_audio_key("").bytes()), "d236020051c9fbec7b03d2c1725ae6721dc192d43a3323395f85ef41aaa3578f");
    EXPECT_EQ(hex(sealed(bytes_of("RIFF korvel test"), PAGE_KEY)),
              "b69c026a9880a36d033fc4eed5972b8b1535a63e8cde10f3e73bd073e3ca126c");
}

TEST(AudioKeyFormat, KeyTextIsTakenByteForByte) {
    // The same digits as PAGE_KEY in upper case. Each pair below must derive different keys,
    // showing that the text is not normalised or trimmed.
    const std::string upper = "0x4C0883A69102937D6231471B5DBB6204FE5129617082792AE468D01A3F362318";
    const struct {
        std::string_view a, b;
    } distinct[] = {
        {PAGE_KEY, upper},
        {PAGE_KEY, PAGE_KEY.substr(2)},
        {"", " "},
        {"ab", "a"},
    };
    for (const auto& pair : distinct) {
        SCOPED_TRACE(std::string(pair.a) + " / " + std::string(pair.b));
        EXPECT_NE(hex(derive_audio_key(pair.a).bytes()), hex(derive_audio_key(pair.b).bytes()));
    }
    // Sealing the same bytes under the same key text gives identical output. The command tests
    // rely on this when comparing the written file with sealed().
    EXPECT_EQ(sealed(bytes_of("same input"), PAGE_KEY), sealed(bytes_of("same input"), PAGE_KEY));
}

TEST(AudioSealing, OpensOnlyUnderItsOwnKeyAndLeavesOtherBytesIntact) {
    // The sizes cover empty input, the sides of a 16-byte block and one large buffer.
    for (std::size_t size : {0u, 1u, 15u, 16u, 17u, 1'000'000u}) {
        SCOPED_TRACE("plain size " + std::to_string(size));
        const Bytes plain = patterned_bytes(size);
        const Bytes protected_file = sealed(plain, PAGE_KEY);
        ASSERT_EQ(protected_file.size(), size + AUDIO_TAG_SIZE);
        if (size > 0) {
            // Drops the trailing 16 tag bytes, so the sealed body must differ from the plain
            // bytes.
            EXPECT_NE(Bytes(protected_file.begin(), protected_file.end() - 16), plain);
        }

        Bytes opened = protected_file;
        EXPECT_TRUE(open_audio_in_place(opened, derive_audio_key(PAGE_KEY)));
        EXPECT_EQ(opened, plain);

        // A refusal must give back exactly the stored bytes: they are served as they are.
        Bytes refused = protected_file;
        // A wrong key must return false and leave the buffer untouched.
        EXPECT_FALSE(open_audio_in_place(refused, derive_audio_key("another key")));
        EXPECT_EQ(refused, protected_file);
    }
}

TEST(AudioSealing, AnyChangedByteOrTooShortInputIsRefusedUnchanged) {
    const Bytes protected_file = sealed(patterned_bytes(4096), PAGE_KEY);
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"ciphertext byte flipped", [&] { Bytes b = protected_file; b[100] ^= 1; return b; }()},
        {"tag byte flipped", [&] { Bytes b = protected_file; b.back() ^= 0x80; return b; }()},
        {"last byte cut", Bytes(protected_file.begin(), protected_file.end() - 1)},
        {"shorter than a tag", Bytes(protected_file.begin(), protected_file.begin() + 15)},
        {"empty", Bytes{}},
    };
    // Each variant, including an empty buffer and a 15-byte one shorter than a tag, must be
    // refused with its bytes left as given.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes buffer = c.bytes;
        EXPECT_FALSE(open_audio_in_place(buffer, derive_audio_key(PAGE_KEY)));
        EXPECT_EQ(buffer, c.bytes);
    }
}

// Runs encrypt_audio through the real dispatcher on the fixture's host, over 3000 patterned plain
// bytes.
class EncryptAudioCommand : public ::testing::Test {
protected:
    Result<std::string> call(const Json& args) { return dispatch(command_table(), host_, "encrypt_audio", args); }
    Json paths(const std::filesystem::path& input, const std::filesystem::path& output) {
        return Json{{"inputPath", input.string()}, {"outputPath", output.string()}};
    }

    ScratchDir dir_;
    ActiveWalletState wallet_;
    // The tests set the key on wallet_ after construction and then call through host_, so they
    // rely on host_ seeing wallet_'s later state.
    HostState host_{wallet_};
    const Bytes plain_ = patterned_bytes(3000);
};

TEST_F(EncryptAudioCommand, FailuresTouchNoFile) {
    const auto input = dir_.write("track.mp3", plain_);
    const auto existing = dir_.write("existing.kvl", bytes_of("earlier output"));
    std::filesystem::create_directory(dir_ / "folder");
    dir_.write("folder/inside", bytes_of("x"));

    const struct {
        const char* name;
        std::optional<std::string> key;
        Json args;
        std::string error;
    } cases[] = {
        // Before any key is set not even a missing input is looked at.
        {"no active key", std::nullopt, paths(dir_ / "missing.mp3", dir_ / "out.kvl"), "Wallet not unlocked"},
        {"missing input", "k", paths(dir_ / "missing.mp3", dir_ / "out.kvl"), "No such file or directory"},
        {"input is a directory", "k", paths(dir_ / "folder", dir_ / "out.kvl"), "Is a directory"},
        {"output in a missing directory", "k", paths(input, dir_ / "no-such-dir" / "out.kvl"),
         "No such file or directory"},
        {"output is a directory", "k", paths(input, dir_ / "folder"), "Is a directory"},
        {"empty input path", "k", paths("", dir_ / "out.kvl"), "No such file or directory"},
    };
    // Taken once: every failing case must leave the same listing and the earlier output's bytes
    // intact.
    const auto before = dir_.listing();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh wallet and host for each case, so one case's key cannot leak into the next.
        ActiveWalletState wallet;
        if (c.key) wallet.set_active_key(*c.key);
        HostState host{wallet};
        const auto answer = dispatch(command_table(), host, "encrypt_audio", c.args);
        ASSERT_FALSE(answer.ok());
        EXPECT_EQ(answer.error(), c.error);
        EXPECT_EQ(dir_.listing(), before);
        EXPECT_EQ(read_bytes(existing), bytes_of("earlier output"));
    }

    wallet_.set_active_key("k");
    // Without outputPath, the error must name the missing argument.
    const auto missing_argument = call(Json{{"inputPath", input.string()}});
    ASSERT_FALSE(missing_argument.ok());
    EXPECT_NE(missing_argument.error().find("outputPath"), std::string::npos) << missing_argument.error();
    EXPECT_EQ(dir_.listing(), before);
}

// What a page script that turned hostile would try: read from nodes that
// block or never end, write over the keystore or into the wallet's data
// directory by any route, replace a link or a device. Each is refused, nothing
// is written anywhere, and the keystore stays byte for byte.
TEST_F(EncryptAudioCommand, RefusesWhatThePageMayNotReachAndWritesNothing) {
    // Gives the command a home and data directory that belong to the test.
    TempHome home;
    const auto data_dir = home.data_dir();
    std::filesystem::create_directory(data_dir);
    const Bytes keystore = bytes_of(R"({"ciphertext":"ab","nonce":"cd","salt":"ef"})");
    write_file(data_dir / "wallet.json", keystore);
    const auto input = dir_.write("track.mp3", plain_);
    const auto elsewhere = dir_.write("elsewhere.kvl", bytes_of("a file a link points at"));
    // A harmless-looking directory name that actually leads into the data directory.
    std::filesystem::create_directory_symlink(data_dir, dir_ / "innocent-folder");
    std::filesystem::create_symlink(elsewhere, dir_ / "link.kvl");
    // A FIFO with no writer: opening it for reading could block.
    ASSERT_EQ(::mkfifo((dir_ / "pipe.mp3").c_str(), 0600), 0);
    const UnixSocket socket(dir_ / "socket.mp3");
    using namespace std::string_literals;

    const std::string in_data_dir = "Refused: the output may not be inside the wallet's data directory";
    const std::string not_regular_output = "Refused: the output path exists and is not a regular file";
    const struct {
        const char* name;
        std::string input, output;
        std::string error;
    } cases[] = {
        {"a FIFO as input", (dir_ / "pipe.mp3").string(), (dir_ / "out.kvl").string(), "Not a regular file"},
        {"a socket as input", (dir_ / "socket.mp3").string(), (dir_ / "out.kvl").string(), "Not a regular file"},
        {"an endless device as input", "/dev/zero", (dir_ / "out.kvl").string(), "Not a regular file"},
        {"NUL in the input path", input.string() + "\0.txt"s, (dir_ / "out.kvl").string(),
         "invalid args `inputPath` for command `encrypt_audio`: a path may not contain a NUL character"},
        {"NUL in the output path", input.string(), (dir_ / "out.kvl").string() + "\0/x"s,
         "invalid args `outputPath` for command `encrypt_audio`: a path may not contain a NUL character"},
        {"over the keystore", input.string(), (data_dir / "wallet.json").string(), in_data_dir},
        {"a new file in the data directory", input.string(), (data_dir / "new.kvl").string(), in_data_dir},
        {"through a symbolic link to the data directory", input.string(),
         (dir_ / "innocent-folder" / "wallet.json").string(), in_data_dir},
        {"through ..", input.string(), (data_dir / ".." / ".korvel" / "wallet.json").string(), in_data_dir},
        {"over a symbolic link", input.string(), (dir_ / "link.kvl").string(), not_regular_output},
        {"over a FIFO", input.string(), (dir_ / "pipe.mp3").string(), not_regular_output},
        {"over a device", input.string(), "/dev/null", not_regular_output},
    };
    // One key for all cases, so each refusal comes from the path checks and not from a locked
    // wallet.
    wallet_.set_active_key(PAGE_KEY);
    const auto before = dir_.listing();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = call(Json{{"inputPath", c.input}, {"outputPath", c.output}});
        ASSERT_FALSE(answer.ok());
        EXPECT_EQ(answer.error(), c.error);
        EXPECT_EQ(dir_.listing(), before);
        EXPECT_EQ(read_bytes(elsewhere), bytes_of("a file a link points at"));
        EXPECT_EQ(read_bytes(data_dir / "wallet.json"), keystore);
        // The data directory must still hold only wallet.json, with no temporary file left behind.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data_dir), {}), 1);
    }
}

TEST_F(EncryptAudioCommand, WritesTheProtectedFormOverTheOutput) {
    // With umask 022, a file created with mode 0666 ends up as 0644, which is what the loop
    // expects.
    const mode_t previous_umask = ::umask(022);
    const auto input = dir_.write("track.mp3", plain_);
    // Longer than the new content, so the full-content comparison also shows that nothing of the
    // old file remains.
    const auto output = dir_.write("track.kvl", bytes_of("an older, longer file that must go away entirely"));
    const auto in_place = dir_.write("in-place.mp3", plain_);

    const struct {
        const char* name;
        std::string key;
        std::filesystem::path input, output;
    } cases[] = {
        {"over an existing file", std::string(PAGE_KEY), input, output},
        {"input path is the output path", std::string(PAGE_KEY), in_place, in_place},
        {"empty key text", "", input, dir_ / "empty-key.kvl"},
        // The longest name the file system takes: its temporary sibling must fit too.
        {"a 255-byte output name", std::string(PAGE_KEY), input, dir_ / (std::string(251, 'n') + ".kvl")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wallet_.set_active_key(c.key);
        const auto answer = call(paths(c.input, c.output));
        ASSERT_TRUE(answer.ok()) << answer.error();
        EXPECT_EQ(*answer, "\"Audio encrypted successfully\"");
        // Compares with a fresh seal of the same input, which works because sealing is
        // deterministic.
        EXPECT_EQ(read_bytes(c.output), sealed(plain_, c.key));
        struct stat info {};
        ASSERT_EQ(::stat(c.output.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0644u);
    }
    // The source of the first case must be unchanged after its output was replaced.
    EXPECT_EQ(read_bytes(input), plain_);
    // Exactly the five named files: no temporary siblings remain, and the in-place case replaced
    // its own file.
    EXPECT_EQ(dir_.listing(), (std::vector<std::string>{"empty-key.kvl", "in-place.mp3", std::string(251, 'n') + ".kvl",
                                                         "track.kvl", "track.mp3"}));
    ::umask(previous_umask);
}

}  // namespace
}  // namespace korvel
