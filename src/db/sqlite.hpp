// A thin RAII layer over SQLite's C API: a connection and a prepared statement,
// each closed exactly once, with failures turned into SQLite's own texts.
#pragma once

#include "common/result.hpp"

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace korvel::sqlite {

struct ConnectionCloser {
    void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* stmt) const noexcept { sqlite3_finalize(stmt); }
};

class Statement;

class Connection {
public:
    // Opens with `flags`, extended result codes on and the given busy timeout.
    static Result<Connection> open(const std::filesystem::path& path, int flags, int busy_timeout_ms);

    Result<Statement> prepare(std::string_view sql);
    sqlite3* handle() const noexcept { return db_.get(); }
    std::string last_error() const;

private:
    explicit Connection(sqlite3* db) : db_(db) {}
    std::unique_ptr<sqlite3, ConnectionCloser> db_;
};

enum class StepResult { row, done };

class Statement {
public:
    int parameter_count() const noexcept;
    Result<void> bind_text(int index, std::string_view text);
    Result<void> bind_int64(int index, std::int64_t value);
    Result<StepResult> step();

    int column_type(int column) const noexcept;
    std::string column_text(int column) const;
    std::int64_t column_int64(int column) const noexcept;

private:
    friend class Connection;
    Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    Error error() const;
    sqlite3* db_;
    std::unique_ptr<sqlite3_stmt, StatementFinalizer> stmt_;
};

}  // namespace korvel::sqlite
