/*
 * Stores transfer records in one SQLite table under the wallet's data directory, and checks JSON
 * records before they become CachedTx values. Each public call resolves the file path, opens a
 * fresh connection, prepares one fixed statement and lets both close on return, so nothing is kept
 * between calls. kFields supplies the JSON reading order and the column names used in error texts,
 * in the table's column order.
 */
#include "db/transaction_cache.hpp"

#include "common/paths.hpp"
#include "db/sqlite.hpp"

#include <array>
#include <limits>
#include <string_view>

namespace korvel {
namespace {

// tx_hash is the primary key, so the table holds at most one row per hash.
constexpr std::string_view kCreateTable =
    "CREATE TABLE IF NOT EXISTS tx_history ("
    "tx_hash TEXT PRIMARY KEY, "
    "from_address TEXT NOT NULL, "
    "to_address TEXT NOT NULL, "
    "amount TEXT NOT NULL, "
    "timestamp INTEGER NOT NULL, "
    "status TEXT NOT NULL)";
// OR REPLACE makes a second insert with the same tx_hash overwrite the earlier row instead of
// failing.
constexpr std::string_view kInsert =
    "INSERT OR REPLACE INTO tx_history (tx_hash, from_address, to_address, amount, timestamp, status) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
constexpr std::string_view kList =
    "SELECT tx_hash, from_address, to_address, amount, timestamp, status FROM tx_history ORDER BY timestamp DESC";

// NOMUTEX drops SQLite's per-connection locking; each connection here is used only by the call
// that opened it.
constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
constexpr int kBusyTimeoutMs = 5000;

constexpr std::array<std::string_view, 6> kFields = {"tx_hash", "from_address", "to_address",
                                                      "amount",  "timestamp",    "status"};

Result<sqlite::Connection> open_cache_db() {
    auto path = cache_db_path();
    if (!path) return std::move(path).take_error();
    return sqlite::Connection::open(*path, kOpenFlags, kBusyTimeoutMs);
}

Result<void> read_text_field(const nlohmann::ordered_json& value, std::string_view field, std::string& out) {
    if (!value.is_string())
        return fail("invalid type: " + std::string(value.type_name()) + ", expected a string for field `" +
                    std::string(field) + "`");
    out = value.get<std::string>();
    return {};
}

// The library holds nonnegative JSON integers as unsigned. So 1700000000 takes the second branch
// and fits, and -5 takes the first. 9223372036854775808 exceeds INT64_MAX and is refused as an
// invalid value, and 1.0 is refused as floating point.
Result<void> read_timestamp(const nlohmann::ordered_json& value, std::int64_t& out) {
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        out = value.get<std::int64_t>();
        return {};
    }
    if (value.is_number_unsigned() &&
        value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        out = static_cast<std::int64_t>(value.get<std::uint64_t>());
        return {};
    }
    if (value.is_number_float()) return fail("invalid type: floating point `" + value.dump() + "`, expected i64 for field `timestamp`");
    if (value.is_number_unsigned()) return fail("invalid value: integer `" + value.dump() + "`, expected i64 for field `timestamp`");
    return fail("invalid type: " + std::string(value.type_name()) + ", expected i64 for field `timestamp`");
}

// Index 5 is reached through default, so `index` must be below 6.
Result<void> read_field(const nlohmann::ordered_json& value, std::size_t index, CachedTx& tx) {
    switch (index) {
        case 0: return read_text_field(value, kFields[0], tx.tx_hash);
        case 1: return read_text_field(value, kFields[1], tx.from_address);
        case 2: return read_text_field(value, kFields[2], tx.to_address);
        case 3: return read_text_field(value, kFields[3], tx.amount);
        case 4: return read_timestamp(value, tx.timestamp);
        default: return read_text_field(value, kFields[5], tx.status);
    }
}

}  // namespace

Result<CachedTx> cached_tx_from_json(const nlohmann::ordered_json& value) {
    CachedTx tx;
    if (value.is_array()) {
        // The array form is positional: [hash, from, to, amount, timestamp, status]. A 5-element
        // array fails before any element is read.
        if (value.size() != kFields.size())
            return fail("invalid length " + std::to_string(value.size()) + ", expected struct CachedTx with 6 elements");
        for (std::size_t i = 0; i < kFields.size(); ++i) {
            if (auto read = read_field(value[i], i, tx); !read) return std::move(read).take_error();
        }
        return tx;
    }
    if (!value.is_object())
        return fail("invalid type: " + std::string(value.type_name()) + ", expected struct CachedTx");
    // Fields are checked in kFields order, so the first missing or ill-typed one is reported even
    // when later ones are also wrong.
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        auto it = value.find(kFields[i]);
        if (it == value.end()) return fail("missing field `" + std::string(kFields[i]) + "`");
        if (auto read = read_field(*it, i, tx); !read) return std::move(read).take_error();
    }
    return tx;
}

Result<std::filesystem::path> cache_db_path() {
    // data_directory creates ~/.korvel when it is missing, so even asking for the path or the
    // file's size may create that directory.
    auto dir = data_directory("Failed to get home dir");
    if (!dir) return std::move(dir).take_error();
    return *dir / "cache.db";
}

Result<void> init_cache_db() {
    auto db = open_cache_db();
    if (!db) return std::move(db).take_error();
    auto statement = db->prepare(kCreateTable);
    if (!statement) return std::move(statement).take_error();
    auto step = statement->step();
    if (!step) return std::move(step).take_error();
    // IF NOT EXISTS means a repeated call leaves an existing table and its rows alone.
    if (*step != sqlite::StepResult::done) return fail("the table statement returned rows");
    return {};
}

Result<void> insert_cached_tx(const CachedTx& tx) {
    auto db = open_cache_db();
    if (!db) return std::move(db).take_error();
    auto statement = db->prepare(kInsert);
    if (!statement) return std::move(statement).take_error();
    if (statement->parameter_count() != 6) return fail("the insert statement must take 6 parameters");
    // All six binds run before any result is checked; the error returned is the first failing one
    // in bind order.
    for (auto bound : {statement->bind_text(1, tx.tx_hash), statement->bind_text(2, tx.from_address),
                       statement->bind_text(3, tx.to_address), statement->bind_text(4, tx.amount),
                       statement->bind_int64(5, tx.timestamp), statement->bind_text(6, tx.status)}) {
        if (!bound) return std::move(bound).take_error();
    }
    auto step = statement->step();
    if (!step) return std::move(step).take_error();
    if (*step != sqlite::StepResult::done) return fail("the insert statement returned rows");
    return {};
}

Result<void> for_each_cached_tx(const std::function<void(CachedTx&&)>& visit) {
    auto db = open_cache_db();
    if (!db) return std::move(db).take_error();
    auto statement = db->prepare(kList);
    if (!statement) return std::move(statement).take_error();
    for (;;) {
        auto step = statement->step();
        if (!step) return std::move(step).take_error();
        if (*step == sqlite::StepResult::done) break;
        // Every column's type is checked before any is read. Column 4 must be INTEGER and the rest
        // TEXT, so a REAL timestamp ends the read with "Invalid column type Real at index: 4,
        // name: timestamp".
        for (int column = 0; column < 6; ++column) {
            const int expected = column == 4 ? SQLITE_INTEGER : SQLITE_TEXT;
            const int actual = statement->column_type(column);
            if (actual != expected) {
                // Indexed by SQLite's type codes 1 to 5 (INTEGER through NULL); slot 0 is unused.
                static constexpr std::array<std::string_view, 6> kTypeNames = {"", "Integer", "Real", "Text", "Blob", "Null"};
                return fail("Invalid column type " + std::string(kTypeNames[static_cast<std::size_t>(actual)]) +
                            " at index: " + std::to_string(column) + ", name: " + std::string(kFields[static_cast<std::size_t>(column)]));
            }
        }
        visit(CachedTx{statement->column_text(0), statement->column_text(1), statement->column_text(2),
                       statement->column_text(3), statement->column_int64(4), statement->column_text(5)});
    }
    return {};
}

Result<std::uintmax_t> cache_db_bytes() {
    auto path = cache_db_path();
    if (!path) return std::move(path).take_error();
    std::error_code error;
    // When there is no cache file yet because init_cache_db never ran, this returns an error with
    // the system's message, not a size of zero.
    const std::uintmax_t bytes = std::filesystem::file_size(*path, error);
    if (error) return fail(error.message());
    return bytes;
}

}  // namespace korvel
