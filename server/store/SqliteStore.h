// The tree store on SQLite in WAL mode: one row per leaf (instance, path,
// JSON value), so a write touches only the rows under the path it changes.
#pragma once

#include <memory>
#include <string>

#include "server/store/TreeStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace server {

enum class Durability {
    // Survives a crash of the process and of the machine (a sync per commit).
    Full,
    // Survives a crash of the process; a power cut may lose the last commits.
    ProcessCrash,
};

class SqliteStore : public TreeStore {
public:
    // ":memory:" gives a store that lasts as long as the object (tests).
    explicit SqliteStore(const std::string& file, Durability durability = Durability::Full);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    realtime::NodePtr Load(const std::string& instance) override;
    void Commit(const std::vector<Change>& changes) override;

private:
    class Statement;
    void Execute(const char* sql);
    void ApplyChange(const Change& change);
    void InsertLeaves(const std::string& instance, const std::string& path, const realtime::NodePtr& value);

    sqlite3* db = nullptr;
    std::unique_ptr<Statement> deleteExact;
    std::unique_ptr<Statement> deleteBelow;
    std::unique_ptr<Statement> deleteInstance;
    std::unique_ptr<Statement> insertLeaf;
    std::unique_ptr<Statement> selectInstance;
};

} // namespace server
