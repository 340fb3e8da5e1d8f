// Runs a fresh engine on a simulated clock for tests: frames by count, for a
// stretch of simulated time or until a condition, and app backgrounding. Every
// scene test starts from one of these.
//
//     engine::TestDriver driver;                   // 60 frames per simulated second
//     driver.Scenes().Register("MainScene", 1, BuildMainScene);
//     driver.Scenes().Load("MainScene");
//     driver.RunFrames(3);
//     driver.RunFor(2.5);                          // simulated seconds
//     ASSERT_TRUE(driver.RunUntil([&] { return popup.IsVisible(); }, 10.0));
//     driver.Background(30.0);                     // no frames, real time goes on
//
// The data folder is a fresh temporary folder removed with the driver, unless
// one is given (to test what survives a restart).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "platform/engine/Engine.h"
#include "platform/engine/SimulatedClock.h"

namespace engine {

struct TestDriverOptions {
    double frameDelta = 1.0 / 60.0;
    std::filesystem::path dataFolder;
    std::optional<std::uint64_t> randomSeed = 12345;

    // Chainable, so call sites stay short: TestDriver driver(TestDriverOptions().DataFolder(path));
    TestDriverOptions& FrameDelta(double seconds)
    {
        frameDelta = seconds;
        return *this;
    }
    TestDriverOptions& DataFolder(std::filesystem::path folder)
    {
        dataFolder = std::move(folder);
        return *this;
    }
    TestDriverOptions& RandomSeed(std::optional<std::uint64_t> seed)
    {
        randomSeed = seed;
        return *this;
    }
};

class TestDriver {
public:
    explicit TestDriver(TestDriverOptions options = {});
    ~TestDriver();
    TestDriver(const TestDriver&) = delete;
    TestDriver& operator=(const TestDriver&) = delete;

    Engine& GetEngine() { return *engine; }
    SceneLoader& Scenes() { return engine->GetScenes(); }
    SimulatedClock& Clock() { return *clock; }
    const std::filesystem::path& DataFolder() const { return dataFolder; }

    double FrameDelta() const { return frameDelta; }
    void SetFrameDelta(double seconds);

    // Each frame first moves the clock by the frame delta, then steps.
    void RunFrames(std::uint64_t count);
    // Runs frames until at least this much simulated time has passed.
    void RunFor(double seconds);
    // Runs frames until the condition holds (checked before the first frame
    // and after each), for at most maxSeconds of simulated time.
    bool RunUntil(const std::function<bool()>& condition, double maxSeconds);
    // The app goes to the background for this long: components hear the pause,
    // no frame runs while real time advances, then they hear the resume.
    void Background(double seconds);

private:
    std::shared_ptr<SimulatedClock> clock;
    std::filesystem::path dataFolder;
    bool ownsDataFolder = false;
    double frameDelta;
    std::unique_ptr<Engine> engine;
};

} // namespace engine
