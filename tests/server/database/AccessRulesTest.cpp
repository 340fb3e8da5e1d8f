// The access-rules hook with a small sample table: own records only, public
// settings, a hidden part of other players' records.
#include <gtest/gtest.h>

#include <future>
#include <stdexcept>

#include "platform/backend/DatabaseFixture.h"
#include "platform/realtime/NodeJson.h"

namespace server::testing {
namespace {

using backend::Value;
using realtime::Path;

// Drives the database through signed-in clients while a rules object decides on their reads and
// writes. SampleRules goes by the path's first segments and the user id: a refused request ends
// with code -3, and an allowed read still passes through FilterRead, which can cut a part out of
// the value. The fixture hands the rules over in its options, so they hold from the service's
// construction on. Writes made directly on the service, such as those that prepare settings/v and
// secret, succeed at paths where CanWrite refuses all clients.
struct SampleRules : AccessRules {
    // The root has no segments, so it is ruled out before the first one is read. Whole segments
    // are compared: users/alice is under users, users2/alice is not.
    static bool Under(const Path& path, const char* top)
    {
        return !path.IsRoot() && path.Segments()[0] == top;
    }

    // The fault for boom comes before the user check, so it is raised whoever asks. An empty user
    // id means nobody is signed in, and such a session reads nothing. Signed-in users may read
    // other players' records here, since hiding a part of them is left to FilterRead.
    bool CanRead(const ReadAccess& access) const override
    {
        if (Under(access.path, "boom")) {
            throw std::runtime_error("rules fault");
        }
        return !access.userId.empty() && (Under(access.path, "users") || Under(access.path, "settings"));
    }
    bool CanWrite(const WriteAccess& access) const override
    {
        // Asking for two segments keeps Segments()[1] below in range, and also refuses a write to
        // the users node as a whole.
        if (access.userId.empty() || !Under(access.path, "users") || access.path.Size() < 2) {
            return false;
        }
        // Only one's own record, and only numbers for the coin balance.
        const bool own = access.path.Segments()[1] == access.userId;
        // users/alice/profile/bC has four segments, with bC at index 3.
        const bool coins = access.path.Size() == 4 && access.path.Segments()[3] == "bC";
        // A removal has no after value and is let through, and that check must come before the
        // dereference. For alice's own bC, 100 passes, the text "lots" is refused and a removal
        // passes.
        return own && (!coins || !access.after || access.after->IsNumber());
    }
    // Works on a read of one whole record, such as users/alice. The owner gets the value as it is,
    // and a null value has nothing to cut. Setting purchase to null drops the key, so a record
    // with profile and purchase reaches bob with profile alone.
    realtime::NodePtr FilterRead(const std::string&, const std::string& userId, const Path& path,
        realtime::NodePtr value) const override
    {
        // Another player's purchase log stays private.
        if (Under(path, "users") && path.Size() == 2 && path.Segments()[1] != userId && value) {
            return realtime::Tree::SetIn(value, Path::Parse("purchase"), nullptr);
        }
        return value;
    }
};

class AccessRulesTest : public DatabaseFixture {
protected:
    AccessRulesTest()
        : DatabaseFixture(Options())
    {
    }
    // Static because it is called for the base class's argument, before the members of this class
    // exist.
    static DatabaseServiceOptions Options()
    {
        DatabaseServiceOptions options;
        options.rules = std::make_shared<SampleRules>();
        return options;
    }
};

TEST_F(AccessRulesTest, EveryReadAndWriteIsCheckedWithTheSignedInUser)
{
    service.Set("default", "settings/v", realtime::NodeJson::FromText("\"3.9\"")).get();
    struct Case {
        const char* user;
        const char* op;
        const char* path;
        Value value;
        int code; // 0 for success
    };
    // The cases run in order on one database, so the last one removes the 100 that the first one
    // stored. The malformed users//x is reported as INVALID_INPUT and not as -3, although nobody
    // is signed in for it.
    const Case cases[] = {
        { "alice", "set", "users/alice/profile/bC", 100, 0 },
        { "alice", "set", "users/alice/profile/bC", "lots", -3 },
        { "alice", "set", "users/bob/profile/bC", 100, -3 },
        { "alice", "update", "users", Value(), -3 }, // touches alice and bob together: all refused
        { "alice", "set", "settings/v", "4.0", -3 },
        { "", "set", "users//x", 1, realtime::DatabaseError::INVALID_INPUT },
        { "", "get", "users/alice", Value(), -3 },
        { "bob", "get", "users/alice", Value(), 0 },
        { "bob", "get", "settings/v", Value(), 0 },
        { "bob", "get", "secret", Value(), -3 },
        { "alice", "remove", "users/alice/profile/bC", Value(), 0 },
    };
    for (const auto& c : cases) {
        auto& client = Connect(c.user);
        const auto ref = client.database.GetReference(c.path);
        std::optional<realtime::DatabaseError> error;
        const std::string op = c.op;
        if (op == "get") {
            error = Wait(ref.GetValueAsync()).Error();
        } else if (op == "set") {
            error = Wait(ref.SetValueAsync(c.value)).Error();
        } else if (op == "remove") {
            error = Wait(ref.RemoveValueAsync()).Error();
        } else {
            error = Wait(ref.UpdateChildrenAsync({ { "alice/profile/n", "A" }, { "bob/profile/n", "B" } }))
                        .Error();
        }
        // A request that succeeded has no error, which counts as 0 to match the table.
        EXPECT_EQ(error ? error->code : 0, c.code) << c.user << " " << c.op << " " << c.path;
    }
    EXPECT_TRUE(Stored("users/bob").IsNull());
    // Null needs both the removal of the balance and a refused update that left no profile/n
    // behind for alice.
    EXPECT_TRUE(Stored("users/alice").IsNull());
    EXPECT_EQ(Stored("settings/v").ToText(), "3.9");
}

TEST_F(AccessRulesTest, ReadsAndEventsAreFilteredForOtherUsers)
{
    auto& alice = Connect("alice");
    auto& bob = Connect("bob");
    Wait(alice.database.GetReference("users/alice")
             .SetRawJsonValueAsync(R"({"profile":{"n":"A"},"purchase":{"1":5}})"));
    EXPECT_EQ(Wait(bob.database.GetReference("users/alice").GetValueAsync()).Result().GetRawJsonValue(),
        R"({"profile":{"n":"A"}})");
    EXPECT_EQ(Wait(alice.database.GetReference("users/alice").GetValueAsync()).Result().GetRawJsonValue(),
        R"({"profile":{"n":"A"},"purchase":{"1":5}})");
    std::vector<std::string> seen;
    bob.database.GetReference("users/alice").OnValueChanged([&](const backend::DatabaseEvent& event) {
        seen.push_back(event.snapshot.GetRawJsonValue());
    });
    // The listen has to deliver its first value before alice writes again, as the list below
    // expects both versions of the record.
    Settle();
    Wait(alice.database.GetReference("users/alice")
             .SetRawJsonValueAsync(R"({"profile":{"n":"B"},"purchase":{"2":6}})"));
    Settle();
    EXPECT_EQ(seen, (std::vector<std::string>{ R"({"profile":{"n":"A"}})", R"({"profile":{"n":"B"}})" }));
}

TEST_F(AccessRulesTest, AFaultInTheRulesFailsOnlyThatRequest)
{
    auto& bob = Connect("bob");
    const auto failed = Wait(bob.database.GetReference("boom").GetValueAsync());
    // Stops the test here if the request did not fail, because Error() is dereferenced next.
    ASSERT_TRUE(failed.IsFaulted());
    EXPECT_EQ(failed.Error()->code, realtime::DatabaseError::OPERATION_FAILED);
    EXPECT_TRUE(Wait(bob.database.GetReference("settings").GetValueAsync()).IsCompletedSuccessfully());
}

TEST_F(AccessRulesTest, SigningOutEndsListensTheUserMayNoLongerRead)
{
    auto& alice = Connect("alice");
    std::vector<std::string> seen;
    alice.database.GetReference("users/alice").OnValueChanged([&](const backend::DatabaseEvent& event) {
        seen.push_back(
            event.error ? "error " + std::to_string(event.error->code) : event.snapshot.GetRawJsonValue());
    });
    // Lets the first event, null for a record that does not exist, arrive while alice is still
    // signed in.
    Settle();
    // With an empty id CanRead refuses users/alice, so the listener gets a last event that carries
    // an error and no snapshot.
    alice.transport->SetUserId("");
    Settle();
    EXPECT_EQ(seen, (std::vector<std::string>{ "null", "error -3" }));
}

TEST_F(AccessRulesTest, ACommitOfALocationTheUserMayNotReadGivesNothingAway)
{
    service.Set("default", "secret", realtime::NodeJson::FromText("\"hidden\"")).get();
    std::promise<nlohmann::json> replied;
    auto session = service.OpenSession(
        "default", "bob", [&](nlohmann::json message) { replied.set_value(std::move(message)); });
    // A stale hash would have the reply carry the stored value.
    session->Receive(
        { { "id", 1 }, { "op", "commit" }, { "path", "secret" }, { "hash", "0" }, { "value", 1 } });
    // Waits for the reply. A promise can be set once, which is enough for a session that sends one
    // request and listens to nothing.
    const auto reply = replied.get_future().get();
    EXPECT_EQ(reply["error"]["code"], -3);
    EXPECT_FALSE(reply.contains("value"));
}

} // namespace
} // namespace server::testing
