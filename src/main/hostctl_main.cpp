// korvel-hostctl: runs host commands from standard input, one call per line as
// ["command_name", {arguments}], through the same dispatcher and state as the
// window. Each call answers one line: {"ok":ANSWER} or {"error":"TEXT"}.
#include "common/secure_memory.hpp"
#include "main/startup.hpp"
#include "main/dispatcher.hpp"
#include "wallet/active_wallet_state.hpp"

#include <cstdio>
#include <iostream>
#include <string>

namespace {

std::string error_line(const std::string& text) {
    korvel::Json line = korvel::Json::object();
    line["error"] = text;
    return line.dump(-1, ' ', false, korvel::Json::error_handler_t::replace);
}

std::string run_line(const std::string& line, korvel::HostState& state) {
    korvel::Json call;
    try {
        call = korvel::Json::parse(line);
    } catch (const korvel::Json::exception& e) {
        return error_line(std::string("invalid call line: ") + e.what());
    }
    if (!call.is_array() || call.size() != 2 || !call[0].is_string())
        return error_line("invalid call line: expected [\"command_name\", {arguments}]");
    auto answer = korvel::dispatch(korvel::command_table(), state, call[0].get<std::string>(), call[1]);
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
