// The command table: each row reads its arguments in contract order, calls one
// module and turns the module's value into the JSON answer.
#include "db/transaction_cache.hpp"
#include "main/dispatcher.hpp"
#include "wallet/active_wallet_state.hpp"
#include "wallet/keystore.hpp"
#include "wallet/mnemonic.hpp"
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

// Each row goes straight from the statement into the answer's text. Grown by
// doubling, a text of megabytes would be copied a dozen times into fresh
// memory on the way; it is sized once from the cache file instead, which holds
// the same texts (and an index of the hashes) where the answer adds the keys:
// twice its size leaves room for either, and the part never written is never
// touched.
Result<void> get_cached_transactions(const CommandArgs&, JsonListWriter& list) {
    if (auto bytes = cache_db_bytes()) list.reserve(static_cast<std::size_t>(2 * *bytes));
    return for_each_cached_tx([&list](CachedTx&& tx) { list.object(tx); });
}

// A file path argument. A NUL cannot be part of a path: the system calls would
// end the path there and act on another file than the one named.
Result<std::string> path_text(const CommandArgs& args, std::string_view key) {
    auto text = args.text(key);
    if (text && text->find('\0') != std::string::npos) return args.invalid(key, "a path may not contain a NUL character");
    return text;
}

Result<Json> encrypt_audio_command(const CommandArgs& args, HostState& state) {
    auto input_path = path_text(args, "inputPath");
    if (!input_path) return std::move(input_path).take_error();
    auto output_path = path_text(args, "outputPath");
    if (!output_path) return std::move(output_path).take_error();
    if (auto done = encrypt_audio(state.wallet, *input_path, *output_path); !done) return std::move(done).take_error();
    return Json("Audio encrypted successfully");
}

// A text argument that carries a secret moves into wiped storage at once.
Result<SecureString> secret_text(const CommandArgs& args, std::string_view key) {
    auto text = args.text(key);
    if (!text) return std::move(text).take_error();
    SecureString secret(*text);
    cleanse(*text);
    return secret;
}

// Written straight into the answer's own string, which the dispatcher wipes.
Json secret_answer(const SecureString& secret) {
    Json answer = Json::string_t();
    answer.get_ref<Json::string_t&>().assign(secret.view());
    return answer;
}

Result<Json> check_wallet_exists_command(const CommandArgs&, HostState&) {
    auto exists = wallet_exists();
    if (!exists) return std::move(exists).take_error();
    return Json(*exists);
}

Result<Json> generate_mnemonic_command(const CommandArgs&, HostState&) {
    auto phrase = generate_mnemonic();
    if (!phrase) return std::move(phrase).take_error();
    return secret_answer(*phrase);
}

Result<Json> create_wallet_command(const CommandArgs& args, HostState&) {
    auto secret = secret_text(args, "mnemonic");
    if (!secret) return std::move(secret).take_error();
    auto password = secret_text(args, "password");
    if (!password) return std::move(password).take_error();
    if (auto created = create_wallet(secret->view(), password->view()); !created) return std::move(created).take_error();
    return Json("Wallet created successfully");
}

Result<Json> unlock_wallet_command(const CommandArgs& args, HostState&) {
    auto password = secret_text(args, "password");
    if (!password) return std::move(password).take_error();
    auto secret = unlock_wallet(password->view());
    if (!secret) return std::move(secret).take_error();
    return secret_answer(*secret);
}

Result<Json> set_active_key_command(const CommandArgs& args, HostState& state) {
    auto key = secret_text(args, "key");
    if (!key) return std::move(key).take_error();
    state.wallet.set_active_key(key->view());
    return Json("Active key updated");
}

CommandTable build_table() {
    CommandTable table;
    table.emplace("cache_transaction", cache_transaction);
    table.emplace("get_cached_transactions", get_cached_transactions);
    // Key vault rows: check_wallet_exists, generate_mnemonic, create_wallet,
    // unlock_wallet, set_active_key.
    table.emplace("check_wallet_exists", check_wallet_exists_command);
    table.emplace("generate_mnemonic", generate_mnemonic_command);
    table.emplace("create_wallet", create_wallet_command);
    table.emplace("unlock_wallet", unlock_wallet_command);
    table.emplace("set_active_key", set_active_key_command);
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
