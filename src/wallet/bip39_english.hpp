// The BIP-39 English word list, embedded at build time.
#pragma once

#include "common/result.hpp"

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace korvel {

inline constexpr std::size_t BIP39_WORD_COUNT = 2048;

// The bytes of the list file as shipped: one word per line, each line ended by
// a line feed.
std::span<const unsigned char> bip39_english_file() noexcept;

// The 2048 words in list order ("abandon" first, "zoo" last). Fails when the
// embedded file does not hold exactly 2048 non-empty lines.
Result<const std::array<std::string_view, BIP39_WORD_COUNT>*> bip39_english_words();

}  // namespace korvel
