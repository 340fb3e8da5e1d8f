/*
 * Drives database clients against an in-process service and checks which listener calls arrive,
 * with what values and in what order. A test attaches a Recorder, writes through the same client
 * or a second one, then drains the shared main-thread queue with Settle, Wait or DrainUntil before
 * reading the recorded calls. Listener calls wait in that queue, so a Settle right after attaching
 * puts the starting value ahead of later writes. Holding delivery, filtering messages or cutting
 * the connection separates what a client shows from its own writes from what the service confirms.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/DatabaseFixture.h"
#include "platform/realtime/DatabaseProtocol.h"

namespace server::testing {
namespace {

using backend::DatabaseEvent;
using backend::Value;

// Records listener calls as text: "key=json" or "key=json<prev" for child events.
struct Recorder {
    std::vector<std::string> calls;
    backend::DatabaseListener Listener(bool withPrevious = false)
    {
        // The listener points back to this Recorder, which therefore has to stay in place for as
        // long as queued calls may still be run.
        return [this, withPrevious](const DatabaseEvent& event) {
            // An error call is noted by its code alone and leaves before the snapshot is used.
            if (event.error) {
                calls.push_back("error " + std::to_string(event.error->code));
                return;
            }
            std::string text = event.snapshot.Key() + "=" + event.snapshot.GetRawJsonValue();
            if (withPrevious) {
                // The first child has no predecessor, so its text ends in a bare "<".
                text += "<" + event.previousChildKey;
            }
            calls.push_back(text);
        };
    }
};

using Calls = std::vector<std::string>;

class DatabaseListenerTest : public DatabaseFixture {
protected:
    DatabaseListenerTest()
        : DatabaseFixture(Options())
    {
    }

    // Static because it runs while the base class is still being constructed, before this object's
    // own members exist.
    static DatabaseServiceOptions Options()
    {
        DatabaseServiceOptions options;
        options.rules = std::make_shared<LockedRules>();
        return options;
    }

    // Everything is allowed except writing under "locked".
    struct LockedRules : AccessRules {
        bool CanRead(const ReadAccess&) const override { return true; }
        bool CanWrite(const WriteAccess& access) const override
        {
            // The root has no segments, so it must be tested before the first one is read. A write
            // at the root is allowed.
            return access.path.IsRoot() || access.path.Segments()[0] != "locked";
        }
    };
};

TEST_F(DatabaseListenerTest, ValueListenerGetsTheCurrentValueThenEveryChange)
{
    auto& me = Connect("me");
    auto& other = Connect("other");
    Recorder recorder;
    const auto handle = me.database.GetReference("p/bC").OnValueChanged(recorder.Listener());
    EXPECT_TRUE(recorder.calls.empty()); // the first call also comes through the queue
    // Without this step the writes below could take effect before the starting null is recorded.
    Settle();
    EXPECT_EQ(recorder.calls, (Calls{ "bC=null" }));
    const auto ref = other.database.GetReference("p/bC");
    ref.SetValueAsync(1);
    ref.SetValueAsync(2); // not coalesced with the first
    other.database.GetReference("p").UpdateChildrenAsync({ { "bC", 3 }, { "x", 1 } });
    other.database.GetReference("p").UpdateChildrenAsync({ { "x", 2 } }); // bC unchanged: no call
    other.database.GetReference("p").SetValueAsync(
        Value::Map({ { "bC", 3 }, { "y", 1 } })); // same value: no call
    other.database.GetReference("p").RemoveValueAsync();
    Settle();
    // Six writes give four calls after the starting null: 1, 2, 3 and the removal. What counts is
    // whether the value at p/bC changes, not which path was written.
    EXPECT_EQ(recorder.calls, (Calls{ "bC=null", "bC=1", "bC=2", "bC=3", "bC=null" }));
}

TEST_F(DatabaseListenerTest, OwnWritesReachOwnListenersBeforeTheServiceAnswers)
{
    auto& me = Connect("me");
    Recorder recorder;
    me.database.GetReference("p").OnValueChanged(recorder.Listener());
    Settle();
    // From here the service's answers are kept back, so the calls seen after the Drain can come
    // only from the client's own pending writes.
    me.transport->HoldDelivery(true);
    const auto write = me.database.GetReference("p/bC").SetValueAsync(5);
    const auto update = me.database.GetReference("p").UpdateChildrenAsync({ { "cc", "TR" }, { "bC", 6 } });
    queue.Drain();
    EXPECT_EQ(recorder.calls, (Calls{ "p=null", R"(p={"bC":5})", R"(p={"bC":6,"cc":"TR"})" }));
    // The service has now handled both writes, yet the task stays open until its reply is
    // delivered.
    service.Flush();
    EXPECT_FALSE(write.IsCompleted());
    // Delivery has to resume before Wait, which would otherwise run into its time limit.
    me.transport->HoldDelivery(false);
    Wait(update);
    Settle();
    EXPECT_TRUE(write.IsCompletedSuccessfully());
    EXPECT_EQ(recorder.calls.size(), 3u); // the service's echo changes nothing
}

TEST_F(DatabaseListenerTest, RefusedWriteFiresAgainWithTheServiceValue)
{
    auto& me = Connect("me");
    Recorder recorder;
    me.database.GetReference("locked/v").OnValueChanged(recorder.Listener());
    Settle();
    const auto task = me.database.GetReference("locked/v").SetValueAsync("mine");
    Wait(task);
    Settle();
    ASSERT_TRUE(task.IsFaulted());
    EXPECT_EQ(task.Error()->code, -3);
    // The client shows its own value at once and takes it back when the refusal arrives, so a
    // listener must expect a value that was never stored.
    EXPECT_EQ(recorder.calls, (Calls{ "v=null", R"(v="mine")", "v=null" }));
    EXPECT_TRUE(Stored("locked").IsNull());
}

TEST_F(DatabaseListenerTest, AWriteFailedOnTheWayFiresAgainWithTheServiceValue)
{
    auto& me = Connect("me");
    Recorder recorder;
    me.database.GetReference("f").OnValueChanged(recorder.Listener());
    Settle();
    // The reply is turned into an unavailable error and the echo is dropped, as a
    // test of a failing service would.
    me.transport->SetMessageFilter([](nlohmann::json& message) {
        // Returning false drops the message, and returning true passes it on as changed here.
        if (message.contains("event")) {
            return false;
        }
        message = realtime::DatabaseProtocol::ErrorReply(
            message["id"], realtime::DatabaseError::Make(realtime::DatabaseErrorKind::Unavailable, "down"));
        return true;
    });
    const auto task = Wait(me.database.GetReference("f").SetValueAsync(1));
    Settle();
    EXPECT_EQ(task.Error()->code, realtime::DatabaseError::UNAVAILABLE);
    // With the echo dropped, the last value the client has from the service is still null, and it
    // returns to that when the write fails.
    EXPECT_EQ(recorder.calls, (Calls{ "f=null", "f=1", "f=null" }));
}

TEST_F(DatabaseListenerTest, QueuedCallsOfARemovedListenerAreDropped)
{
    auto& me = Connect("me");
    Recorder kept;
    Recorder removed;
    me.database.GetReference("n").OnValueChanged(kept.Listener());
    auto handle = me.database.GetReference("n").OnValueChanged(removed.Listener());
    Settle();
    me.database.GetReference("n").SetValueAsync(1); // both calls are queued now
    EXPECT_TRUE(handle.IsAttached());
    // The call for value 1 is already queued for this listener, so removal has to be checked when
    // the queue runs, not just when calls are added to it.
    handle.Remove();
    EXPECT_FALSE(handle.IsAttached());
    // Removing twice is allowed and changes nothing.
    handle.Remove();
    Settle();
    EXPECT_EQ(kept.calls, (Calls{ "n=null", "n=1" }));
    EXPECT_EQ(removed.calls, (Calls{ "n=null" }));
}

TEST_F(DatabaseListenerTest, ChildListenersFollowAddsChangesAndRemovals)
{
    auto& me = Connect("me");
    auto& other = Connect("other");
    Wait(other.database.GetReference("ev").SetRawJsonValueAsync(R"({"h2":{"ac":1},"h10":{"ac":2},"1":0})"));
    Recorder added, changed, removed;
    const auto ref = me.database.GetReference("ev");
    ref.OnChildAdded(added.Listener(true));
    ref.OnChildChanged(changed.Listener(true));
    ref.OnChildRemoved(removed.Listener());
    Settle();
    // The integer key 1 comes first, then the text keys character by character, which puts h10
    // before h2. Each call names the child before it.
    EXPECT_EQ(added.calls, (Calls{ "1=0<", R"(h10={"ac":2}<1)", R"(h2={"ac":1}<h10)" }));
    other.database.GetReference("ev/h3").SetValueAsync(Value::Map({ { "ac", 3 } }));
    other.database.GetReference("ev/h3").SetValueAsync(
        Value::Map({ { "ac", 3 } })); // the same again: nothing
    // The write goes two levels below the listener but is reported as a change of h2, with the
    // whole child as its value.
    other.database.GetReference("ev/h2/ac").SetValueAsync(9);
    other.database.GetReference("ev/1").RemoveValueAsync();
    Settle();
    EXPECT_EQ(added.calls, (Calls{ "1=0<", R"(h10={"ac":2}<1)", R"(h2={"ac":1}<h10)", R"(h3={"ac":3}<h2)" }));
    // Removing 1 leaves h10 without a predecessor, but its own value is the same, so it gets no
    // changed call.
    EXPECT_EQ(changed.calls, (Calls{ R"(h2={"ac":9}<h10)" }));
    // The removed child is reported with the last value it had.
    EXPECT_EQ(removed.calls, (Calls{ "1=0" }));
}

TEST_F(DatabaseListenerTest, ChildAddedOnALimitedQueryFollowsTheWindow)
{
    auto& me = Connect("me");
    auto& other = Connect("other");
    const auto folder = other.database.GetReference("req/b3/me");
    Wait(folder.SetRawJsonValueAsync(R"({"alice":100,"bob":200})"));
    Recorder added;
    auto handle
        = me.database.GetReference("req/b3/me").OrderByKey().LimitToLast(1).OnChildAdded(added.Listener());
    Settle();
    EXPECT_EQ(added.calls, (Calls{ "bob=200" }));
    // The window holds one child, so carol at the end pushes bob out, while aaron sorts ahead of
    // both and stays outside.
    folder.Child("carol").SetValueAsync(300); // a later key enters the window
    folder.Child("aaron").SetValueAsync(50); // an earlier one does not
    Settle();
    EXPECT_EQ(added.calls, (Calls{ "bob=200", "carol=300" }));
    folder.Child("carol").RemoveValueAsync(); // bob re-enters the window
    Settle();
    // Coming back into the window counts as being added, so one child can be reported more than
    // once without having been written again.
    EXPECT_EQ(added.calls, (Calls{ "bob=200", "carol=300", "bob=200" }));
    // Removing and adding again delivers the current last child afresh.
    handle.Remove();
    me.database.GetReference("req/b3/me").OrderByKey().LimitToLast(1).OnChildAdded(added.Listener());
    Settle();
    EXPECT_EQ(added.calls.back(), "bob=200");
    // Three calls from the first listener and one from the new one, which starts with the current
    // window.
    EXPECT_EQ(added.calls.size(), 4u);
}

TEST_F(DatabaseListenerTest, QueryValueListenersSeeTheirWindowInQueryOrder)
{
    auto& me = Connect("me");
    auto& other = Connect("other");
    Wait(other.database.GetReference("lb").SetRawJsonValueAsync(R"({"a":{"w":5},"b":{"w":1},"c":{"w":9}})"));
    std::vector<std::vector<std::string>> windows;
    // Ordered by w the children are b 1, a 5, c 9, so the last two are a and c. Raising b to 7
    // moves it past a and the window becomes b, c.
    me.database.GetReference("lb").OrderByChild("w").LimitToLast(2).OnValueChanged(
        [&](const DatabaseEvent& event) {
            std::vector<std::string> keys;
            for (const auto& child : event.snapshot.Children()) {
                keys.push_back(child.Key());
            }
            windows.push_back(keys);
        });
    Settle();
    other.database.GetReference("lb/b/w").SetValueAsync(7);
    other.database.GetReference("lb/d").SetValueAsync(Value::Map({ { "w", 0 } })); // outside: no call
    Settle();
    EXPECT_EQ(windows, (std::vector<std::vector<std::string>>{ { "a", "c" }, { "b", "c" } }));
    // An own write into the window shows at once, before the service answers.
    me.transport->HoldDelivery(true);
    me.database.GetReference("lb/e").SetValueAsync(Value::Map({ { "w", 8 } }));
    queue.Drain();
    // With w at 8, e stands between b at 7 and c at 9 and takes b's place in the window.
    EXPECT_EQ(windows.back(), (std::vector<std::string>{ "e", "c" }));
    me.transport->HoldDelivery(false);
    Settle();
    // The service's confirmation of e leaves the window as it was, so no fourth call follows.
    EXPECT_EQ(windows.size(), 3u);
}

TEST_F(DatabaseListenerTest, AListenerOnADeniedPathGetsOneErrorCall)
{
    struct NoReads : AccessRules {
        bool CanRead(const ReadAccess& access) const override { return access.path.ToString() != "secret"; }
        bool CanWrite(const WriteAccess&) const override { return true; }
    };
    DatabaseServiceOptions options;
    options.rules = std::make_shared<NoReads>();
    // The fixture's own service allows every read, so this test needs a second one with stricter
    // rules. The client still uses the fixture's queue, which lets Wait and DrainUntil work for
    // it.
    DatabaseService denying(std::make_unique<SqliteStore>(":memory:"), options);
    auto client = backend::DatabaseClient::Create(
        "default", queue, std::make_unique<backend::InProcessTransport>(denying, "default", "me"));
    backend::Database database(client);
    Recorder recorder;
    auto handle = database.GetReference("secret").OnValueChanged(recorder.Listener());
    const auto read = database.GetReference("secret").GetValueAsync();
    Wait(read);
    // The read and the listener are refused separately, so the finished read does not prove that
    // the listener has been told.
    DrainUntil([&] { return !recorder.calls.empty(); });
    EXPECT_EQ(recorder.calls, (Calls{ "error -3" }));
    EXPECT_EQ(read.Error()->code, -3);
    // The refusal detaches the listener by itself; Remove was not called.
    EXPECT_FALSE(handle.IsAttached());
}

TEST_F(DatabaseListenerTest, OfflineWritesStayPendingAndReconnectingCatchesUp)
{
    auto& me = Connect("me");
    auto& other = Connect("other");
    Recorder mine;
    me.database.GetReference("room").OnValueChanged(mine.Listener());
    Settle();
    me.transport->SetConnected(false);
    const auto offline = me.database.GetReference("room/a").SetValueAsync(1);
    Wait(other.database.GetReference("room/b").SetValueAsync(2));
    Settle();
    // Being offline does not fail a write: the task stays open, and the client shows a but not the
    // b that the other client stored meanwhile.
    EXPECT_FALSE(offline.IsCompleted());
    EXPECT_EQ(mine.calls, (Calls{ "room=null", R"(room={"a":1})" }));
    me.transport->SetConnected(true);
    Wait(offline);
    Settle();
    EXPECT_TRUE(offline.IsCompletedSuccessfully());
    // Only the last call is compared, as the steps in which a and b come together are left open.
    EXPECT_EQ(mine.calls.back(), R"(room={"a":1,"b":2})");
    EXPECT_EQ(Stored("room").ToText(), R"({"a":1,"b":2})");
}

TEST_F(DatabaseListenerTest, AReconnectDeliversWhatWasMissedAsABatchInKeyOrder)
{
    auto& me = Connect("me");
    auto& other = Connect("other");
    Recorder added;
    Recorder last;
    me.database.GetReference("events").OnChildAdded(added.Listener());
    me.database.GetReference("chat/day").LimitToLast(1).OnChildAdded(last.Listener());
    Settle();
    me.transport->SetConnected(false);
    // Written in the order h2, h10, h1, so the sorted calls below cannot simply be the order of
    // arrival.
    for (const char* key : { "h2", "h10", "h1" }) {
        other.database.GetReference("events").Child(key).SetValueAsync(1);
    }
    other.database.GetReference("chat/day/1700000000001").SetValueAsync("a");
    other.database.GetReference("chat/day/1700000000002").SetValueAsync("b");
    Settle();
    EXPECT_TRUE(added.calls.empty());
    me.transport->SetConnected(true);
    Settle();
    EXPECT_EQ(added.calls, (Calls{ "h1=1", "h10=1", "h2=1" }));
    // Both chat entries were written during the gap, but only the window as it stands on
    // reconnecting is reported, so "a" never appears.
    EXPECT_EQ(last.calls, (Calls{ R"(1700000000002="b")" }));
}

TEST_F(DatabaseListenerTest, PurgeDropsOutstandingWritesAndRestoresTheServiceValue)
{
    auto& me = Connect("me");
    Recorder recorder;
    me.database.GetReference("q").OnValueChanged(recorder.Listener());
    Settle();
    me.transport->SetConnected(false);
    const auto task = me.database.GetReference("q").SetValueAsync("local");
    // The write was made offline and is still waiting. Purging ends its task with WriteCanceled
    // and queues the return to the service's null.
    me.database.PurgeOutstandingWrites();
    Wait(task);
    Settle();
    EXPECT_EQ(task.Error()->kind, realtime::DatabaseErrorKind::WriteCanceled);
    EXPECT_EQ(recorder.calls, (Calls{ "q=null", R"(q="local")", "q=null" }));
    // Reconnecting would send any write still pending; the null in the store shows that the purged
    // one is really gone.
    me.transport->SetConnected(true);
    Settle();
    EXPECT_TRUE(Stored("q").IsNull());
}

} // namespace
} // namespace server::testing
