// Routines on the simulated clock: when each wait resumes, nesting, stopping,
// exceptions and ownership.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TestDriver.h"
#include "platform/engine/Time.h"
#include "platform/engine/Wait.h"

namespace engine {
namespace {

// Starts coroutines on a TestDriver's simulated clock, runs a chosen number of frames, then
// compares what the coroutines recorded with exact frame numbers, logs or counts. On a live host,
// a body runs up to its first wait inside StartRoutine, and its later parts run while the driver
// runs frames. Host is an empty component that gives a routine an owner, whose end also ends the
// routine. The coroutines write through references to locals of the test, so those locals have to
// outlive the steps that still run.
struct Host : Component { };

// Frame numbers at which a routine passed each of its marks.
using Marks = std::vector<std::uint64_t>;

// Takes makeWait by value so that the coroutine keeps its own copy, since the caller's temporary
// is gone before later frames. marks is a reference and must outlive the routine. The first mark
// is the frame of the start, so a single wait gives two entries.
Routine MarkAfter(Marks& marks, std::function<Wait()> makeWait, int repeats = 1)
{
    marks.push_back(Time::FrameCount());
    for (int i = 0; i < repeats; ++i) {
        co_await makeWait();
        marks.push_back(Time::FrameCount());
    }
}

struct WaitCase {
    const char* name;
    std::function<Wait()> makeWait;
    // What happens after the routine started (frames, backgrounding).
    std::function<void(TestDriver&)> run;
    Marks expected;
};

class RoutineWaitTest : public ::testing::TestWithParam<WaitCase> { };

TEST_P(RoutineWaitTest, ResumesOnTheExpectedFrame)
{
    TestDriver driver; // 60 frames per second
    driver.RunFrames(1);
    Marks marks;
    auto& host = SceneObject::Create("host").AddComponent<Host>();
    host.StartRoutine(MarkAfter(marks, GetParam().makeWait));
    GetParam().run(driver);
    EXPECT_EQ(marks, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, RoutineWaitTest,
    ::testing::Values(
        // Started between frames 1 and 2: the body runs at once, up to its first wait.
        WaitCase{ "NextFrame", [] { return NextFrame(); }, [](TestDriver& d) { d.RunFrames(3); }, { 1, 2 } },
        WaitCase{ "ZeroSecondsStillWaitsAFrame", [] { return WaitSeconds(0); },
            [](TestDriver& d) { d.RunFrames(3); }, { 1, 2 } },
        WaitCase{
            "ScaledSeconds", [] { return WaitSeconds(0.5); }, [](TestDriver& d) { d.RunFor(2); }, { 1, 31 } },
        WaitCase{ "ScaledSecondsIgnoreTheBackground", [] { return WaitSeconds(0.5); },
            [](TestDriver& d) {
                // Ten frames bring the count to 11. The 60 seconds away add nothing to scaled
                // time, so the other 20 of the 30 frames in half a second are still due, ending at
                // 31.
                d.RunFrames(10);
                d.Background(60);
                d.RunFor(1);
            },
            { 1, 31 } },
        WaitCase{ "RealSecondsCountTheBackground", [] { return WaitRealSeconds(0.5); },
            [](TestDriver& d) {
                // The minute away outlasts the half second on the real clock, so the wait is over
                // at frame 12, the first after the ten.
                d.RunFrames(10);
                d.Background(60);
                d.RunFor(1);
            },
            { 1, 12 } },
        WaitCase{ "ScaledSecondsFollowTheTimeScale", [] { return WaitSeconds(0.5); },
            [](TestDriver& d) {
                // At half speed 0.5 scaled seconds take one real second, which is 60 frames after
                // frame 1.
                Time::SetTimeScale(0.5);
                d.RunFor(2);
            },
            { 1, 61 } },
        WaitCase{ "RealSecondsIgnoreTheTimeScale", [] { return WaitRealSeconds(0.5); },
            [](TestDriver& d) {
                Time::SetTimeScale(0);
                d.RunFor(2);
            },
            { 1, 31 } },
        WaitCase{ "EndOfFrameResumesInTheNextFramesEnd", [] { return EndOfFrame(); },
            [](TestDriver& d) { d.RunFrames(2); }, { 1, 2 } }),
    [](const auto& info) { return std::string(info.param.name); });

// The condition is first evaluated in frame 1, not at the start. It fails in frames 1 to 3 and
// holds in 4, which makes four checks; frames 5 and 6 add none because the wait is over.
TEST(RoutineTest, WaitUntilChecksOncePerFrameFromTheNextFrame)
{
    TestDriver driver;
    int checks = 0;
    bool open = true;
    Marks marks;
    SceneObject::Create("host").AddComponent<Host>().StartRoutine(MarkAfter(marks, [&] {
        return WaitUntil([&] {
            ++checks;
            return open && Time::FrameCount() >= 4;
        });
    }));
    EXPECT_EQ(checks, 0);
    driver.RunFrames(6);
    EXPECT_EQ(marks, (Marks{ 0, 4 }));
    EXPECT_EQ(checks, 4);
}

// Fails only after its wait, so the exception arises when a frame resumes it and not while the
// caller is starting it.
Routine Inner(std::vector<std::string>& log, bool fail)
{
    log.push_back("inner begins " + std::to_string(Time::FrameCount()));
    co_await NextFrame();
    if (fail) {
        throw std::runtime_error("inner failed");
    }
    log.push_back("inner ends " + std::to_string(Time::FrameCount()));
}

Routine Outer(std::vector<std::string>& log, bool fail)
{
    log.push_back("outer begins");
    try {
        co_await Inner(log, fail);
    } catch (const std::exception& error) {
        log.push_back(std::string("outer caught ") + error.what());
    }
    log.push_back("outer goes on " + std::to_string(Time::FrameCount()));
    co_await Inner(log, false);
}

// Frame 1 ends the first Inner, resumes Outer and starts the second Inner, without a frame between
// them. That one waits for frame 2, and by frame 3 nothing is left to run.
TEST(RoutineTest, NestedRoutineResumesItsCallerInTheFrameItEnds)
{
    TestDriver driver;
    std::vector<std::string> log;
    auto handle = StartRoutine(Outer(log, false));
    EXPECT_EQ(log, (std::vector<std::string>{ "outer begins", "inner begins 0" }));
    driver.RunFrames(3);
    EXPECT_EQ(log,
        (std::vector<std::string>{ "outer begins", "inner begins 0", "inner ends 1", "outer goes on 1",
            "inner begins 1", "inner ends 2" }));
    EXPECT_FALSE(handle.IsRunning());
}

TEST(RoutineTest, NestedExceptionReachesTheCallersAwait)
{
    TestDriver driver;
    std::vector<std::string> log;
    StartRoutine(Outer(log, true));
    driver.RunFrames(3);
    EXPECT_EQ(log,
        (std::vector<std::string>{ "outer begins", "inner begins 0", "outer caught inner failed",
            "outer goes on 1", "inner begins 1", "inner ends 2" }));
}

// Never ends by itself. The count goes up before failAtThree is looked at, so a healthy counter
// adds one per frame, while a failing one throws with the count at 3.
Routine Counter(int& count, bool failAtThree)
{
    for (;;) {
        co_await NextFrame();
        if (++count == 3 && failAtThree) {
            throw std::runtime_error("counter broke");
        }
    }
}

TEST(RoutineTest, AnExceptionEndsOnlyItsRoutineAndIsLogged)
{
    TestDriver driver;
    std::vector<std::string> lines;
    const int sink = Log::AddSink([&](LogLevel level, const std::string& line) {
        if (level == LogLevel::Exception) {
            lines.push_back(line);
        }
    });
    int failing = 0;
    int healthy = 0;
    auto broken = StartRoutine(Counter(failing, true));
    auto fine = StartRoutine(Counter(healthy, false));
    driver.RunFrames(5);
    // The sink writes into a local, so it is removed before ASSERT_EQ below can leave the function
    // early.
    Log::RemoveSink(sink);
    EXPECT_EQ(failing, 3);
    EXPECT_EQ(healthy, 5);
    EXPECT_FALSE(broken.IsRunning());
    EXPECT_TRUE(fine.IsRunning());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("counter broke"), std::string::npos);
}

// Reports through the reference when a coroutine's locals are destroyed; the flag must outlive the
// guard.
struct Guard {
    bool& destroyed;
    ~Guard() { destroyed = true; }
};

Routine HoldsGuard(bool& destroyed)
{
    // Lives in the suspended coroutine. The 100 second wait is far longer than the frames run
    // here, so destroyed can only turn true if the routine is ended early.
    const Guard guard{ destroyed };
    co_await WaitSeconds(100);
}

Routine AwaitsHolder(bool& destroyed)
{
    co_await HoldsGuard(destroyed);
}

TEST(RoutineTest, StopEndsTheRoutineAndWhatItAwaits)
{
    TestDriver driver;
    bool destroyed = false;
    auto handle = StartRoutine(AwaitsHolder(destroyed));
    driver.RunFrames(2);
    EXPECT_TRUE(handle.IsRunning());
    EXPECT_FALSE(destroyed);
    handle.Stop();
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_TRUE(destroyed);
    handle.Stop();
}

TEST(RoutineTest, ARoutineThatStopsItselfEndsAtItsNextWait)
{
    TestDriver driver;
    RoutineHandle self;
    std::vector<int> steps;
    // The body up to the first wait runs before StartRoutine returns, when self is not yet
    // assigned. That is why Stop comes after NextFrame: by then self refers to this routine.
    self = StartRoutine([&]() -> Routine {
        steps.push_back(1);
        co_await NextFrame();
        self.Stop();
        steps.push_back(2);
        co_await NextFrame();
        steps.push_back(3);
    });
    driver.RunFrames(3);
    EXPECT_EQ(steps, (std::vector<int>{ 1, 2 }));
    EXPECT_FALSE(self.IsRunning());
}

TEST(RoutineTest, RoutinesDueInTheSameFrameResumeInStartOrder)
{
    TestDriver driver;
    std::vector<int> order;
    for (int i = 0; i < 4; ++i) {
        // Later starters wait less, but all come due in the same frame.
        StartRoutine([&order, i]() -> Routine {
            // The waits run from 0.1 down to 0.097 seconds. Frame 5 comes at about 0.083 and frame
            // 6 at 0.1, so the four fall due together; ordering by due time would give 3, 2, 1, 0.
            co_await WaitSeconds(0.1 - i * 0.001);
            order.push_back(i);
        });
    }
    driver.RunFor(0.2);
    EXPECT_EQ(order, (std::vector<int>{ 0, 1, 2, 3 }));
}

struct OwnershipCase {
    const char* name;
    std::function<void(SceneObject&, TestDriver&)> act;
    bool keepsRunning;
};

class RoutineOwnershipTest : public ::testing::TestWithParam<OwnershipCase> { };

// One frame runs before the act and two after it: a surviving counter reaches 3, an ended one
// stays at 1.
TEST_P(RoutineOwnershipTest, RoutineLivesWithItsHost)
{
    TestDriver driver;
    auto& object = SceneObject::Create("host");
    int count = 0;
    auto handle = object.AddComponent<Host>().StartRoutine(Counter(count, false));
    driver.RunFrames(1);
    GetParam().act(object, driver);
    driver.RunFrames(2);
    EXPECT_EQ(handle.IsRunning(), GetParam().keepsRunning);
    EXPECT_EQ(count, GetParam().keepsRunning ? 3 : 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, RoutineOwnershipTest,
    ::testing::Values(
        OwnershipCase{ "DestroyedObject", [](SceneObject& o, TestDriver&) { o.Destroy(); }, false },
        OwnershipCase{ "DeactivatedObject", [](SceneObject& o, TestDriver&) { o.SetActive(false); }, false },
        OwnershipCase{ "DeactivatedParent",
            [](SceneObject& o, TestDriver&) {
                auto& parent = SceneObject::Create("parent");
                o.SetParent(&parent);
                parent.SetActive(false);
            },
            false },
        OwnershipCase{ "DisabledComponentKeepsIt",
            [](SceneObject& o, TestDriver&) { o.GetComponent<Host>()->SetEnabled(false); }, true },
        OwnershipCase{ "SceneLoadWithPersistentHost",
            [](SceneObject& o, TestDriver& d) {
                // Has to come before the load, which destroys the objects that belong to the old
                // scene.
                o.MarkPersistent();
                d.Scenes().Register("Next", 1, nullptr);
                d.Scenes().Load("Next");
            },
            true },
        OwnershipCase{ "SceneLoad",
            [](SceneObject&, TestDriver& d) {
                d.Scenes().Register("Next", 1, nullptr);
                d.Scenes().Load("Next");
            },
            false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RoutineTest, StartingOnAGoneOrInactiveHostDoesNothing)
{
    TestDriver driver;
    auto& object = SceneObject::Create("host");
    auto& host = object.AddComponent<Host>();
    Handle<Component> handle = &host;
    bool ran = false;
    const auto body = [&]() -> Routine {
        ran = true;
        co_return;
    };
    object.SetActive(false);
    EXPECT_FALSE(host.StartRoutine(body).IsRunning());
    object.Destroy();
    EXPECT_FALSE(handle.IsAlive());
    // body() only creates the routine; its code would first run when started, so ran stays false.
    EXPECT_FALSE(StartRoutine(handle, body()).IsRunning());
    EXPECT_FALSE(ran);
}

TEST(RoutineTest, ALambdaRoutineKeepsItsCapturesWhileItRuns)
{
    TestDriver driver;
    std::vector<std::string> seen;
    {
        std::string word = "kept";
        // A lambda coroutine reads its captures from the lambda object, and this one is a
        // temporary that is gone after the statement. StartRoutine therefore has to keep the
        // callable for as long as the routine runs, or word would dangle in the next frame.
        StartRoutine([&seen, word]() -> Routine {
            co_await NextFrame();
            seen.push_back(word);
        });
    }
    driver.RunFrames(2);
    EXPECT_EQ(seen, (std::vector<std::string>{ "kept" }));
}

} // namespace
} // namespace engine

#include "platform/engine/LogCapture.h"

namespace engine {
namespace {

Routine Thrower()
{
    co_await NextFrame();
    throw std::runtime_error("deep failure");
}

Routine UncaughtOuter(bool& after)
{
    co_await Thrower();
    after = true;
}

TEST(RoutineErrorsTest, AnUncaughtNestedExceptionEndsTheWholeRoutineAndIsLoggedOnce)
{
    TestDriver driver;
    const LogCapture log;
    bool after = false;
    auto& host = SceneObject::Create("Board").AddComponent<Host>();
    auto handle = host.StartRoutine(UncaughtOuter(after));
    driver.RunFrames(3);
    EXPECT_FALSE(after);
    EXPECT_FALSE(handle.IsRunning());
    // One entry, although the exception crosses two coroutines.
    EXPECT_EQ(log.Count(LogLevel::Exception), 1u);
    EXPECT_TRUE(log.Contains("routine on 'Board' ended by an exception: deep failure"));
}

TEST(RoutineErrorsTest, AThrowingWaitConditionEndsItsRoutine)
{
    TestDriver driver;
    const LogCapture log;
    auto handle = StartRoutine(
        []() -> Routine { co_await WaitUntil([]() -> bool { throw std::runtime_error("bad condition"); }); });
    driver.RunFrames(2);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_TRUE(log.Contains(LogLevel::Exception, "bad condition"));
}

TEST(RoutineOwnerTest, ARoutineThatDestroysItsOwnerRunsToItsNextWaitThenEnds)
{
    TestDriver driver;
    std::vector<int> steps;
    auto& host = SceneObject::Create("host").AddComponent<Host>();
    const Handle<Component> owner = &host;
    auto handle = host.StartRoutine([&host, &steps]() -> Routine {
        co_await NextFrame();
        // The routine destroys its own owner while running, so its coroutine has to survive until
        // the next wait. host is not touched after this.
        host.Object().Destroy();
        steps.push_back(1);
        co_await NextFrame();
        steps.push_back(2);
    });
    driver.RunFrames(3);
    EXPECT_EQ(steps, (std::vector<int>{ 1 }));
    EXPECT_FALSE(owner.IsAlive());
    EXPECT_FALSE(handle.IsRunning());
}

} // namespace
} // namespace engine

namespace engine {
namespace {

TEST(RoutineShutdownTest, EveryRoutineEndsWhileTheEngineStillExists)
{
    int unwound = 0;
    // Adds 1 with the engine present and 100 without, so a single late unwind would show: four in
    // time and one late give 104 instead of 5.
    struct CountsUnwind {
        int& count;
        ~CountsUnwind()
        {
            // The engine is still there while routines unwind at shutdown.
            count += Engine::HasInstance() ? 1 : 100;
        }
    };
    {
        TestDriver driver;
        for (int i = 0; i < 5; ++i) {
            StartRoutine([&unwound]() -> Routine {
                const CountsUnwind guard{ unwound };
                co_await WaitSeconds(100);
            });
        }
        driver.RunFrames(1);
    }
    EXPECT_EQ(unwound, 5);
}

} // namespace
} // namespace engine
