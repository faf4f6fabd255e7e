#include "main/dispatcher.hpp"

#include "common/secure_memory.hpp"

#include <exception>
#include <vector>

namespace korvel {
namespace {

std::string json_type_name(const Json& value) {
    return value.type_name();
}

// Passwords and secrets travel in argument objects and answers; wipe every
// string in them once the call is over. The walk keeps its own stack: argument
// text nested a few ten thousand levels deep would overflow the thread's stack
// in a recursive walk and end the process.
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

}  // namespace

Error CommandArgs::invalid(std::string_view key, std::string_view reason) const {
    return fail("invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + std::string(reason));
}

Result<const Json*> CommandArgs::value(std::string_view key) const {
    if (!args_.is_object()) return invalid(key, "the arguments must be a JSON object, not " + json_type_name(args_));
    auto it = args_.find(key);
    if (it == args_.end()) return invalid(key, "command " + command_ + " missing required key " + std::string(key));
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

Result<std::string> run_body(const CommandBody& body, HostState& state, std::string_view name, const Json& args) {
    try {
        Result<Json> answer = body(CommandArgs(name, args), state);
        if (!answer) return std::move(answer).take_error();
        std::string text = answer->dump(-1, ' ', false, Json::error_handler_t::strict);
        wipe_strings(*answer);
        return text;
    } catch (const std::exception& e) {
        // A body must not bring the host down; report whatever escaped it.
        return fail(std::string("Internal error: ") + e.what());
    }
}

}  // namespace

Result<std::string> dispatch(const CommandTable& table, HostState& state, std::string_view name, const Json& args) {
    auto entry = table.find(name);
    if (entry == table.end()) return command_not_found(name);
    return run_body(entry->second, state, name, args);
}

Result<std::string> dispatch_text(const CommandTable& table, HostState& state, std::string_view name,
                                  std::string_view args_json) {
    // An unknown name is answered before its arguments are read.
    auto entry = table.find(name);
    if (entry == table.end()) return command_not_found(name);
    Json args;
    try {
        args = args_json.empty() ? Json::object() : Json::parse(args_json);
    } catch (const Json::exception& e) {
        return fail("invalid args for command `" + std::string(name) + "`: " + e.what());
    }
    auto answer = run_body(entry->second, state, name, args);
    wipe_strings(args);
    return answer;
}

}  // namespace korvel
