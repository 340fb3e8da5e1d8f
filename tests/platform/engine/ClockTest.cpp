// The engine's clocks: which ones run in the background, time scale, wall
// clocks and the guard against a clock that steps back.
#include <gtest/gtest.h>

#include "platform/engine/FrameTime.h"
#include "platform/engine/SimulatedClock.h"
#include "platform/engine/TestDriver.h"
#include "platform/engine/Time.h"

namespace engine {
namespace {

TEST(ClockTest, RealTimeRunsOnInTheBackgroundAndGameTimeStops)
{
    TestDriver driver;
    driver.RunFrames(60);
    EXPECT_NEAR(Time::RealtimeSinceStartup(), 1.0, 1e-6);
    EXPECT_NEAR(Time::GameTime(), 1.0, 1e-6);
    // These 100 seconds count as real time only. The next frame still has a normal delta of 1/60,
    // so the pause does not reach game code as one huge step.
    driver.Background(100);
    driver.RunFrames(1);
    EXPECT_NEAR(Time::RealtimeSinceStartup(), 101.0 + 1.0 / 60, 1e-6);
    EXPECT_NEAR(Time::GameTime(), 1.0 + 1.0 / 60, 1e-6);
    EXPECT_NEAR(Time::DeltaTime(), 1.0 / 60, 1e-9);
    EXPECT_EQ(Time::FrameCount(), 61u);
}

TEST(ClockTest, TimeScaleScalesGameTimeOnly)
{
    TestDriver driver;
    Time::SetTimeScale(2);
    driver.RunFrames(30);
    // 30 frames of 1/60 s are 0.5 s unscaled, and the scale of 2 turns them into 1 s of game time.
    EXPECT_NEAR(Time::GameTime(), 1.0, 1e-6);
    EXPECT_NEAR(Time::UnscaledTime(), 0.5, 1e-6);
    EXPECT_NEAR(Time::UnscaledDeltaTime(), 1.0 / 60, 1e-9);
}

TEST(ClockTest, ALongStallAdvancesGameTimeByTheCapOnly)
{
    TestDriver driver;
    driver.Clock().Advance(5);
    driver.RunFrames(1);
    // The frame really spans a little over 5 s, but its delta is cut to a third of a second. Real
    // time below keeps the full span.
    EXPECT_NEAR(Time::DeltaTime(), 1.0 / 3.0, 1e-9);
    EXPECT_NEAR(Time::RealtimeSinceStartup(), 5.0 + 1.0 / 60, 1e-9);
}

TEST(ClockTest, WallClocksFollowTheSimulatedClockAndZone)
{
    TestDriver driver;
    auto& clock = driver.Clock();
    clock.SetUtc(Clock::WallTime(std::chrono::seconds(1700000000)));
    clock.SetUtcOffset(std::chrono::hours(3));
    driver.RunFor(1.5);
    const auto utc = std::chrono::duration_cast<std::chrono::milliseconds>(Time::UtcNow().time_since_epoch());
    const auto local
        = std::chrono::duration_cast<std::chrono::milliseconds>(Time::LocalNow().time_since_epoch());
    // The 1.5 s added to the start give 1700000001500 ms. The tolerance of 20 ms leaves room for
    // one frame of about 16.7 ms.
    EXPECT_NEAR(static_cast<double>(utc.count()), 1700000001500.0, 20.0);
    EXPECT_EQ(local - utc, std::chrono::hours(3));
}

// A device clock that jumps back once.
class SteppingBackClock : public Clock {
public:
    // Starts above zero, so the test also shows that real time counts from the construction of
    // FrameTime: 12 - 10 gives 2.
    double now = 10;
    double MonotonicSeconds() const override { return now; }
    WallTime UtcNow() const override { return {}; }
    std::chrono::seconds UtcOffset() const override { return {}; }
};

TEST(ClockTest, RealTimeNeverGoesBack)
{
    SteppingBackClock clock;
    FrameTime time(clock, 1.0 / 3.0);
    clock.now = 12;
    EXPECT_DOUBLE_EQ(time.RealtimeSinceStartup(), 2.0);
    clock.now = 11;
    // The clock now says 11, which would give 1, but the highest value already reported is kept.
    EXPECT_DOUBLE_EQ(time.RealtimeSinceStartup(), 2.0);
    // The frame begins while the clock is still behind its earlier reading, where a plain
    // difference could turn negative.
    time.BeginFrame();
    EXPECT_GE(time.DeltaTime(), 0.0);
}

} // namespace
} // namespace engine
