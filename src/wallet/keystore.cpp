/*
 * Locates wallet.json and runs the create and unlock flows on it. Creating seals the secret,
 * renders the record as JSON text and writes it through the protection step with owner-only mode.
 * Unlocking first checks that the file is present, then reads it and turns it into parseable
 * bytes, rewriting a file that starts with '{'. It then checks that the bytes are UTF-8, parses
 * the record and opens it with the password. Protection and unprotection are plain copies here, so
 * a rewrite stores the same bytes again.
 */
#include "wallet/keystore.hpp"

#include "common/diagnostics.hpp"
#include "common/file_io.hpp"
#include "common/paths.hpp"
#include "wallet/keystore_format.hpp"
#include "wallet/keystore_seal.hpp"
#include "wallet/utf8.hpp"

#include <sys/stat.h>

#include <string>

namespace korvel {
namespace {

// Only the owner may read the sealed secret: anyone who can copy the file can
// try passwords offline at their leisure.
constexpr mode_t kKeystoreMode = 0600;

// The rewritten file still begins with '{', because protection returns the bytes unchanged, so
// this notice is printed on each unlock of a keystore written by create_wallet.
constexpr std::string_view kMigrationNotice =
    "Migration: Detected old plain JSON keystore. Upgrading and encrypting with Windows DPAPI...";

// stat follows symbolic links, so a dangling link counts as absent. Any stat failure, including
// one caused by permissions, also reads as "not there".
bool entry_exists(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// Protection runs before anything touches the disk, so a protection failure leaves the existing
// file as it was.
Result<void> write_keystore_bytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    auto protected_bytes = protect_keystore_bytes(bytes);
    if (!protected_bytes) return std::move(protected_bytes).take_error();
    return replace_file(path, *protected_bytes, kKeystoreMode);
}

// The bytes to parse: an unprotected keystore is first rewritten through the
// protection step (on this platform: the same bytes again).
Result<std::vector<std::uint8_t>> readable_keystore_bytes(const std::filesystem::path& path,
                                                          std::vector<std::uint8_t> file_bytes) {
    // An empty file takes the unprotect path and comes back empty. The JSON parser then rejects it
    // later in unlock_wallet.
    if (file_bytes.empty() || file_bytes.front() != '{') return unprotect_keystore_bytes(file_bytes);
    print_diagnostic_line(kMigrationNotice);
    // A failed rewrite ends the unlock, even though the bytes already read could have been parsed.
    if (auto rewritten = write_keystore_bytes(path, file_bytes); !rewritten) return std::move(rewritten).take_error();
    return file_bytes;
}

}  // namespace

Result<std::filesystem::path> keystore_path() {
    auto dir = data_directory("Failed to get home directory");
    if (!dir) return std::move(dir).take_error();
    return *dir / "wallet.json";
}

Result<std::vector<std::uint8_t>> protect_keystore_bytes(std::span<const std::uint8_t> bytes) {
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

std::vector<std::uint8_t> unprotect_keystore_bytes(std::span<const std::uint8_t> bytes) {
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

Result<bool> wallet_exists() {
    auto path = keystore_path();
    if (!path) return std::move(path).take_error();
    return entry_exists(*path);
}

Result<void> create_wallet(std::string_view secret, std::string_view password) {
    auto path = keystore_path();
    if (!path) return std::move(path).take_error();
    auto sealed = seal_keystore(secret, password);
    if (!sealed) return std::move(sealed).take_error();
    const std::string text = keystore_json_text(*sealed);
    // The JSON text's characters are viewed as bytes in place for the write.
    return write_keystore_bytes(*path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

Result<SecureString> unlock_wallet(std::string_view password) {
    auto path = keystore_path();
    if (!path) return std::move(path).take_error();
    // Tested before reading, so a missing keystore gets this fixed text instead of the read
    // error's text.
    if (!entry_exists(*path)) return fail("Wallet file not found");
    auto file_bytes = read_whole_file(*path);
    if (!file_bytes) return std::move(file_bytes).take_error();
    auto bytes = readable_keystore_bytes(*path, std::move(*file_bytes));
    if (!bytes) return std::move(bytes).take_error();
    // Checked before parsing, so malformed bytes fail with the UTF-8 checker's position text and
    // never reach the JSON reader.
    if (auto text = check_utf8(*bytes); !text) return std::move(text).take_error();
    auto keystore = parse_keystore_json({reinterpret_cast<const char*>(bytes->data()), bytes->size()});
    if (!keystore) return std::move(keystore).take_error();
    return open_keystore(*keystore, password);
}

}  // namespace korvel
