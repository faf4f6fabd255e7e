/*
 * Tests the hex codec and the UTF-8 check used by the keystore. hex_decode must accept digits in
 * either case and reject an odd length before looking at any digit. Otherwise it names the first
 * bad character, with escapes for quotes, backslashes, control bytes and bytes above ASCII.
 * hex_encode is run over all 256 byte values to check lower-case output and a round trip through
 * hex_decode. check_utf8 must accept well-formed text up to U+10FFFF. It must report overlong
 * forms, surrogates, values past that range and cut-off sequences with the length and index the
 * texts give.
 */
#include "wallet/hex.hpp"
#include "wallet/utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace korvel {
namespace {

// Views the characters as bytes without copying; the span stays valid only while the string it
// points into lives.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(HexCodec, DecodesBothCasesAndNamesTheFirstBadDigit) {
    struct Case {
        std::string_view text;
        std::vector<std::uint8_t> bytes;
        std::string_view error;
    };
    const Case cases[] = {
        {"", {}, ""},
        {"00ff7F", {0x00, 0xFF, 0x7F}, ""},
        {"aBcD", {0xAB, 0xCD}, ""},
        // The length is checked before any digit.
        {"abc", {}, "Odd number of digits"},
        {"zzz", {}, "Odd number of digits"},
        {"0g", {}, "Invalid character 'g' at position 1"},
        {"g0", {}, "Invalid character 'g' at position 0"},
        {"00 1", {}, "Invalid character ' ' at position 2"},
        {"0x12", {}, "Invalid character 'x' at position 1"},
        {"'0", {}, "Invalid character '\\'' at position 0"},
        {"\\0", {}, "Invalid character '\\\\' at position 0"},
        {"0\n", {}, "Invalid character '\\n' at position 1"},
        {std::string_view("\0\0", 2), {}, "Invalid character '\\0' at position 0"},
        {"\x7f" "0", {}, "Invalid character '\\u{7f}' at position 0"},
        // A non-ASCII character is reported by its first byte, shown as the
        // character of that number: "é" is C3 A9, and C3 is "Ã".
        {"\xC3\xA9", {}, "Invalid character '\xC3\x83' at position 0"},
        {"\xC2\xA0", {}, "Invalid character '\xC3\x82' at position 0"},
        {"0\xA0", {}, "Invalid character '\\u{a0}' at position 1"},
    };
    for (const auto& c : cases) {
        auto decoded = hex_decode(c.text);
        // An empty expected error marks a case that must decode. The empty hex text is one such
        // case and gives no bytes.
        if (c.error.empty()) {
            ASSERT_TRUE(decoded.ok()) << c.text << ": " << decoded.error();
            EXPECT_EQ(*decoded, c.bytes) << c.text;
        } else {
            // For failing cases only the error text is compared; their bytes field stays empty.
            ASSERT_FALSE(decoded.ok()) << c.text;
            EXPECT_EQ(decoded.error(), c.error) << c.text;
        }
    }
}

TEST(HexCodec, EncodesEveryByteInLowerCaseAndReadsItBack) {
    std::vector<std::uint8_t> all(256);
    // Fills the vector with 0 to 255 in order, so the text must begin with 00010203 and end with
    // fcfdfeff.
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::uint8_t>(i);
    const std::string text = hex_encode(all);
    EXPECT_EQ(text.substr(0, 8), "00010203");
    EXPECT_EQ(text.substr(text.size() - 8), "fcfdfeff");
    // No upper-case digit anywhere in the 512 characters shows that the encoder writes lower case
    // only.
    EXPECT_EQ(text.find_first_of("ABCDEF"), std::string::npos);
    EXPECT_EQ(*hex_decode(text), all);
}

TEST(Utf8Check, AcceptsWellFormedTextAndLocatesTheFirstBadSequence) {
    struct Case {
        std::string_view bytes;
        std::string_view error;  // empty: valid
    };
    const Case cases[] = {
        {"", ""},
        {"plain ascii\n", ""},
        {"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5 \xF4\x8F\xBF\xBF", ""},  // é € 🎵 U+10FFFF
        {"ab\x80", "invalid utf-8 sequence of 1 bytes from index 2"},
        {"\xFF", "invalid utf-8 sequence of 1 bytes from index 0"},
        {"\xC0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // overlong NUL
        {"\xE0\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // overlong
        {"\xED\xA0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // surrogate
        {"\xF4\x90\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // past U+10FFFF
        {"\xF5\x80\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
        {"x\xE2\x82" "A", "invalid utf-8 sequence of 2 bytes from index 1"},
        {"xy\xF0\x9F\x8E" "A", "invalid utf-8 sequence of 3 bytes from index 2"},
        {"\xC3\xA9\xE2\x82", "incomplete utf-8 byte sequence from index 2"},
        {"\xF0\x9F", "incomplete utf-8 byte sequence from index 0"},
    };
    for (const auto& c : cases) {
        auto checked = check_utf8(bytes_of(c.bytes));
        // PrintToString shows the bytes with escapes, so a failing case stays readable in the log.
        EXPECT_EQ(checked.ok(), c.error.empty()) << testing::PrintToString(std::string(c.bytes));
        if (!checked.ok()) {
            EXPECT_EQ(checked.error(), c.error);
        }
    }
}

}  // namespace
}  // namespace korvel
