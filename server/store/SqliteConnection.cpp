// Opening and schema statements of a SQLite file.
#include "server/store/SqliteConnection.h"

#include <sqlite3.h>

#include <stdexcept>

namespace server {

// Opens the file, creating it when absent, and sets the lock wait, WAL journaling and sync level
// before a caller can use the handle. A failing step throws, so an object that exists holds an
// open handle until its destructor closes it.
SqliteConnection::SqliteConnection(const std::filesystem::path& file, Durability durability)
{
    if (sqlite3_open_v2(
            file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr)
        != SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        // A failed open can still leave a handle, so it is closed once its message is copied.
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + file.string() + ": " + message);
    }
    try {
        sqlite3_busy_timeout(db, 5000);
        Exec("PRAGMA journal_mode=WAL");
        Exec(durability == Durability::Full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    } catch (const std::exception&) {
        // The destructor does not run when the constructor throws.
        sqlite3_close(db);
        throw;
    }
}

SqliteConnection::~SqliteConnection()
{
    sqlite3_close(db);
}

void SqliteConnection::Exec(const std::string& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("sqlite: " + message);
    }
}

} // namespace server
