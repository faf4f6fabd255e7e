// Recovery phrases: BIP-39, 128 bits of entropy, 12 English words.
#pragma once

#include "common/result.hpp"
#include "common/secure_memory.hpp"

#include <cstddef>
#include <cstdint>
#include <span>

namespace korvel {

inline constexpr std::size_t MNEMONIC_ENTROPY_SIZE = 16;

// The 12 lower-case words for `entropy`, joined by single spaces.
Result<SecureString> mnemonic_from_entropy(std::span<const std::uint8_t, MNEMONIC_ENTROPY_SIZE> entropy);

// A new phrase from 16 bytes of the thread's private random generator.
Result<SecureString> generate_mnemonic();

}  // namespace korvel
