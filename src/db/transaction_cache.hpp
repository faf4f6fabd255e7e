// The local cache of the user's confirmed transfers (~/.korvel/cache.db).
// Every operation opens its own connection and closes it before returning.
#pragma once

#include "common/result.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace korvel {

struct CachedTx {
    std::string tx_hash;
    std::string from_address;
    std::string to_address;
    std::string amount;
    std::int64_t timestamp = 0;
    std::string status;

    bool operator==(const CachedTx&) const = default;
};

// Reads the object form (six keys, any order, others ignored) or the array
// form (exactly six values in field order). "timestamp" must be a whole JSON
// number that fits a signed 64-bit integer: 1.0 and 1.5 are refused.
// The error text names the offending field.
Result<CachedTx> cached_tx_from_json(const nlohmann::ordered_json& value);

// The object form's members in field order, each handed to `visit` as its
// key and value (a std::string_view, or the timestamp as std::int64_t): the
// one description of that form for every writer of it.
template <class Visit>
void visit_members(const CachedTx& tx, Visit&& visit) {
    visit(std::string_view("tx_hash"), std::string_view(tx.tx_hash));
    visit(std::string_view("from_address"), std::string_view(tx.from_address));
    visit(std::string_view("to_address"), std::string_view(tx.to_address));
    visit(std::string_view("amount"), std::string_view(tx.amount));
    visit(std::string_view("timestamp"), tx.timestamp);
    visit(std::string_view("status"), std::string_view(tx.status));
}

Result<std::filesystem::path> cache_db_path();
Result<void> init_cache_db();
Result<void> insert_cached_tx(const CachedTx& tx);
// Hands each row to `visit`, newest timestamp first, as it is read: a long
// history is never held twice. A row of the wrong column types ends the read
// with an error, after the rows before it were visited.
Result<void> for_each_cached_tx(const std::function<void(CachedTx&&)>& visit);

// The size of the cache file in bytes.
Result<std::uintmax_t> cache_db_bytes();

}  // namespace korvel
