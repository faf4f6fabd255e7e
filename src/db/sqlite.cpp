/*
 * Wraps SQLite's C calls so each failure comes back as an Error carrying SQLite's own message. A
 * Statement keeps a non-owning copy of its Connection's handle to read those messages, so the
 * Connection must outlive every Statement it prepared.
 */
#include "db/sqlite.hpp"

namespace korvel::sqlite {

Result<Connection> Connection::open(const std::filesystem::path& path, int flags, int busy_timeout_ms) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    Connection connection(raw);  // owns the handle even when opening failed
    if (rc != SQLITE_OK) {
        // With no handle at all (SQLite could not allocate one), only the result code is left, so
        // its generic text is used.
        return fail(raw != nullptr ? connection.last_error() : std::string(sqlite3_errstr(rc)));
    }
    sqlite3_extended_result_codes(raw, 1);
    if (sqlite3_busy_timeout(raw, busy_timeout_ms) != SQLITE_OK) return fail(connection.last_error());
    return connection;
}

std::string Connection::last_error() const {
    return sqlite3_errmsg(db_.get());
}

Result<Statement> Connection::prepare(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(db_.get(), sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
    Statement statement(db_.get(), stmt);
    if (rc != SQLITE_OK) return fail(last_error());
    // SQLite reports success with no statement when `sql` holds only white space or comments; that
    // case is refused. Text after the first statement is not compiled.
    if (stmt == nullptr) return fail("not an SQL statement");
    return statement;
}

Error Statement::error() const {
    return fail(sqlite3_errmsg(db_));
}

int Statement::parameter_count() const noexcept {
    return sqlite3_bind_parameter_count(stmt_.get());
}

Result<void> Statement::bind_text(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes before returning, so `text` need not outlive
    // this call.
    if (sqlite3_bind_text64(stmt_.get(), index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK)
        return error();
    return {};
}

Result<void> Statement::bind_int64(int index, std::int64_t value) {
    if (sqlite3_bind_int64(stmt_.get(), index, value) != SQLITE_OK) return error();
    return {};
}

Result<StepResult> Statement::step() {
    switch (sqlite3_step(stmt_.get())) {
        case SQLITE_ROW: return StepResult::row;
        case SQLITE_DONE: return StepResult::done;
        default: return error();
    }
}

int Statement::column_type(int column) const noexcept {
    return sqlite3_column_type(stmt_.get(), column);
}

std::string Statement::column_text(int column) const {
    // The text is fetched before its byte count, the order SQLite asks for. A NULL column gives a
    // null pointer and reads as an empty string.
    const auto* text = sqlite3_column_text(stmt_.get(), column);
    const int size = sqlite3_column_bytes(stmt_.get(), column);
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size)) : std::string();
}

std::int64_t Statement::column_int64(int column) const noexcept {
    return sqlite3_column_int64(stmt_.get(), column);
}

}  // namespace korvel::sqlite
