// Begin, commit and rollback of a write transaction.
#include "server/store/SqliteTransaction.h"

#include <sqlite3.h>

#include "server/store/SqliteConnection.h"

namespace server {

SqliteTransaction::SqliteTransaction(SqliteConnection& connection)
    : connection(connection)
{
    connection.Exec("BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction()
{
    if (open) {
        // Nothing to report from here: the caller already has the error that ended it.
        sqlite3_exec(connection.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void SqliteTransaction::Commit()
{
    connection.Exec("COMMIT");
    open = false;
}

} // namespace server
