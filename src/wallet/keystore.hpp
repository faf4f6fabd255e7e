// wallet.json in the data directory: where it lives, and the three operations
// behind check_wallet_exists, create_wallet and unlock_wallet.
#pragma once

#include "common/result.hpp"
#include "common/secure_memory.hpp"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace korvel {

// "<home>/.korvel/wallet.json"; creates the data directory (0700) with its
// missing parents. Fails with "Failed to get home directory" when no home
// directory is known, or with the I/O text of the directory creation.
Result<std::filesystem::path> keystore_path();

// The platform's per-user protection of the file bytes. This platform has none:
// both return their input unchanged and never fail.
Result<std::vector<std::uint8_t>> protect_keystore_bytes(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> unprotect_keystore_bytes(std::span<const std::uint8_t> bytes);

// True when anything (file, directory, other entry) is at the keystore path.
Result<bool> wallet_exists();

// Seals `secret` under `password` and replaces wallet.json as a whole (owner
// read/write only). Any previous keystore is left unchanged on failure.
Result<void> create_wallet(std::string_view secret, std::string_view password);

// Reads and opens wallet.json. A file that starts with "{" is an unprotected
// keystore: the migration notice is printed and the file is rewritten through
// the protection step before it is opened.
Result<SecureString> unlock_wallet(std::string_view password);

}  // namespace korvel
