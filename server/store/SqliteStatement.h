// A prepared SQLite statement with positional parameters (1-based), stepped row
// by row; finalised when it goes out of scope.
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

    SqliteStatement& Bind(int index, std::string_view text);
    SqliteStatement& Bind(int index, std::int64_t value);
    SqliteStatement& BindNull(int index);

    // True while a row is available; false when done. Throws on errors.
    bool Step();
    // Steps to the end; returns the number of rows changed.
    int Run();

    std::string Text(int column) const;
    std::optional<std::string> OptionalText(int column) const;
    std::int64_t Integer(int column) const;

private:
    SqliteConnection& connection;
    sqlite3_stmt* statement = nullptr;
};

} // namespace server
