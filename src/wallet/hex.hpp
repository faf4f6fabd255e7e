// Hexadecimal text for the keystore fields: written in lower case, read in
// either case.
#pragma once

#include "common/result.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// Two lower-case digits per byte.
std::string hex_encode(std::span<const std::uint8_t> bytes);

// Accepts "0"-"9", "a"-"f" and "A"-"F". Fails with "Odd number of digits" for
// an odd length (checked before any digit), otherwise with
// "Invalid character 'c' at position N" for the first byte that is no digit,
// N being its zero-based byte index in `text`.
Result<std::vector<std::uint8_t>> hex_decode(std::string_view text);

}  // namespace korvel
