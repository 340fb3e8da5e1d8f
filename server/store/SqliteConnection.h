// One SQLite database file opened in WAL mode, with a mutex for callers that
// share it across the server's threads. Statements bind values, never splice text.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

struct sqlite3;

namespace server {

class SqliteConnection {
public:
    explicit SqliteConnection(const std::filesystem::path& file);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Runs statements without parameters (schema set-up).
    void Exec(const std::string& sql);

    sqlite3* Handle() const { return db; }
    std::mutex& Mutex() { return mutex; }

private:
    sqlite3* db = nullptr;
    std::mutex mutex;
};

} // namespace server
