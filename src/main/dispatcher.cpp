/*
 * Runs one host command from the table and turns its result into the answer's JSON text.
 * CommandArgs checks each argument as the body asks for it, so a missing, mistyped or repeated key
 * ends the call before any work. A value body returns one Json that is dumped compactly and then
 * wiped. A list body instead streams its elements through a JsonListWriter straight into the
 * answer's text. run_body turns any exception into an error text, and dispatch_text wipes the
 * parsed arguments once the body has finished.
 */
#include "main/dispatcher.hpp"

#include "common/secure_memory.hpp"

#include <algorithm>
#include <exception>

namespace korvel {
namespace {

std::string json_type_name(const Json& value) {
    return value.type_name();
}

}  // namespace

Error CommandArgs::invalid(std::string_view key, std::string_view reason) const {
    return fail("invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + std::string(reason));
}

Result<const Json*> CommandArgs::value(std::string_view key) const {
    // Arguments that are not an object, such as an array or null, fail on the first key the body
    // reads; a body that reads no key never sees the problem.
    if (!args_.is_object()) return invalid(key, "the arguments must be a JSON object, not " + json_type_name(args_));
    auto it = args_.find(key);
    if (it == args_.end()) return invalid(key, "command " + command_ + " missing required key " + std::string(key));
    // The argument itself given twice, or a key given twice inside it.
    for (const JsonPath& path : repeated_) {
        // Each repeated path starts at the top-level argument key, so only duplicates under an
        // argument the command actually reads are reported.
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

// Printable ASCII other than the quote and the backslash is written as it is
// by the library too. Hashes, addresses and amounts are nothing else, and the
// library's writer goes through a text one byte at a time.
bool needs_no_escaping(std::string_view text) {
    return std::ranges::all_of(text, [](unsigned char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; });
}

Error command_not_found(std::string_view name) {
    return fail("command " + std::string(name) + " not found");
}

Result<std::string> run_value_body(const ValueBody& body, const CommandArgs& args, HostState& state) {
    Result<Json> answer = body(args, state);
    if (!answer) return std::move(answer).take_error();
    // The strict handler throws on invalid UTF-8, and run_body reports that as "Internal error:
    // …". The indent of -1 gives compact text, and ensure_ascii false keeps UTF-8 as it is.
    std::string text = answer->dump(-1, ' ', false, Json::error_handler_t::strict);
    // The Json may hold a secret such as a mnemonic, so it is wiped once its text has been copied
    // out.
    wipe_strings(*answer);
    return text;
}

Result<std::string> run_list_body(const ListBody& body, const CommandArgs& args) {
    std::string text;
    {
        JsonListWriter writer(text);
        // On failure the partly written list is cleansed and dropped, and close is skipped.
        if (auto written = body(args, writer); !written) {
            cleanse(text);
            return std::move(written).take_error();
        }
        writer.close();
    }
    // Returned only after the writer's scope has ended, so its destructor has already wiped the
    // scratch storage.
    return text;
}

Result<std::string> run_body(const CommandBody& body, HostState& state, std::string_view name, const Json& args,
                             std::span<const JsonPath> repeated) {
    try {
        const CommandArgs command_args(name, args, repeated);
        if (const auto* list = std::get_if<ListBody>(&body)) return run_list_body(*list, command_args);
        return run_value_body(std::get<ValueBody>(body), command_args, state);
    } catch (const std::exception& e) {
        // A body must not bring the host down; report whatever escaped it.
        return fail(std::string("Internal error: ") + e.what());
    }
}

}  // namespace

bool runs_without_host_state(const CommandTable& table, std::string_view name) {
    auto entry = table.find(name);
    // Only list bodies qualify, because only they take no HostState.
    return entry != table.end() && std::holds_alternative<ListBody>(entry->second);
}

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
    // An empty argument text counts as an empty object with no repeated keys, so commands that
    // read no arguments still run.
    auto args = args_json.empty() ? Result<JsonDocument>(JsonDocument{Json::object(), {}}) : read_json(args_json);
    if (!args) return fail("invalid args for command `" + std::string(name) + "`: " + args.error());
    auto answer = run_body(entry->second, state, name, args->value, args->repeated);
    // The parsed arguments may hold passwords, so they are wiped whatever the answer was.
    wipe_strings(args->value);
    return answer;
}

JsonListWriter::JsonListWriter(std::string& text)
    : text_(text),
      scratch_(Json::string_t()),
      serializer_(nlohmann::detail::output_adapter<char>(text), ' ', Json::error_handler_t::strict) {
    text_ += '[';
}

JsonListWriter::~JsonListWriter() {
    // Shorter texts left the tails of longer ones behind in the storage.
    auto& scratch = scratch_.get_ref<Json::string_t&>();
    // Resizing to capacity makes cleanse cover the whole buffer, not just the last text's length.
    scratch.resize(scratch.capacity());
    cleanse(scratch);
}

void JsonListWriter::reserve(std::size_t bytes) {
    text_.reserve(bytes);
}

void JsonListWriter::begin_object() {
    // A comma goes before every element except the first; first_member_ restarts the same rule for
    // the keys inside each object.
    if (!first_element_) text_ += ',';
    first_element_ = false;
    first_member_ = true;
    text_ += '{';
}

void JsonListWriter::member(std::string_view key, std::string_view text) {
    write_key(key);
    write_text(text);
}

void JsonListWriter::member(std::string_view key, std::int64_t number) {
    write_key(key);
    text_ += std::to_string(number);
}

void JsonListWriter::end_object() {
    text_ += '}';
}

void JsonListWriter::close() {
    text_ += ']';
}

void JsonListWriter::write_key(std::string_view key) {
    if (!first_member_) text_ += ',';
    first_member_ = false;
    write_text(key);
    text_ += ':';
}

void JsonListWriter::write_text(std::string_view text) {
    // Fast path, e.g. "0xab12": quoted as is, without copying into scratch_.
    if (needs_no_escaping(text)) {
        text_ += '"';
        text_ += text;
        text_ += '"';
        return;
    }
    auto& scratch = scratch_.get_ref<Json::string_t&>();
    scratch.assign(text);
    // Arguments: no pretty printing, no ASCII escaping, indent 0; the serializer appends the
    // quoted, escaped string to text_ and throws on invalid UTF-8.
    serializer_.dump(scratch_, false, false, 0);
}

}  // namespace korvel
