// The frame-rate lock: 30 frames a second with vertical sync off from its
// creation, restored in the next frame after something else changed it.
#include "core/FPSLocker.h"

#include <gtest/gtest.h>

#include "platform/engine/SceneObject.h"
#include "platform/engine/TestDriver.h"
#include "platform/engine/Time.h"

namespace {

TEST(FPSLockerTest, HoldsTheTargetRateFromTheFrameAfterAnyChange)
{
    engine::TestDriver driver;
    engine::FrameTime& time = driver.GetEngine().GetTime();
    time.SetVSyncCount(1);
    auto& game = engine::SceneObject::Create("Game");
    game.AddComponent<FPSLocker>();
    EXPECT_EQ(engine::Time::TargetFrameRate(), 30);
    EXPECT_EQ(time.VSyncCount(), 0);

    driver.RunFrames(1);
    engine::Time::SetTargetFrameRate(60);
    EXPECT_EQ(engine::Time::TargetFrameRate(), 60);
    driver.RunFrames(1);
    EXPECT_EQ(engine::Time::TargetFrameRate(), 30);
}

} // namespace
