// One SQLite database file opened in WAL mode: the one way the server opens
// SQLite (tree store, accounts, files). It carries a mutex for callers that share
// it across the server's threads. Statements bind values, never splice text.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>

struct sqlite3;

namespace server {

// What a committed transaction survives.
enum class Durability {
    // A crash of the process and of the machine (a sync per commit).
    Full,
    // A crash of the process; a power cut may lose the last commits.
    ProcessCrash,
};

class SqliteConnection {
public:
    // ":memory:" gives a database that lasts as long as the object (tests).
    explicit SqliteConnection(
        const std::filesystem::path& file, Durability durability = Durability::ProcessCrash);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Runs statements without parameters (schema set-up, transaction control).
    void Exec(const std::string& sql);

    sqlite3* Handle() const { return db; }
    std::mutex& Mutex() { return mutex; }

private:
    sqlite3* db = nullptr;
    std::mutex mutex;
};

} // namespace server
