// Logger: silent unless switched on, the on-screen label newest first and only
// from the main thread, inconsistencies always reported.
#include "core/Logger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Log.h"

namespace {

// Lines the engine's console received while it lives.
class Capture {
public:
    Capture()
    {
        engine::Log::SetConsoleEnabled(false);
        sink = engine::Log::AddSink([this](engine::LogLevel level, const std::string& line) {
            const std::lock_guard lock(mutex);
            lines.emplace_back(level, line);
        });
    }
    ~Capture()
    {
        engine::Log::RemoveSink(sink);
        engine::Log::SetConsoleEnabled(true);
    }
    std::vector<std::pair<engine::LogLevel, std::string>> Lines() const
    {
        const std::lock_guard lock(mutex);
        return lines;
    }
    bool Contains(std::string_view text) const
    {
        const auto all = Lines();
        return std::any_of(all.begin(), all.end(),
            [text](const auto& line) { return line.second.find(text) != std::string::npos; });
    }
    bool Contains(engine::LogLevel level, std::string_view text) const
    {
        const auto all = Lines();
        return std::any_of(all.begin(), all.end(), [&](const auto& line) {
            return line.first == level && line.second.find(text) != std::string::npos;
        });
    }

private:
    mutable std::mutex mutex;
    std::vector<std::pair<engine::LogLevel, std::string>> lines;
    int sink;
};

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

    Capture log;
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
