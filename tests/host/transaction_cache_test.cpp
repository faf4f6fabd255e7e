/*
 * Drives the SQLite transaction cache through the command table, both as argument text the way the
 * bridge sends it and as ready-made JSON, and also through the list and insert functions directly.
 * Each test gets its own temporary HOME, and init_cache_db creates cache.db in its data directory
 * before any command runs. The tests cover newest-first ordering, replacement by hash, the two
 * accepted shapes of a transaction, exact JSON output, argument errors, extreme timestamps, and
 * the SQLite error texts passed back when the file is gone, corrupt, holds foreign row types or is
 * locked.
 */
#include "db/transaction_cache.hpp"
#include "main/dispatcher.hpp"
#include "wallet/active_wallet_state.hpp"

#include "../support/temp_home.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <vector>

namespace korvel {
namespace {

using testing::TempHome;

Json parse(std::string_view text) { return Json::parse(text); }

// Every row, newest first.
Result<std::vector<CachedTx>> list_cached_txs() {
    std::vector<CachedTx> rows;
    // Rows arrive through a callback; if the walk fails partway, the rows already gathered are
    // thrown away and only the error is returned.
    if (auto read = for_each_cached_tx([&rows](CachedTx&& tx) { rows.push_back(std::move(tx)); }); !read)
        return std::move(read).take_error();
    return rows;
}

class CacheTest : public ::testing::Test {
protected:
    // Members are built before SetUp runs, so HOME already points at the temporary directory and
    // the database lands there; a failed ASSERT here stops the test before its body runs.
    void SetUp() override { ASSERT_TRUE(init_cache_db().ok()); }

    // Argument text as the bridge delivers it.
    Result<std::string> call(std::string_view name, std::string_view args) {
        // dispatch_text parses the argument text itself, so JSON syntax errors and duplicate keys
        // are seen by the command code rather than by the test.
        return dispatch_text(command_table(), state_, name, args);
    }
    std::string cache(std::string_view hash, std::int64_t timestamp, std::string_view status = "Success") {
        Json tx = {{"tx_hash", hash}, {"from_address", "0xF"}, {"to_address", "0xT"},
                   {"amount", "1.5 KVL"}, {"timestamp", timestamp}, {"status", status}};
        // Goes through the same command as the page does; errors are folded into the returned text
        // so tests can compare one string whether the call worked or not.
        auto answer = dispatch(command_table(), state_, "cache_transaction", Json{{"tx", tx}});
        return answer ? *answer : "error: " + answer.error();
    }

    TempHome home_;
    ActiveWalletState wallet_;
    // state_ binds to wallet_, so wallet_ has to be declared above it to exist when state_ is
    // built.
    HostState state_{wallet_};
};

TEST_F(CacheTest, FreshCacheIsEmptyAndLivesInTheDataDirectory) {
    EXPECT_TRUE(std::filesystem::is_regular_file(home_.data_dir() / "cache.db"));
    // Masking with perms::all keeps only the permission bits, so this demands exactly owner read,
    // write and execute: mode 0700.
    EXPECT_EQ(std::filesystem::status(home_.data_dir()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    auto answer = call("get_cached_transactions", "{}");
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(*answer, "[]");
}

TEST_F(CacheTest, ListsNewestFirstAsCompactJsonInFieldOrder) {
    // The success answer is itself JSON, a quoted string.
    EXPECT_EQ(cache("0x10", 10), "\"Transaction cached successfully\"");
    cache("0x30", 30);
    cache("0x20", 20);
    cache("0xneg", -5);
    // Timestamps 10, 30, 20, -5 and 20 sort to 30, the two 20s in either order, 10, then -5; so
    // only the first, fourth and last places are checked.
    cache("0xdup", 20);
    auto answer = call("get_cached_transactions", "{}");
    ASSERT_TRUE(answer.ok()) << answer.error();
    auto rows = parse(*answer);
    std::vector<std::string> hashes;
    for (const auto& row : rows) hashes.push_back(row["tx_hash"].get<std::string>());
    ASSERT_EQ(hashes.size(), 5u);
    EXPECT_EQ(hashes.front(), "0x30");
    EXPECT_EQ(hashes.back(), "0xneg");
    EXPECT_EQ(hashes[3], "0x10");
    // rfind at position 0 is a prefix check: compact JSON with no spaces and the fields in
    // declared order.
    EXPECT_EQ(answer->rfind(
                  R"([{"tx_hash":"0x30","from_address":"0xF","to_address":"0xT","amount":"1.5 KVL","timestamp":30,"status":"Success"},{)", 0),
              0u)
        << *answer;
}

TEST_F(CacheTest, SameHashReplacesTheWholeRow) {
    cache("0xaa", 1, "Pending");
    // The hash acts as the key: the second insert replaces timestamp and status together rather
    // than adding a row.
    cache("0xaa", 2, "Success");
    auto rows = list_cached_txs();
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(rows->front().timestamp, 2);
    EXPECT_EQ(rows->front().status, "Success");
}

TEST_F(CacheTest, ArrayFormIsStoredLikeTheObjectForm) {
    // Positional form: hash, from, to, amount, timestamp, status, the same order as the object's
    // fields.
    auto answer = call("cache_transaction", R"({"tx":["0xarr","0xF","0xT","2 KVL",7,"Success"]})");
    ASSERT_TRUE(answer.ok()) << answer.error();
    auto rows = list_cached_txs();
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(rows->front(), (CachedTx{"0xarr", "0xF", "0xT", "2 KVL", 7, "Success"}));
}

// The list writer writes plain texts itself and leaves the rest to the JSON
// library; either way the answer must be the library's own text.
TEST_F(CacheTest, ListedTextsAreWrittenAsTheJsonLibraryWritesThem) {
    const char* texts[] = {
        "0xAbC123",  "1.5 KVL",          "",          "say \"hi\"", "back\\slash", "a/b",
        "tab\there", "bell\x01 and \x1f", "del\x7f", "\u6570\u91cf",  "mixed \"\u6570\"\n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // Every round reuses hash 0xone, so each insert replaces the last and the listing is
        // always a one-element array comparable with dump().
        Json tx = {{"tx_hash", "0xone"}, {"from_address", text}, {"to_address", "0xT"},
                   {"amount", text},      {"timestamp", 1},      {"status", text}};
        ASSERT_TRUE(dispatch(command_table(), state_, "cache_transaction", Json{{"tx", tx}}).ok());
        auto answer = call("get_cached_transactions", "{}");
        ASSERT_TRUE(answer.ok()) << answer.error();
        EXPECT_EQ(*answer, Json::array({tx}).dump());
    }
}

TEST_F(CacheTest, BadTxArgumentsAreRefusedBeforeTheDatabase) {
    struct Case {
        const char* args;
        const char* expected_fragment;
    };
    // Each case must fail with the shared prefix and its own fragment. 9223372036854775808 is one
    // above the largest int64, and 1.0 is refused though it has no fraction.
    const Case cases[] = {
        {R"({})", "invalid args `tx` for command `cache_transaction`: command cache_transaction missing required key tx"},
        {R"({"tx":{"tx_hash":"h","from_address":"f","to_address":"t","amount":"a","timestamp":1.0,"status":"s"}})", "floating point `1.0`"},
        {R"({"tx":{"tx_hash":"h","from_address":"f","to_address":"t","amount":"a","timestamp":1.5,"status":"s"}})", "floating point `1.5`"},
        {R"({"tx":{"tx_hash":"h","from_address":"f","to_address":"t","amount":"a","timestamp":9223372036854775808,"status":"s"}})", "expected i64"},
        {R"({"tx":{"tx_hash":"h","from_address":"f","to_address":"t","amount":"a","timestamp":"1","status":"s"}})", "expected i64"},
        {R"({"tx":{"tx_hash":"h","from_address":"f","to_address":"t","amount":"a","timestamp":1}})", "missing field `status`"},
        {R"({"tx":{"tx_hash":5,"from_address":"f","to_address":"t","amount":"a","timestamp":1,"status":"s"}})", "expected a string for field `tx_hash`"},
        {R"({"tx":["h","f","t","a",1]})", "expected struct CachedTx with 6 elements"},
        {R"({"tx":"h"})", "expected struct CachedTx"},
        // A field given twice has no single value: nothing is stored, whichever
        // value would have won.
        {R"({"tx":{"tx_hash":"h","from_address":"f","to_address":"t","amount":"1","timestamp":1,"status":"s","amount":"2"}})", "duplicate field `amount`"},
        {R"({"tx":{"tx_hash":"h","tx_hash":"h","from_address":"f","to_address":"t","amount":"a","timestamp":1,"status":"s"}})", "duplicate field `tx_hash`"},
        {R"({"tx":{"tx_hash":"h","from_address":"f","to_address":"t","amount":"a","timestamp":1,"status":"s","memo":1,"memo":2}})", "duplicate field `memo`"},
        {R"({"tx":["h","f","t","a",1,"s"],"tx":["h2","f","t","a",1,"s"]})", "duplicate field `tx`"},
    };
    for (const auto& c : cases) {
        auto answer = call("cache_transaction", c.args);
        ASSERT_FALSE(answer.ok()) << c.args;
        EXPECT_NE(answer.error().find(c.expected_fragment), std::string::npos) << c.args << " -> " << answer.error();
        EXPECT_EQ(answer.error().rfind("invalid args `tx` for command `cache_transaction`: ", 0), 0u) << answer.error();
    }
    // Nothing reached the table, even from the cases that failed only on a duplicate key.
    EXPECT_TRUE(list_cached_txs()->empty());
}

TEST_F(CacheTest, ExtremeTimestampsRoundTrip) {
    const std::int64_t extremes[] = {std::numeric_limits<std::int64_t>::min(), 0, std::numeric_limits<std::int64_t>::max()};
    // Hashes become 0x-9223372036854775808, 0x0 and 0x9223372036854775807, three distinct keys.
    for (auto ts : extremes) cache("0x" + std::to_string(ts), ts);
    auto rows = list_cached_txs();
    ASSERT_EQ(rows->size(), 3u);
    // Ordering is numeric and signed: the int64 maximum comes first and the minimum last.
    EXPECT_EQ(rows->front().timestamp, extremes[2]);
    EXPECT_EQ(rows->back().timestamp, extremes[0]);
}

TEST_F(CacheTest, RemovedDatabaseFailsWithSqliteTextUntilRestart) {
    std::filesystem::remove(home_.data_dir() / "cache.db");
    auto answer = call("cache_transaction", R"({"tx":["h","f","t","a",1,"s"]})");
    ASSERT_FALSE(answer.ok());
    // The failed call leaves a new cache.db behind without the table, so later calls keep failing
    // until init_cache_db creates the table again.
    EXPECT_EQ(answer.error(), "no such table: tx_history");
    EXPECT_TRUE(std::filesystem::exists(home_.data_dir() / "cache.db"));
    ASSERT_TRUE(init_cache_db().ok());
    EXPECT_TRUE(call("cache_transaction", R"({"tx":["h","f","t","a",1,"s"]})").ok());
}

TEST_F(CacheTest, ForeignRowTypesFailTheWholeListing) {
    // A text timestamp sorts before every number, newest first; a real one
    // after the good row, so the answer has already been written in part.
    const struct {
        const char* timestamp;
        const char* error;
    } cases[] = {
        {"'not a number'", "Invalid column type Text at index: 4, name: timestamp"},
        {"1.5", "Invalid column type Real at index: 4, name: timestamp"},
    };
    cache("0xgood", 5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timestamp);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((home_.data_dir() / "cache.db").c_str(), &db), SQLITE_OK);
        // The hash 0xbad is the same in both cases, so the second case replaces the first case's
        // row instead of adding another.
        const std::string insert = std::string("INSERT OR REPLACE INTO tx_history VALUES ('0xbad', 'f', 't', 'a', ") + c.timestamp + ", 's')";
        ASSERT_EQ(sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        auto rows = list_cached_txs();
        ASSERT_FALSE(rows.ok());
        // Index 4 counts from 0, so it is the timestamp column; one bad row fails the whole read,
        // and the good row already read is not returned.
        EXPECT_EQ(rows.error(), c.error);
        auto answer = call("get_cached_transactions", "{}");
        // On failure no partial JSON array comes back, only the error text.
        ASSERT_FALSE(answer.ok()) << *answer;
        EXPECT_EQ(answer.error(), c.error);
    }
}

TEST(CacheStartup, NotADatabaseIsRefused) {
    TempHome home;
    std::filesystem::create_directories(home.data_dir());
    // The file exists but is not SQLite, so opening it at startup must fail instead of overwriting
    // it.
    std::ofstream(home.data_dir() / "cache.db") << "this is not an SQLite database, just text that is long enough";
    auto ready = init_cache_db();
    ASSERT_FALSE(ready.ok());
    EXPECT_EQ(ready.error(), "file is not a database");
}

TEST(CacheStartup, BusyDatabaseAnswersSqliteBusyTextAfterTheTimeout) {
    TempHome home;
    ASSERT_TRUE(init_cache_db().ok());
    sqlite3* locker = nullptr;
    ASSERT_EQ(sqlite3_open((home.data_dir() / "cache.db").c_str(), &locker), SQLITE_OK);
    // An exclusive transaction on a second connection holds the lock until it is rolled back.
    ASSERT_EQ(sqlite3_exec(locker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    auto stored = insert_cached_tx(CachedTx{"h", "f", "t", "a", 1, "s"});
    // The lock is released before any ASSERT can end the test, so the listing below can read the
    // table.
    sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(locker);
    ASSERT_FALSE(stored.ok());
    // The insert waits for the busy timeout and then reports SQLite's own text.
    EXPECT_EQ(stored.error(), "database is locked");
    EXPECT_TRUE(list_cached_txs()->empty());
}

}  // namespace
}  // namespace korvel
