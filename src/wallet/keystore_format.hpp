// The text of wallet.json: the sealed record and how it is written and read.
#pragma once

#include "common/result.hpp"

#include <string>
#include <string_view>

namespace korvel {

// The record stored in wallet.json; each field is hexadecimal text.
struct EncryptedKeystore {
    std::string ciphertext;  // AES-256-GCM output followed by its 16-byte tag
    std::string nonce;       // 12 bytes
    std::string salt;        // 16 bytes
};

// Five lines joined by "\n", nothing after the closing brace:
//   {
//     "ciphertext": "...",
//     "nonce": "...",
//     "salt": "..."
//   }
std::string keystore_json_text(const EncryptedKeystore& keystore);

// Reads a keystore written by any program: an object with the three keys in any
// order (other keys ignored, a missing key an error naming it), or an array of
// exactly three strings (ciphertext, nonce, salt). A key given twice anywhere
// in the text is an error naming it. Only white space may follow the value.
// Syntax errors carry the JSON reader's text and position, never file text.
Result<EncryptedKeystore> parse_keystore_json(std::string_view text);

}  // namespace korvel
