// korvel-hostctl: runs host commands from standard input, one call per line as
// ["command_name", {arguments}], through the same dispatcher and state as the
// window. Each call answers one line: {"ok":ANSWER} or {"error":"TEXT"}.
#include "common/json_reader.hpp"
#include "common/secure_memory.hpp"
#include "main/startup.hpp"
#include "main/dispatcher.hpp"
#include "wallet/active_wallet_state.hpp"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

std::string error_line(const std::string& text) {
    korvel::Json line = korvel::Json::object();
    line["error"] = text;
    return line.dump(-1, ' ', false, korvel::Json::error_handler_t::replace);
}

std::string run_line(const std::string& line, korvel::HostState& state) {
    auto read = korvel::read_json(line);
    if (!read) return error_line("invalid call line: " + read.error());
    korvel::Json& call = read->value;
    if (!call.is_array() || call.size() != 2 || !call[0].is_string()) {
        korvel::wipe_strings(call);
        return error_line("invalid call line: expected [\"command_name\", {arguments}]");
    }
    // Repeated keys are reported by the command, against the argument they sit
    // under, as the window's bridge reports them.
    std::vector<korvel::JsonPath> repeated;
    for (auto& path : read->repeated) {
        if (path.size() > 1 && path.front() == "1") repeated.emplace_back(path.begin() + 1, path.end());
    }
    auto answer = korvel::dispatch(korvel::command_table(), state, call[0].get<std::string>(), call[1], repeated);
    korvel::wipe_strings(call);
    if (!answer) return error_line(answer.error());
    std::string out = "{\"ok\":" + *answer + "}";
    korvel::cleanse(*answer);
    return out;
}

}  // namespace

int main() {
    std::ios::sync_with_stdio(false);
    // Same start-up as the window: the cache and its table exist before any call.
    if (auto ready = korvel::prepare_cache_for_startup(); !ready) {
        std::cerr << ready.error() << '\n';
        return 1;
    }
    korvel::ActiveWalletState wallet;
    korvel::HostState state{wallet};
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::string out = run_line(line, state);
        korvel::cleanse(line);
        std::cout << out << '\n' << std::flush;
        korvel::cleanse(out);
    }
    return 0;
}
