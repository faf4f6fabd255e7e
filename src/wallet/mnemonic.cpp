#include "wallet/mnemonic.hpp"

#include "wallet/bip39_english.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace korvel {
namespace {

constexpr std::size_t kWordCount = 12;
constexpr std::size_t kBitsPerWord = 11;
constexpr std::size_t kChecksumBits = MNEMONIC_ENTROPY_SIZE * 8 / 32;  // 4

// Entropy followed by one byte whose top bits are the checksum, wiped on exit.
class PhraseBits {
public:
    PhraseBits() = default;
    PhraseBits(const PhraseBits&) = delete;
    PhraseBits& operator=(const PhraseBits&) = delete;
    ~PhraseBits() { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }

    std::span<std::uint8_t> entropy() noexcept { return std::span(bytes_).first(MNEMONIC_ENTROPY_SIZE); }
    std::uint8_t& checksum_byte() noexcept { return bytes_.back(); }

    // The 11-bit group `group`, most significant bit first.
    std::size_t word_index(std::size_t group) const noexcept {
        std::size_t index = 0;
        for (std::size_t bit = group * kBitsPerWord; bit < (group + 1) * kBitsPerWord; ++bit) {
            const unsigned value = (bytes_[bit / 8] >> (7 - bit % 8)) & 1u;
            index = (index << 1) | value;
        }
        return index;
    }

private:
    std::array<std::uint8_t, MNEMONIC_ENTROPY_SIZE + 1> bytes_{};
};

}  // namespace

Result<SecureString> mnemonic_from_entropy(std::span<const std::uint8_t, MNEMONIC_ENTROPY_SIZE> entropy) {
    auto words = bip39_english_words();
    if (!words) return std::move(words).take_error();

    PhraseBits bits;
    std::copy(entropy.begin(), entropy.end(), bits.entropy().begin());
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned digest_size = 0;
    if (EVP_Digest(entropy.data(), entropy.size(), digest.data(), &digest_size, EVP_sha256(), nullptr) != 1)
        return fail("SHA-256 unavailable");
    bits.checksum_byte() = static_cast<std::uint8_t>(digest[0] & (0xFFu << (8 - kChecksumBits)));
    OPENSSL_cleanse(digest.data(), digest.size());

    // Sized up front: the buffer is never reallocated, so no unwiped copy of a
    // partial phrase is left in freed memory.
    std::vector<char, CleansingAllocator<char>> phrase;
    phrase.reserve(kWordCount * 9);
    for (std::size_t group = 0; group < kWordCount; ++group) {
        if (group > 0) phrase.push_back(' ');
        const std::string_view word = (**words)[bits.word_index(group)];
        phrase.insert(phrase.end(), word.begin(), word.end());
    }
    return SecureString(std::string_view(phrase.data(), phrase.size()));
}

Result<SecureString> generate_mnemonic() {
    std::array<std::uint8_t, MNEMONIC_ENTROPY_SIZE> entropy{};
    // The private generator: the entropy is the wallet's master secret.
    if (RAND_priv_bytes(entropy.data(), static_cast<int>(entropy.size())) != 1)
        return fail("The random generator is unavailable");
    auto phrase = mnemonic_from_entropy(entropy);
    OPENSSL_cleanse(entropy.data(), entropy.size());
    return phrase;
}

}  // namespace korvel
