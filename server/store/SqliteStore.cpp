// SQLite tree store: leaf rows keyed by instance and path.
#include "server/store/SqliteStore.h"

#include "platform/engine/Log.h"
#include "platform/realtime/NodeJson.h"
#include "platform/realtime/Tree.h"
#include "server/store/SqliteTransaction.h"

namespace server {

using realtime::NodeJson;
using realtime::NodePtr;
using realtime::Path;

namespace {

// The schema exists before the statements on it are prepared.
SqliteConnection& WithSchema(SqliteConnection& connection)
{
    // Returns the same connection so that the first statement's initializer can create the table
    // before SQLite compiles against it.
    connection.Exec(
        "CREATE TABLE IF NOT EXISTS nodes (instance TEXT NOT NULL, path TEXT NOT NULL, value TEXT NOT NULL,"
        " PRIMARY KEY (instance, path)) WITHOUT ROWID");
    return connection;
}

} // namespace

SqliteStore::SqliteStore(const std::string& file, Durability durability)
    : connection(file, durability)
    , deleteExact(WithSchema(connection), "DELETE FROM nodes WHERE instance = ?1 AND path = ?2")
    // Keys hold no "/", and "0" follows "/": this range is exactly the paths under ?2.
    , deleteBelow(
          connection, "DELETE FROM nodes WHERE instance = ?1 AND path >= ?2 || '/' AND path < ?2 || '0'")
    , deleteInstance(connection, "DELETE FROM nodes WHERE instance = ?1")
    , insertLeaf(connection, "INSERT INTO nodes (instance, path, value) VALUES (?1, ?2, ?3)")
    , selectInstance(connection, "SELECT path, value FROM nodes WHERE instance = ?1")
{
}

NodePtr SqliteStore::Load(const std::string& instance)
{
    realtime::Tree tree;
    selectInstance.Bind(1, instance);
    // Stepping to the end also resets the statement for the next load. An SQLite error here leaves
    // the method, while a row that cannot be parsed is logged and skipped.
    while (selectInstance.Step()) {
        const std::string path = selectInstance.Text(0);
        try {
            tree.Set(Path::Parse(path), NodeJson::FromText(selectInstance.Text(1)));
        } catch (const std::exception& error) {
            engine::Log::Error("store: skipping unreadable row of " + instance + ": " + error.what());
        }
    }
    return tree.Root();
}

// Walks down the value and writes one row per leaf: {"name": "x", "stats": {"level": 3}} at
// "users/u1" gives rows "users/u1/name" and "users/u1/stats/level". A null value writes nothing,
// which makes the change a removal, and an empty map leaves no row either.
void SqliteStore::InsertLeaves(const std::string& instance, const std::string& path, const NodePtr& value)
{
    if (!value) {
        return;
    }
    if (!value->IsMap()) {
        // A plain INSERT fails on an existing key, so ApplyChange must have cleared the old rows
        // first.
        insertLeaf.Bind(1, instance).Bind(2, path).Bind(3, NodeJson::ToText(value)).Run();
        return;
    }
    for (const auto& [key, child] : value->Children()) {
        InsertLeaves(instance, path.empty() ? key : path + "/" + key, child);
    }
}

void SqliteStore::ApplyChange(const Change& change)
{
    const std::string path = change.path.ToString();
    if (change.path.IsRoot()) {
        deleteInstance.Bind(1, change.instance).Run();
    } else {
        deleteExact.Bind(1, change.instance).Bind(2, path).Run();
        // For "a/b" the range runs from "a/b/" up to "a/b0": it takes "a/b/c" and leaves its
        // sibling "a/bc".
        deleteBelow.Bind(1, change.instance).Bind(2, path).Run();
        // A leaf above the path is replaced by the maps on the way down.
        Path ancestor = change.path.Parent();
        // Writing "a/b/c" deletes the exact rows of "a/b", "a" and then the root; siblings such as
        // "a/d" stay.
        while (true) {
            deleteExact.Bind(1, change.instance).Bind(2, ancestor.ToString()).Run();
            if (ancestor.IsRoot()) {
                break;
            }
            ancestor = ancestor.Parent();
        }
    }
    InsertLeaves(change.instance, path, change.value);
}

// Changes run in the order given, so a later one replaces rows an earlier one wrote. If one
// throws, the transaction's destructor rolls back them all.
void SqliteStore::Commit(const std::vector<Change>& changes)
{
    SqliteTransaction transaction(connection);
    for (const auto& change : changes) {
        ApplyChange(change);
    }
    transaction.Commit();
}

} // namespace server
