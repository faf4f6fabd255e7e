// Strict UTF-8 validation for texts that arrive as bytes (the keystore file and
// the opened secret), so that a damaged or foreign file fails with a precise
// text instead of handing malformed text to the JSON reader or to the page.
#pragma once

#include "common/result.hpp"

#include <cstdint>
#include <span>

namespace korvel {

// Succeeds for well-formed UTF-8 (no overlong forms, no surrogates, nothing past
// U+10FFFF). Otherwise fails with
//   "invalid utf-8 sequence of L bytes from index I" (L = length of the bad
//   sequence's longest valid-looking start, 1 to 3), or
//   "incomplete utf-8 byte sequence from index I" (the bytes end inside a
//   sequence),
// where I is the number of leading bytes that are valid.
Result<void> check_utf8(std::span<const std::uint8_t> bytes);

}  // namespace korvel
