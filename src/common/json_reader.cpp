#include "common/json_reader.hpp"

#include "common/secure_memory.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>

namespace korvel {
namespace {

void erase_first(std::string& text, const std::string& part) {
    if (auto at = text.find(part); at != std::string::npos) text.erase(at, part.size());
}

// "line L, column C" of a byte offset, counted as the library counts them.
std::string position_text(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    const std::string_view before = text.substr(0, offset);
    const std::size_t line = static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
    const std::size_t line_start = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(offset - line_start);
}

// Builds the tree from the library's event interface, which is where a
// repeated key can still be seen: every key event is checked against the
// object being filled.
class TreeBuilder {
public:
    explicit TreeBuilder(std::string_view text) : text_(text) {}

    bool null() { return place(Json(nullptr)); }
    bool boolean(bool value) { return place(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return place(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return place(Json(value)); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return place(Json(value)); }
    bool string(Json::string_t& value) { return place(Json(std::move(value))); }
    bool binary(Json::binary_t& value) { return place(Json::binary(std::move(value))); }

    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(Json::string_t& name) {
        Frame& top = frames_.back();
        if (top.container->contains(name)) repeated_.push_back(path_to(name));
        top.key = std::move(name);
        return true;
    }

    bool parse_error(std::size_t position, const std::string& last_token, const Json::exception& error) {
        std::string text = error.what();
        if (error.id == 101) {
            // Syntax errors carry "line L, column C" already; only the quote goes.
            erase_first(text, "; last read: '" + last_token + "'");
        } else {
            // A number too large for a double: "number overflow parsing '1e999'".
            erase_first(text, " parsing '" + last_token + "'");
            text += " at " + position_text(text_, position);
        }
        error_ = std::move(text);
        return false;
    }

    Result<JsonDocument> take() && {
        if (error_) {
            wipe_strings(root_);
            return fail(std::move(*error_));
        }
        return JsonDocument{std::move(root_), std::move(repeated_)};
    }

private:
    struct Frame {
        Json* container;
        std::string key;  // objects: the key of the member being read
    };

    // Puts a value where the document has reached: the root, the end of the open
    // array, or the open object's current key. A repeated key's earlier value is
    // wiped before it is replaced (it may be a password).
    Json* put(Json value) {
        if (frames_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Frame& top = frames_.back();
        if (top.container->is_array()) {
            top.container->push_back(std::move(value));
            return &top.container->back();
        }
        Json& slot = (*top.container)[top.key];
        wipe_strings(slot);
        slot = std::move(value);
        return &slot;
    }

    bool place(Json value) {
        put(std::move(value));
        return true;
    }

    // A container stays where it was put while it is open: only the innermost
    // open container grows, so no pointer in `frames_` moves.
    bool open(Json container) {
        frames_.push_back(Frame{put(std::move(container)), {}});
        return true;
    }

    bool close() {
        frames_.pop_back();
        return true;
    }

    JsonPath path_to(const std::string& repeated_key) const {
        JsonPath path;
        for (std::size_t i = 0; i + 1 < frames_.size(); ++i) {
            const Frame& frame = frames_[i];
            path.push_back(frame.container->is_array() ? std::to_string(frame.container->size() - 1) : frame.key);
        }
        path.push_back(repeated_key);
        return path;
    }

    std::string_view text_;
    Json root_;
    std::vector<Frame> frames_;
    std::vector<JsonPath> repeated_;
    std::optional<std::string> error_;
};

}  // namespace

Result<JsonDocument> read_json(std::string_view text) {
    TreeBuilder builder(text);
    Json::sax_parse(text, &builder, Json::input_format_t::json, /*strict=*/true);
    return std::move(builder).take();
}

std::string duplicate_field_text(const JsonPath& repeated) { return "duplicate field `" + repeated.back() + "`"; }

void wipe_strings(Json& root) noexcept {
    std::vector<Json*> pending{&root};
    while (!pending.empty()) {
        Json* value = pending.back();
        pending.pop_back();
        if (value->is_string()) {
            cleanse(value->get_ref<std::string&>());
        } else if (value->is_structured()) {
            for (auto& item : *value) pending.push_back(&item);
        }
    }
}

}  // namespace korvel
