// Logger: silent unless switched on, the on-screen label newest first and only
// from the main thread, inconsistencies always reported.
#include "core/Logger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "core/CoreHooks.h"
#include "platform/engine/CrashReporter.h"
#include "platform/engine/LogCapture.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TestDriver.h"
#include "platform/ui/core/Label.h"

namespace {

// Sends lines through the static Logger and checks where they arrive: in the captured engine log,
// on the on-screen label, or nowhere. The fixture switches logging on and points Logger at its own
// label before each test, then undoes both, because these settings are static and would carry over
// into the next test. The label lives on a scene object, so tests can deactivate or destroy it
// while Logger still refers to it.
class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Logger::LOG_ENABLED = true;
        Logger::logText = &label;
    }
    void TearDown() override
    {
        Logger::LOG_ENABLED = false;
        Logger::logText.Reset();
    }

    engine::TestDriver driver;
    engine::LogCapture log;
    // Members are initialised in the order they are declared, so the driver and the log capture
    // exist before this object is created.
    ui::Label& label = engine::SceneObject::Create("LogText").AddComponent<ui::Label>();
};

TEST_F(LoggerTest, LoggingOffWritesNothingAnywhere)
{
    Logger::LOG_ENABLED = false;
    Logger::Log("UAM: AppResumed: 12");
    Logger::LogWarning("MM: warning");
    Logger::LogError("MM: error");
    Logger::LogException(std::runtime_error("failure"));
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(label.Text().empty());
}

TEST_F(LoggerTest, EachKindReachesTheConsoleAtItsLevel)
{
    Logger::Log("GC: info");
    Logger::LogWarning("GC: warning");
    Logger::LogError("GC: error");
    Logger::LogException(std::runtime_error("GC: failure"));
    // An empty exception pointer and null strings must produce no line at all. The count of four
    // below proves it, as the four real messages account for every line.
    Logger::LogException(std::exception_ptr());
    const char* none = nullptr;
    Logger::Log(none);
    Logger::LogError(none);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "GC: info"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "GC: warning"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "GC: error"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Exception, "GC: failure"));
    EXPECT_EQ(log.Lines().size(), 4U);
    // The label holds the plain Log line alone: warnings, errors and exceptions go to the console
    // without being shown on screen.
    EXPECT_EQ(label.Text(), "GC: info");
}

TEST_F(LoggerTest, LabelShowsTheNewestLineFirstTrimmed)
{
    Logger::Log("  first");
    Logger::Log("second\n");
    // The leading spaces of the first line are gone, but the newline that ended "second" stays and
    // the separator follows it, which leaves a blank line between the two.
    EXPECT_EQ(label.Text(), "second\n\nfirst");
}

TEST_F(LoggerTest, InactiveOrGoneLabelIsLeftAloneWhileTheConsoleStillGetsTheLine)
{
    label.Object().SetActive(false);
    Logger::Log("MC: hidden");
    EXPECT_TRUE(label.Text().empty());
    label.Object().Destroy();
    // One frame is run so that the destruction has taken effect before the next line is logged.
    driver.RunFrames(1);
    Logger::Log("MC: gone");
    EXPECT_TRUE(log.Contains("MC: hidden"));
    EXPECT_TRUE(log.Contains("MC: gone"));
}

TEST_F(LoggerTest, LinesFromAnotherThreadNeverTouchTheLabel)
{
    std::thread worker([] { Logger::Log("LRS: from the worker"); });
    // Joining first means the worker's line is complete before the checks read the log and the
    // label.
    worker.join();
    EXPECT_TRUE(log.Contains("LRS: from the worker"));
    EXPECT_TRUE(label.Text().empty());
}

} // namespace
