// The server clock: set from the backend's time, carried by the monotonic
// clock, deaf to the device's date, and an error before it is set.
#include "core/TimestampResolver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "platform/engine/TestDriver.h"

namespace {

// A server time in milliseconds, too large for 32 bits, so a narrowed value would fail the
// comparisons. The tests set it on the static resolver, move the driver's simulated clocks and
// check how far the reading has moved.
constexpr std::int64_t T = 1'735'000'000'123;

class TimestampResolverTest : public ::testing::Test {
protected:
    // The server time is static and outlives a test; zero counts as not set, so clearing it before
    // and after keeps the tests independent of their order.
    void SetUp() override { TimestampResolver::ServerTime = 0; }
    void TearDown() override { TimestampResolver::ServerTime = 0; }

    engine::TestDriver driver;
};

TEST_F(TimestampResolverTest, ReadingBeforeItIsSetThrows)
{
    try {
        TimestampResolver::GetServerCurrentTimestamp();
        FAIL() << "read without a server time";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "ServerTime is not set");
    }
    EXPECT_THROW(TimestampResolver::GetDifference(T), std::logic_error);
    // Setting zero is the same as never setting it.
    TimestampResolver::ResetTo(0);
    EXPECT_THROW(TimestampResolver::AssertServerTime(), std::logic_error);
}

TEST_F(TimestampResolverTest, CarriesTheServerTimeOnRealTime)
{
    // Time already on the clock before the reset must not be added to T.
    driver.RunFor(3.0);
    TimestampResolver::ResetTo(T);
    EXPECT_EQ(TimestampResolver::GetServerCurrentTimestamp(), T);
    driver.Clock().Advance(2.5);
    EXPECT_EQ(TimestampResolver::GetServerCurrentTimestamp(), T + 2500);
    // Time in the background counts too: 2500 + 30 000 = 32 500 ms.
    driver.Background(30.0);
    EXPECT_EQ(TimestampResolver::GetServerCurrentTimestamp(), T + 32'500);
}

TEST_F(TimestampResolverTest, DeviceDateAndZoneDoNotMoveIt)
{
    TimestampResolver::ResetTo(T);
    // Only the calendar date and the zone change here; no real time passes, so the reading must
    // stay exactly T.
    driver.Clock().SetUtc(driver.Clock().UtcNow() - std::chrono::hours(24 * 400));
    driver.Clock().SetUtcOffset(std::chrono::hours(-7));
    EXPECT_EQ(TimestampResolver::GetServerCurrentTimestamp(), T);
}

TEST_F(TimestampResolverTest, DifferenceIsPositiveForTheFuture)
{
    TimestampResolver::ResetTo(T);
    EXPECT_EQ(TimestampResolver::GetDifference(T + 4 * 3'600'000), 14'400'000);
    EXPECT_EQ(TimestampResolver::GetDifference(T - 1000), -1000);
}

TEST_F(TimestampResolverTest, GetNowCountsWholeMillisecondsSinceStartUp)
{
    driver.Clock().Advance(0.29);
    EXPECT_EQ(TimestampResolver::GetNow(), 290);
    // Brings the clock to 290.5 ms; the half is dropped.
    driver.Clock().Advance(0.0005);
    EXPECT_EQ(TimestampResolver::GetNow(), 290);
}

} // namespace
