// The client program's own run, as main() starts it, with SDL's dummy video
// and audio drivers standing in for a desktop: the real window, the frame
// loop the player runs and the embedded server, on a simulated clock so that
// nothing sleeps. The window opens at the largest portrait size of the
// dummy display, and where it was left the next time.
#include "app/ClientProgram.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/Logger.h"
#include "platform/engine/AtomicFile.h"
#include "platform/engine/LogCapture.h"
#include "platform/engine/SimulatedWaiter.h"
#include "platform/ui/Display.h"
#include "server/ServerTestFolder.h"

namespace app {
namespace {

class ClientProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A desktop of 1024 x 768 with no window manager, and a sound card that discards.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override
    {
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("SDL_AUDIODRIVER");
    }

    int Run(const std::vector<std::string>& flags)
    {
        ClientEnvironment environment;
        environment.out = &out;
        environment.err = &err;
        auto clock = std::make_shared<engine::SimulatedClock>();
        environment.clock = clock;
        environment.waiter = std::make_shared<engine::SimulatedWaiter>(clock);
        std::vector<std::string> args{ "backgammon", "--data-dir", folder.path.string() };
        args.insert(args.end(), flags.begin(), flags.end());
        return ClientProgram::Run(args, environment);
    }

    nlohmann::json SavedPlace() const
    {
        const auto text = engine::AtomicFile::Read(folder.path / ui::Display::PLACE_FILE);
        return text ? nlohmann::json::parse(*text) : nlohmann::json();
    }

    server::testing::ServerTestFolder folder;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(ClientProgramTest, RunsTheRealLoopInAWindowAndKeepsItsPlace)
{
    const engine::LogCapture log;
    ASSERT_EQ(Run({ "--frames", "5" }), 0) << err.str();
    EXPECT_TRUE(log.Contains("backgammon: stopped after 5 frames"));
    EXPECT_FALSE(log.Contains("running headless")) << "the dummy driver gives a real window";
    EXPECT_FALSE(log.Contains(engine::LogLevel::Warning, "AudioSystem"));
    // The largest 9:16 window on 1024 x 768, centred.
    EXPECT_EQ(SavedPlace(),
        (nlohmann::json{
            { "x", 296 }, { "y", 0 }, { "width", 432 }, { "height", 768 }, { "maximized", false } }));

    // Next time it opens where it was left.
    const nlohmann::json moved{ { "x", 40 }, { "y", 30 }, { "width", 300 }, { "height", 600 },
        { "maximized", false } };
    ASSERT_TRUE(engine::AtomicFile::Write(folder.path / ui::Display::PLACE_FILE, moved.dump()));
    ASSERT_EQ(Run({ "--frames", "2" }), 0) << err.str();
    EXPECT_EQ(SavedPlace(), moved);
}

TEST_F(ClientProgramTest, AWellFormedServerThatDoesNotAnswerIsAcceptedAndHeadlessNeedsNoDisplay)
{
    const engine::LogCapture log;
    ASSERT_EQ(Run({ "--headless", "--frames", "3", "--server", "ws://127.0.0.1:1" }), 0) << err.str();
    EXPECT_TRUE(log.Contains("backgammon: server ws://127.0.0.1:1"));
    EXPECT_TRUE(log.Contains("backgammon: stopped after 3 frames"));
    EXPECT_FALSE(std::filesystem::exists(folder.path / ui::Display::PLACE_FILE));
}

// The account comes with the splash scene and probes the server it was given;
// one that refuses every connection is reported offline, and the run still ends
// when asked.
TEST_F(ClientProgramTest, AnUnreachableServerIsReportedOfflineAndTheRunEnds)
{
    const engine::LogCapture log;
    Logger::LOG_ENABLED = true;
    const int status = Run({ "--headless", "--frames", "3000", "--server", "ws://127.0.0.1:1" });
    Logger::LOG_ENABLED = false;
    ASSERT_EQ(status, 0) << err.str();
    EXPECT_TRUE(log.Contains("Offline: OfflineStartedAt"));
    EXPECT_TRUE(log.Contains("backgammon: stopped after 3000 frames"));
}

} // namespace
} // namespace app
