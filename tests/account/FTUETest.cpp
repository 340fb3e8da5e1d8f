// The first-days quota: day counting from the join time and the quota per day.
#include "account/FTUE.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr std::int64_t HOUR_MS = 60LL * 60 * 1000;
constexpr std::int64_t JOIN = 1700000000000;

} // namespace

TEST(FTUEDayTest, DaysAreWholeDaysSinceJoining)
{
    const std::pair<std::int64_t, std::optional<std::int64_t>> cases[] = {
        { 0, 0 },
        { 23 * HOUR_MS, 0 },
        { 24 * HOUR_MS - 1, 0 },
        { 24 * HOUR_MS, 1 },
        { 30 * HOUR_MS, 1 },
        { 8 * 24 * HOUR_MS, 8 },
        { -1, std::nullopt },
        { -10 * HOUR_MS, std::nullopt },
    };
    for (const auto& [passed, day] : cases) {
        EXPECT_EQ(FTUE::DaySinceJoining(JOIN, JOIN + passed), day) << passed;
    }
    constexpr auto MOST = std::numeric_limits<std::int64_t>::max();
    constexpr auto LEAST = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(
        FTUE::DaySinceJoining(LEAST, MOST), static_cast<std::int64_t>(~std::uint64_t{ 0 } / FTUE::DAY_MS));
    EXPECT_EQ(FTUE::DaySinceJoining(MOST, LEAST), std::nullopt);
}

TEST(FTUEDayTest, QuotaPerDay)
{
    const std::int32_t quota[] = { 3, 2, 3, 1, 2, 3, 1, 1 };
    for (std::int64_t day = 0; day < 8; ++day) {
        EXPECT_TRUE(FTUE::IsForcedOn(day, 0)) << day;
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
