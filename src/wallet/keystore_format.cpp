#include "wallet/keystore_format.hpp"

#include "common/json_reader.hpp"

#include <array>
#include <cstddef>

namespace korvel {
namespace {

constexpr std::array<std::string_view, 3> kFieldNames = {"ciphertext", "nonce", "salt"};
constexpr std::string_view kRecord = "struct EncryptedKeystore";

// How a value that is not a string shows in an error. A string's text is left
// out: a file holding some other secret in clear must not have it copied into
// a message.
std::string describe(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "integer `" + value.dump() + "`";
        case Json::value_t::number_float: return "floating point `" + value.dump() + "`";
        case Json::value_t::object: return "map";
        case Json::value_t::array: return "sequence";
        case Json::value_t::string: return "string";
        default: return "bytes";
    }
}

Result<std::string> field_text(const Json& value) {
    if (!value.is_string()) return fail("invalid type: " + describe(value) + ", expected a string");
    return value.get<std::string>();
}

}  // namespace

std::string keystore_json_text(const EncryptedKeystore& keystore) {
    // Through the JSON writer so that the text stays valid JSON even for field
    // values that are not plain hexadecimal.
    auto quoted = [](const std::string& value) { return Json(value).dump(); };
    return "{\n  \"ciphertext\": " + quoted(keystore.ciphertext) + ",\n  \"nonce\": " + quoted(keystore.nonce) +
           ",\n  \"salt\": " + quoted(keystore.salt) + "\n}";
}

Result<EncryptedKeystore> parse_keystore_json(std::string_view text) {
    auto document = read_json(text);
    if (!document) return std::move(document).take_error();
    // Whichever key it is: a file that says two things about one key has no
    // single meaning.
    if (!document->repeated.empty()) return fail(duplicate_field_text(document->repeated.front()));

    const Json& value = document->value;
    std::array<std::string, 3> fields;
    if (value.is_array()) {
        if (value.size() != fields.size())
            return fail("invalid length " + std::to_string(value.size()) + ", expected " + std::string(kRecord) +
                        " with 3 elements");
        for (std::size_t i = 0; i < fields.size(); ++i) {
            auto text_value = field_text(value[i]);
            if (!text_value) return std::move(text_value).take_error();
            fields[i] = std::move(*text_value);
        }
    } else if (value.is_object()) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            auto it = value.find(kFieldNames[i]);
            if (it == value.end()) return fail("missing field `" + std::string(kFieldNames[i]) + "`");
            auto text_value = field_text(*it);
            if (!text_value) return std::move(text_value).take_error();
            fields[i] = std::move(*text_value);
        }
    } else {
        return fail("invalid type: " + describe(value) + ", expected " + std::string(kRecord));
    }
    return EncryptedKeystore{std::move(fields[0]), std::move(fields[1]), std::move(fields[2])};
}

}  // namespace korvel
