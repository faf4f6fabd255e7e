#include "main/dispatcher.hpp"

#include <exception>

namespace korvel {
namespace {

std::string json_type_name(const Json& value) {
    return value.type_name();
}

// The length of the compact text of `value` when no string in it needs an
// escape (numbers are allowed the longest form of a 64-bit integer). The
// answer is written into storage of that size at once: grown as it is written,
// a history of megabytes would be copied to a new, doubled buffer a dozen
// times on the way, each time touching fresh pages.
std::size_t compact_size_hint(const Json& value) {
    constexpr std::size_t kScalar = 24;
    switch (value.type()) {
        case Json::value_t::object: {
            std::size_t size = 2 + (value.empty() ? 0 : value.size() - 1);
            for (const auto& [key, member] : value.items()) size += key.size() + 3 + compact_size_hint(member);
            return size;
        }
        case Json::value_t::array: {
            std::size_t size = 2 + (value.empty() ? 0 : value.size() - 1);
            for (const Json& element : value) size += compact_size_hint(element);
            return size;
        }
        case Json::value_t::string:
            return value.get_ref<const Json::string_t&>().size() + 2;
        default:
            return kScalar;
    }
}

// The compact text of `value`, as Json::dump writes it, into storage sized
// by compact_size_hint. Strings must be valid UTF-8 (throws otherwise).
std::string compact_text(const Json& value) {
    std::string text;
    text.reserve(compact_size_hint(value));
    nlohmann::detail::serializer<Json> writer(nlohmann::detail::output_adapter<char>(text), ' ',
                                              Json::error_handler_t::strict);
    writer.dump(value, false, false, 0);
    return text;
}

}  // namespace

Error CommandArgs::invalid(std::string_view key, std::string_view reason) const {
    return fail("invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + std::string(reason));
}

Result<const Json*> CommandArgs::value(std::string_view key) const {
    if (!args_.is_object()) return invalid(key, "the arguments must be a JSON object, not " + json_type_name(args_));
    auto it = args_.find(key);
    if (it == args_.end()) return invalid(key, "command " + command_ + " missing required key " + std::string(key));
    // The argument itself given twice, or a key given twice inside it.
    for (const JsonPath& path : repeated_) {
        if (path.front() == key) return invalid(key, duplicate_field_text(path));
    }
    return &*it;
}

Result<std::string> CommandArgs::text(std::string_view key) const {
    auto found = value(key);
    if (!found) return std::move(found).take_error();
    const Json& v = **found;
    if (!v.is_string()) return invalid(key, "invalid type: " + json_type_name(v) + ", expected a string");
    return v.get<std::string>();
}

namespace {

Error command_not_found(std::string_view name) {
    return fail("command " + std::string(name) + " not found");
}

Result<std::string> run_body(const CommandBody& body, HostState& state, std::string_view name, const Json& args,
                             std::span<const JsonPath> repeated) {
    try {
        Result<Json> answer = body(CommandArgs(name, args, repeated), state);
        if (!answer) return std::move(answer).take_error();
        std::string text = compact_text(*answer);
        wipe_strings(*answer);
        return text;
    } catch (const std::exception& e) {
        // A body must not bring the host down; report whatever escaped it.
        return fail(std::string("Internal error: ") + e.what());
    }
}

}  // namespace

Result<std::string> dispatch(const CommandTable& table, HostState& state, std::string_view name, const Json& args,
                             std::span<const JsonPath> repeated) {
    auto entry = table.find(name);
    if (entry == table.end()) return command_not_found(name);
    return run_body(entry->second, state, name, args, repeated);
}

Result<std::string> dispatch_text(const CommandTable& table, HostState& state, std::string_view name,
                                  std::string_view args_json) {
    // An unknown name is answered before its arguments are read.
    auto entry = table.find(name);
    if (entry == table.end()) return command_not_found(name);
    auto args = args_json.empty() ? Result<JsonDocument>(JsonDocument{Json::object(), {}}) : read_json(args_json);
    if (!args) return fail("invalid args for command `" + std::string(name) + "`: " + args.error());
    auto answer = run_body(entry->second, state, name, args->value, args->repeated);
    wipe_strings(args->value);
    return answer;
}

}  // namespace korvel
