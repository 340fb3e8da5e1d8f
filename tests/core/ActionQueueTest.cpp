// The job queue on the simulated clock: one start per frame, jobs held until
// finished or timed out, throwing bodies, early finishes and empty entries.
#include "core/ActionQueue.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/SceneObject.h"
#include "platform/engine/TestDriver.h"

namespace {

// Each test drives time by hand through the driver and reads the order of starts from the list.
// The driver is declared first because members are built in order and the queue's scene object
// needs a running engine. The queue is only a reference; its scene object holds the component.
class ActionQueueTest : public ::testing::Test {
protected:
    // Quarter-second frames keep the time arithmetic exact.
    engine::TestDriver driver{ engine::TestDriverOptions().FrameDelta(0.25) };
    ActionQueue& queue = engine::SceneObject::Create("Queue").AddComponent<ActionQueue>();
    std::vector<std::string> started;

    // A job that records its start and leaves finishing to the test.
    ActionQueue::Job Held(const std::string& name, double maxDuration = 1.0)
    {
        // The name is captured by copy because the body runs in a later frame, after this call has
        // returned.
        return queue.EnqueueLateAction(
            [this, name](const ActionQueue::Job&) { started.push_back(name); }, maxDuration);
    }
};

TEST_F(ActionQueueTest, JobsQueuedInOneFrameStartInDifferentFrames)
{
    const auto first = Held("a");
    Held("b");
    driver.RunFrames(1);
    EXPECT_EQ(started, (std::vector<std::string>{ "a" }));
    // Time is now 0.75, still inside the limit of the first job, so "b" has to wait although
    // frames pass.
    driver.RunFrames(2);
    EXPECT_EQ(started.size(), 1U);
    first->MarkAsFinished();
    driver.RunFrames(1);
    EXPECT_EQ(started, (std::vector<std::string>{ "a", "b" }));
}

TEST_F(ActionQueueTest, BodyThatFinishesItsJobLetsTheNextStartAtTheNextStep)
{
    const auto first = queue.EnqueueLateAction(
        [this](const ActionQueue::Job& job) {
            started.push_back("a");
            job->MarkAsFinished();
        },
        1.0);
    Held("b");
    driver.RunFrames(1);
    EXPECT_EQ(started, (std::vector<std::string>{ "a" }));
    // A job that finishes inside its own body keeps a start time of zero; the time is set only for
    // a job still open when its body returns.
    EXPECT_EQ(first->startTime, 0.0);
    driver.RunFrames(1);
    EXPECT_EQ(started, (std::vector<std::string>{ "a", "b" }));
}

TEST_F(ActionQueueTest, UnfinishedJobEndsOnceMoreThanItsLimitHasPassedSinceItsBodyReturned)
{
    const auto job = Held("a", 1.0);
    Held("b");
    driver.RunFrames(1); // t = 0.25: the body returns
    EXPECT_EQ(job->startTime, 0.25);
    // The limit is passed only when the elapsed time is greater: 1.25 - 0.25 equals 1.0 and does
    // not end the job.
    driver.RunFrames(4); // t = 1.25: exactly the limit, not more
    EXPECT_FALSE(job->ended);
    driver.RunFrames(1); // t = 1.5
    EXPECT_TRUE(job->ended);
    EXPECT_EQ(started.size(), 1U); // the time-out frame starts nothing
    driver.RunFrames(1);
    EXPECT_EQ(started, (std::vector<std::string>{ "a", "b" }));
}

TEST_F(ActionQueueTest, ThrowingBodyStillCountsAsStartedAndIsHeldUntilItsLimit)
{
    const auto job = queue.EnqueueLateAction(
        [](const ActionQueue::Job&) { throw std::runtime_error("animation failed"); }, 1.0);
    Held("b");
    driver.RunFrames(1);
    EXPECT_EQ(job->startTime, 0.25);
    // Time is 1.0, only 0.75 after the failed start. The exception does not free the queue, so "b"
    // is still waiting.
    driver.RunFrames(3);
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(queue.HasActiveJob());
    // The frames fall at 1.25, 1.5 and 1.75: the limit is reached but not passed, the job times
    // out, then "b" starts.
    driver.RunFrames(3);
    EXPECT_TRUE(job->ended);
    EXPECT_EQ(started, (std::vector<std::string>{ "b" }));
}

TEST_F(ActionQueueTest, JobFinishedBeforeItStartsIsTakenOut)
{
    const auto first = Held("a");
    const auto second = Held("b");
    Held("c");
    // Finished while still waiting behind "a", so its body must never run.
    second->MarkAsFinished();
    driver.RunFrames(1);
    first->MarkAsFinished();
    driver.RunFrames(2);
    EXPECT_EQ(started, (std::vector<std::string>{ "a", "c" }));
}

TEST_F(ActionQueueTest, EmptyEntryAtTheHeadIsDroppedAndCostsOneFrame)
{
    // A null action is accepted at queueing and thrown out when its turn comes. That uses up the
    // frame, so "b" starts in the second one.
    queue.EnqueueLateAction(nullptr, 1.0);
    Held("b");
    driver.RunFrames(1);
    EXPECT_TRUE(started.empty());
    driver.RunFrames(1);
    EXPECT_EQ(started, (std::vector<std::string>{ "b" }));
}

TEST_F(ActionQueueTest, HasActiveJobFromQueueingUntilTheLastJobHasFinished)
{
    EXPECT_FALSE(queue.HasActiveJob());
    const auto first = Held("a");
    const auto second = Held("b");
    EXPECT_TRUE(queue.HasActiveJob());
    driver.RunFrames(1);
    first->MarkAsFinished();
    // Still active because "b" is waiting, although no job is running.
    EXPECT_TRUE(queue.HasActiveJob());
    driver.RunFrames(1);
    second->MarkAsFinished();
    // The answer changes at once on finishing, with no frame in between.
    EXPECT_FALSE(queue.HasActiveJob());
}

TEST_F(ActionQueueTest, FinishingTwiceOrAfterTheQueueIsGoneOnlySetsEnded)
{
    const auto first = Held("a");
    const auto second = Held("b");
    driver.RunFrames(1);
    first->MarkAsFinished();
    // The second call must not touch the job that is now at the head; "b" still starts once in the
    // next frame.
    first->MarkAsFinished();
    driver.RunFrames(1);
    EXPECT_EQ(started, (std::vector<std::string>{ "a", "b" }));
    const auto third = Held("c");
    queue.Object().Destroy();
    driver.RunFrames(1);
    EXPECT_FALSE(ActionQueue::instance);
    // Handles stay usable after the queue's object is destroyed. One of these jobs never started
    // and the other was running, and both are simply marked as ended.
    third->MarkAsFinished();
    second->MarkAsFinished();
    EXPECT_TRUE(third->ended);
    EXPECT_TRUE(second->ended);
}

TEST_F(ActionQueueTest, OnlyTheCurrentInstanceStepsItsQueue)
{
    // The component added last takes over the shared instance. The older queue still accepts jobs
    // but its update no longer starts them.
    auto& newer = engine::SceneObject::Create("Newer").AddComponent<ActionQueue>();
    EXPECT_EQ(ActionQueue::instance.Get(), &newer);
    Held("old queue");
    newer.EnqueueLateAction([this](const ActionQueue::Job&) { started.push_back("newer queue"); }, 1.0);
    driver.RunFrames(2);
    EXPECT_EQ(started, (std::vector<std::string>{ "newer queue" }));
}

} // namespace
