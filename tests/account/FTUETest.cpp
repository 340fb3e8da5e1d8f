// The first-days quota: day counting from the join time and the quota per day.
#include "account/FTUE.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/AppPreferences.h"
#include "core/DatabaseEntities/Profile.h"
#include "core/InconsistencyWatch.h"
#include "core/TimestampResolver.h"
#include "platform/engine/TestDriver.h"

namespace {

// Checks the day and quota rules first as plain functions of numbers, then through the calls a bot
// search makes, on a simulated clock. ForceBot asks whether the current day's quota still has
// room, and MarkAsForceBotPlayed adds one to that day's count in AppPreferences. Each day has its
// own key, so a new day starts from zero without any reset. Join time and server clock are both in
// milliseconds, and the clock has to be set before either call.
constexpr std::int64_t HOUR_MS = 60LL * 60 * 1000;
constexpr std::int64_t JOIN = 1700000000000;

} // namespace

TEST(FTUEDayTest, DaysAreWholeDaysSinceJoining)
{
    // Each row pairs the milliseconds passed with the expected day, and nullopt means no day at
    // all. One millisecond short of a day ahead still divides to 0, while exactly a day ahead
    // gives -1 and so no day.
    const std::pair<std::int64_t, std::optional<std::int64_t>> cases[] = {
        { 0, 0 },
        { 23 * HOUR_MS, 0 },
        { 24 * HOUR_MS - 1, 0 },
        { 24 * HOUR_MS, 1 },
        { 30 * HOUR_MS, 1 },
        { 8 * 24 * HOUR_MS, 8 },
        // A join time ahead: whole days truncate toward zero.
        { -1, 0 },
        { -10 * HOUR_MS, 0 },
        { -24 * HOUR_MS + 1, 0 },
        { -24 * HOUR_MS, std::nullopt },
        { -30 * HOUR_MS, std::nullopt },
    };
    for (const auto& [passed, day] : cases) {
        EXPECT_EQ(FTUE::DaySinceJoining(JOIN, JOIN + passed), day) << passed;
    }
    constexpr auto MOST = std::numeric_limits<std::int64_t>::max();
    constexpr auto LEAST = std::numeric_limits<std::int64_t>::min();
    // The distance from LEAST to MOST is 2^64 - 1, which no signed 64-bit value holds, so the
    // expected day is worked out unsigned: 213,503,982,334 whole days, which fits again.
    EXPECT_EQ(
        FTUE::DaySinceJoining(LEAST, MOST), static_cast<std::int64_t>(~std::uint64_t{ 0 } / FTUE::DAY_MS));
    EXPECT_EQ(FTUE::DaySinceJoining(MOST, LEAST), std::nullopt);
}

TEST(FTUEDayTest, QuotaPerDay)
{
    const std::int32_t quota[] = { 3, 2, 3, 1, 2, 3, 1, 1 };
    for (std::int64_t day = 0; day < 8; ++day) {
        EXPECT_TRUE(FTUE::IsForcedOn(day, 0)) << day;
        // Probes both sides of each limit: on day 0, with a quota of 3, a player with 2 played is
        // still forced and one with 3 is not.
        EXPECT_TRUE(FTUE::IsForcedOn(day, quota[day] - 1)) << day;
        EXPECT_FALSE(FTUE::IsForcedOn(day, quota[day])) << day;
    }
    for (const std::optional<std::int64_t> day :
        { std::optional<std::int64_t>(8), std::optional<std::int64_t>(-1), std::optional<std::int64_t>(400),
            std::optional<std::int64_t>() }) {
        EXPECT_FALSE(FTUE::IsForcedOn(day, 0));
    }
    EXPECT_EQ(FTUE::CountKey(3), "mega-3-count");
}

namespace {

// A player who joined at JOIN, on the simulated clock; the server clock is set
// to the given time since joining and then runs with real time.
class FTUEQuotaTest : public ::testing::Test {
protected:
    // Only the difference between the two times decides the day; a negative value puts the join
    // time ahead of the server clock.
    void JoinedAgo(std::int64_t passedMs)
    {
        profile.JoinTimeStamp = JOIN;
        TimestampResolver::ResetTo(JOIN + passedMs);
    }
    // Searches until one is not forced, counting each forced one as played.
    int ForcedSearchesInARow()
    {
        int forced = 0;
        // The cap of 10 ends the loop if the quota never runs out; the largest quota is 3, so a
        // correct count stays well below it.
        while (FTUE::ForceBot(profile, nullptr) && forced < 10) {
            FTUE::MarkAsForceBotPlayed(profile);
            ++forced;
        }
        return forced;
    }
    // Background takes seconds, so half an hour is passed as 1800.
    void WaitHours(double hours) { driver.Background(hours * 3600.0); }

    engine::TestDriver driver;
    DatabaseEntities::Profile profile;
};

} // namespace

TEST_F(FTUEQuotaTest, ThirtyHoursAfterJoiningTwoSearchesAreForced)
{
    JoinedAgo(30 * HOUR_MS);
    EXPECT_EQ(FTUE::GetTotalTimePassedJoinDate(profile), std::chrono::hours(30));
    EXPECT_EQ(ForcedSearchesInARow(), 2);
    EXPECT_EQ(AppPreferences::GetInt("mega-1-count"), 2);
    EXPECT_FALSE(FTUE::ForceBot(profile, nullptr));
}

TEST_F(FTUEQuotaTest, EachDaySinceJoiningHasItsOwnCountOverTheFirstWeek)
{
    JoinedAgo(0);
    // The list runs two days past the table, since days 8 and 9 must force nothing.
    const int quota[] = { 3, 2, 3, 1, 2, 3, 1, 1, 0, 0 };
    for (const int expected : quota) {
        EXPECT_EQ(ForcedSearchesInARow(), expected);
        WaitHours(24);
    }
}

TEST_F(FTUEQuotaTest, SubstitutedBotMatchesUseTheQuotaToo)
{
    JoinedAgo(3 * 24 * HOUR_MS + HOUR_MS);
    // Marking does not ask ForceBot first, so the count can pass the quota: day 3 allows one match
    // and ends up with two.
    FTUE::MarkAsForceBotPlayed(profile); // no human found
    FTUE::MarkAsForceBotPlayed(profile);
    EXPECT_EQ(AppPreferences::GetInt("mega-3-count"), 2);
    EXPECT_FALSE(FTUE::ForceBot(profile, nullptr));
}

TEST_F(FTUEQuotaTest, CrossingIntoTheNextDayStartsAFreshCount)
{
    JoinedAgo(2 * 24 * HOUR_MS - HOUR_MS); // one hour before day 2
    // 47 hours since joining is day 1, with a quota of 2. The two half-hour waits lead to 47.5
    // hours, still day 1, and then to 48, where day 2 brings its quota of 3.
    EXPECT_EQ(ForcedSearchesInARow(), 2);
    WaitHours(0.5);
    EXPECT_FALSE(FTUE::ForceBot(profile, nullptr));
    WaitHours(0.5);
    EXPECT_EQ(FTUE::CurrentDay(profile), 2);
    EXPECT_EQ(ForcedSearchesInARow(), 3);
}

TEST_F(FTUEQuotaTest, AJoinTimeLessThanADayAheadIsDayZero)
{
    JoinedAgo(-10 * HOUR_MS); // the device clock a little behind the server's
    EXPECT_EQ(FTUE::CurrentDay(profile), 0);
    EXPECT_EQ(ForcedSearchesInARow(), 3);
    EXPECT_EQ(AppPreferences::GetInt("mega-0-count"), 3);
    // From ten hours ahead this reaches the join time itself. Day 0 covers both sides of that
    // moment with one count, so the three matches already played still use it up.
    WaitHours(10);
    EXPECT_FALSE(FTUE::ForceBot(profile, nullptr)); // still day 0: its quota is used up
}

TEST_F(FTUEQuotaTest, AJoinTimeADayOrMoreAheadForcesNothing)
{
    JoinedAgo(-30 * HOUR_MS);
    InconsistencyWatch log;
    EXPECT_FALSE(FTUE::ForceBot(profile, nullptr));
    FTUE::MarkAsForceBotPlayed(profile);
    EXPECT_TRUE(log.Contains("FTUE: Join time lies a day or more ahead"));
    // Neither call may treat a far-ahead join time as day 0, or matches played now would eat into
    // the quota the player gets later.
    EXPECT_FALSE(AppPreferences::HasKey("mega-0-count"));
    WaitHours(7);
    EXPECT_EQ(ForcedSearchesInARow(), 3); // 23 hours ahead: day 0
}

TEST_F(FTUEQuotaTest, ExtremeJoinTimesNeitherOverflowNorForce)
{
    JoinedAgo(0);
    profile.JoinTimeStamp = std::numeric_limits<std::int64_t>::min();
    // JOIN minus the smallest value is beyond the signed range, so the passed time has to stop at
    // the largest one instead of wrapping to a negative.
    EXPECT_EQ(FTUE::GetTotalTimePassedJoinDate(profile).count(), std::numeric_limits<std::int64_t>::max());
    EXPECT_FALSE(FTUE::ForceBot(profile, nullptr));
    // Counted from zero, JOIN falls on day 19675, far beyond the last day with a quota.
    profile.JoinTimeStamp = 0; // missing from the record
    EXPECT_FALSE(FTUE::ForceBot(profile, nullptr));
}

TEST_F(FTUEQuotaTest, TheServerClockMustBeSet)
{
    // Zero stands for a clock that was never set, and the call must throw instead of working out a
    // day from it.
    TimestampResolver::ServerTime = 0;
    EXPECT_THROW(FTUE::ForceBot(profile, nullptr), std::logic_error);
}
