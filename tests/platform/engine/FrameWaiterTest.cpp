// The frame waiters: a wake ends an idle wait (at once when it came first)
// but not a frame slot's wait, and a window's event queue takes over the
// blocking of real waits while simulated ones ignore it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/engine/RealTimeWaiter.h"
#include "platform/engine/SimulatedWaiter.h"

namespace engine {
namespace {

TEST(FrameWaiterTest, SimulatedWaitsMoveTheClockUnlessAWakeEndsThem)
{
    auto clock = std::make_shared<SimulatedClock>();
    SimulatedWaiter waiter(clock);
    EXPECT_FALSE(waiter.Wait(0.5, WaitEnd::AtTimeOrWake));
    EXPECT_DOUBLE_EQ(clock->MonotonicSeconds(), 0.5);
    waiter.Wake();
    // A frame slot passes whatever came in; the wake waits for the idle wait.
    EXPECT_FALSE(waiter.Wait(0.25, WaitEnd::AtTime));
    EXPECT_TRUE(waiter.Wait(10.0, WaitEnd::AtTimeOrWake));
    EXPECT_DOUBLE_EQ(clock->MonotonicSeconds(), 0.75);
    // The wake was used up.
    waiter.SetEventQueue([](double) { return true; }, [] {});
    EXPECT_FALSE(waiter.Wait(0.25, WaitEnd::AtTimeOrWake));
    EXPECT_DOUBLE_EQ(clock->MonotonicSeconds(), 1.0);
}

TEST(FrameWaiterTest, RealWaitsEndAtOnceAfterAWake)
{
    RealTimeWaiter waiter;
    waiter.Wake();
    EXPECT_TRUE(waiter.Wait(60.0, WaitEnd::AtTimeOrWake));
    EXPECT_FALSE(waiter.Wait(0.0, WaitEnd::AtTimeOrWake));
}

TEST(FrameWaiterTest, RealWaitsBlockOnAWindowsEventQueueOnceGivenOne)
{
    RealTimeWaiter waiter;
    std::vector<double> asked;
    int wakesSent = 0;
    bool eventWaiting = false;
    waiter.SetEventQueue(
        [&](double seconds) {
            asked.push_back(seconds);
            return eventWaiting;
        },
        [&] {
            ++wakesSent;
            eventWaiting = true;
        });
    EXPECT_FALSE(waiter.Wait(0.125, WaitEnd::AtTimeOrWake));
    // A wake reaches the queue, whose event ends the next wait.
    waiter.Wake();
    EXPECT_EQ(wakesSent, 1);
    EXPECT_TRUE(waiter.Wait(0.125, WaitEnd::AtTimeOrWake));
    EXPECT_EQ(asked, (std::vector<double>{ 0.125 }));
    waiter.SetEventQueue({}, {});
    waiter.Wake();
    EXPECT_EQ(wakesSent, 1);
    EXPECT_TRUE(waiter.Wait(60.0, WaitEnd::AtTimeOrWake));
}

} // namespace
} // namespace engine
