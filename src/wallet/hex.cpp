/*
 * Converts between bytes and hexadecimal text. Encoding looks up two lower-case digits per byte,
 * high nibble first, and decoding reads the text in pairs through digit_value, accepting either
 * case. Decoding stops at the first problem. A bad digit is reported through invalid_character,
 * which quotes the offending byte with quoted_character: the byte is shown as the character of the
 * same number, written out as UTF-8 by append_utf8, or as an escape when it would not be visible.
 */
#include "wallet/hex.hpp"

#include <cstdio>

namespace korvel {
namespace {

constexpr char kLowerDigits[] = "0123456789abcdef";

// Returns 0 to 15 for a digit of either case, for example 'B' gives 11, and -1 for anything else,
// which callers test as "not a digit".
int digit_value(unsigned char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Only byte values below 0x100 arrive here, so one or two bytes always suffice. For example, 0xE9
// gives 0xC3 (0xC0 | 3) followed by 0xA9 (0x80 | 0x29).
void append_utf8(std::string& out, unsigned code_point) {
    if (code_point < 0x80) {
        out.push_back(static_cast<char>(code_point));
    } else {
        out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    }
}

// The offending byte is shown as the character of the same number (U+0000 to
// U+00FF) in single quotes, with the usual escapes for quotes, backslashes and
// characters that would not be visible in a message.
std::string quoted_character(unsigned char byte) {
    std::string out = "'";
    switch (byte) {
        case '\0': out += "\\0"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\'': out += "\\'"; break;
        case '\\': out += "\\\\"; break;
        default:
            // Controls, the no-break space and the soft hyphen are invisible.
            if (byte < 0x20 || (byte >= 0x7F && byte <= 0xA0) || byte == 0xAD) {
                char escaped[16];
                std::snprintf(escaped, sizeof escaped, "\\u{%x}", static_cast<unsigned>(byte));
                out += escaped;
            } else {
                append_utf8(out, byte);
            }
    }
    out += "'";
    return out;
}

Error invalid_character(std::string_view text, std::size_t index) {
    return fail("Invalid character " + quoted_character(static_cast<unsigned char>(text[index])) + " at position " +
                std::to_string(index));
}

}  // namespace

std::string hex_encode(std::span<const std::uint8_t> bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        // High nibble first: 0xA5 becomes "a5".
        text.push_back(kLowerDigits[byte >> 4]);
        text.push_back(kLowerDigits[byte & 0x0F]);
    }
    return text;
}

Result<std::vector<std::uint8_t>> hex_decode(std::string_view text) {
    // The length is tested before any digit, so "zzz" reports the odd count, not an invalid
    // character.
    if (text.size() % 2 != 0) return fail("Odd number of digits");
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = digit_value(static_cast<unsigned char>(text[i]));
        // The position is the byte index in `text`: "0g" reports position 1, and "g0" reports
        // position 0.
        if (high < 0) return invalid_character(text, i);
        const int low = digit_value(static_cast<unsigned char>(text[i + 1]));
        if (low < 0) return invalid_character(text, i + 1);
        // For example, the digits '3' and 'F' give (3 << 4) | 15 = 0x3F.
        bytes.push_back(static_cast<std::uint8_t>((high << 4) | low));
    }
    return bytes;
}

}  // namespace korvel
