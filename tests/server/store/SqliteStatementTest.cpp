/*
 * Checks that one prepared statement can be run many times, also after an error, and that a
 * transaction's writes vanish unless it is committed. Each test works on a small table whose
 * primary key supplies the error when a key is inserted twice.
 */
#include "server/store/SqliteStatement.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "server/store/SqliteConnection.h"
#include "server/store/SqliteTransaction.h"

namespace server {
namespace {

class SqliteStatementTest : public ::testing::Test {
protected:
    SqliteStatementTest() { db.Exec("CREATE TABLE t (k TEXT PRIMARY KEY, n INTEGER)"); }

    std::int64_t Count()
    {
        SqliteStatement count(db, "SELECT COUNT(*) FROM t");
        EXPECT_TRUE(count.Step());
        return count.Integer(0);
    }

    // The database lives in memory and goes with its connection, so each test starts with an empty
    // table.
    SqliteConnection db{ ":memory:" };
};

TEST_F(SqliteStatementTest, APreparedStatementRunsAgainAfterItsEndOrAnError)
{
    SqliteStatement insert(db, "INSERT INTO t (k, n) VALUES (?1, ?2)");
    EXPECT_EQ(insert.Bind(1, "a").Bind(2, std::int64_t{ 1 }).Run(), 1);
    EXPECT_EQ(insert.Bind(1, "b").Bind(2, std::int64_t{ 2 }).Run(), 1);
    EXPECT_THROW(insert.Bind(1, "a").Run(), std::runtime_error) << "duplicate key";
    // This succeeds only if the failed run before it left the statement ready for use.
    EXPECT_EQ(insert.Bind(1, "c").BindNull(2).Run(), 1);
    EXPECT_THROW(insert.Bind(3, "x"), std::runtime_error) << "no third parameter";

    // Row "c" has a null n and is left out, hence "ab". The second round starts without a Reset,
    // since reaching the end is enough.
    SqliteStatement select(db, "SELECT k FROM t WHERE n IS NOT NULL ORDER BY k");
    for (int round = 0; round < 2; ++round) {
        std::string keys;
        while (select.Step()) {
            keys += select.Text(0);
        }
        EXPECT_EQ(keys, "ab");
    }
    ASSERT_TRUE(select.Step());
    select.Reset();
    ASSERT_TRUE(select.Step());
    EXPECT_EQ(select.Text(0), "a") << "a reset starts from the first row";
}

TEST_F(SqliteStatementTest, ATransactionLeavesNothingUnlessCommitted)
{
    SqliteStatement insert(db, "INSERT INTO t (k) VALUES (?1)");
    // The first insert succeeds and the second throws, so the transaction is destroyed before
    // Commit and takes the first row with it.
    EXPECT_THROW(
        {
            SqliteTransaction transaction(db);
            insert.Bind(1, "a").Run();
            insert.Bind(1, "a").Run(); // fails midway
            transaction.Commit();
        },
        std::runtime_error);
    EXPECT_EQ(Count(), 0);
    {
        SqliteTransaction transaction(db);
        insert.Bind(1, "b").Run();
    }
    EXPECT_EQ(Count(), 0) << "dropped without a commit";
    {
        SqliteTransaction transaction(db);
        insert.Bind(1, "c").Run();
        transaction.Commit();
    }
    EXPECT_EQ(Count(), 1);
}

} // namespace
} // namespace server
