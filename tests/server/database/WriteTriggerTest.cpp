/*
 * Tests how the database service reacts to writes on the server side. Client writes go in through
 * fixture connections, the service calls each trigger whose pattern matches a changed location,
 * and a recorder or a further server write shows the result. The last two tests skip triggers and
 * queue server transforms at once, to show that reading and writing count as one step. Triggers
 * may still be running when a client's write is answered, so results are read only after a flush
 * or settle.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/backend/DatabaseFixture.h"
#include "platform/realtime/InvalidInput.h"
#include "platform/realtime/NodeJson.h"

namespace server::testing {
namespace {

using backend::Value;
using realtime::NodeJson;

class WriteTriggerTest : public DatabaseFixture {
protected:
    // Flushes before locking: the recorder takes the same mutex, so holding it while waiting for
    // triggers could block both sides.
    std::vector<std::string> Seen()
    {
        service.Flush();
        const std::lock_guard lock(mutex);
        return seen;
    }
    WriteTrigger Record()
    {
        return [this](const WriteEvent& event) {
            const std::lock_guard lock(mutex);
            seen.push_back(event.path.ToString() + " " + NodeJson::ToText(event.before) + "->"
                + NodeJson::ToText(event.after) + " by " + event.userId);
        };
    }
    std::mutex mutex;
    std::vector<std::string> seen;
};

TEST_F(WriteTriggerTest, FiresForEachChangedLocationMatchingThePattern)
{
    service.AddWriteTrigger("default", "requests/*/*", Record());
    auto& client = Connect("u1");
    const auto requests = client.database.GetReference("requests");
    Wait(requests.Child("b1/u1").SetValueAsync(true));
    Wait(requests.Child("b1/u1").SetValueAsync(true)); // no change: no call
    Wait(requests.Child("b1/u1/deeper").SetValueAsync(1)); // below the pattern: reported at the match
    Wait(requests.SetRawJsonValueAsync(R"({"b2":{"u1":true,"u2":true}})")); // above it: one call per match
    Wait(client.database.GetReference("other/b1/u1").SetValueAsync(true));
    // Replacing requests drops b1, so its match is reported with a null after, ahead of the two
    // new matches under b2. The write under other matches nothing.
    EXPECT_EQ(Seen(),
        (std::vector<std::string>{
            "requests/b1/u1 null->true by u1",
            R"(requests/b1/u1 true->{"deeper":1} by u1)",
            R"(requests/b1/u1 {"deeper":1}->null by u1)",
            "requests/b2/u1 null->true by u1",
            "requests/b2/u2 null->true by u1",
        }));
}

TEST_F(WriteTriggerTest, TriggersCanWriteAndListenersSeeIt)
{
    // A stand-in duty: answer every roll request with a roll.
    service.AddWriteTrigger("random-matches", "matches/*/roll/c", [this](const WriteEvent& event) {
        // The write below replaces the whole roll and so removes c, which fires this trigger again
        // with a null after; the check ends it there.
        if (event.after) {
            service.Set(event.instance, event.path.Parent().ToString(),
                NodeJson::FromText(R"({"1":3,"2":5,"t":"g"})"));
        }
    });
    auto& client = Connect("host", "random-matches");
    std::vector<std::string> rolls;
    client.database.GetReference("matches/m1/roll").OnValueChanged([&](const backend::DatabaseEvent& event) {
        rolls.push_back(event.snapshot.GetRawJsonValue());
    });
    // Lets the listener deliver its first snapshot, the "null" expected below, before anything is
    // written.
    Settle();
    Wait(client.database.GetReference("matches/m1/roll/c").SetValueAsync("h"));
    Settle();
    EXPECT_EQ(rolls, (std::vector<std::string>{ "null", R"({"c":"h"})", R"({"1":3,"2":5,"t":"g"})" }));
}

TEST_F(WriteTriggerTest, ServerTransformIsAtomic)
{
    std::vector<std::future<void>> done;
    for (int i = 0; i < 50; ++i) {
        // All 50 are queued before any is awaited. The first finds null and stores 1; a lost
        // update would leave the total below 50.
        done.push_back(service.Transform("default", "stats/totalUsers", [](const realtime::NodePtr& current) {
            return realtime::Node::Integer(current ? current->AsInteger() + 1 : 1);
        }));
    }
    for (auto& future : done) {
        future.get();
    }
    EXPECT_EQ(Stored("stats/totalUsers").AsInteger(), 50);
}

TEST_F(WriteTriggerTest, ServerTransformOfSeveralLocationsReadsAndWritesThemTogether)
{
    service.Set("default", "a/coins", realtime::Node::Integer(10)).get();
    // The first call turns 10 and null into 6 and 4; the other 19 see b/coins set and return
    // nullopt, which writes nothing.
    const auto move = [](const DatabaseService::Values& current) -> std::optional<DatabaseService::Values> {
        if (current[1]) {
            return std::nullopt; // moved already
        }
        return DatabaseService::Values{ realtime::Node::Integer(current[0]->AsInteger() - 4),
            realtime::Node::Integer(4) };
    };
    std::vector<std::future<void>> done;
    for (int i = 0; i < 20; ++i) {
        done.push_back(service.TransformMany("default", { "a/coins", "b/coins" }, move));
    }
    for (auto& future : done) {
        future.get();
    }
    EXPECT_EQ(Stored("a/coins").AsInteger(), 6);
    EXPECT_EQ(Stored("b/coins").AsInteger(), 4);
    // One location contains the other, so the call itself throws, before there is a future to wait
    // on.
    EXPECT_THROW(service.TransformMany("default", { "a", "a/coins" }, move), realtime::InvalidInput);
}

} // namespace
} // namespace server::testing
