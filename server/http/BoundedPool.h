// Worker threads with a cap on the jobs they hold, for slow work that outside
// callers can ask for (password hashes): past the cap a job is refused at once
// instead of queueing behind the others.
#pragma once

#include <atomic>
#include <boost/asio/thread_pool.hpp>
#include <cstddef>
#include <functional>

namespace server {

class BoundedPool {
public:
    // maxJobs counts the running jobs and the waiting ones.
    BoundedPool(int threads, std::size_t maxJobs);
    ~BoundedPool();
    BoundedPool(const BoundedPool&) = delete;
    BoundedPool& operator=(const BoundedPool&) = delete;

    // Runs job on a pool thread; false (and job dropped) when the pool is full.
    bool TryPost(std::function<void()> job);
    // Jobs running or waiting now.
    std::size_t Held() const { return jobs.load(); }
    // Lets the running jobs end, drops the waiting ones and joins the threads.
    void Stop();

private:
    boost::asio::thread_pool pool;
    const std::size_t maxJobs;
    std::atomic<std::size_t> jobs{ 0 };
};

} // namespace server
