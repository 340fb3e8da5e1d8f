// A prepared SQLite statement with positional parameters (1-based), stepped row
// by row; finalised when it goes out of scope. Once stepped to its end (or to an
// error) it is reset, so a statement prepared once can run again and again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3_stmt;

namespace server {

class SqliteConnection;

class SqliteStatement {
public:
    SqliteStatement(SqliteConnection& connection, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Throws when the index is out of range.
    SqliteStatement& Bind(int index, std::string_view text);
    SqliteStatement& Bind(int index, std::int64_t value);
    SqliteStatement& BindNull(int index);

    // True while a row is available; false when done. Throws on errors.
    bool Step();
    // Steps to the end; returns the number of rows changed.
    int Run();
    // Drops the rows not read yet, so the statement can be bound and run again.
    void Reset();

    std::string Text(int column) const;
    std::optional<std::string> OptionalText(int column) const;
    std::int64_t Integer(int column) const;

private:
    SqliteStatement& Checked(int result);

    SqliteConnection& connection;
    sqlite3_stmt* statement = nullptr;
};

} // namespace server
