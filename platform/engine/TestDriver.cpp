// A fresh engine on a simulated clock for tests.
#include "platform/engine/TestDriver.h"

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <string>
#include <system_error>

#include "platform/engine/SimulatedWaiter.h"

namespace engine {
namespace {

// Builds an engine around a simulated clock and steps it by hand, so a test's time passes only as
// its frames run. The driver, the engine and the waiter share one clock; the timed runs go frame
// by frame and read that clock to know when to stop. The data folder is chosen before the engine
// that receives its path.
std::filesystem::path MakeTemporaryFolder()
{
    static std::atomic<int> counter{ 0 };
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        const auto candidate = base
            / ("bg-engine-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)));
        std::error_code error;
        // An existing directory gives false with no error, and the loop goes on to the next
        // number. Only true proves that this call made the folder.
        if (std::filesystem::create_directory(candidate, error)) {
            return candidate;
        }
        if (error) {
            // A name left by an earlier run is taken by another; anything else is fatal for a test run.
            if (!std::filesystem::exists(candidate)) {
                throw std::filesystem::filesystem_error("cannot create a test data folder", candidate, error);
            }
        }
    }
}

} // namespace

TestDriver::TestDriver(TestDriverOptions options)
    : clock(std::make_shared<SimulatedClock>())
    , dataFolder(options.dataFolder.empty() ? MakeTemporaryFolder() : options.dataFolder)
    , ownsDataFolder(options.dataFolder.empty())
    , frameDelta(options.frameDelta)
{
    EngineOptions engineOptions;
    engineOptions.clock = clock;
    engineOptions.dataFolder = dataFolder;
    engineOptions.randomSeed = options.randomSeed;
    // The real loop "sleeps" by moving simulated time on.
    engineOptions.waiter = std::make_shared<SimulatedWaiter>(clock);
    // Raised to fit the frame step but never lowered, so a long step is not held to a smaller cap.
    engineOptions.maxDeltaTime = std::max(engineOptions.maxDeltaTime, frameDelta);
    engine = std::make_unique<Engine>(std::move(engineOptions));
}

TestDriver::~TestDriver()
{
    // The engine goes first, so its shutdown still finds the data folder in place.
    engine.reset();
    if (ownsDataFolder) {
        std::error_code ignored;
        std::filesystem::remove_all(dataFolder, ignored);
    }
}

void TestDriver::SetFrameDelta(double seconds)
{
    frameDelta = seconds;
    auto& time = engine->GetTime();
    time.SetMaxDeltaTime(std::max(time.MaxDeltaTime(), seconds));
}

void TestDriver::RunFrames(std::uint64_t count)
{
    for (std::uint64_t i = 0; i < count; ++i) {
        clock->Advance(frameDelta);
        engine->Step();
    }
}

void TestDriver::RunFor(double seconds)
{
    const double start = clock->MonotonicSeconds();
    // The small slack keeps rounding in the subtraction from costing an extra frame. At the
    // default delta, 59 frames give about 0.983 s, so one second takes 60.
    while (clock->MonotonicSeconds() - start + 1e-9 < seconds) {
        RunFrames(1);
    }
}

bool TestDriver::RunUntil(const std::function<bool()>& condition, double maxSeconds)
{
    const double start = clock->MonotonicSeconds();
    while (!condition()) {
        // Tested after the condition, so one that comes true on the last allowed frame still
        // counts.
        if (clock->MonotonicSeconds() - start + 1e-9 >= maxSeconds) {
            return false;
        }
        RunFrames(1);
    }
    return true;
}

void TestDriver::Background(double seconds)
{
    engine->SetAppPaused(true);
    clock->Advance(seconds);
    engine->SetAppPaused(false);
}

} // namespace engine
