/*
 * Writes trees to a database file, opens the file again and compares what loads as JSON text. The
 * tests cover the store alone and then beneath DatabaseService, where a write counts once its
 * future is ready.
 */
#include "server/store/SqliteStore.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/realtime/NodeJson.h"
#include "server/database/DatabaseService.h"

namespace server {
namespace {

using realtime::NodeJson;
using realtime::Path;

// A fresh database file per test, removed afterwards.
class SqliteStoreTest : public ::testing::Test {
protected:
    // The process id and the test's name keep tests running at the same time apart. The folder is
    // cleared first in case an earlier process with the same id left one.
    SqliteStoreTest()
        : dir(std::filesystem::temp_directory_path()
            / ("bg-store-" + std::to_string(::getpid()) + "-"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~SqliteStoreTest() override { std::filesystem::remove_all(dir); }

    std::string File() const { return (dir / "tree.db").string(); }
    std::filesystem::path dir;
};

TEST_F(SqliteStoreTest, CommitsLoadBackWithKindsAndReplacedSubtrees)
{
    {
        SqliteStore store(File());
        store.Commit({
            { "default", Path::Parse("u/a"),
                NodeJson::FromText(R"({"xp":12345678901234,"r":1.0,"t":"x","b":true})") },
            { "default", Path::Parse("u/b"), NodeJson::FromText("5") },
            { "chat", Path::Parse("c/lm"), NodeJson::FromText("\"17\"") },
        });
        // The leaf 5 at u/b gives way to an object holding deep, and the null removes u/a/t.
        store.Commit({
            { "default", Path::Parse("u/b/deep"), NodeJson::FromText("1") }, // replaces the leaf above it
            { "default", Path::Parse("u/a/t"), nullptr },
        });
    }
    SqliteStore reopened(File());
    // The kinds survive: 1.0 doesn't turn into 1, the large integer keeps all its digits, and
    // below the text "17" doesn't become a number.
    EXPECT_EQ(NodeJson::ToText(reopened.Load("default")),
        R"({"u":{"a":{"b":true,"r":1.0,"xp":12345678901234},"b":{"deep":1}}})");
    EXPECT_EQ(NodeJson::ToText(reopened.Load("chat")), R"({"c":{"lm":"17"}})");
    // An empty path with null removes the whole "default" tree and leaves "chat" alone.
    reopened.Commit({ { "default", Path(), nullptr } });
    EXPECT_EQ(reopened.Load("default"), nullptr);
    EXPECT_NE(reopened.Load("chat"), nullptr);
}

TEST_F(SqliteStoreTest, KeysThatSortNearAPathAreNotTouchedByItsRemoval)
{
    SqliteStore store(File());
    // In ASCII, space and '-' sort before '/', and '0' comes right after it. A removal that took
    // in too wide a range of keys around "a/" would catch one of these neighbours.
    store.Commit(
        { { "default", Path(), NodeJson::FromText(R"({"a":{"x":1},"a-b":2,"a0":3,"a b":4,"ab":5})") } });
    store.Commit({ { "default", Path::Parse("a"), nullptr } });
    EXPECT_EQ(NodeJson::ToText(store.Load("default")), R"({"a b":4,"a-b":2,"a0":3,"ab":5})");
}

TEST_F(SqliteStoreTest, ServiceRestartsWithEveryAcknowledgedWrite)
{
    {
        DatabaseService service(std::make_unique<SqliteStore>(File()));
        service.Set("default", "users/u1/profile", NodeJson::FromText(R"({"bC":100,"xp":5})")).get();
        // An update merges into the profile: bC is removed, n is added, and xp, which isn't named,
        // stays 5.
        service
            .Update(
                "default", "users/u1/profile", { { "bC", nullptr }, { "n", NodeJson::FromText("\"N\"") } })
            .get();
        service.Set("random-matches", "matches/a_b/roll", NodeJson::FromText(R"({"1":2,"2":6,"t":"h"})"))
            .get();
    }
    // The first service and its store are gone by now, so what is read here can only come from the
    // file.
    DatabaseService restarted(std::make_unique<SqliteStore>(File()));
    EXPECT_EQ(NodeJson::ToText(restarted.Read("default", "users")), R"({"u1":{"profile":{"n":"N","xp":5}}})");
    EXPECT_EQ(NodeJson::ToText(restarted.Read("random-matches", "matches/a_b/roll/t")), "\"h\"");
}

} // namespace
} // namespace server
