// The tree store on SQLite in WAL mode: one row per leaf (instance, path,
// JSON value), so a write touches only the rows under the path it changes.
// One thread at a time uses it (the service loads, then its commit thread writes).
#pragma once

#include <string>

#include "server/store/SqliteConnection.h"
#include "server/store/SqliteStatement.h"
#include "server/store/TreeStore.h"

namespace server {

class SqliteStore : public TreeStore {
public:
    // ":memory:" gives a store that lasts as long as the object (tests).
    explicit SqliteStore(const std::string& file, Durability durability = Durability::Full);
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    realtime::NodePtr Load(const std::string& instance) override;
    void Commit(const std::vector<Change>& changes) override;

private:
    void ApplyChange(const Change& change);
    void InsertLeaves(const std::string& instance, const std::string& path, const realtime::NodePtr& value);

    // Declared first, so the statements are finalised before it closes.
    SqliteConnection connection;
    SqliteStatement deleteExact;
    SqliteStatement deleteBelow;
    SqliteStatement deleteInstance;
    SqliteStatement insertLeaf;
    SqliteStatement selectInstance;
};

} // namespace server
