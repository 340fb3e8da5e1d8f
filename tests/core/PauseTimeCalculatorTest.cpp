// The pause timer on the simulated clock: a stay in the background is reported
// on resume with its length in seconds.
#include "core/PauseTimeCalculator.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/EventSubscription.h"
#include "core/Events.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TestDriver.h"

namespace {

// Sends the simulated app to the background and collects the seconds carried by each APP_RESUMED
// event. The subscription's handler stores them in the fixture, while the component keeps its
// times in static fields, which are therefore zeroed before it is created.
class PauseTimeCalculatorTest : public ::testing::Test {
protected:
    PauseTimeCalculatorTest()
        : subscription(Events::localEventHandlers,
            EventHandler(this, this, [this](EventSender, int id, const std::any& data) {
                if (id == Events::APP_RESUMED) {
                    resumes.push_back(std::any_cast<float>(data));
                }
            }))
    {
        PauseTimeCalculator::pauseTime = 0.0;
        PauseTimeCalculator::pauseDuration = 0.0;
        engine::SceneObject::Create("Game").AddComponent<PauseTimeCalculator>();
        // Moves the clock off its start, as a pause time of 0.0 stands for no pause.
        driver.RunFor(1.0);
    }

    engine::TestDriver driver;
    EventSubscription subscription;
    std::vector<float> resumes;
};

TEST_F(PauseTimeCalculatorTest, AResumeReportsHowLongTheAppWasAway)
{
    driver.Background(12.0);
    ASSERT_EQ(resumes.size(), 1U);
    EXPECT_NEAR(resumes.front(), 12.0F, 1e-3F);
    EXPECT_NEAR(PauseTimeCalculator::pauseDuration, 12.0, 1e-6);
    // The resume clears the recorded time, so the same pause cannot be counted twice.
    EXPECT_EQ(PauseTimeCalculator::pauseTime, 0.0);
}

TEST_F(PauseTimeCalculatorTest, AResumeWithoutARecordedPauseRaisesNothing)
{
    driver.GetEngine().SetAppPaused(true);
    // Wiping the time between pause and resume leaves the resume with nothing to measure from, so
    // no event may be raised.
    PauseTimeCalculator::pauseTime = 0.0;
    driver.GetEngine().SetAppPaused(false);
    EXPECT_TRUE(resumes.empty());
}

} // namespace
