// Deferred and conditional calls, throwing routines and waits on database
// tasks, all on the simulated clock through the shared launcher.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "core/ExtensionMethods.h"
#include "core/RoutineStartHandler.h"
#include "platform/backend/Task.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TestDriver.h"

namespace {

// A backend task as far as a waiter sees it: three flags set from elsewhere.
struct FakeTask {
    // Atomic flags may be set from another thread while a waiter polls them. They also make the
    // struct impossible to copy, which is why the waiting tests share it through a shared_ptr.
    std::atomic<bool> completed{ false };
    std::atomic<bool> faulted{ false };
    std::atomic<bool> cancelled{ false };
    bool IsCompleted() const { return completed; }
    bool IsFaulted() const { return faulted; }
    bool IsCancelled() const { return cancelled; }
};

class DeferredCallsTest : public ::testing::Test {
protected:
    // Deferred calls are launched through this component, so it has to be in the scene before a
    // test body makes its first call. The driver, being a member, already exists by then.
    void SetUp() override { engine::SceneObject::Create("Game").AddComponent<RoutineStartHandler>(); }

    // Taking the pointer by value keeps the task alive in the coroutine's own frame, even if the
    // caller lets go of it during the wait.
    engine::Routine Waiter(std::shared_ptr<FakeTask> task, double timeout)
    {
        co_await ExtensionMethods::WaitFor(std::move(task), timeout, true);
        waitEndedAt = driver.GetEngine().GetTime().RealtimeSinceStartup();
    }

    // A quarter second is exact in binary, so times add up without error and can be compared with
    // EXPECT_EQ.
    engine::TestDriver driver{ engine::TestDriverOptions().FrameDelta(0.25) };
    // The clock starts at 0, so a negative value can mean that the wait has not ended yet.
    double waitEndedAt = -1.0;
};

TEST_F(DeferredCallsTest, DoAfterZeroActsInTheNextFrameAndDoAfterWaitsRealSeconds)
{
    int immediate = 0;
    int delayed = 0;
    ExtensionMethods::DoAfter(0, [&] { ++immediate; });
    ExtensionMethods::DoAfter(0.5, [&] { ++delayed; });
    // An empty action is accepted, and the frames that follow must get past it without a call.
    ExtensionMethods::DoAfter(0.25, nullptr);
    EXPECT_EQ(immediate, 0);
    driver.RunFrames(1);
    EXPECT_EQ(immediate, 1);
    EXPECT_EQ(delayed, 0);
    // Two frames of 0.25 s make up the 0.5 s delay, so the second frame is the first one that may
    // act.
    driver.RunFrames(1);
    EXPECT_EQ(delayed, 1);
    // The extra frames would reveal an action that repeats.
    driver.RunFrames(4);
    EXPECT_EQ(immediate + delayed, 2);
}

TEST_F(DeferredCallsTest, DoWhenActsOnceInTheFirstLaterFrameItsPredicateHolds)
{
    bool ready = true;
    int calls = 0;
    // The predicate holds already, yet nothing happens inside the call itself; the action waits
    // for a later frame.
    ExtensionMethods::DoWhen([&] { return ready; }, [&] { ++calls; });
    EXPECT_EQ(calls, 0);
    driver.RunFrames(3);
    EXPECT_EQ(calls, 1);

    ready = false;
    ExtensionMethods::DoWhen([&] { return ready; }, [&] { ++calls; });
    driver.RunFrames(3);
    EXPECT_EQ(calls, 1);
    // The first, already finished call watches the same flag. A total of 2 and not 3 shows that it
    // does not fire again.
    ready = true;
    driver.RunFrames(1);
    EXPECT_EQ(calls, 2);
}

// The counter is held by reference, so the caller's variable has to outlive the routine. The throw
// comes after the suspension and thus happens inside a frame, not in the launching call.
engine::Routine FailAfterAFrame(int& steps)
{
    ++steps;
    co_await engine::NextFrame();
    ++steps;
    throw std::runtime_error("step failed");
}

TEST_F(DeferredCallsTest, RunThrowingRoutineHandsTheExceptionToItsHandler)
{
    int steps = 0;
    std::string caught;
    const auto handle = Events::LaunchRoutine(
        ExtensionMethods::RunThrowingRoutine(FailAfterAFrame(steps), [&](const std::exception_ptr& error) {
            // An exception_ptr cannot be inspected directly; rethrowing it is what brings back the
            // type and the message.
            try {
                std::rethrow_exception(error);
            } catch (const std::runtime_error& failure) {
                caught = failure.what();
            }
        }));
    EXPECT_TRUE(caught.empty());
    driver.RunFrames(1);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(caught, "step failed");
    // The failed routine counts as ended in the ordinary way, with the exception consumed by the
    // handler.
    EXPECT_FALSE(handle.IsRunning());
}

TEST_F(DeferredCallsTest, WaitForEndsAtOnceOnAnEndedTask)
{
    struct Case {
        bool completed, faulted, cancelled;
    };
    // Any one of the three flags ends the wait, even a fault or a cancellation without the
    // completed flag.
    for (const auto& [completed, faulted, cancelled] : std::vector<Case>{ { true, false, false },
             { true, true, false }, { false, true, false }, { false, false, true } }) {
        auto task = std::make_shared<FakeTask>();
        task->completed = completed;
        task->faulted = faulted;
        task->cancelled = cancelled;
        // Without this reset the 0.0 left by the previous case would satisfy the check below.
        waitEndedAt = -1.0;
        Events::LaunchRoutine(Waiter(task, 10));
        // No frame has run, so the routine must have gone through the wait and finished within the
        // launching call.
        EXPECT_EQ(waitEndedAt, 0.0);
    }
}

TEST_F(DeferredCallsTest, WaitForTimesOutOnTheMonotonicClockAndLeavesTheTaskRunning)
{
    auto task = std::make_shared<FakeTask>();
    Events::LaunchRoutine(Waiter(task, 2));
    // A changed device date must not end or stretch the wait.
    driver.Clock().SetUtc(driver.Clock().UtcNow() + std::chrono::hours(5));
    driver.RunFor(2.0);
    // At exactly 2.0 s the wait still holds; it ends one frame later, at 2.25 s.
    EXPECT_EQ(waitEndedAt, -1.0);
    driver.RunFrames(1);
    EXPECT_EQ(waitEndedAt, 2.25);
    // Timing out abandons the wait and not the task, so a completion that arrives later still
    // counts as a success.
    EXPECT_FALSE(task->completed || task->faulted || task->cancelled);
    task->completed = true;
    EXPECT_TRUE(ExtensionMethods::IsSuccess(task));
}

TEST_F(DeferredCallsTest, WaitForWithoutALimitEndsOnlyWithTheTask)
{
    auto task = std::make_shared<FakeTask>();
    // A limit of 0 means no limit, not an immediate timeout: the wait is still open after 480
    // frames.
    Events::LaunchRoutine(Waiter(task, 0));
    driver.RunFor(120.0);
    EXPECT_EQ(waitEndedAt, -1.0);
    task->completed = true;
    driver.RunFrames(1);
    EXPECT_EQ(waitEndedAt, 120.25);
}

engine::Routine AwaitTask(backend::Task<int> task, bool& ended)
{
    co_await ExtensionMethods::WaitFor(task, 10);
    ended = true;
}

TEST_F(DeferredCallsTest, WaitForEndsInTheFrameADatabaseTaskCompletes)
{
    backend::TaskCompletion<int> completion(driver.GetEngine().GetMainQueue());
    const auto task = completion.GetTask();
    bool ended = false;
    Events::LaunchRoutine(AwaitTask(task, ended));
    driver.RunFrames(3);
    EXPECT_FALSE(ended);
    completion.SetResult(5);
    // Setting the result does not complete the task on the spot. The completion passes through the
    // engine's main queue and shows in the next frame, the same one in which the waiter goes on.
    EXPECT_FALSE(ExtensionMethods::IsSuccess(task));
    driver.RunFrames(1);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(ExtensionMethods::IsSuccess(task));
}

TEST_F(DeferredCallsTest, RemoveAllChildrenEmptiesTheNodeAtTheEndOfTheFrame)
{
    auto& list = engine::SceneObject::Create("List");
    engine::SceneObject::Create("Row 1", &list);
    engine::SceneObject::Create("Row 2", &list);
    // The node itself is returned, so calls can be chained.
    EXPECT_EQ(&ExtensionMethods::RemoveAllChildren(list), &list);
    driver.RunFrames(1);
    EXPECT_EQ(list.ChildCount(), 0U);
    // Also from inside a frame, where the children go at its end.
    engine::SceneObject::Create("Row 3", &list);
    // A delay of 0 is used to run the removal in the middle of a frame, not between two frames.
    ExtensionMethods::DoAfter(0, [&list] { ExtensionMethods::RemoveAllChildren(list); });
    driver.RunFrames(1);
    EXPECT_EQ(list.ChildCount(), 0U);
}

TEST(IsSuccessTest, OnlyACompletedTaskWithoutFaultOrCancellation)
{
    struct Case {
        bool completed, faulted, cancelled, success;
    };
    // The completed flag is not enough by itself, since a faulted or cancelled task may carry it
    // too. This test needs no engine, because the flags are merely read.
    for (const auto& [completed, faulted, cancelled, success] :
        std::vector<Case>{ { true, false, false, true }, { true, true, false, false },
            { true, false, true, false }, { false, false, false, false } }) {
        FakeTask task;
        task.completed = completed;
        task.faulted = faulted;
        task.cancelled = cancelled;
        EXPECT_EQ(ExtensionMethods::IsSuccess(task), success);
    }
}

} // namespace
