// Sealing the wallet's secret text under the user's password: scrypt
// (N = 16384, r = 8, p = 1) turns the password and a fresh salt into an
// AES-256-GCM key, which seals the text under a fresh nonce.
#pragma once

#include "common/result.hpp"
#include "common/secure_memory.hpp"
#include "wallet/keystore_format.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace korvel {

inline constexpr std::size_t KEYSTORE_SALT_SIZE = 16;
inline constexpr std::size_t KEYSTORE_NONCE_SIZE = 12;
inline constexpr std::size_t KEYSTORE_KEY_SIZE = 32;
inline constexpr std::size_t KEYSTORE_TAG_SIZE = 16;
inline constexpr std::uint64_t KEYSTORE_SCRYPT_N = 16384;
inline constexpr std::uint64_t KEYSTORE_SCRYPT_R = 8;
inline constexpr std::uint64_t KEYSTORE_SCRYPT_P = 1;

// The 32-byte key for `password` (its UTF-8 bytes) and `salt` (any length).
// Fails only when the derivation cannot get its 16 MiB work area.
Result<SecureBytes> derive_keystore_key(std::string_view password, std::span<const std::uint8_t> salt);

// Draws the salt, then the nonce, derives the key and seals the UTF-8 bytes of
// `secret`. Fails with "Encryption failed: Error" when any step refuses.
Result<EncryptedKeystore> seal_keystore(std::string_view secret, std::string_view password);

// Decodes the hex fields (salt, nonce, ciphertext, in that order), derives the
// key and opens the seal. Errors: the hex texts; "Invalid nonce length: expected
// 12 bytes"; "Incorrect password or corrupted file" for a wrong password, an
// altered field or a ciphertext shorter than its tag; the UTF-8 text when the
// opened bytes are not UTF-8. No error text carries any part of the secret.
Result<SecureString> open_keystore(const EncryptedKeystore& keystore, std::string_view password);

}  // namespace korvel
