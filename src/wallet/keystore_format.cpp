#include "wallet/keystore_format.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <optional>

namespace korvel {
namespace {

using JsonValue = nlohmann::json;

constexpr std::array<std::string_view, 3> kFieldNames = {"ciphertext", "nonce", "salt"};

// Streams the document through the JSON reader's event interface instead of
// building a tree: a tree keeps only the last of two equal keys, and a repeated
// key in a keystore must be reported rather than silently resolved. Errors are
// reported in document order, the first one ends the reading.
class KeystoreReader {
public:
    bool null() { return scalar("null"); }
    bool boolean(bool value) { return scalar(std::string("boolean `") + (value ? "true" : "false") + "`"); }
    bool number_integer(JsonValue::number_integer_t value) { return scalar("integer `" + std::to_string(value) + "`"); }
    bool number_unsigned(JsonValue::number_unsigned_t value) { return scalar("integer `" + std::to_string(value) + "`"); }
    bool number_float(JsonValue::number_float_t, const JsonValue::string_t& token) {
        return scalar("floating point `" + token + "`");
    }
    bool binary(JsonValue::binary_t&) { return scalar("bytes"); }

    bool string(JsonValue::string_t& value) {
        // The text itself is left out: a file holding some other secret in clear
        // must not have it copied into a message.
        if (depth_ == 0) return refuse("invalid type: string, expected " + kRecord);
        if (depth_ == 1) {
            if (auto field = claim_field()) fields_[*field] = std::move(value);
        }
        return true;
    }

    bool start_object(std::size_t) { return open_container(Top::object, "map"); }
    bool start_array(std::size_t) { return open_container(Top::array, "sequence"); }

    bool key(JsonValue::string_t& name) {
        if (depth_ != 1) return true;
        current_key_ = kUnknownKey;
        for (std::size_t i = 0; i < kFieldNames.size(); ++i) {
            if (name != kFieldNames[i]) continue;
            if (fields_[i]) return refuse("duplicate field `" + name + "`");
            current_key_ = i;
        }
        return true;
    }

    bool end_object() {
        if (--depth_ != 0) return true;
        for (std::size_t i = 0; i < kFieldNames.size(); ++i) {
            if (!fields_[i]) return refuse("missing field `" + std::string(kFieldNames[i]) + "`");
        }
        return true;
    }

    bool end_array() {
        if (--depth_ != 0) return true;
        if (array_length_ != kFieldNames.size())
            return refuse("invalid length " + std::to_string(array_length_) + ", expected " + kRecord + " with 3 elements");
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        if (!error_) error_ = error.what();
        return false;
    }

    Result<EncryptedKeystore> take() && {
        if (error_) return fail(std::move(*error_));
        return EncryptedKeystore{std::move(*fields_[0]), std::move(*fields_[1]), std::move(*fields_[2])};
    }

private:
    enum class Top { object, array };
    static constexpr std::size_t kUnknownKey = kFieldNames.size();
    inline static const std::string kRecord = "struct EncryptedKeystore";

    // Called when a value begins directly inside the top-level object or array:
    // the field that this value must fill, if any.
    std::optional<std::size_t> claim_field() {
        if (top_ == Top::array) {
            const std::size_t index = array_length_++;
            if (index < kFieldNames.size()) return index;
            return std::nullopt;
        }
        if (current_key_ < kFieldNames.size()) return current_key_;
        return std::nullopt;
    }

    bool scalar(const std::string& description) {
        if (depth_ == 0) return refuse("invalid type: " + description + ", expected " + kRecord);
        if (depth_ == 1 && claim_field()) return refuse("invalid type: " + description + ", expected a string");
        return true;
    }

    bool open_container(Top kind, std::string_view description) {
        if (depth_ == 0) {
            top_ = kind;
        } else if (depth_ == 1 && claim_field()) {
            return refuse("invalid type: " + std::string(description) + ", expected a string");
        }
        ++depth_;
        return true;
    }

    bool refuse(std::string text) {
        error_ = std::move(text);
        return false;
    }

    Top top_ = Top::object;
    std::size_t depth_ = 0;
    std::size_t array_length_ = 0;     // elements of a top-level array seen so far
    std::size_t current_key_ = kUnknownKey;  // field named by the last top-level key
    std::array<std::optional<std::string>, 3> fields_;
    std::optional<std::string> error_;
};

}  // namespace

std::string keystore_json_text(const EncryptedKeystore& keystore) {
    // Through the JSON writer so that the text stays valid JSON even for field
    // values that are not plain hexadecimal.
    auto quoted = [](const std::string& value) { return JsonValue(value).dump(); };
    return "{\n  \"ciphertext\": " + quoted(keystore.ciphertext) + ",\n  \"nonce\": " + quoted(keystore.nonce) +
           ",\n  \"salt\": " + quoted(keystore.salt) + "\n}";
}

Result<EncryptedKeystore> parse_keystore_json(std::string_view text) {
    KeystoreReader reader;
    JsonValue::sax_parse(text, &reader, JsonValue::input_format_t::json, /*strict=*/true);
    return std::move(reader).take();
}

}  // namespace korvel
