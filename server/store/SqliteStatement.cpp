// Binding and stepping of prepared statements.
#include "server/store/SqliteStatement.h"

#include <sqlite3.h>

#include <stdexcept>

#include "server/store/SqliteConnection.h"

namespace server {

// Wraps one compiled statement through its cycle: bind by position, step through rows while
// reading their columns, then reset for the next run. The Bind calls return the statement so that
// they chain into Run, and SQLite failures in preparing, binding or stepping become
// std::runtime_error. Bound values survive a reset, so a later run reuses those not bound again.
SqliteStatement::SqliteStatement(SqliteConnection& connection, std::string_view sql)
    : connection(connection)
{
    if (sqlite3_prepare_v2(connection.Handle(), sql.data(), static_cast<int>(sql.size()), &statement, nullptr)
        != SQLITE_OK) {
        throw std::runtime_error(std::string("sqlite prepare: ") + sqlite3_errmsg(connection.Handle()));
    }
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(statement);
}

SqliteStatement& SqliteStatement::Checked(int result)
{
    if (result != SQLITE_OK) {
        throw std::runtime_error(std::string("sqlite bind: ") + sqlite3_errstr(result));
    }
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's view may end before the
    // statement runs.
    return Checked(
        sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
}

SqliteStatement& SqliteStatement::Bind(int index, std::int64_t value)
{
    return Checked(sqlite3_bind_int64(statement, index, value));
}

SqliteStatement& SqliteStatement::BindNull(int index)
{
    return Checked(sqlite3_bind_null(statement, index));
}

bool SqliteStatement::Step()
{
    const int result = sqlite3_step(statement);
    if (result == SQLITE_ROW) {
        return true;
    }
    if (result == SQLITE_DONE) {
        // A statement that has been stepped refuses new bindings until it is reset.
        sqlite3_reset(statement);
        return false;
    }
    // The message is copied first, because later calls on the connection can replace it.
    const std::string message = sqlite3_errmsg(connection.Handle());
    sqlite3_reset(statement);
    throw std::runtime_error("sqlite step: " + message);
}

int SqliteStatement::Run()
{
    while (Step()) { }
    return sqlite3_changes(connection.Handle());
}

void SqliteStatement::Reset()
{
    sqlite3_reset(statement);
}

std::string SqliteStatement::Text(int column) const
{
    return OptionalText(column).value_or(std::string());
}

std::optional<std::string> SqliteStatement::OptionalText(int column) const
{
    if (sqlite3_column_type(statement, column) == SQLITE_NULL) {
        return std::nullopt;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    // The byte count is taken after the text call, so it measures the UTF-8 form and keeps
    // embedded zero characters.
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

std::int64_t SqliteStatement::Integer(int column) const
{
    return sqlite3_column_int64(statement, column);
}

} // namespace server
