/*
 * Validates UTF-8 by walking it one sequence at a time. The lead byte fixes the sequence width,
 * the second byte must fall in a range that depends on the lead, and any further bytes must be
 * continuation bytes. The first failure is reported with the index where the bad sequence starts,
 * and no byte after it is examined.
 */
#include "wallet/utf8.hpp"

#include <optional>
#include <string>

namespace korvel {
namespace {

bool is_continuation(std::uint8_t byte) noexcept { return (byte & 0xC0) == 0x80; }

// The number of bytes of the sequence that `lead` starts; 0 when it starts none.
std::size_t sequence_width(std::uint8_t lead) noexcept {
    if (lead < 0x80) return 1;
    // 0xC0 and 0xC1 are excluded because they could only start overlong two-byte forms. Bytes from
    // 0xF5 upward fall through to 0.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// The second byte's range depends on the lead: it rules out overlong forms,
// surrogates and code points past U+10FFFF.
bool second_byte_allowed(std::uint8_t lead, std::uint8_t second) noexcept {
    switch (lead) {
        // E0 with a second byte below A0 would be overlong. ED with a second byte of A0 or above
        // would encode a surrogate. F0 below 90 would be overlong, and F4 above 8F would pass
        // U+10FFFF.
        case 0xE0: return second >= 0xA0 && second <= 0xBF;
        case 0xED: return second >= 0x80 && second <= 0x9F;
        case 0xF0: return second >= 0x90 && second <= 0xBF;
        case 0xF4: return second >= 0x80 && second <= 0x8F;
        default: return is_continuation(second);
    }
}

Error bad_sequence(std::size_t valid_up_to, std::optional<std::size_t> error_length) {
    if (!error_length) return fail("incomplete utf-8 byte sequence from index " + std::to_string(valid_up_to));
    return fail("invalid utf-8 sequence of " + std::to_string(*error_length) + " bytes from index " +
                std::to_string(valid_up_to));
}

}  // namespace

Result<void> check_utf8(std::span<const std::uint8_t> bytes) {
    std::size_t index = 0;
    while (index < bytes.size()) {
        const std::uint8_t lead = bytes[index];
        const std::size_t width = sequence_width(lead);
        // A stray continuation byte, such as a lone 0x80, is reported as a 1-byte bad sequence.
        if (width == 0) return bad_sequence(index, 1);
        for (std::size_t k = 1; k < width; ++k) {
            // For example, E2 82 at the end of the input reports an incomplete sequence from the
            // index of E2.
            if (index + k >= bytes.size()) return bad_sequence(index, std::nullopt);
            const std::uint8_t next = bytes[index + k];
            const bool allowed = k == 1 ? second_byte_allowed(lead, next) : is_continuation(next);
            // k counts the bytes accepted so far, lead included. E2 28 reports 1 byte, and E2 82
            // 28 reports 2 bytes.
            if (!allowed) return bad_sequence(index, k);
        }
        index += width;
    }
    return {};
}

}  // namespace korvel
