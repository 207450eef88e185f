/*
 * Wraps one SQLite prepared statement: the bind calls and bindAll fill its `?` parameters, step or
 * run advance it, and the column readers read the current row, and every failing call becomes a
 * DbError. Destruction either finalizes a statement it owns or hands a borrowed one back to its
 * cache, reset and unbound.
 */
#include "db/Statement.h"

#include "db/DbError.h"

#include <sqlite3.h>

namespace {

// Reads the message and the extended code from the connection that owns the statement, so the
// error carries the latest failure on that connection.
[[noreturn]] void throwDbError(sqlite3_stmt* statement, int code)
{
    sqlite3* db = sqlite3_db_handle(statement);
    (void)code;
    throw DbError(sqlite3_errmsg(db), sqlite3_extended_errcode(db));
}

} // namespace

Statement::~Statement()
{
    // A moved-from object has a null handle and releases nothing.
    if (!statement_) return;
    if (!busy_) {
        sqlite3_finalize(statement_);
        return;
    }
    // Resetting and clearing the bindings returns the cached statement to a clean state, so the
    // next borrower starts from the first row with no leftover parameters.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    *busy_ = false;
}

Statement& Statement::bind(int index, const DbValue& value)
{
    int code = SQLITE_OK;
    if (std::holds_alternative<std::monostate>(value)) code = sqlite3_bind_null(statement_, index);
    else if (auto* i = std::get_if<std::int64_t>(&value)) code = sqlite3_bind_int64(statement_, index, *i);
    else if (auto* d = std::get_if<double>(&value)) code = sqlite3_bind_double(statement_, index, *d);
    else {
        const auto& s = std::get<std::string>(value);
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so `s` may go away once the call returns.
        code = sqlite3_bind_text(statement_, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    if (code != SQLITE_OK) throwDbError(statement_, code);
    return *this;
}

Statement& Statement::bind(int index, const DbBlob& blob)
{
    const int code = sqlite3_bind_blob(statement_, index, blob.bytes.data(), static_cast<int>(blob.bytes.size()), SQLITE_TRANSIENT);
    if (code != SQLITE_OK) throwDbError(statement_, code);
    return *this;
}

Statement& Statement::bindAll(const std::vector<DbValue>& values)
{
    // Value i goes to parameter i + 1, so {a, b} fill ?1 and ?2.
    for (size_t i = 0; i < values.size(); ++i) bind(static_cast<int>(i + 1), values[i]);
    return *this;
}

bool Statement::step()
{
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    // Any other code, such as a busy database or a broken constraint, throws, and nothing returns
    // past here.
    throwDbError(statement_, code);
}

void Statement::run()
{
    while (step()) {
    }
}

int Statement::columnCount() const { return sqlite3_column_count(statement_); }

bool Statement::isNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(statement_, column); }

double Statement::real(int column) const { return sqlite3_column_double(statement_, column); }

std::string Statement::text(int column) const
{
    // The pointer is fetched before the byte count and read as a blob, so text that holds zero
    // bytes comes back whole; a NULL column gives an empty string.
    const auto* data = sqlite3_column_blob(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    if (!data) return {};
    return std::string(static_cast<const char*>(data), static_cast<size_t>(size));
}

std::optional<std::int64_t> Statement::optInteger(int column) const
{
    if (isNull(column)) return std::nullopt;
    return integer(column);
}

std::optional<std::string> Statement::optText(int column) const
{
    if (isNull(column)) return std::nullopt;
    return text(column);
}

DbValue Statement::value(int column) const
{
    switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_NULL: return std::monostate{};
    case SQLITE_INTEGER: return integer(column);
    case SQLITE_FLOAT: return real(column);
    // Text and blob columns both come back as a string.
    default: return text(column);
    }
}
