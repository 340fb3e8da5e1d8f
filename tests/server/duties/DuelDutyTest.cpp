// Friend duels: the target's acceptance within 20 s by the server's clock makes
// the match in the friend-matches instance; nothing else does. Answers stay
// until the requester can have seen them; expired requests go.
#include "server/duties/DuelDuty.h"

#include <gtest/gtest.h>

#include "DutiesFixture.h"

namespace server::testing {
namespace {

using nlohmann::json;

// The path runs board, target, requester. The value is first the request's time in milliseconds;
// the answer then overwrites it, 1 to accept and -1 to reject.
const std::string ENTRY = "requests-friends/b-03/bob/alice"; // alice challenges bob

class DuelDutyTest : public DutiesFixture {
protected:
    void SetUp() override
    {
        DutiesFixture::SetUp();
        Befriend();
    }

    // Needs running duties to create the users, and must be called again after each Wipe, which
    // empties the database. The friendship is stored once under each player.
    void Befriend()
    {
        for (const char* user : { "alice", "bob", "carol" }) {
            duties->OnUserCreated(user);
        }
        service
            ->Set("default", "friends/bob/alice", realtime::NodeJson::FromJson({ { "s", 2 }, { "r", "r" } }))
            .get();
        service
            ->Set("default", "friends/alice/bob", realtime::NodeJson::FromJson({ { "s", 2 }, { "r", "s" } }))
            .get();
    }

    // Writes ENTRY over a new connection as the user, a null value meaning removal. The flush lets
    // the duties react before the caller looks at the result.
    int Write(const std::string& user, const json& value)
    {
        const int code = value.is_null() ? Connect(user).Remove(ENTRY) : Connect(user).Set(ENTRY, value);
        service->Flush();
        return code;
    }
    // The match is keyed requester first, then target.
    json Match() { return Stored("matches/alice_bob", "friend-matches"); }
};

TEST_F(DuelDutyTest, TheTargetsAcceptanceInTimeMakesTheMatch)
{
    ASSERT_EQ(Write("alice", now.load()), 0);
    Advance(19000);
    ASSERT_EQ(Write("bob", 1), 0);
    const auto match = Match();
    ASSERT_TRUE(match.is_object()) << "the requester hosts";
    EXPECT_NE(match["roll"]["1"], match["roll"]["2"]);
    EXPECT_EQ(Stored("users/alice/profile/cm"), "alice_bob");
    EXPECT_EQ(Stored("users/bob/profile/cm"), "alice_bob");
    EXPECT_TRUE(Stored("matches", "random-matches").is_null());
    EXPECT_TRUE(Stored(ENTRY).is_null()) << "the acceptance is removed once the match is made";
    EXPECT_EQ(Stored("server/matches/friend-matches/alice_bob/p"), 500);
}

// afterMs is the time between request and answer; code is the reply expected to the answer's
// write.
struct DuelCase {
    const char* what;
    const char* answerer;
    json answer;
    std::int64_t afterMs;
    int code;
};

TEST_F(DuelDutyTest, NothingButTheTargetsAcceptanceInTimeMakesAMatch)
{
    const DuelCase cases[] = {
        { "an acceptance after 20 s", "bob", 1, 20001, 0 },
        { "a rejection", "bob", -1, 1000, 0 },
        { "an acceptance by a third player", "carol", 1, 1000, -3 },
        { "the requester accepting its own request", "alice", 1, 1000, -3 },
    };
    // The first two answers are valid writes, code 0, that the duty must not turn into a match;
    // the last two are already refused by the rules. Wipe leaves the clock where it is, so each
    // request takes the current time afresh.
    for (const auto& c : cases) {
        Wipe();
        Befriend();
        ASSERT_EQ(Write("alice", now.load()), 0);
        Advance(c.afterMs);
        EXPECT_EQ(Write(c.answerer, c.answer), c.code) << c.what;
        EXPECT_TRUE(Match().is_null()) << c.what;
        EXPECT_TRUE(Stored("users/alice/profile/cm").is_null()) << c.what;
    }
}

// Default options carry no game rules, so a stranger's write gets through and the duty alone has
// to tell who answered.
class OpenDuelDutyTest : public DuelDutyTest {
protected:
    DatabaseServiceOptions ServiceOptions() override { return {}; }
};

TEST_F(OpenDuelDutyTest, OnlyTheTargetsAcceptanceCountsEvenUnderOpenRules)
{
    ASSERT_EQ(Write("alice", now.load()), 0);
    ASSERT_EQ(Write("carol", 1), 0);
    EXPECT_TRUE(Match().is_null());
}

TEST_F(DuelDutyTest, ARejectionStaysUntilTheRequesterHasSeenIt)
{
    ASSERT_EQ(Write("alice", now.load()), 0);
    ASSERT_EQ(Write("bob", -1), 0);
    // The limit is inclusive: the answer survives exactly ANSWER_KEEP_MS and goes one millisecond
    // later, together with the server's own record under server/duels.
    Advance(DuelDuty::ANSWER_KEEP_MS);
    EXPECT_EQ(Stored(ENTRY), -1);
    Advance(1);
    EXPECT_TRUE(Stored(ENTRY).is_null());
    EXPECT_TRUE(Stored("server/duels").is_null());
}

TEST_F(DuelDutyTest, AnUnansweredRequestGoesOnceItExpired)
{
    ASSERT_EQ(Write("alice", now.load()), 0);
    Advance(DuelDuty::DUEL_MS + DuelDuty::STALE_MARGIN_MS);
    // Still the number alice wrote, kept up to the very last millisecond of the margin.
    EXPECT_TRUE(Stored(ENTRY).is_number());
    Advance(1);
    EXPECT_TRUE(Stored(ENTRY).is_null());
    ASSERT_EQ(Write("alice", now.load()), 0) << "a new request after it";
    ASSERT_EQ(Write("bob", 1), 0);
    EXPECT_TRUE(Match().is_object());
}

TEST_F(DuelDutyTest, AnAcceptanceLeftWaitingByARestartIsActedOnWhileTheDuelLasts)
{
    // The request has to survive Restart, which would start empty with memory storage.
    storage = Storage::File;
    // One restart falls well inside the duel's time, the other on the first millisecond after it.
    for (const std::int64_t restartAfter : { std::int64_t{ 5000 }, DuelDuty::DUEL_MS + 1 }) {
        Wipe();
        Befriend();
        const std::int64_t requested = now.load();
        ASSERT_EQ(Write("alice", requested), 0);
        // Without duties bob's acceptance is stored but nothing acts on it, as if the server had
        // stopped in between.
        dutiesState = DutiesState::Off;
        Restart();
        ASSERT_EQ(Write("bob", 1), 0);
        // Set directly because Advance ticks the duties, which do not exist here, and before
        // Restart so that they start at the later time.
        now = requested + restartAfter;
        dutiesState = DutiesState::On;
        Restart();
        EXPECT_EQ(Match().is_object(), restartAfter <= DuelDuty::DUEL_MS) << restartAfter;
        // The waiting acceptance is cleared either way, whether it made a match or came up too
        // late.
        EXPECT_TRUE(Stored(ENTRY).is_null()) << restartAfter;
    }
}

} // namespace
} // namespace server::testing
