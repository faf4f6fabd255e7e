/*
 * Splits the embedded word list into views of its bytes once, on the first call, and returns a
 * pointer to that cached array.
 */
#include "wallet/bip39_english.hpp"

#include <optional>
#include <string>

namespace korvel {
namespace {

std::optional<std::array<std::string_view, BIP39_WORD_COUNT>> split_lines(std::span<const unsigned char> file) {
    std::array<std::string_view, BIP39_WORD_COUNT> words{};
    const std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
    std::size_t start = 0;
    for (std::size_t count = 0; count < BIP39_WORD_COUNT; ++count) {
        const std::size_t end = text.find('\n', start);
        // No line feed left, or an empty line, rejects the whole file.
        if (end == std::string_view::npos || end == start) return std::nullopt;
        words[count] = text.substr(start, end - start);
        start = end + 1;
    }
    // Any bytes after the 2048th line feed mean the file has extra lines.
    if (start != text.size()) return std::nullopt;
    return words;
}

}  // namespace

Result<const std::array<std::string_view, BIP39_WORD_COUNT>*> bip39_english_words() {
    // A damaged file is cached too, so every later call fails the same way.
    static const auto words = split_lines(bip39_english_file());
    if (!words) return fail("The embedded BIP-39 word list is damaged");
    return &*words;
}

}  // namespace korvel
