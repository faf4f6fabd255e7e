// The command table: each row reads its arguments in contract order, calls one
// module and turns the module's value into the JSON answer.
#include "db/transaction_cache.hpp"
#include "main/dispatcher.hpp"
#include "wallet/active_wallet_state.hpp"
#include "wallet/audio_protection.hpp"

namespace korvel {
namespace {

Result<Json> cache_transaction(const CommandArgs& args, HostState&) {
    auto tx_json = args.value("tx");
    if (!tx_json) return std::move(tx_json).take_error();
    auto tx = cached_tx_from_json(**tx_json);
    if (!tx) return args.invalid("tx", tx.error());
    if (auto stored = insert_cached_tx(*tx); !stored) return std::move(stored).take_error();
    return Json("Transaction cached successfully");
}

Result<Json> get_cached_transactions(const CommandArgs&, HostState&) {
    auto rows = list_cached_txs();
    if (!rows) return std::move(rows).take_error();
    Json answer = Json::array();
    for (const CachedTx& tx : *rows) answer.push_back(cached_tx_to_json(tx));
    return answer;
}

Result<Json> encrypt_audio_command(const CommandArgs& args, HostState& state) {
    auto input_path = args.text("inputPath");
    if (!input_path) return std::move(input_path).take_error();
    auto output_path = args.text("outputPath");
    if (!output_path) return std::move(output_path).take_error();
    if (auto done = encrypt_audio(state.wallet, *input_path, *output_path); !done) return std::move(done).take_error();
    return Json("Audio encrypted successfully");
}

CommandTable build_table() {
    CommandTable table;
    table.emplace("cache_transaction", cache_transaction);
    table.emplace("get_cached_transactions", get_cached_transactions);
    // Key vault rows: check_wallet_exists, generate_mnemonic, create_wallet,
    // unlock_wallet, set_active_key.
    // Protected audio row: encrypt_audio.
    table.emplace("encrypt_audio", encrypt_audio_command);
    return table;
}

}  // namespace

const CommandTable& command_table() {
    static const CommandTable table = build_table();
    return table;
}

}  // namespace korvel
