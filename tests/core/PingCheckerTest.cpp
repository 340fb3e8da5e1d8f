// The connectivity checker's state machine on the simulated clock, with probes
// that answer as each case says.
#include "core/PingChecker.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "core/EventSubscription.h"
#include "core/Events.h"
#include "core/RoutineStartHandler.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TestDriver.h"
#include "platform/engine/Time.h"

namespace {

// Replaces the checker's network probe with a scripted one and follows the state it derives from
// the answers. Each probe takes the next entry of the answers queue, or the steady value once the
// queue is empty, and replies before it returns. The checker's availability events are collected
// in changes, so a test can compare the events with the stored state and problem count. Probes are
// started by the checker's own loop, so tests advance the clock until enough of them have run.
class PingCheckerTest : public ::testing::Test {
protected:
    PingCheckerTest()
        : subscription(Events::localEventHandlers,
            EventHandler(this, this, [this](EventSender, int id, const std::any& data) {
                if (id == Events::NETWORK_AVAILABILITY_CHANGED) {
                    changes.push_back(std::any_cast<bool>(data));
                }
            }))
    {
        auto& game = engine::SceneObject::Create("Game");
        checker = &game.AddComponent<PingChecker>();
        checker->SetProbe(
            [this](const std::string& url, std::chrono::milliseconds timeout,
                const PingChecker::ProbeDone& done) {
                EXPECT_EQ(url, "http://probe.test/gen_204");
                EXPECT_EQ(timeout, PingChecker::PROBE_TIMEOUT);
                ++probes;
                const bool ok = answers.empty() ? steady : answers.front();
                if (!answers.empty()) {
                    answers.pop_front();
                }
                if (ok) {
                    // Kept so that the length of an outage can be compared with the moment the
                    // successful probe answered.
                    lastSuccessAt = engine::Time::RealtimeSinceStartup();
                }
                done({ ok, ok ? "" : "refused" });
            },
            "http://probe.test/gen_204");
    }

    // Runs until that many more probes have been answered and taken in.
    void RunProbes(int count)
    {
        // The target counts from the probes already made, so the helper can be called again while
        // the loop keeps running.
        const int target = probes + count;
        // The limit is simulated time: 60 s plus 3 s for each probe, for example 69 s for three.
        // Running out of it fails the test instead of hanging it.
        ASSERT_TRUE(driver.RunUntil([&] { return probes >= target; }, 60.0 + 3.0 * count));
        // The probe counter rises before the checker has handled the answer, so two more frames
        // let the state and the events catch up.
        driver.RunFrames(2);
    }

    // Frames of 0.05 s set the precision of the time checks: an answer handled one frame late
    // shifts a measured time by that much, hence the tolerance of 0.051 further down.
    engine::TestDriver driver{ engine::TestDriverOptions().FrameDelta(0.05) };
    EventSubscription subscription;
    PingChecker* checker = nullptr;
    std::deque<bool> answers;
    bool steady = true;
    int probes = 0;
    double lastSuccessAt = 0.0;
    std::vector<bool> changes;
};

TEST_F(PingCheckerTest, TheFirstProbeWaitsTenSeconds)
{
    driver.RunFor(9.9);
    EXPECT_EQ(probes, 0);
    RunProbes(1);
    EXPECT_EQ(changes, std::vector<bool>{ true }) << "the first success raises up even without an outage";
    EXPECT_TRUE(PingChecker::isNetAvailable());
}

TEST_F(PingCheckerTest, ProbeSequencesAndTheEventsTheyRaise)
{
    // The expected values are the events raised, the final availability state and the number of
    // failures counted since the last change or success.
    struct Case {
        std::vector<bool> answers;
        std::vector<bool> expected;
        std::int32_t state;
        std::int32_t problems;
    };
    // Three failures in a row declare an outage and set the count back to 0. In the last row the
    // first success raises true and the second raises nothing, three failures raise false, and the
    // fourth failure leaves the count at 1. Two failures followed by a success raise only true,
    // and the count returns to 0.
    for (const auto& [script, expected, state, problems] : std::vector<Case>{
             { { false, false, true }, { true }, PingChecker::UP, 0 },
             { { false, false }, {}, PingChecker::UNDETERMINED, 2 },
             { { false, false, false }, { false }, PingChecker::DOWN, 0 },
             { { false, false, false, false, false, true }, { false, true }, PingChecker::UP, 0 },
             { { true, true, false, false, false, false }, { true, false }, PingChecker::DOWN, 1 },
         }) {
        // The same checker and its running loop serve all the rows, so state, count and collected
        // events are set back by hand.
        checker->isNetworkAvailable = PingChecker::UNDETERMINED;
        checker->pingProblemCount = 0;
        changes.clear();
        answers.assign(script.begin(), script.end());
        RunProbes(static_cast<int>(script.size()));
        EXPECT_EQ(changes, expected);
        EXPECT_EQ(checker->isNetworkAvailable, state);
        EXPECT_EQ(checker->pingProblemCount, problems);
    }
}

TEST_F(PingCheckerTest, AnOutageIsMeasuredWithoutTheTimeSpentInTheBackground)
{
    steady = false;
    RunProbes(3);
    ASSERT_TRUE(PingChecker::isNoNetwork());
    // Taken while the outage lasts, because the checker sets this field back to 0 once the network
    // returns.
    const double downAt = checker->offlineTime;
    driver.RunFor(10.0);
    driver.Background(20.0);
    driver.RunFor(30.0);
    steady = true;
    RunProbes(1);
    EXPECT_EQ(changes, (std::vector<bool>{ false, true }));
    // The answer is taken in the frame after the probe.
    EXPECT_NEAR(checker->offlineTimeAmount, lastSuccessAt - downAt - 20.0, 0.051);
    // The app spends 10 s and then 30 s in the foreground during the outage, so about 40 s must
    // remain after the 20 s in the background are taken off.
    EXPECT_GT(checker->offlineTimeAmount, 39.0);
    EXPECT_EQ(checker->offlineTime, 0.0);
}

TEST_F(PingCheckerTest, AResumeWithoutANotedPauseTakesNothingOff)
{
    steady = false;
    RunProbes(3);
    // A known starting amount: 5.0 less the 4 s spent away leaves the 1.0 that is the lower limit
    // below, with 1e-9 allowed for rounding.
    checker->offlineTimeAmount = 5.0;
    driver.Background(4.0);
    // As when the outage was declared while in the background: no pause was noted.
    checker->pauseTime = 0.0;
    driver.Background(0.0);
    EXPECT_GE(checker->offlineTimeAmount, 1.0 - 1e-9);
}

TEST_F(PingCheckerTest, DisablingStopsTheLoopAndEnablingStartsOneAfresh)
{
    RunProbes(1);
    checker->SetEnabled(false);
    const int before = probes;
    driver.RunFor(20.0);
    EXPECT_LE(probes, before + 1) << "at most the probe in flight";
    // Counted again here, since a probe already under way may have finished after the checker was
    // disabled.
    const int stopped = probes;
    checker->SetEnabled(true);
    driver.RunFor(9.5);
    EXPECT_EQ(probes, stopped) << "a new loop waits its ten seconds";
    // Together with the 9.5 s before, this makes 14.5 s since enabling, well past the ten-second
    // wait.
    driver.RunFor(5.0);
    EXPECT_GT(probes, stopped);
    EXPECT_EQ(checker->isNetworkAvailable, PingChecker::UP) << "the state is kept";
}

} // namespace
