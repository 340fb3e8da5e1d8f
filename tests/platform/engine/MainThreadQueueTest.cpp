// The main-thread queue: order of jobs from several threads, failures, and
// the drain at the start of each frame.
#include "platform/engine/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TestDriver.h"

namespace engine {
namespace {

TEST(MainThreadQueueTest, JobsFromSeveralThreadsRunInPostingOrderPerThread)
{
    MainThreadQueue queue;
    constexpr int THREADS = 4;
    constexpr int JOBS = 500;
    std::vector<std::vector<int>> seen(THREADS);
    std::vector<std::thread> posters;
    for (int t = 0; t < THREADS; ++t) {
        // t is captured by value because the loop changes it while the threads are already
        // running.
        posters.emplace_back([&, t] {
            for (int i = 0; i < JOBS; ++i) {
                // The jobs write to seen without a lock. That holds because they all run inside
                // Drain, on this one thread, and the posting threads never touch it.
                queue.Post([&seen, t, i] { seen[t].push_back(i); });
            }
        });
    }
    for (auto& poster : posters) {
        poster.join();
    }
    // The threads are joined first, so the count is exact: 4 x 500 = 2000.
    EXPECT_EQ(queue.Drain(), static_cast<std::size_t>(THREADS * JOBS));
    for (const auto& order : seen) {
        ASSERT_EQ(order.size(), static_cast<std::size_t>(JOBS));
        for (int i = 0; i < JOBS; ++i) {
            EXPECT_EQ(order[i], i);
        }
    }
}

TEST(MainThreadQueueTest, AThrowingJobDoesNotStopTheOthersAndLaterPostsWait)
{
    MainThreadQueue queue;
    std::vector<int> ran;
    queue.Post([&] { ran.push_back(1); });
    queue.Post([] { throw std::runtime_error("boom"); });
    queue.Post([&] {
        ran.push_back(3);
        queue.Post([&] { ran.push_back(4); });
    });
    // The job that throws counts as run, which makes three. The one posted during the drain is
    // left for the next, so a job that posts itself again cannot keep a drain from ending.
    EXPECT_EQ(queue.Drain(), 3u);
    EXPECT_EQ(ran, (std::vector<int>{ 1, 3 }));
    EXPECT_EQ(queue.Pending(), 1u);
    queue.Drain();
    EXPECT_EQ(ran, (std::vector<int>{ 1, 3, 4 }));
    EXPECT_TRUE(queue.IsMainThread());
}

// Counts what the main thread has received by the time components update.
struct Reader : Component {
    const std::vector<int>* received = nullptr;
    std::size_t seenAtUpdate = 0;
    void Update() override { seenAtUpdate = received->size(); }
};

TEST(MainThreadQueueFrameTest, JobsPostedFromWorkersRunAtTheStartOfTheNextFrameOnTheMainThread)
{
    TestDriver driver;
    auto& queue = driver.GetEngine().GetMainQueue();
    std::vector<int> received;
    // Atomic because it would be written from another thread in the very case it is there to
    // catch.
    std::atomic<bool> anyOffMain{ false };
    auto& reader = SceneObject::Create("reader").AddComponent<Reader>();
    reader.received = &received;
    driver.RunFrames(1);

    constexpr int THREADS = 3;
    constexpr int JOBS = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < THREADS; ++t) {
        workers.emplace_back([&, t] {
            EXPECT_FALSE(Log::IsMainThread());
            EXPECT_FALSE(queue.IsMainThread());
            for (int i = 0; i < JOBS; ++i) {
                queue.Post([&, t, i] {
                    anyOffMain = anyOffMain || !Log::IsMainThread();
                    // Packs worker and job number into one value: job 5 of worker 2 is 2 * 200 + 5
                    // = 405, and the check at the end gets them back as 405 / 200 = 2 and 405 %
                    // 200 = 5.
                    received.push_back(t * JOBS + i);
                });
            }
        });
    }
    // Frames keep running while the workers post.
    for (int frame = 0; frame < 5; ++frame) {
        driver.RunFrames(1);
    }
    for (auto& worker : workers) {
        worker.join();
    }
    EXPECT_TRUE(Log::IsMainThread());
    // How many jobs have run by now depends on timing, so there is no fixed number to expect. What
    // holds is that the queue is drained before updates, so the last update saw all that had been
    // received.
    EXPECT_EQ(reader.seenAtUpdate, received.size());
    // With the workers joined, one more frame takes whatever is left, for 3 x 200 = 600 in all.
    driver.RunFrames(1);
    EXPECT_EQ(received.size(), static_cast<std::size_t>(THREADS * JOBS));
    EXPECT_EQ(reader.seenAtUpdate, received.size());
    EXPECT_FALSE(anyOffMain);
    // Each worker's jobs arrive in the order it posted them.
    std::vector<int> last(THREADS, -1);
    for (const int value : received) {
        EXPECT_GT(value % JOBS, last[value / JOBS]);
        last[value / JOBS] = value % JOBS;
    }
}

} // namespace
} // namespace engine
