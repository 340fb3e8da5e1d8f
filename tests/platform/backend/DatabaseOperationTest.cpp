/*
 * Runs the database client against an in-process service and checks the outcome from both ends:
 * what the client reads back and what the service has stored. A call on a reference or query
 * returns a task, and that task finishes only when the main-thread queue is drained, which Wait
 * takes care of in most tests. The task test calls Flush and Drain itself to show the two stages
 * apart. Bad input comes back as a faulted task, not as an exception at the call.
 */
#include <gtest/gtest.h>

#include "platform/backend/DatabaseFixture.h"
#include "platform/backend/DatabaseInstances.h"
#include "platform/realtime/DatabaseProtocol.h"

namespace server::testing {
namespace {

using backend::DataSnapshot;
using backend::Value;
using backend::ValueKind;
using realtime::DatabaseError;

class DatabaseOperationTest : public DatabaseFixture { };

// The cases share one tree and run in order, each starting from what the one before it left.
// Adding, moving or removing a case therefore changes the expected text of those after it.
TEST_F(DatabaseOperationTest, WritesLeaveTheExpectedTree)
{
    auto& client = Connect();
    const auto root = client.database.GetReference("t");
    struct Case {
        const char* name;
        // Held as a callable so that a write starts only when the loop reaches it. Tasks created
        // while the table is built would all be under way before the first check.
        std::function<backend::VoidTask()> write;
        const char* expected;
    };
    // Two results are easy to misread: the array [1,2] is stored as a map with the keys "0" and
    // "1", and removing the last child leaves null at the root, not an empty map.
    const Case cases[] = {
        { "set map",
            [&] {
                return root.SetValueAsync(Value::Map({ { "a", 1 }, { "b", Value::Map({ { "c", "x" } }) } }));
            },
            R"({"a":1,"b":{"c":"x"}})" },
        { "set child", [&] { return root.Child("b/d").SetValueAsync(true); },
            R"({"a":1,"b":{"c":"x","d":true}})" },
        { "update merges, null removes, nested keys",
            [&] {
                // The null drops "a", and the path key "b/c" replaces that one leaf, so "d" from
                // the previous case survives beside it. A plain "b" key would have replaced the
                // whole branch.
                return root.UpdateChildrenAsync({ { "a", Value() }, { "b/c", 2.5 }, { "e", "new" } });
            },
            R"({"b":{"c":2.5,"d":true},"e":"new"})" },
        { "raw json replaces", [&] { return root.Child("b").SetRawJsonValueAsync(R"({"z":[1,2]})"); },
            R"({"b":{"z":{"0":1,"1":2}},"e":"new"})" },
        { "remove", [&] { return root.Child("b").RemoveValueAsync(); }, R"({"e":"new"})" },
        { "set null removes", [&] { return root.Child("e").SetValueAsync(Value()); }, "null" },
    };
    for (const auto& c : cases) {
        const auto& task = Wait(c.write());
        // The message after << is evaluated only when the check fails, so Error() is not
        // dereferenced for a task that succeeded.
        EXPECT_TRUE(task.IsCompletedSuccessfully()) << c.name << ": " << task.Error()->ToString();
        // Stored looks at the service's own tree, while the read below goes through the client.
        // Together they tell a write that never arrived from a read that returns something else.
        EXPECT_EQ(Stored("t").ToText(), c.expected) << c.name;
        const auto& read = Wait(root.GetValueAsync());
        EXPECT_EQ(read.Result().GetRawJsonValue(), c.expected) << c.name;
    }
}

TEST_F(DatabaseOperationTest, ValuesKeepTheirKinds)
{
    auto& client = Connect();
    const auto ref = client.database.GetReference("kinds");
    // The values sit on the borders between kinds: a whole number written as 2.0 must stay real,
    // and a digit in quotes must stay text.
    Wait(
        ref.SetRawJsonValueAsync(R"({"ms":1700000000123,"big":9007199254740993,"r":2.0,"t":"2","b":false})"));
    const auto snapshot = Wait(ref.GetValueAsync()).Result();
    EXPECT_EQ(snapshot.Child("ms").Kind(), ValueKind::Integer);
    EXPECT_EQ(snapshot.Child("ms").GetValue().AsInteger(), 1700000000123);
    // This is 2^53 + 1, the first whole number a double cannot hold. If integers passed through a
    // double on the way, it would come back as 9007199254740992.
    EXPECT_EQ(snapshot.Child("big").GetValue().AsInteger(), 9007199254740993);
    EXPECT_EQ(snapshot.Child("r").Kind(), ValueKind::Real);
    EXPECT_EQ(snapshot.Child("t").Kind(), ValueKind::Text);
    EXPECT_EQ(snapshot.Child("b").Kind(), ValueKind::Bool);
    EXPECT_EQ(snapshot.ChildrenCount(), 5u);
    EXPECT_EQ(snapshot.Key(), "kinds");
    EXPECT_FALSE(snapshot.Child("missing").Exists());
    // A malformed name reads as a missing child here and does not throw, although writing through
    // a bad path faults.
    EXPECT_FALSE(snapshot.Child("a..b").Exists());
}

TEST_F(DatabaseOperationTest, ChildrenComeInKeyOrder)
{
    auto& client = Connect();
    const auto ref = client.database.GetReference("rr");
    Wait(ref.SetRawJsonValueAsync(R"({"h10":1,"h2":2,"10":3,"9":4,"b":5,"-1":6})"));
    std::vector<std::string> keys;
    for (const auto& child : Wait(ref.GetValueAsync()).Result().Children()) {
        keys.push_back(child.Key());
    }
    // Keys that are whole numbers come first in numeric order, so 9 precedes 10. The rest compare
    // as text, where "h10" precedes "h2" because '1' sorts before '2'.
    EXPECT_EQ(keys, (std::vector<std::string>{ "-1", "9", "10", "b", "h10", "h2" }));
}

TEST_F(DatabaseOperationTest, QueriesSelectAndOrderTheirWindow)
{
    auto& client = Connect();
    Wait(client.database.GetReference("friends/me")
             .SetRawJsonValueAsync(R"({"a":{"s":2},"b":{"s":"2"},"c":{"s":1,"r":"r"},"d":{"s":2}})"));
    const auto friends = client.database.GetReference("friends/me");
    // Returns the keys in the order the snapshot yields them, so the comparisons below check the
    // order as well as the selection.
    auto keysOf = [&](const backend::Query& query) {
        std::vector<std::string> keys;
        for (const auto& child : Wait(query.GetValueAsync()).Result().Children()) {
            keys.push_back(child.Key());
        }
        return keys;
    };
    // Both children hold the number 2, and the tie is settled by key. "b" holds the text "2" and
    // is left out, as no conversion between kinds takes place.
    EXPECT_EQ(keysOf(friends.OrderByChild("s").EqualTo(2)), (std::vector<std::string>{ "a", "d" }));
    EXPECT_EQ(keysOf(friends.OrderByChild("s").EqualTo("2")), (std::vector<std::string>{ "b" }));
    // Only "c" has an "r" child; the others count as having no value there and do not match. A
    // limit above the number of matches has no effect.
    EXPECT_EQ(
        keysOf(friends.OrderByChild("r").EqualTo("r").LimitToFirst(100)), (std::vector<std::string>{ "c" }));
    // Numbers sort before text: 1 for "c", then 2 for "a" and "d" in key order, then the text "2"
    // for "b".
    EXPECT_EQ(keysOf(friends.OrderByChild("s")), (std::vector<std::string>{ "c", "a", "d", "b" }));
    // EndAt includes its bound, leaving a, b and c. LimitToLast then takes two from the end but
    // keeps them in ascending order.
    EXPECT_EQ(keysOf(friends.OrderByKey().EndAt("c").LimitToLast(2)), (std::vector<std::string>{ "b", "c" }));
    // A query without matches succeeds with a snapshot that does not exist; it is not an error.
    const auto none = Wait(friends.OrderByChild("s").EqualTo(3).GetValueAsync()).Result();
    EXPECT_FALSE(none.Exists());
}

TEST_F(DatabaseOperationTest, MisuseFailsWithInvalidInputAndChangesNothing)
{
    auto& client = Connect();
    const auto ref = client.database.GetReference("safe");
    // A known value has to be in place first, so that the last check can tell a refused write from
    // one that got through or cleared the node.
    Wait(ref.SetValueAsync(1));
    struct Case {
        const char* name;
        std::function<backend::VoidTask()> write;
    };
    const Case cases[] = {
        { "bad child", [&] { return ref.Child("a/../b").SetValueAsync(2); } },
        { "bad key in value",
            [&] {
                return ref.SetValueAsync(Value::Map({ { "a.b", 1 } }));
            } },
        { "malformed raw json", [&] { return ref.SetRawJsonValueAsync("{\"a\":"); } },
        { "overlapping update",
            [&] {
                // "safe/x" lies below "safe", so the two entries would write the same branch. The
                // whole update is refused, including the entry that would be valid alone.
                return ref.Parent().UpdateChildrenAsync({ { "safe", 2 }, { "safe/x", 3 } });
            } },
        { "empty update key",
            [&] {
                return ref.UpdateChildrenAsync({ { "", 2 } });
            } },
    };
    for (const auto& c : cases) {
        const auto& task = Wait(c.write());
        // An assertion, so the test stops here before Error() is dereferenced on a task that did
        // not fault.
        ASSERT_TRUE(task.IsFaulted()) << c.name;
        EXPECT_EQ(task.Error()->code, realtime::DatabaseError::INVALID_INPUT) << c.name;
    }
    // A query accepts only one ordering. The second one does not throw while the query is built;
    // the error appears on the task of the read.
    const auto& query = Wait(ref.OrderByKey().OrderByValue().GetValueAsync());
    EXPECT_EQ(query.Error()->kind, realtime::DatabaseErrorKind::InvalidInput);
    EXPECT_EQ(Stored("safe").ToText(), "1");
}

TEST_F(DatabaseOperationTest, TasksCompleteOnlyThroughTheMainThreadQueue)
{
    auto& client = Connect();
    const auto task = client.database.GetReference("x").SetValueAsync(1);
    // Lets the service handle the write and answer it. The completion then waits in the queue, so
    // the task stays open until Drain.
    service.Flush();
    EXPECT_FALSE(task.IsCompleted()); // acknowledged, but not yet drained
    bool continued = false;
    task.ContinueWith([&](const backend::VoidTask& done) {
        EXPECT_TRUE(queue.IsMainThread());
        EXPECT_TRUE(done.IsCompletedSuccessfully());
        continued = true;
    });
    queue.Drain();
    EXPECT_TRUE(task.IsCompletedSuccessfully());
    EXPECT_TRUE(continued);
    // A continuation added after completion runs at the next drain, not inline.
    bool late = false;
    task.ContinueWith([&](const backend::VoidTask&) { late = true; });
    EXPECT_FALSE(late);
    queue.Drain();
    EXPECT_TRUE(late);
    // Even a write refused before it leaves the device completes later.
    const auto bad = client.database.GetReference("a$").SetValueAsync(1);
    // The path is refused locally, yet the task is still open on return. Callers can thus attach
    // continuations the same way whether a write is refused or sent.
    EXPECT_FALSE(bad.IsCompleted());
    queue.Drain();
    EXPECT_TRUE(bad.IsFaulted());
}

TEST_F(DatabaseOperationTest, InstancesAreSeparateAndOpenByNameOrAddress)
{
    // Called with an instance name to build that instance's transport. All of them talk to the
    // same service, so it is the name alone that keeps their data apart.
    backend::DatabaseInstances instances(queue, [&](const std::string& name) {
        return std::make_unique<backend::InProcessTransport>(service, name, "user1");
    });
    // The name is the first label of the host, with scheme, port and trailing slash dropped. Text
    // that is not an address is taken as the name itself.
    EXPECT_EQ(backend::DatabaseInstances::InstanceName("https://chat.db.example/"), "chat");
    EXPECT_EQ(
        backend::DatabaseInstances::InstanceName("https://random-matches.db.example:443"), "random-matches");
    EXPECT_EQ(backend::DatabaseInstances::InstanceName("friend-matches"), "friend-matches");
    auto chat = instances.GetInstance("https://chat.db.example/");
    EXPECT_EQ(chat.InstanceName(), "chat");
    // The same path is written in two instances with different values, so any sharing between them
    // would show up in the stored trees.
    Wait(chat.GetReference("c/lm").SetValueAsync("1"));
    Wait(instances.GetDefault().GetReference("c/lm").SetValueAsync("2"));
    EXPECT_EQ(Stored("c/lm", "chat").ToText(), "1");
    EXPECT_EQ(Stored("c/lm", "default").ToText(), "2");
    // Opening by address and then by name must reach one client, hence the comparison of addresses
    // and not of contents.
    EXPECT_EQ(&instances.GetInstance("chat").Client(), &chat.Client());
    instances.GetDefault().SetPersistenceEnabled(false);
}

} // namespace
} // namespace server::testing
