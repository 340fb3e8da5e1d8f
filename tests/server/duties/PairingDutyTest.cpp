// Random matches: two search requests of one board make one match at once, in
// the right order, and only from requests that are present, distinct, unspent
// and still waited on; what waits through a restart is paired after it.
#include "server/duties/PairingDuty.h"

#include <gtest/gtest.h>

#include "DutiesFixture.h"

namespace server::testing {
namespace {

using nlohmann::json;

class PairingDutyTest : public DutiesFixture {
protected:
    // Set in the constructor so that it is in place before the fixture's SetUp runs. Tests that
    // must find their data again after a restart switch to Storage::File themselves.
    PairingDutyTest() { storage = Storage::Memory; }

    // Writes the request as the player's own client, so the access rules apply, then flushes so
    // that a test can read the outcome of pairing straight away.
    void Search(const std::string& userId, const std::string& board = "b-01")
    {
        EXPECT_EQ(Connect(userId).Set("requests/" + board + "/" + userId, true), 0) << userId;
        service->Flush();
    }
    // Match records live in the instance "random-matches", while users and requests are in the
    // default one.
    json Match(const std::string& id) { return Stored("matches/" + id, "random-matches"); }
    json CurrentMatch(const std::string& userId) { return Stored("users/" + userId + "/profile/cm"); }
};

TEST_F(PairingDutyTest, TwoRequestsOfOneBoardMakeOneMatch)
{
    for (const char* user : { "alice", "bob" }) {
        duties->OnUserCreated(user);
    }
    Search("alice");
    Advance(300);
    Search("bob");
    const auto match = Match("alice_bob");
    // The id is the host's name, an underscore and the guest's name. Alice asked 300 ms before
    // bob, so she hosts and the id is alice_bob.
    ASSERT_TRUE(match.is_object()) << "the earlier request hosts";
    const auto& roll = match["roll"];
    EXPECT_NE(roll["1"], roll["2"]);
    // The higher opening roll starts: "h" when the host's number in "1" is greater, "g" otherwise.
    // A tie never reaches these two fields, which the check above relies on.
    EXPECT_EQ(roll["t"], roll["1"].get<int>() > roll["2"].get<int>() ? "h" : "g");
    EXPECT_EQ(roll["ts"], now.load());
    EXPECT_EQ(match["dice"], (json{ { "alice", "d-01" }, { "bob", "d-01" } }));
    EXPECT_FALSE(match.contains("stat"));
    EXPECT_EQ(CurrentMatch("alice"), "alice_bob");
    EXPECT_EQ(CurrentMatch("bob"), "alice_bob");
    // Removing both requests leaves the parent node without children, so it reads as null instead
    // of an empty object.
    EXPECT_TRUE(Stored("requests").is_null());
}

TEST_F(PairingDutyTest, TheRecordComesFirstThenTheMatchIdsThenTheRequestsGo)
{
    // Triggers see the writes in the order they were made, across instances.
    std::vector<std::string> order;
    std::mutex mutex;
    const auto note = [&](const std::string& what) {
        // The label is captured by value because the returned trigger outlives the call to note;
        // order and mutex are locals of the test and are captured by reference.
        return [&, what](const WriteEvent& event) {
            const std::lock_guard lock(mutex);
            // The second path segment names the match, the user or the board, depending on the
            // trigger. An event without an after value is a removal.
            order.push_back(what + (event.after ? " " : " removed ") + event.path.Segments()[1]);
        };
    };
    service->AddWriteTrigger("random-matches", "matches/*", note("record"));
    service->AddWriteTrigger("default", "users/*/profile/cm", note("match id"));
    service->AddWriteTrigger("default", "requests/*/*", note("request"));
    for (const char* user : { "alice", "bob" }) {
        duties->OnUserCreated(user);
    }
    Search("alice");
    Search("bob");
    service->Flush();
    // The order protects the clients: a player who sees a match id can already read the record
    // behind it, and the requests go once both players have been told.
    EXPECT_EQ(order,
        (std::vector<std::string>{ "request b-01", "request b-01", "record alice_bob", "match id alice",
            "match id bob", "request removed b-01", "request removed b-01" }));
}

struct PairingCase {
    const char* what;
    // A removal applies to the board of the search before it, so "-" cannot come first in a list.
    std::vector<std::pair<std::string, std::string>> searches; // user, board; "-" removes
    std::int64_t pauseMs; // before the last search
    std::vector<std::string> matches;
};

TEST_F(PairingDutyTest, OnlyPresentDistinctUnspentRequestsOfOneBoardArePaired)
{
    // The two cases with a pause differ in the board alone. Alice's request is 15010 ms old when
    // bob's arrives, 10 ms from the loop's step and 15000 ms from the pause: too old on b-01,
    // still waited on at b-02. In the last case alice is matched with bob on b-01, which spends
    // her earlier request on b-02, so carol finds no partner there.
    const PairingCase cases[] = {
        { "a lone request", { { "alice", "b-01" } }, 0, {} },
        { "one player twice", { { "alice", "b-01" }, { "alice", "b-01" } }, 0, {} },
        { "two boards", { { "alice", "b-01" }, { "bob", "b-02" } }, 0, {} },
        { "a request taken back", { { "alice", "b-01" }, { "alice", "-" }, { "bob", "b-01" } }, 0, {} },
        { "a request its player gave up on", { { "alice", "b-01" }, { "bob", "b-01" } }, 15000, {} },
        { "still waited on", { { "alice", "b-02" }, { "bob", "b-02" } }, 15000, { "alice_bob" } },
        { "three, then a fourth",
            { { "alice", "b-01" }, { "bob", "b-01" }, { "carol", "b-01" }, { "dave", "b-01" } }, 0,
            { "alice_bob", "carol_dave" } },
        { "a player without a record", { { "alice", "b-01" }, { "ghost", "b-01" } }, 0, {} },
        { "a spent request on a second board",
            { { "alice", "b-02" }, { "alice", "b-01" }, { "bob", "b-01" }, { "carol", "b-02" } }, 0,
            { "alice_bob" } },
    };
    for (const auto& c : cases) {
        // Users, requests and match ids of the previous case would otherwise take part in this
        // one.
        Wipe();
        for (const char* user : { "alice", "bob", "carol", "dave" }) {
            duties->OnUserCreated(user);
        }
        std::string lastBoard;
        for (std::size_t i = 0; i < c.searches.size(); ++i) {
            const auto& [user, board] = c.searches[i];
            // The pause comes before the last search so that the earlier requests age while the
            // last one is fresh.
            if (i + 1 == c.searches.size()) {
                Advance(c.pauseMs);
            }
            if (board == "-") {
                EXPECT_EQ(Connect(user).Remove("requests/" + lastBoard + "/" + user), 0);
                service->Flush();
            } else {
                Search(user, board);
                lastBoard = board;
            }
            // Gives successive requests different times, so that which of two players hosts, and
            // with it the match id, is fixed.
            now += 10;
        }
        const auto all = Stored("matches", "random-matches");
        std::vector<std::string> made;
        // When no match was made the node is null and the loop body does not run, which leaves the
        // empty list some cases expect. Otherwise the keys come sorted, so the expected ids are
        // listed in that order.
        for (const auto& [id, match] : all.items()) {
            made.push_back(id);
        }
        EXPECT_EQ(made, c.matches) << c.what;
    }
}

TEST_F(PairingDutyTest, ARequestWaitingThroughARestartIsPairedAfterIt)
{
    storage = Storage::File;
    Wipe();
    duties->OnUserCreated("alice");
    duties->OnUserCreated("bob");
    Search("alice");
    Restart();
    // Two seconds are well inside the waiting time, so the request must keep its place and its
    // original time across the restart for alice to be the host.
    now += 2000;
    Search("bob");
    EXPECT_EQ(CurrentMatch("alice"), "alice_bob");
    EXPECT_EQ(CurrentMatch("bob"), "alice_bob");
}

TEST_F(PairingDutyTest, RequestsWrittenWhileTheServerWasDownArePairedAtStartUp)
{
    storage = Storage::File;
    Wipe();
    duties->OnUserCreated("alice");
    duties->OnUserCreated("bob");
    // With the duties off, the server still accepts requests but nothing pairs them, so both are
    // waiting in the store at the next start.
    dutiesState = DutiesState::Off;
    Restart();
    Search("alice");
    Search("bob");
    dutiesState = DutiesState::On;
    // No request is written after this start, so the pairing has to come from reading what is
    // already stored.
    Restart();
    EXPECT_EQ(CurrentMatch("alice"), "alice_bob");
    EXPECT_EQ(CurrentMatch("bob"), "alice_bob");
    EXPECT_TRUE(Stored("requests").is_null());
}

TEST_F(PairingDutyTest, ARequestWhosePlayerGaveUpIsDropped)
{
    duties->OnUserCreated("alice");
    Search("alice", "b-03");
    // At exactly the search time the request must still be there. It goes once the margin has
    // passed as well, here by one millisecond.
    Advance(PairingDuty::SearchMs("b-03"));
    EXPECT_EQ(Stored("requests/b-03/alice"), true) << "the player may still be waiting";
    Advance(PairingDuty::STALE_MARGIN_MS + 1);
    EXPECT_TRUE(Stored("requests").is_null());
}

TEST_F(PairingDutyTest, TiedOpeningRollsAreKeptInKeyOrder)
{
    // Three ties (2-2, 5-5, 2-2) and then 6-1: the host starts.
    std::vector<int> faces{ 2, 2, 5, 5, 2, 2, 6, 1 };
    // Faces are taken in pairs, the host's first and then the guest's, and the index wraps round
    // so that the list cannot run out.
    dice = [faces, next = std::size_t{ 0 }]() mutable { return faces[next++ % faces.size()]; };
    // The duties have to be started again to roll with the dice set above.
    Restart();
    duties->OnUserCreated("alice");
    duties->OnUserCreated("bob");
    Search("alice");
    Search("bob");
    const auto roll = Match("alice_bob")["roll"];
    // A tie has equal faces, so one number records it. The two-digit keys r01, r02 and r03 keep
    // the order of the rolls when keys are sorted.
    EXPECT_EQ(roll["rr"], (json{ { "r01", 2 }, { "r02", 5 }, { "r03", 2 } }));
    EXPECT_EQ(roll["1"], 6);
    EXPECT_EQ(roll["2"], 1);
    EXPECT_EQ(roll["t"], "h");
}

} // namespace
} // namespace server::testing
