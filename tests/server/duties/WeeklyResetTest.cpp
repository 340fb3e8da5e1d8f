// The weekly leaderboard reset: at Monday 00:00 UTC, once, also across a stop.
#include "server/duties/WeeklyReset.h"

#include <gtest/gtest.h>

#include "DutiesFixture.h"

namespace server::testing {
namespace {

using nlohmann::json;

// Monday 2024-03-11 00:00:00 UTC, the week after the fixture's start.
constexpr std::int64_t NEXT_MONDAY_MS = 1710115200000;

// The start of a week belongs to that week and its last millisecond does too. The case at 0 needs
// rounding down across the epoch: the week began at -259200000, where a plain division rounding
// towards zero would land too late.
TEST(WeekStartTest, WeeksStartOnMondayAtMidnightUtc)
{
    struct Case {
        std::int64_t ms;
        std::int64_t weekStart;
    };
    const Case cases[] = {
        { NEXT_MONDAY_MS, NEXT_MONDAY_MS },
        { NEXT_MONDAY_MS - 1, NEXT_MONDAY_MS - WeeklyReset::WEEK_MS }, // Sunday 23:59:59.999
        { NEXT_MONDAY_MS + WeeklyReset::WEEK_MS - 1, NEXT_MONDAY_MS },
        { 0, -3LL * 24 * 3600 * 1000 }, // a Thursday: Monday 1969-12-29
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WeeklyReset::WeekStart(c.ms), c.weekStart) << c.ms;
    }
}

class WeeklyResetTest : public DutiesFixture {
protected:
    // Gives the week a first, a second and a player without points. Bob already holds a cup, which
    // shows what becomes of earlier ones.
    void SetUp() override
    {
        DutiesFixture::SetUp();
        const std::pair<const char*, int> points[] = { { "alice", 9 }, { "bob", 4 }, { "carol", 0 } };
        for (const auto& [user, w] : points) {
            duties->OnUserCreated(user);
            ASSERT_EQ(Connect(user).Set(std::string("leaderboard/") + user,
                          { { "aId", "01" }, { "cc", "ir" }, { "n", user }, { "w", w }, { "c", w * 100 } }),
                0);
        }
        service->Set("default", "users/bob/stat/cup", realtime::Node::Text("c4")).get();
    }
};

TEST_F(WeeklyResetTest, MondayMidnightZeroesTheWeekAndAwardsItsCupsOnce)
{
    // Stops one millisecond short of the turn of the week, so the next step of 1 ms is what sets
    // off the reset.
    Advance(NEXT_MONDAY_MS - 1 - now.load());
    EXPECT_EQ(Stored("leaderboard/alice/w"), 9) << "still Sunday";
    Advance(1);
    const auto alice = Stored("leaderboard/alice");
    // The whole entry is compared: w and c go to 0 while the player's name, country and picture
    // fields stay.
    EXPECT_EQ(alice, (json{ { "aId", "01" }, { "c", 0 }, { "cc", "ir" }, { "n", "alice" }, { "w", 0 } }));
    EXPECT_EQ(Stored("leaderboard/bob/w"), 0);
    EXPECT_EQ(Stored("users/alice/stat/cup"), "c1");
    // A new cup goes in front of the earlier ones with a colon between them, whereas the "zero" of
    // a user without cups is replaced.
    EXPECT_EQ(Stored("users/bob/stat/cup"), "c2:c4");
    EXPECT_EQ(Stored("users/carol/stat/cup"), "zero") << "no points, no cup";

    // Points earned after the reset show whether a later tick in the same week would clear them.
    ASSERT_EQ(Connect("alice").Set("leaderboard/alice/w", 2), 0);
    Advance(3600 * 1000);
    EXPECT_EQ(Stored("leaderboard/alice/w"), 2) << "once per week";
}

TEST_F(WeeklyResetTest, AServerDownAtTheTurnOfTheWeekResetsOnceWhenItStarts)
{
    Stop();
    // Three Mondays have passed by then, the last one five seconds ago, yet the start makes up for
    // them with a single reset, so alice holds one cup at the end.
    now = NEXT_MONDAY_MS + 2 * WeeklyReset::WEEK_MS + 5000; // down for more than two weeks
    Start();
    EXPECT_EQ(Stored("leaderboard/alice/w"), 0);
    ASSERT_EQ(Connect("alice").Set("leaderboard/alice/w", 3), 0);
    // The week already handled is remembered across the restart, so the new points stay.
    Restart();
    EXPECT_EQ(Stored("leaderboard/alice/w"), 3);
    EXPECT_EQ(Stored("users/alice/stat/cup"), "c1");
}

} // namespace
} // namespace server::testing
