#include "platform/engine/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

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
        posters.emplace_back([&, t] {
            for (int i = 0; i < JOBS; ++i) {
                queue.Post([&seen, t, i] { seen[t].push_back(i); });
            }
        });
    }
    for (auto& poster : posters) {
        poster.join();
    }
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
    EXPECT_EQ(queue.Drain(), 3u);
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    EXPECT_EQ(queue.Pending(), 1u);
    queue.Drain();
    EXPECT_EQ(ran, (std::vector<int>{1, 3, 4}));
    EXPECT_TRUE(queue.IsMainThread());
}

}  // namespace
}  // namespace engine
