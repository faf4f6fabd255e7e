/*
 * Tests the keystore file behind create_wallet, unlock_wallet and wallet_exists, and the key
 * commands as they are reached through the dispatcher. Each test works inside a TempHome, so the
 * keystore lands in a fresh data directory. The tests check the file's layout and modes, that any
 * secret comes back byte for byte, and that each create seals anew. They also cover which text
 * each prepared fixture gets, a directory in the keystore's place, and that a writer killed inside
 * replace_file leaves one whole file. unlock_printing captures standard output because unlocking a
 * file that starts with a brace prints a migration line.
 */
#include "common/file_io.hpp"
#include "main/dispatcher.hpp"
#include "wallet/active_wallet_state.hpp"
#include "wallet/keystore.hpp"
#include "wallet/keystore_format.hpp"

#include "../support/temp_home.hpp"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <string>

namespace korvel {
namespace {

namespace fs = std::filesystem;

// The exact line an unlock prints before rewriting a file that starts with a brace; tests compare
// against it whole, newline included.
constexpr std::string_view kMigrationLine =
    "Migration: Detected old plain JSON keystore. Upgrading and encrypting with Windows DPAPI...\n";
// A wrong password and a sealed file whose contents fail to open both get this one text. The cases
// for a wrong password and for an altered ciphertext, an altered salt or a short ciphertext
// therefore cannot be told apart.
constexpr std::string_view kIncorrect = "Incorrect password or corrupted file";
// The secret and password of the fixtures (sealed by an independent
// implementation, see tests/fixtures/keystore/make-fixtures.mjs).
constexpr std::string_view kFixturePassword = "correct horse battery staple";
constexpr std::string_view kFixtureSecret =
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about";

// Reads the file whole as bytes, so comparing it before and after a call shows whether a rewrite
// changed anything.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_text(const fs::path& path, std::string_view text) {
    // Truncates and writes exactly the given bytes, so a fixture lands on disk unchanged.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Keeps the permission, setuid, setgid and sticky bits. A failed stat gives 0, which matches none
// of the modes tested: 0600, 0644 and 0700.
unsigned mode_of(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

std::string fixture(std::string_view name) {
    return read_text(fs::path(KORVEL_SOURCE_DIR) / "tests/fixtures/keystore" / name);
}

// A failure is recorded but the test goes on: the caller gets an empty path and later reads of it
// find nothing.
fs::path ready_keystore_path() {
    auto path = keystore_path();
    if (!path) ADD_FAILURE() << path.error();
    return path.ok() ? *path : fs::path();
}

// unlock_wallet, with what it printed on standard output.
struct Unlock {
    Result<SecureString> answer;
    std::string printed;
};
// Capture has to start before the call and be collected right after it; otherwise the migration
// line would go to the console and printed would miss it.
Unlock unlock_printing(std::string_view password) {
    ::testing::internal::CaptureStdout();
    auto answer = unlock_wallet(password);
    return {std::move(answer), ::testing::internal::GetCapturedStdout()};
}

// Collects the files whose names start with the temporary prefix used beside the keystore. The
// crash test expects a single match, so the order of directory iteration does not matter there.
std::vector<fs::path> temporary_files(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().rfind(".wallet.json.tmp-", 0) == 0) found.push_back(entry.path());
    return found;
}

TEST(KeystoreFile, IsWrittenInFiveLinesReadableByTheOwnerOnly) {
    testing::TempHome home;
    // HOME is two levels down and does not exist yet, so create_wallet has to make the parents and
    // the data directory itself.
    const fs::path nested_home = home.path() / "not" / "yet";
    ::setenv("HOME", nested_home.c_str(), 1);
    // Modes must not depend on a lax umask.
    const mode_t previous_umask = ::umask(0);
    // With umask 0 nothing is masked off, so the modes checked below can only come from the code
    // that creates the file and directory.
    auto created = create_wallet("abc", "pw");
    ::umask(previous_umask);
    ASSERT_TRUE(created.ok()) << created.error();

    const fs::path dir = nested_home / ".korvel";
    const std::string text = read_text(dir / "wallet.json");
    // Five lines: a brace, three hex fields in alphabetical key order, and a closing brace, with
    // no newline at the end. The digit counts fix the sizes: a 16-byte salt, a 12-byte nonce and a
    // 19-byte ciphertext, which for the 3-byte secret "abc" is 16 bytes more than the text.
    static const std::regex kLayout(
        "\\{\n  \"ciphertext\": \"[0-9a-f]{38}\",\n  \"nonce\": \"[0-9a-f]{24}\",\n  \"salt\": \"[0-9a-f]{32}\"\n\\}");
    EXPECT_TRUE(std::regex_match(text, kLayout)) << text;
    EXPECT_EQ(mode_of(dir / "wallet.json"), 0600u);
    EXPECT_EQ(mode_of(dir), 0700u);
}

TEST(KeystoreFile, GivesBackAnySealedTextByteForByte) {
    struct Case {
        std::string secret;
        std::string password;
    };
    // An empty secret and password, leading and trailing whitespace, and multi-byte text must all
    // come back unchanged.
    const Case cases[] = {
        {"", ""},
        {"  two lines\n\twith spaces \n", "pw"},
        {"0x4c0883a69102937d6231471b5dbb6204fe5129617082792ae468d01a3f362318", "p\xC3\xA4sswort \xF0\x9F\x94\x91"},
        {"\xE5\x8A\xA9\xE8\xAE\xB0\xE8\xAF\x8D \xF0\x9F\x8E\xB5", " "},
    };
    for (const auto& c : cases) {
        testing::TempHome home;
        ASSERT_TRUE(create_wallet(c.secret, c.password).ok());
        const fs::path path = ready_keystore_path();
        const std::string written = read_text(path);

        auto unlocked = unlock_printing(c.password);
        ASSERT_TRUE(unlocked.answer.ok()) << unlocked.answer.error();
        EXPECT_EQ(unlocked.answer->view(), c.secret);
        // Our own files start with "{": each unlock announces the migration
        // and rewrites the same bytes.
        EXPECT_EQ(unlocked.printed, kMigrationLine);
        EXPECT_EQ(read_text(path), written);
    }
}

TEST(KeystoreFile, EachCreateSealsAfreshAndReplacesThePreviousKeystore) {
    testing::TempHome home;
    const fs::path path = ready_keystore_path();
    // The same secret and password are sealed twice, and salt, nonce and ciphertext must all
    // differ, so each create draws fresh random values.
    ASSERT_TRUE(create_wallet("same text", "pw").ok());
    auto first = parse_keystore_json(read_text(path));
    ASSERT_TRUE(create_wallet("same text", "pw").ok());
    auto second = parse_keystore_json(read_text(path));
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_NE(first->salt, second->salt);
    EXPECT_NE(first->nonce, second->nonce);
    EXPECT_NE(first->ciphertext, second->ciphertext);

    // A create with a new password replaces the file, after which the old password gets the
    // generic failure text.
    ASSERT_TRUE(create_wallet("other text", "new pw").ok());
    auto old_password = unlock_printing("pw");
    ASSERT_FALSE(old_password.answer.ok());
    EXPECT_EQ(old_password.answer.error(), kIncorrect);
    EXPECT_EQ(unlock_printing("new pw").answer->view(), "other text");
}

TEST(KeystoreFile, OpensForeignKeystoresAndReportsEachFault) {
    enum class Match { exact, contains };
    struct Case {
        std::string_view file;
        std::string_view password;
        bool ok;
        std::string_view text;  // the answer, or the error text
        Match match = Match::exact;
    };
    // The reordered and array fixtures show that the three fields may come in any order or as a
    // three-element array, given the error text for array-two.
    const Case cases[] = {
        {"sealed.json", kFixturePassword, true, kFixtureSecret},
        {"reordered.json", kFixturePassword, true, kFixtureSecret},
        {"array.json", kFixturePassword, true, kFixtureSecret},
        {"sealed.json", "Correct horse battery staple", false, kIncorrect},
        {"altered-ciphertext.json", kFixturePassword, false, kIncorrect},
        {"altered-salt.json", kFixturePassword, false, kIncorrect},
        {"short-ciphertext.json", kFixturePassword, false, kIncorrect},
        {"nonce-11-bytes.json", kFixturePassword, false, "Invalid nonce length: expected 12 bytes"},
        {"secret-not-utf8.json", kFixturePassword, false, "invalid utf-8 sequence of 1 bytes from index 1"},
        // The salt is decoded first: its fault wins over the ciphertext's.
        {"odd-salt.json", kFixturePassword, false, "Odd number of digits"},
        {"bad-nonce-digit.json", kFixturePassword, false, "Invalid character 'g' at position 5"},
        {"duplicate-nonce.json", kFixturePassword, false, "duplicate field `nonce`"},
        {"duplicate-extra.json", kFixturePassword, false, "duplicate field `extra`"},
        // The reader's text gives a position and quotes none of the phrase.
        {"secret-in-clear.json", kFixturePassword, false,
         "[json.exception.parse_error.101] parse error at line 1, column 107: syntax error while parsing value - invalid "
         "string: missing closing quote"},
        {"missing-salt.json", kFixturePassword, false, "missing field `salt`"},
        {"number-salt.json", kFixturePassword, false, "invalid type: integer `5`, expected a string"},
        {"array-two.json", kFixturePassword, false, "invalid length 2, expected struct EncryptedKeystore with 3 elements"},
        {"trailing-text.json", kFixturePassword, false, "expected end of input", Match::contains},
        {"empty.json", kFixturePassword, false, "unexpected end of input", Match::contains},
        {"not-utf8.json", kFixturePassword, false, "invalid utf-8 sequence of 1 bytes from index 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        testing::TempHome home;
        const fs::path path = ready_keystore_path();
        const std::string content = fixture(c.file);
        write_text(path, content);
        // 0644 is set first so the final check can tell a rewritten file, now 0600, from one left
        // alone.
        fs::permissions(path, fs::perms(0644));

        auto unlocked = unlock_printing(c.password);
        ASSERT_EQ(unlocked.answer.ok(), c.ok) << (unlocked.answer.ok() ? "" : unlocked.answer.error());
        // The secret is copied out of its view, so one string comparison serves both outcomes.
        const std::string got = c.ok ? std::string(unlocked.answer->view()) : unlocked.answer.error();
        if (c.match == Match::exact) {
            EXPECT_EQ(got, c.text);
        } else {
            EXPECT_NE(got.find(c.text), std::string::npos) << got;
        }

        // Only a file that starts with "{" counts as unprotected; it is rewritten
        // with identical bytes, and the rewrite no longer lets others read it.
        const bool unprotected = !content.empty() && content.front() == '{';
        EXPECT_EQ(unlocked.printed, unprotected ? kMigrationLine : "");
        EXPECT_EQ(read_text(path), content);
        EXPECT_EQ(mode_of(path), unprotected ? 0600u : 0644u);
    }
}

TEST(KeystoreFile, AnswersForAMissingKeystoreAndForADirectoryInItsPlace) {
    testing::TempHome home;
    auto exists = wallet_exists();
    ASSERT_TRUE(exists.ok());
    EXPECT_FALSE(*exists);
    EXPECT_TRUE(fs::is_directory(home.data_dir())) << "the existence test creates the data directory";
    // A missing file is its own text, distinct from the one for a wrong password.
    EXPECT_EQ(unlock_wallet("pw").error(), "Wallet file not found");

    const fs::path path = home.data_dir() / "wallet.json";
    // A directory with something inside takes the keystore's place. wallet_exists counts it as
    // present, while unlock and create fail with the system text and leave both it and no
    // temporary file behind.
    fs::create_directories(path / "inside");
    EXPECT_TRUE(*wallet_exists());
    EXPECT_EQ(unlock_wallet("pw").error(), "Is a directory");
    auto created = create_wallet("text", "pw");
    ASSERT_FALSE(created.ok());
    EXPECT_EQ(created.error(), "Is a directory");
    EXPECT_TRUE(fs::is_directory(path / "inside"));
    EXPECT_TRUE(temporary_files(home.data_dir()).empty());
}

// A writer killed at random moments never leaves a partial keystore: the file
// is always the whole old or the whole new one. Temporary files that killed
// writers leave behind are removed by the next successful write.
TEST(KeystoreCrashSafety, KilledWriterLeavesAWholeKeystore) {
    testing::TempHome home;
    const fs::path path = ready_keystore_path();
    // Sealed up front so that the writer spends its time writing, where a kill
    // could do harm, rather than deriving keys.
    ASSERT_TRUE(create_wallet("old secret", "old password").ok());
    const std::string old_bytes = read_text(path);
    // old_bytes and new_bytes are two whole, valid keystores, and the writer alternates between
    // them.
    ASSERT_TRUE(create_wallet("new secret", "new password").ok());
    const std::string new_bytes = read_text(path);

    // Random delays of up to 4 ms spread the 50 kills over different moments of the write loop.
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> delay_us(0, 4000);
    pid_t last_writer = 0;
    for (int kill_count = 0; kill_count < 50; ++kill_count) {
        // The child never leaves its loop and ends only when killed, so it never returns into the
        // test body.
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            // Odd rounds write the new bytes and even rounds the old ones, both with mode 0600.
            for (unsigned i = 0;; ++i) (void)replace_file(path, bytes_of(i % 2 ? new_bytes : old_bytes), 0600);
        }
        ::usleep(static_cast<useconds_t>(delay_us(random)));
        ::kill(writer, SIGKILL);
        ::waitpid(writer, nullptr, 0);
        // The pid of the last writer is kept to name a leftover of a process known to be dead.
        last_writer = writer;
        const std::string now = read_text(path);
        // ASSERT stops at the first kill that leaves anything other than one of the two whole
        // files.
        ASSERT_TRUE(now == old_bytes || now == new_bytes) << "after kill " << kill_count << ": " << now.size() << " bytes";
    }

    // A leftover of a dead writer goes; one of a live process (this one) may be
    // in the middle of its write and stays.
    const fs::path dead_leftover = home.data_dir() / (".wallet.json.tmp-" + std::to_string(last_writer) + "-0");
    // This process's own pid with counter 999999 names a file that looks like a write still in
    // progress.
    const fs::path live_leftover = home.data_dir() / (".wallet.json.tmp-" + std::to_string(::getpid()) + "-999999");
    write_text(dead_leftover, "partial");
    write_text(live_leftover, "in flight");
    // The last kill may have landed after either version was written, so the password chosen is
    // the one for whichever whole file is there.
    const bool is_new = read_text(path) == new_bytes;
    // The file starts with a brace, so this unlock rewrites it, and that successful write is what
    // must clear the dead writer's leftover.
    auto unlocked = unlock_printing(is_new ? "new password" : "old password");
    ASSERT_TRUE(unlocked.answer.ok()) << unlocked.answer.error();
    EXPECT_EQ(unlocked.answer->view(), is_new ? "new secret" : "old secret");
    // Only the live leftover remains. Any other temporary file, including leftovers of the killed
    // writers, is gone.
    EXPECT_EQ(temporary_files(home.data_dir()), std::vector<fs::path>{live_leftover});
}

TEST(KeyVaultCommands, AnswerThroughTheDispatcher) {
    testing::TempHome home;
    ActiveWalletState wallet;
    HostState state{wallet};
    struct Call {
        std::string_view name;
        std::string_view args;
        bool ok;
        std::string_view text;
    };
    // Calls run in order against one keystore and one state, so each case depends on the ones
    // before: the wallet is missing, then created, then found.
    const Call calls[] = {
        {"check_wallet_exists", "{}", true, "false"},
        {"unlock_wallet", R"({"password":"p"})", false, "Wallet file not found"},
        {"create_wallet", R"({"mnemonic":"m","password":"p"})", true, R"("Wallet created successfully")"},
        {"check_wallet_exists", "{}", true, "true"},
        {"unlock_wallet", R"({"password":"p"})", true, R"("m")"},
        {"unlock_wallet", "{}", false,
         "invalid args `password` for command `unlock_wallet`: command unlock_wallet missing required key password"},
        {"create_wallet", R"({"password":"p","mnemonic":7})", false,
         "invalid args `mnemonic` for command `create_wallet`: invalid type: number, expected a string"},
        {"set_active_key", R"({"key":"0xAB"})", true, R"("Active key updated")"},
        {"set_active_key", R"({"key":"0xab"})", true, R"("Active key updated")"},
        // Unlocking neither sets nor clears the active key.
        {"unlock_wallet", R"({"password":"p"})", true, R"("m")"},
    };
    ::testing::internal::CaptureStdout();
    // Standard output is captured around the whole loop because each successful unlock prints the
    // migration line.
    for (const auto& call : calls) {
        auto answer = dispatch_text(command_table(), state, call.name, call.args);
        ASSERT_EQ(answer.ok(), call.ok) << call.name << " " << call.args;
        EXPECT_EQ(call.ok ? *answer : answer.error(), call.text) << call.name << " " << call.args;
    }
    ::testing::internal::GetCapturedStdout();
    // The active key is the one set last, and the unlock after it left it in place.
    EXPECT_EQ(wallet.copy_active_key().view(), "0xab");

    // An empty key is accepted and stored as a present, empty key, which is different from having
    // no key.
    ASSERT_TRUE(dispatch_text(command_table(), state, "set_active_key", R"({"key":""})").ok());
    EXPECT_TRUE(wallet.with_active_key([](const SecureString* key) { return key != nullptr && key->empty(); }))
        << "an empty key is still a key";

    auto phrase = dispatch_text(command_table(), state, "generate_mnemonic", "{}");
    ASSERT_TRUE(phrase.ok());
    // Twelve lower-case words separated by single spaces, in quotes because the answer is JSON
    // text.
    EXPECT_TRUE(std::regex_match(*phrase, std::regex("\"[a-z]+( [a-z]+){11}\""))) << *phrase;
}

}  // namespace
}  // namespace korvel
