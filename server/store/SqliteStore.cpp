// SQLite tree store: leaf rows keyed by instance and path.
#include "server/store/SqliteStore.h"

#include <sqlite3.h>

#include <stdexcept>

#include "platform/engine/Log.h"
#include "platform/realtime/NodeJson.h"
#include "platform/realtime/Tree.h"

namespace server {

using realtime::NodeJson;
using realtime::NodePtr;
using realtime::Path;

class SqliteStore::Statement {
public:
    Statement(sqlite3* db, const char* sql)
        : db(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            throw std::runtime_error(std::string("store: cannot prepare statement: ") + sqlite3_errmsg(db));
        }
    }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, const std::string& text)
    {
        sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }

    // Runs a statement that returns no rows.
    void Run()
    {
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        if (rc != SQLITE_DONE) {
            throw std::runtime_error(std::string("store: write failed: ") + sqlite3_errmsg(db));
        }
    }

    bool Step()
    {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            return true;
        }
        sqlite3_reset(stmt);
        if (rc != SQLITE_DONE) {
            throw std::runtime_error(std::string("store: read failed: ") + sqlite3_errmsg(db));
        }
        return false;
    }

    std::string Column(int index) const
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
        return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, index))) : "";
    }

private:
    sqlite3* db;
    sqlite3_stmt* stmt = nullptr;
};

SqliteStore::SqliteStore(const std::string& file, Durability durability)
{
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw std::runtime_error("store: cannot open " + file + ": " + message);
    }
    Execute("PRAGMA journal_mode=WAL");
    Execute(durability == Durability::Full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    Execute(
        "CREATE TABLE IF NOT EXISTS nodes (instance TEXT NOT NULL, path TEXT NOT NULL, value TEXT NOT NULL,"
        " PRIMARY KEY (instance, path)) WITHOUT ROWID");
    deleteExact = std::make_unique<Statement>(db, "DELETE FROM nodes WHERE instance = ?1 AND path = ?2");
    // Keys hold no "/", and "0" follows "/": this range is exactly the paths under ?2.
    deleteBelow = std::make_unique<Statement>(
        db, "DELETE FROM nodes WHERE instance = ?1 AND path >= ?2 || '/' AND path < ?2 || '0'");
    deleteInstance = std::make_unique<Statement>(db, "DELETE FROM nodes WHERE instance = ?1");
    insertLeaf
        = std::make_unique<Statement>(db, "INSERT INTO nodes (instance, path, value) VALUES (?1, ?2, ?3)");
    selectInstance = std::make_unique<Statement>(db, "SELECT path, value FROM nodes WHERE instance = ?1");
}

SqliteStore::~SqliteStore()
{
    deleteExact.reset();
    deleteBelow.reset();
    deleteInstance.reset();
    insertLeaf.reset();
    selectInstance.reset();
    sqlite3_close(db);
}

void SqliteStore::Execute(const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(std::string("store: ") + sql + ": " + message);
    }
}

NodePtr SqliteStore::Load(const std::string& instance)
{
    realtime::Tree tree;
    selectInstance->Bind(1, instance);
    while (selectInstance->Step()) {
        const std::string path = selectInstance->Column(0);
        try {
            tree.Set(Path::Parse(path), NodeJson::FromText(selectInstance->Column(1)));
        } catch (const std::exception& error) {
            engine::Log::Error("store: skipping unreadable row of " + instance + ": " + error.what());
        }
    }
    return tree.Root();
}

void SqliteStore::InsertLeaves(const std::string& instance, const std::string& path, const NodePtr& value)
{
    if (!value) {
        return;
    }
    if (!value->IsMap()) {
        insertLeaf->Bind(1, instance).Bind(2, path).Bind(3, NodeJson::ToText(value)).Run();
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
        deleteInstance->Bind(1, change.instance).Run();
    } else {
        deleteExact->Bind(1, change.instance).Bind(2, path).Run();
        deleteBelow->Bind(1, change.instance).Bind(2, path).Run();
        // A leaf above the path is replaced by the maps on the way down.
        Path ancestor = change.path.Parent();
        while (true) {
            deleteExact->Bind(1, change.instance).Bind(2, ancestor.ToString()).Run();
            if (ancestor.IsRoot()) {
                break;
            }
            ancestor = ancestor.Parent();
        }
    }
    InsertLeaves(change.instance, path, change.value);
}

void SqliteStore::Commit(const std::vector<Change>& changes)
{
    Execute("BEGIN IMMEDIATE");
    try {
        for (const auto& change : changes) {
            ApplyChange(change);
        }
        Execute("COMMIT");
    } catch (const std::exception&) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace server
