// Counting the held jobs around asio's thread pool.
#include "server/http/BoundedPool.h"

#include <boost/asio/post.hpp>

#include "platform/engine/Log.h"

namespace server {

// Reserves a place in an atomic counter before posting each job, and gives it back when the job
// ends.
BoundedPool::BoundedPool(int threads, std::size_t maxJobs)
    : pool(static_cast<std::size_t>(threads))
    , maxJobs(maxJobs)
{
}

BoundedPool::~BoundedPool()
{
    Stop();
}

bool BoundedPool::TryPost(std::function<void()> job)
{
    auto held = jobs.load();
    // On failure the exchange reloads held, so the cap is tested again and concurrent callers
    // cannot pass it together.
    do {
        if (held >= maxJobs) {
            return false;
        }
    } while (!jobs.compare_exchange_weak(held, held + 1));
    boost::asio::post(pool, [this, job = std::move(job)] {
        engine::RunGuarded("worker job", job);
        --jobs;
    });
    return true;
}

void BoundedPool::Stop()
{
    pool.stop();
    pool.join();
}

} // namespace server
