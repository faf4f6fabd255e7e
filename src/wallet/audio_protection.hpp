// Protected audio files: AES-256-GCM of the whole plain file under a key
// derived from the active key, the all-zero nonce, no associated data, and the
// 16-byte tag appended. No header: a file is protected under a key exactly when
// its tag verifies under that key.
#pragma once

#include "common/result.hpp"
#include "wallet/active_wallet_state.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace korvel {

inline constexpr std::size_t AUDIO_KEY_SIZE = 32;
inline constexpr std::size_t AUDIO_NONCE_SIZE = 12;
inline constexpr std::size_t AUDIO_TAG_SIZE = 16;

// The 32-byte cipher key of protected audio. Wiped when it goes out of scope;
// a move wipes the source, so no stray copy of the key is left behind.
class AudioKey {
public:
    AudioKey() = default;
    AudioKey(const AudioKey&) = delete;
    AudioKey& operator=(const AudioKey&) = delete;
    AudioKey(AudioKey&& other) noexcept;
    AudioKey& operator=(AudioKey&& other) noexcept;
    ~AudioKey();

    std::span<const std::uint8_t, AUDIO_KEY_SIZE> bytes() const noexcept { return bytes_; }
    std::span<std::uint8_t, AUDIO_KEY_SIZE> bytes() noexcept { return bytes_; }

private:
    std::array<std::uint8_t, AUDIO_KEY_SIZE> bytes_{};
};

// SHA-256 of the key text's bytes, exactly as given, followed by AUDIO_KEY_SALT.
// The text is opaque: the same private key in another letter case gives
// another audio key.
AudioKey derive_audio_key(std::string_view active_key);

// Encrypts `buffer` in place and appends the tag, so a caller that reserved
// AUDIO_TAG_SIZE bytes of spare capacity holds one copy of the file at the peak.
// Fails with "Audio encryption failed: Error" when the cipher refuses the input
// (longer than GCM allows).
Result<void> seal_audio_in_place(std::vector<std::uint8_t>& buffer, const AudioKey& key);

// Opens a protected file held in `buffer` (ciphertext then tag). When the tag
// verifies, the buffer is shrunk to the plain bytes and true is returned.
// Otherwise false is returned and the buffer holds the original bytes unchanged,
// so the caller can fall back to them.
bool open_audio_in_place(std::vector<std::uint8_t>& buffer, const AudioKey& key);

// The encrypt_audio command: with the active key locked for the whole call,
// reads the input, protects it and replaces the output file as a whole.
// "Wallet not unlocked" (no path touched) when no key was ever set; I/O error
// texts for the read and the write; "Not a regular file" for an input that is
// a FIFO, a device or a socket (never opened); refusals, with nothing written,
// for an output inside the wallet's data directory or one that would replace
// something other than a regular file.
Result<void> encrypt_audio(const ActiveWalletState& state, const std::filesystem::path& input_path,
                           const std::filesystem::path& output_path);

}  // namespace korvel
