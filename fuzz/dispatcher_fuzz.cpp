// The command bridge fed arbitrary calls: command names and argument texts as
// any page could send them, several calls per input so that state carries
// from one to the next (a key set, then audio protected; a wallet created, then
// unlocked). Every call answers exactly one valid JSON value or one error text,
// and no exception ever escapes a command body.
//
// Input: one call per line, the name, then a tab and the argument object's
// JSON text (absent: no arguments).
#include "db/transaction_cache.hpp"
#include "fuzz_support.hpp"
#include "main/dispatcher.hpp"
#include "wallet/active_wallet_state.hpp"

#include <fstream>
#include <numeric>
#include <optional>
#include <vector>

namespace {

using korvel::CommandArgs;
using korvel::HostState;
using korvel::Json;
using korvel::Result;

constexpr std::size_t kMaxCallsPerInput = 8;

korvel::fuzz::SlowPathBudget& slow_path_budget() {
    static korvel::fuzz::SlowPathBudget budget;
    return budget;
}

// create_wallet and unlock_wallet run scrypt. Past the time budget only their
// argument reading runs, which is all the bridge itself contributes to them.
korvel::ValueBody within_budget(korvel::ValueBody real, std::vector<std::string> keys) {
    return [real = std::move(real), keys = std::move(keys)](const CommandArgs& args, HostState& state) -> Result<Json> {
        std::optional<Result<Json>> answer;
        if (slow_path_budget().run([&] { answer.emplace(real(args, state)); })) return std::move(*answer);
        for (const auto& key : keys) {
            if (auto text = args.text(key); !text) return std::move(text).take_error();
        }
        return korvel::fail("not run: over the time budget of slow commands");
    };
}

const korvel::CommandTable& fuzzed_table() {
    static const korvel::CommandTable table = [] {
        korvel::CommandTable copy = korvel::command_table();
        auto slow = [&copy](const char* name, std::vector<std::string> keys) {
            copy[name] = within_budget(std::get<korvel::ValueBody>(copy.at(name)), std::move(keys));
        };
        slow("create_wallet", {"mnemonic", "password"});
        slow("unlock_wallet", {"password"});
        return copy;
    }();
    return table;
}

// encrypt_audio writes wherever its "outputPath" names; a fuzzer that found
// "/etc/passwd" would replace it. Every path text is mapped to one of a few
// names in the scratch directory (an existing file, missing ones, the
// directory itself, a file in a missing directory), keeping its JSON type so
// that argument errors stay as they were.
std::string confined_paths(const std::string& args_json) {
    Json args = Json::parse(args_json, nullptr, /*allow_exceptions=*/false);
    if (!args.is_object()) return args_json;
    const auto work = korvel::fuzz::sandbox().work();
    for (const char* key : {"inputPath", "outputPath"}) {
        auto it = args.find(key);
        if (it == args.end() || !it->is_string()) continue;
        const std::string text = it->get<std::string>();
        if (text.empty()) continue;
        if (text.back() == '/') {
            *it = work.string();
        } else if (text.find('/') != std::string::npos) {
            *it = (work / "missing" / "out.kvl").string();
        } else {
            const unsigned pick = std::accumulate(text.begin(), text.end(), 0u) % 3;
            *it = (work / ("f" + std::to_string(pick))).string();
        }
    }
    return args.dump();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    korvel::fuzz::sandbox();
    korvel::fuzz::silence_stdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using korvel::fuzz::check;
    const auto& sandbox = korvel::fuzz::sandbox();
    sandbox.reset();
    check(korvel::init_cache_db().ok(), "the cache starts");
    std::ofstream(sandbox.work() / "f0", std::ios::binary) << "ID3 some audio";

    korvel::ActiveWalletState wallet;
    HostState state{wallet};
    std::string_view input = korvel::fuzz::text_of(data, size);
    for (std::size_t call = 0; call < kMaxCallsPerInput && !input.empty(); ++call) {
        const std::string_view line = input.substr(0, input.find('\n'));
        input.remove_prefix(std::min(input.size(), line.size() + 1));
        const auto tab = line.find('\t');
        const std::string name(line.substr(0, tab));
        std::string args = tab == std::string_view::npos ? std::string() : std::string(line.substr(tab + 1));
        if (name == "encrypt_audio") args = confined_paths(args);

        auto answer = korvel::dispatch_text(fuzzed_table(), state, name, args);
        if (answer) {
            check(!Json::parse(*answer, nullptr, false).is_discarded(), "an answer is one JSON value");
        } else {
            check(answer.error().rfind("Internal error", 0) != 0, "no exception escapes a command body");
            // The not-found text names the command, whatever it is; reader
            // errors name a position instead of quoting the argument text.
            if (answer.error().rfind("invalid args for command", 0) == 0)
                check(answer.error().find("last read") == std::string::npos, "no reader error quotes the argument text");
        }
    }
    return 0;
}
