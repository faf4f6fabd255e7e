/*
 * Checks the embedded English word list against a fixed SHA-256 digest and against the copy on
 * disk, then checks the mnemonic code two ways: fixed 16-byte entropies must give known 12-word
 * phrases, and freshly generated phrases must be twelve list words joined by single spaces. The
 * digest helper and the word splitter serve the tests below.
 */
#include "wallet/bip39_english.hpp"
#include "wallet/hex.hpp"
#include "wallet/mnemonic.hpp"

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

namespace korvel {
namespace {

// Hex SHA-256 that both the linked-in list and data/bip39-english.txt must hash to, so neither
// copy can drift from the other.
constexpr std::string_view kListDigest = "2f5eed53a4727b4bf8880d8f3f199efc90e58503646d9ff8eff3a2ed3b24dbda";

std::string sha256_hex(std::span<const unsigned char> bytes) {
    // EVP_MAX_MD_SIZE fits any digest OpenSSL can make; size receives the real length, 32 for
    // SHA-256, and only those bytes are hex-encoded.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
    return hex_encode({digest, size});
}

std::vector<std::string> split_words(std::string_view phrase) {
    std::vector<std::string> words;
    std::istringstream in{std::string(phrase)};
    // Splits on single spaces only, so a double space yields an empty word, while a trailing space
    // yields nothing and is caught by the rejoin check below.
    for (std::string word; std::getline(in, word, ' ');) words.push_back(word);
    return words;
}

TEST(Bip39WordList, EmbeddedListIsThePublishedEnglishList) {
    EXPECT_EQ(sha256_hex(bip39_english_file()), kListDigest);

    std::ifstream file(KORVEL_SOURCE_DIR "/data/bip39-english.txt", std::ios::binary);
    const std::string on_disk{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(sha256_hex({reinterpret_cast<const unsigned char*>(on_disk.data()), on_disk.size()}), kListDigest)
        << "data/bip39-english.txt differs from the published list";

    auto words = bip39_english_words();
    ASSERT_TRUE(words.ok()) << words.error();
    EXPECT_EQ((*words)->front(), "abandon");
    EXPECT_EQ((*words)->back(), "zoo");
    // std::string ordering is bytewise, so this also rejects a list with stray capitals or a
    // misplaced word.
    EXPECT_TRUE(std::is_sorted((*words)->begin(), (*words)->end()));
}

TEST(Mnemonic, MatchesPublishedEntropyToPhraseVectors) {
    struct Case {
        std::string_view entropy;
        std::string_view phrase;
    };
    const Case cases[] = {
        {"00000000000000000000000000000000",
         "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about"},
        {"7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f7f",
         "legal winner thank year wave sausage worth useful legal winner thank yellow"},
        {"80808080808080808080808080808080",
         "letter advice cage absurd amount doctor acoustic avoid letter advice cage above"},
        {"ffffffffffffffffffffffffffffffff", "zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo wrong"},
        {"9e885d952ad362caeb4efe34a8e91bd2",
         "ozone drill grab fiber curtain grace pudding thank cruise elder eight picnic"},
        {"23db8160a31d3e97ca3688e8f8d08e6f",
         "cat swing flag economy stadium episode churn speed trophy shoot castle text"},
        {"f30f8c1da665478f49b001d94c5fc452",
         "vessel ladder alter error federal sibling chat ability sun glass valve picture"},
    };
    for (const auto& c : cases) {
        auto entropy = hex_decode(c.entropy);
        ASSERT_TRUE(entropy.ok());
        // 32 hex digits decode to 16 bytes, that is 128 bits of entropy; with the 4 checksum bits
        // this makes 132 bits, or twelve 11-bit word indexes, which is why the last word of each
        // phrase depends on every byte.
        auto phrase = mnemonic_from_entropy(std::span<const std::uint8_t, MNEMONIC_ENTROPY_SIZE>(entropy->data(), 16));
        ASSERT_TRUE(phrase.ok()) << phrase.error();
        EXPECT_EQ(phrase->view(), c.phrase) << c.entropy;
    }
}

TEST(Mnemonic, GeneratedPhrasesAreTwelveListWordsAndDiffer) {
    auto words = bip39_english_words();
    ASSERT_TRUE(words.ok());
    const std::set<std::string_view> list((*words)->begin(), (*words)->end());
    std::set<std::string> seen;
    for (int i = 0; i < 8; ++i) {
        auto phrase = generate_mnemonic();
        ASSERT_TRUE(phrase.ok()) << phrase.error();
        const auto parts = split_words(phrase->view());
        ASSERT_EQ(parts.size(), 12u) << phrase->view();
        std::string rejoined;
        for (const auto& word : parts) {
            EXPECT_TRUE(list.count(word)) << "'" << word << "' in " << phrase->view();  // "" for a double space
            rejoined += (rejoined.empty() ? "" : " ") + word;
        }
        // Rebuilding with single spaces and comparing catches leading or trailing spaces that the
        // splitter alone would let pass.
        EXPECT_EQ(rejoined, phrase->view()) << "stray space";
        seen.emplace(phrase->view());
    }
    // The set drops repeats, so any two identical phrases among the eight make the count fall
    // short.
    EXPECT_EQ(seen.size(), 8u);
}

}  // namespace
}  // namespace korvel
