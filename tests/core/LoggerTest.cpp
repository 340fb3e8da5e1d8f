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
#include "platform/engine/TestDriver.h"

namespace {

class FakeLabel : public Logger::Label {
public:
    bool IsActiveInHierarchy() const override { return active; }
    std::string GetText() const override { return text; }
    void SetText(std::string value) override { text = std::move(value); }

    bool active = true;
    std::string text;
};

class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Logger::LOG_ENABLED = true;
        Logger::logText = label;
    }
    void TearDown() override
    {
        Logger::LOG_ENABLED = false;
        Logger::logText.reset();
    }

    engine::LogCapture log;
    std::shared_ptr<FakeLabel> label = std::make_shared<FakeLabel>();
};

TEST_F(LoggerTest, LoggingOffWritesNothingAnywhere)
{
    Logger::LOG_ENABLED = false;
    Logger::Log("UAM: AppResumed: 12");
    Logger::LogWarning("MM: warning");
    Logger::LogError("MM: error");
    Logger::LogException(std::runtime_error("failure"));
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(label->text.empty());
}

TEST_F(LoggerTest, EachKindReachesTheConsoleAtItsLevel)
{
    Logger::Log("GC: info");
    Logger::LogWarning("GC: warning");
    Logger::LogError("GC: error");
    Logger::LogException(std::runtime_error("GC: failure"));
    Logger::LogException(std::exception_ptr());
    const char* none = nullptr;
    Logger::Log(none);
    Logger::LogError(none);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "GC: info"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "GC: warning"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "GC: error"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Exception, "GC: failure"));
    EXPECT_EQ(log.Lines().size(), 4U);
    EXPECT_EQ(label->text, "GC: info");
}

TEST_F(LoggerTest, LabelShowsTheNewestLineFirstTrimmed)
{
    Logger::Log("  first");
    Logger::Log("second\n");
    EXPECT_EQ(label->text, "second\n\nfirst");
}

TEST_F(LoggerTest, InactiveOrGoneLabelIsLeftAloneWhileTheConsoleStillGetsTheLine)
{
    label->active = false;
    Logger::Log("MC: hidden");
    EXPECT_TRUE(label->text.empty());
    label.reset();
    Logger::Log("MC: gone");
    EXPECT_TRUE(log.Contains("MC: hidden"));
    EXPECT_TRUE(log.Contains("MC: gone"));
}

TEST_F(LoggerTest, LinesFromAnotherThreadNeverTouchTheLabel)
{
    std::thread worker([] { Logger::Log("LRS: from the worker"); });
    worker.join();
    EXPECT_TRUE(log.Contains("LRS: from the worker"));
    EXPECT_TRUE(label->text.empty());
}

} // namespace
