// The game's access rules, row by row: each location a client flow writes or
// reads is allowed for the player it belongs to and refused for another player
// and for a signed-out connection (the remote settings excepted, which a new
// device reads before it signs in); the hostile writes are refused for everyone.
#include "server/duties/GameAccessRules.h"

#include <gtest/gtest.h>

#include <string_view>

#include "DutiesFixture.h"

namespace server::testing {
namespace {

using nlohmann::json;

class GameAccessRulesTest : public DutiesFixture {
protected:
    // Set in the constructor because SetUp already opens the database. Starting empty after a
    // restart suits these tests, which fill the data again after each Wipe.
    GameAccessRulesTest() { storage = Storage::Memory; }

    void SetUp() override
    {
        DutiesFixture::SetUp();
        // Comes after the base SetUp, since it needs both the service and the duties.
        Populate();
    }

    // Three players, a friendship, pending requests, a match and a chat.
    void Populate()
    {
        for (const char* user : { "alice", "bob", "carol" }) {
            duties->OnUserCreated(user);
        }
        // Replaces the id given at creation with a known one, which the profile upload and the
        // public mirror must repeat; a hostile row tries "1234" instead and is refused.
        ServerSet("default", "users/alice/profile/uid", ALICE_ID);
        // Searches and duels name this board. The same search on b-99, which is not stored, is
        // refused.
        ServerSet("default", "boards/b-03", { { "p", 500 }, { "l", 0 } });
        // friends/X/Y is X's record of Y. An s of 1 is a pending request and 2 a friendship; r is
        // "s" when X sent the request and "r" when X received it. Here alice asked bob and he
        // accepted.
        ServerSet("default", "friends/alice/bob", { { "s", 2 }, { "r", "s" } });
        ServerSet("default", "friends/bob/alice", { { "s", 2 }, { "r", "r" } });
        // Carol asked alice, so alice may raise s to 2 in carol's record. The pair stays at 1
        // until then, which is why a duel from alice to carol is refused.
        ServerSet("default", "friends/carol/alice", { { "s", 1 }, { "r", "s" } });
        ServerSet("default", "friends/alice/carol", { { "s", 1 }, { "r", "r" } });
        // The opposite direction: erin received alice's request, so alice setting s to 2 here
        // would be accepting her own request, a hostile row.
        ServerSet("default", "friends/erin/alice", { { "s", 1 }, { "r", "r" } });
        // Bob challenges alice, which gives her a request to answer. There is none from carol, so
        // an answer to carol is refused.
        ServerSet("default", "requests-friends/b-03/alice/bob", now.load());
        // The push token and the purchase give the private-key test something to hide from bob and
        // show to alice.
        ServerSet("default", "users/alice/profile/fcm", "secret-token");
        ServerSet("default", "users/alice/purchase/dice/1", "d-02");
        // Alice is the h side and bob the g side, and t says it is h's turn. So alice may confirm
        // with "h", while bob's "g" is out of turn.
        ServerSet("random-matches", "matches/alice_bob",
            { { "roll", { { "1", 5 }, { "2", 3 }, { "t", "h" }, { "ts", now.load() } } },
                { "dice", { { "alice", "d-01" }, { "bob", "d-01" } } } });
        ServerSet("chat", "alice_bob/lm", "1");
        // Lets whatever the duties do in response finish, so that it cannot change the data in the
        // middle of a test.
        service->Flush();
    }

    // Writes as the server, which can store what the rules refuse to alice, such as the roll of a
    // match. Waiting on the future keeps the writes in order and raises a failed one here.
    void ServerSet(const std::string& instance, const std::string& path, const json& value)
    {
        service->Set(instance, path, realtime::NodeJson::FromJson(value)).get();
    }

    // 0 on success or the error code.
    int Do(const std::string& user, const std::string& instance, const std::string& op,
        const std::string& path, const json& value)
    {
        // Opens a new connection for each call, so the same row can be tried as several users; an
        // empty user stands for a signed-out connection.
        auto& client = Connect(user, instance);
        if (op == "get") {
            return RawClient::Code(client.Get(path));
        }
        if (op == "update") {
            return client.Update(path, value);
        }
        if (op == "remove") {
            return client.Remove(path);
        }
        // Every op other than the three above ends up here, so a mistyped op in a row would be
        // tested as a set.
        return client.Set(path, value);
    }

    static constexpr const char* ALICE_ID = "123451709553600";
};

// One request, sent unchanged by three senders: alice, who must succeed, a stranger and a
// signed-out connection.
struct Row {
    const char* what;
    const char* instance;
    const char* op;
    const char* path;
    json value;
    bool otherPlayerMay; // reads every signed-in player may make
};

TEST_F(GameAccessRulesTest, EachRowIsAllowedForItsPlayerAndRefusedForOthersAndTheSignedOut)
{
    // Built once for the whole table. Wipe does not move the clock, so the times taken here still
    // equal the current time when the row runs.
    const json profileUpload = { { "bC", 1900 }, { "Ab", "" }, { "aId", "03" }, { "d", "phone" },
        { "n", "Alice" }, { "cc", "ir" }, { "bG", 5 }, { "xp", 120 }, { "cFc", 1 }, { "rf", 0 },
        { "jTs", now.load() }, { "lFc", 0 }, { "nFc", 0 }, { "llt", now.load() }, { "rate", 0 },
        { "uid", ALICE_ID }, { "fcm", "" }, { "fb", "" }, { "bd", "3-10-2003" }, { "v", "3.9" } };
    // A complete record, written in one set. Ld may also be removed by itself, as a row below
    // does, whereas removing hd is refused in the hostile table.
    const json stat = { { "hd", 2 }, { "hw", 900 }, { "ls", 1 }, { "ws", 2 }, { "gp", 3 }, { "dof", 1 },
        { "hb", 500 }, { "cup", "zero" }, { "Ld", now.load() }, { "Aw", 1 } };
    // The weekly board and the league take the same shape, so both rows share it.
    const json ranking = { { "aId", "03" }, { "cc", "ir" }, { "n", "Alice" }, { "w", 3 }, { "c", 270 } };
    // Some paths lie under another player's name but belong to alice as one of the two parties,
    // such as friends/bob/alice or her request at requests-friends/b-03/bob/alice. In the escrow
    // update the null removes cm: a player may clear it, though setting it is refused. The chat
    // message's first number is midnight UTC of the fixture's day, 1709553600000 less 12 hours of
    // 3600000 ms, and alice writes in slot "1".
    const Row rows[] = {
        { "settings", "default", "get", "settings/v", nullptr, true },
        { "catalogue", "default", "get", "boards/b-03", nullptr, true },
        { "user count", "default", "get", "stats/totalUsers", nullptr, true },
        { "another player's record", "default", "get", "users/alice", nullptr, true },
        { "the leaderboard", "default", "get", "leaderboard", nullptr, true },
        { "public records", "default", "get", "public", nullptr, true },
        { "own purchase log", "default", "get", "users/alice/purchase", nullptr, false },
        { "own push token", "default", "get", "users/alice/profile/fcm", nullptr, false },
        { "profile upload", "default", "update", "users/alice/profile", profileUpload, false },
        { "escrow", "default", "update", "users/alice/profile", { { "cm", nullptr }, { "bC", 1500 } },
            false },
        { "device model", "default", "set", "users/alice/profile/d", "phone", false },
        { "statistics upload", "default", "set", "users/alice/stat", stat, false },
        { "ad session removed", "default", "remove", "users/alice/stat/Ld", nullptr, false },
        { "dice plays", "default", "set", "users/alice/dices/d-02/t", 9, false },
        { "dice purchase", "default", "set", "users/alice/purchase/dice/1709553600123", "d-02", false },
        { "public mirror", "default", "update", "public/alice",
            { { "uid", ALICE_ID }, { "n", "Alice" }, { "xp", 120 }, { "llt", now.load() } }, false },
        { "weekly record", "default", "set", "leaderboard/alice", ranking, false },
        { "league record", "default", "set", "league/alice", ranking, false },
        { "search request", "default", "set", "requests/b-03/alice", true, false },
        { "search ended", "default", "remove", "requests/b-03/alice", nullptr, false },
        { "own friends", "default", "get", "friends/alice", nullptr, false },
        { "friend request sent", "default", "set", "friends/alice/dave", { { "s", 1 }, { "r", "s" } },
            false },
        { "friend request delivered", "default", "set", "friends/dave/alice", { { "s", 1 }, { "r", "r" } },
            false },
        { "friend's link to me", "default", "get", "friends/bob/alice/s", nullptr, false },
        { "accept a request", "default", "set", "friends/carol/alice/s", 2, false },
        { "block", "default", "set", "friends/bob/alice/s", 3, false },
        { "incoming duels", "default", "get", "requests-friends/b-03/alice", nullptr, false },
        { "duel answer", "default", "set", "requests-friends/b-03/alice/bob", 1, false },
        { "duel request", "default", "set", "requests-friends/b-03/bob/alice", now.load(), false },
        { "own duel request", "default", "get", "requests-friends/b-03/bob/alice", nullptr, false },
        { "report", "default", "set", "reports/alice/bob/1709553600000", "rude", false },
        { "own match", "random-matches", "get", "matches/alice_bob", nullptr, false },
        { "event", "random-matches", "set", "matches/alice_bob/events/h1", { { "ac", 2 } }, false },
        { "turn confirmation", "random-matches", "set", "matches/alice_bob/roll/c", "h", false },
        { "emoji consent", "random-matches", "set", "matches/alice_bob/chat/alice", false, false },
        { "dice skin", "random-matches", "set", "matches/alice_bob/dice/alice", "d-02", false },
        { "settlement opened", "random-matches", "set", "matches/alice_bob/stat",
            { { "b", 500 }, { "w", "" } }, false },
        { "chat", "chat", "get", "alice_bob", nullptr, false },
        { "chat message", "chat", "set", "alice_bob/1709510400000/1709553600000", { { "1", "hello" } },
            false },
        { "last message", "chat", "set", "alice_bob/lm", "1709553600000", false },
    };
    for (const auto& row : rows) {
        // Each row on fresh data: one row's write must not enable or spoil another.
        Wipe();
        // Wipe restarts the service without going through SetUp, so the data must be filled in
        // again by hand.
        Populate();
        // The stranger and the signed-out connection go before alice. Their refused writes leave
        // the data as it was, so all three are judged on the same state; alice's own write could
        // change what the rules see.
        const int other = Do("mallory", row.instance, row.op, row.path, row.value);
        const int signedOut = Do("", row.instance, row.op, row.path, row.value);
        EXPECT_EQ(Do("alice", row.instance, row.op, row.path, row.value), 0) << row.what;
        // Expects the exact code -3, so a request that fails for another reason, such as a
        // malformed one, does not pass for a refusal.
        EXPECT_EQ(other, row.otherPlayerMay ? 0 : -3) << row.what << " by another player";
        // The remote settings are read at start-up before a new device's first sign-in.
        const bool everyone = std::string_view(row.what) == "settings";
        // The exception is found by the row's label, compared as text and not as a pointer;
        // renaming the "settings" row would end it.
        EXPECT_EQ(signedOut, everyone ? 0 : -3) << row.what << " signed out";
    }
}

// Unlike Row it names its sender, since a few rows only make sense as bob: his turn has not come,
// or the private data is not his.
struct HostileRow {
    const char* what;
    const char* user;
    const char* instance;
    const char* op;
    const char* path;
    json value;
};

TEST_F(GameAccessRulesTest, HostileWritesAreRefusedWithPermissionDeniedAndChangeNothing)
{
    // Many rows differ from an allowed one in a single point, so that the refusal can be put down
    // to that point. 2147483648 is one more than the largest signed 32-bit integer. The clock
    // stands at 1709553600000, so the duel to carol has a valid time and fails for want of a
    // friendship, while the one to bob is a full minute ahead. When adding a row, keep everything
    // else in it valid.
    const HostileRow rows[] = {
        { "ban flag", "alice", "default", "set", "users/alice/profile/b", "1" },
        { "own match id", "alice", "default", "set", "users/alice/profile/cm", "alice_bob" },
        { "another public id", "alice", "default", "set", "users/alice/profile/uid", "1234" },
        { "coins as text", "alice", "default", "set", "users/alice/profile/bC", "lots" },
        { "negative coins", "alice", "default", "set", "users/alice/profile/bC", -5 },
        { "coins past 32 bits", "alice", "default", "set", "users/alice/profile/bC", 2147483648LL },
        { "real coins", "alice", "default", "set", "users/alice/profile/bC", 1.5 },
        { "join time as text", "alice", "default", "set", "users/alice/profile/jTs", "1709553600000" },
        { "unknown profile key", "alice", "default", "set", "users/alice/profile/zz", 1 },
        { "whole profile", "alice", "default", "set", "users/alice/profile", { { "bC", 1 } } },
        { "whole record", "alice", "default", "set", "users/alice", { { "stat", { { "hd", 1 } } } } },
        { "unknown stat key", "alice", "default", "set", "users/alice/stat", { { "hd", 1 }, { "zz", 1 } } },
        { "required stat removed", "alice", "default", "remove", "users/alice/stat/hd", nullptr },
        { "public id of another", "alice", "default", "set", "public/alice/uid", "999" },
        { "negative points", "alice", "default", "set", "leaderboard/alice/w", -1 },
        { "another's ranking", "alice", "default", "set", "leaderboard/bob/w", 1 },
        { "search on no board", "alice", "default", "set", "requests/b-99/alice", true },
        { "search as a number", "alice", "default", "set", "requests/b-03/alice", 1 },
        { "duel to a non-friend", "alice", "default", "set", "requests-friends/b-03/carol/alice",
            1709553600000LL },
        { "duel far in the future", "alice", "default", "set", "requests-friends/b-03/bob/alice",
            1709553600000LL + 60000 },
        { "duel request as an answer", "alice", "default", "set", "requests-friends/b-03/bob/alice", 1 },
        { "answer that is no answer", "alice", "default", "set", "requests-friends/b-03/alice/bob", 2 },
        { "answer to no request", "alice", "default", "set", "requests-friends/b-03/alice/carol", 1 },
        { "friendship not asked for", "alice", "default", "set", "friends/bob/alice",
            { { "s", 2 }, { "r", "r" } } },
        { "accept own request for the other", "alice", "default", "set", "friends/erin/alice/s", 2 },
        { "request direction changed", "alice", "default", "set", "friends/carol/alice/r", "r" },
        { "event with the other side's prefix", "alice", "random-matches", "set",
            "matches/alice_bob/events/g1", { { "ac", 2 } } },
        { "event counter with a leading zero", "alice", "random-matches", "set",
            "matches/alice_bob/events/h01", { { "ac", 2 } } },
        { "event without a code", "alice", "random-matches", "set", "matches/alice_bob/events/h1",
            { { "x", 2 } } },
        { "confirmation for the other side", "alice", "random-matches", "set", "matches/alice_bob/roll/c",
            "g" },
        { "roll out of turn", "bob", "random-matches", "set", "matches/alice_bob/roll/c", "g" },
        { "the roll itself", "alice", "random-matches", "set", "matches/alice_bob/roll",
            { { "1", 6 }, { "2", 6 }, { "t", "h" }, { "ts", 1 } } },
        { "a loser naming the other winner", "alice", "random-matches", "set", "matches/alice_bob/stat",
            { { "b", 500 }, { "w", "g" }, { "h", 0 }, { "g", 1000 } } },
        { "settlement key by key", "alice", "random-matches", "set", "matches/alice_bob/stat/w", "h" },
        { "the other's dice skin", "alice", "random-matches", "set", "matches/alice_bob/dice/bob", "d-05" },
        { "a match the server never made", "alice", "random-matches", "set", "matches/alice_carol/events/h1",
            { { "ac", 2 } } },
        { "a chat message in the other's slot", "alice", "chat", "set", "alice_bob/1709510400000/1",
            { { "2", "it was bob" } } },
        { "a message in both slots", "alice", "chat", "set", "alice_bob/1709510400000/1",
            { { "1", "a" }, { "2", "b" } } },
        { "another pair's chat", "alice", "chat", "set", "bob_carol/lm", "1" },
        { "the server's own node", "alice", "default", "get", "server", nullptr },
        { "reports are the server's to read", "alice", "default", "get", "reports/alice", nullptr },
        { "settings", "alice", "default", "set", "settings/v", "9.9" },
        { "the user count", "alice", "default", "set", "stats/totalUsers", 1 },
        { "the root", "alice", "default", "get", "", nullptr },
        { "another player's friends", "alice", "default", "get", "friends/bob", nullptr },
        { "another player's push token", "bob", "default", "get", "users/alice/profile/fcm", nullptr },
        { "another player's purchases", "bob", "default", "get", "users/alice/purchase", nullptr },
    };
    // An empty path reads the whole instance, so the comparison after the loop also catches a
    // change in a place no row names.
    const auto before = Stored("");
    const auto matchBefore = Stored("", "random-matches");
    // No Wipe between rows: as long as each is refused, the next one meets the same data. A row
    // that gets through can therefore upset later ones, so look at the first failure first.
    for (const auto& row : rows) {
        EXPECT_EQ(Do(row.user, row.instance, row.op, row.path, row.value), -3) << row.what;
    }
    // A refusal code alone would not show a write that was turned down after part of it was
    // stored.
    EXPECT_EQ(Stored(""), before);
    EXPECT_EQ(Stored("", "random-matches"), matchBefore);
}

TEST_F(GameAccessRulesTest, AnUpdateWithOneRefusedKeyChangesNoKey)
{
    auto& alice = Connect("alice");
    // The name would be accepted by itself, as in the profile upload; the ban flag b is what must
    // sink the whole update.
    EXPECT_EQ(alice.Update("users/alice/profile", { { "n", "Alice" }, { "b", "1" } }), -3);
    // Compared with the public copy, so the test need not know which name a new player is given.
    EXPECT_EQ(Stored("users/alice/profile/n"), Stored("public/alice/n"));
}

TEST_F(GameAccessRulesTest, OtherPlayersReadARecordWithoutItsPrivateKeys)
{
    auto& bob = Connect("bob");
    // Asking for the private keys by their own path is refused, but a read of the record above
    // them succeeds and leaves them out.
    const auto seen = bob.Get("users/alice")["value"];
    EXPECT_FALSE(seen.contains("purchase"));
    EXPECT_FALSE(seen["profile"].contains("fcm"));
    // Coins are not private; this shows that only the private keys are dropped and not the whole
    // profile.
    EXPECT_TRUE(seen["profile"].contains("bC"));
    // A query returns many records in one reply, and each must be filtered as a single read is.
    // The limit of 10 exceeds the three players created, so alice is sure to be among them.
    const auto board
        = bob.Get("users", { { "orderBy", "child" }, { "child", "profile/xp" }, { "limitToLast", 10 } });
    EXPECT_FALSE(board["value"]["alice"]["profile"].contains("fcm"));
    EXPECT_FALSE(board["value"]["alice"].contains("purchase"));

    // The owner's view proves that the keys are stored, so their absence above comes from
    // filtering and not from missing data.
    auto& alice = Connect("alice");
    EXPECT_EQ(alice.Get("users/alice/profile/fcm")["value"], "secret-token");
    EXPECT_TRUE(alice.Get("users/alice")["value"].contains("purchase"));
}

TEST_F(GameAccessRulesTest, AnEventIsRewrittenOnlyWithTheSameValue)
{
    auto& alice = Connect("alice", "random-matches");
    EXPECT_EQ(alice.Set("matches/alice_bob/events/h1", { { "ac", 6 }, { "1", "h3" }, { "2", "h7" } }), 0);
    EXPECT_EQ(alice.Set("matches/alice_bob/events/h1", { { "ac", 6 }, { "1", "h3" }, { "2", "h7" } }), 0)
        << "the re-send of a write that hung";
    // The event key is taken by now, so a different move under h1 is refused although its form
    // would do for a new event.
    EXPECT_EQ(alice.Set("matches/alice_bob/events/h1", { { "ac", 3 } }), -3);
}

TEST_F(GameAccessRulesTest, ACompletedSettlementIsFinal)
{
    auto& alice = Connect("alice", "random-matches");
    auto& bob = Connect("bob", "random-matches");
    // Besides the stake b and the winner w, a completed settlement holds a number for each side;
    // an opening has only b and an empty w. Alice is h, so she names her own side.
    const json completed = { { "b", 500 }, { "w", "h" }, { "h", 1350 }, { "g", 500 } };
    EXPECT_EQ(alice.Set("matches/alice_bob/stat", completed), 0);
    // The same value again is accepted, so a client that missed the first reply can repeat its
    // write.
    EXPECT_EQ(alice.Set("matches/alice_bob/stat", completed), 0);
    // Bob sends the very form that may open a settlement, and it is refused only because a
    // completed one is already stored.
    EXPECT_EQ(bob.Set("matches/alice_bob/stat", { { "b", 500 }, { "w", "" } }), -3) << "a late opening";
    // Bob is g and claims the win for his own side, so it is the stored result that stands in his
    // way, not the rule against naming the other side.
    EXPECT_EQ(
        bob.Set("matches/alice_bob/stat", { { "b", 500 }, { "w", "g" }, { "h", 0 }, { "g", 1350 } }), -3);
}

} // namespace
} // namespace server::testing
