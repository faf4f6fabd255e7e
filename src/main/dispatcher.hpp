// The command dispatcher: a table from command name to body. The dispatcher is
// the only place that speaks JSON; bodies are plain functions of parsed
// arguments that return a value or an error text (a list body hands its
// elements to the dispatcher's writer instead of returning them).
#pragma once

#include "common/json_reader.hpp"
#include "common/result.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace korvel {

class ActiveWalletState;

// State registered at start-up and reachable from every command body.
struct HostState {
    ActiveWalletState& wallet;
};

// Reads the arguments of one call in table order. The first argument that is
// missing, of the wrong type or holds a repeated key ends the call before any
// work, with a text that names the argument key and the command. A repeated
// key under an argument that the command does not read is ignored with it.
class CommandArgs {
public:
    // `repeated`: the repeated keys of the argument text, as paths from the
    // argument object (read_json).
    CommandArgs(std::string_view command, const Json& args, std::span<const JsonPath> repeated = {})
        : command_(command), args_(args), repeated_(repeated) {}

    Result<std::string> text(std::string_view key) const;
    // The JSON value under `key`, for arguments with a structured reader.
    Result<const Json*> value(std::string_view key) const;
    // The text for a reader failure of argument `key`: "invalid args `key` for command `name`: <reason>".
    Error invalid(std::string_view key, std::string_view reason) const;

private:
    std::string command_;
    const Json& args_;
    std::span<const JsonPath> repeated_;
};

// Writes a list answer's text element by element, as the command reads the
// elements. Held as JSON values first, a history of tens of thousands of
// transfers costs the host several times what reading it does (an object,
// its member table and a string box for every text, then the whole text
// grown by doubling). Each element is an object of a record's text and
// integer members; texts must be UTF-8.
class JsonListWriter {
public:
    // Opens the list at the end of `text`.
    explicit JsonListWriter(std::string& text);
    ~JsonListWriter();
    JsonListWriter(const JsonListWriter&) = delete;
    JsonListWriter& operator=(const JsonListWriter&) = delete;

    // Room for `bytes` of text in all, when the command can tell beforehand.
    void reserve(std::size_t bytes);
    // One element: the members `visit_members(record, visit)` hands over, as
    // key and value (a std::string_view or a std::int64_t), in that order.
    template <class Record>
    void object(const Record& record) {
        begin_object();
        visit_members(record, [this](std::string_view key, const auto& value) { member(key, value); });
        end_object();
    }
    // Closes the list.
    void close();

private:
    void begin_object();
    void member(std::string_view key, std::string_view text);
    void member(std::string_view key, std::int64_t number);
    void end_object();
    void write_key(std::string_view key);
    void write_text(std::string_view text);

    std::string& text_;
    // One string value reused for every text that needs escaping, escaped by
    // the library's writer.
    Json scratch_;
    nlohmann::detail::serializer<Json> serializer_;
    bool first_element_ = true;
    bool first_member_ = true;
};

// A command with a single value for an answer.
using ValueBody = std::function<Result<Json>(const CommandArgs&, HostState&)>;
// A command whose answer is a list of objects: it writes every element through
// the writer the dispatcher opened, which closes it. On an error, what was
// written is dropped. It reads a store of its own and no host state, so it may
// run on any thread (a list can be megabytes, too long to hold up the window).
using ListBody = std::function<Result<void>(const CommandArgs&, JsonListWriter&)>;
using CommandBody = std::variant<ValueBody, ListBody>;
using CommandTable = std::map<std::string, CommandBody, std::less<>>;

// The eight host commands.
const CommandTable& command_table();

// Whether the call touches no host state (a list command), so that it may be
// run on another thread than the one every other call runs on. Unknown names:
// false.
bool runs_without_host_state(const CommandTable& table, std::string_view name);

// Runs one call: the answer's JSON text (compact), or the error text. Names not
// in the table are answered "command <name> not found". Never throws.
Result<std::string> dispatch(const CommandTable& table, HostState& state, std::string_view name, const Json& args,
                             std::span<const JsonPath> repeated = {});

// Same, from the argument object's JSON text as the bridge delivers it.
Result<std::string> dispatch_text(const CommandTable& table, HostState& state, std::string_view name,
                                  std::string_view args_json);

}  // namespace korvel
