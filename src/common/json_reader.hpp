// The one JSON reader for text that reaches the host from outside: bridge
// arguments, korvel-hostctl call lines and the keystore file.
//
// It differs from the library's own parse in two ways that matter here:
// - A key given twice in one object is recorded. A tree keeps one value per
//   key, so without this a repeated field would be resolved silently (the last
//   one winning) instead of being reported.
// - Error texts give the position and the reader's description, never the text
//   that was read: the library's "last read: '...'" part would copy a piece of
//   a password or a secret into a message that reaches the page or a log.
#pragma once

#include "common/result.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace korvel {

using Json = nlohmann::ordered_json;

// Where a repeated key stands: the keys and array indices from the top of the
// document down to the repeated key itself ({"tx", "amount"} for
// {"tx":{"amount":"1","amount":"2"}}). Never empty.
using JsonPath = std::vector<std::string>;

struct JsonDocument {
    Json value;
    // Every repeated key, in document order. The tree holds the last value of
    // each; readers that see a repeated key must refuse it rather than use it.
    std::vector<JsonPath> repeated;
};

// One JSON value followed by nothing but white space.
Result<JsonDocument> read_json(std::string_view text);

// The reader's text for a key given twice: "duplicate field `name`".
std::string duplicate_field_text(const JsonPath& repeated);

// Wipes every string in `root` (passwords and secrets travel in argument
// objects and answers). Walks with its own stack, so text nested tens of
// thousands of levels deep cannot overflow the thread's stack.
void wipe_strings(Json& root) noexcept;

}  // namespace korvel
