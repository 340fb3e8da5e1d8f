// The ISO-8601 dates kept in preferences: what reads, what does not, and the round trip.
#include "account/IsoDate.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono;

// Parses date texts against one UTC moment, 14:05:09, and then formats a date and reads it back.
// An offset is subtracted to reach UTC: 16:05:09+02:00 and 09:35:09-04:30 both give 14:05:09. A
// text without a zone, with anything after it, or with an impossible date or hour gives nullopt,
// not a guess.
TEST(IsoDateTest, ReadsTheFormsOfTheStandardAndNothingElse)
{
    const auto base = sys_days(year{ 2025 } / March / 1) + hours(14) + minutes(5) + seconds(9);
    struct Case {
        const char* text;
        std::optional<system_clock::time_point> expected;
    };
    for (const auto& [text, expected] : std::vector<Case>{
             { "2025-03-01T14:05:09Z", base },
             { "2025-03-01T14:05:09.250Z", base + milliseconds(250) },
             { "2025-03-01T16:05:09+02:00", base },
             { "2025-03-01T09:35:09-04:30", base },
             { "2024-02-29T00:00:00Z", sys_days(year{ 2024 } / February / 29) },
             { "2025-02-29T00:00:00Z", std::nullopt },
             { "2025-03-01 14:05:09Z", std::nullopt },
             { "3/1/2025 2:05:09 PM", std::nullopt },
             { "2025-03-01T14:05:09", std::nullopt },
             { "2025-03-01T14:05:09Zjunk", std::nullopt },
             { "2025-03-01T24:00:00Z", std::nullopt },
             { "2025-03-01T14:05:09.Z", std::nullopt },
             { "", std::nullopt },
         }) {
        EXPECT_EQ(IsoDate::Parse(text), expected) << text;
    }
}

TEST(IsoDateTest, WrittenDatesReadBack)
{
    // Cast to the clock's own duration, the type Parse returns, so that both sides compare
    // directly.
    const auto when = time_point_cast<system_clock::duration>(
        sys_days(year{ 2031 } / December / 31) + hours(23) + minutes(59) + seconds(58));
    EXPECT_EQ(IsoDate::Format(when), "2031-12-31T23:59:58Z");
    EXPECT_EQ(IsoDate::Parse(IsoDate::Format(when)), when);
    // The fraction is cut off, not rounded: 58.9 seconds are written as 58, so milliseconds do not
    // survive a round trip.
    EXPECT_EQ(IsoDate::Format(when + milliseconds(900)), "2031-12-31T23:59:58Z");
}

} // namespace
