// One write transaction on a SQLite connection: begun at once with the write
// lock taken, rolled back unless committed, so a throw midway leaves nothing.
#pragma once

namespace server {

class SqliteConnection;

class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteConnection& connection);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    // Throws when the commit fails; the transaction is then rolled back.
    void Commit();

private:
    SqliteConnection& connection;
    bool open = true;
};

} // namespace server
