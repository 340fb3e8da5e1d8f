// The main thread's job queue.
#include "platform/engine/MainThreadQueue.h"

#include "platform/engine/Log.h"

namespace engine {

// Jobs gather in a locked list until Drain takes the whole batch and runs it with the lock
// released, so a job may itself call Post.
MainThreadQueue::MainThreadQueue()
    : mainThread(std::this_thread::get_id())
{
}

void MainThreadQueue::Post(Job job)
{
    const std::lock_guard lock(mutex);
    jobs.push_back(std::move(job));
    if (wake) {
        // Runs with the mutex held, so wake must not call back into this queue.
        wake();
    }
}

void MainThreadQueue::SetWake(std::function<void()> newWake)
{
    const std::lock_guard lock(mutex);
    wake = std::move(newWake);
}

std::size_t MainThreadQueue::Drain()
{
    std::vector<Job> batch;
    {
        const std::lock_guard lock(mutex);
        batch.swap(jobs);
    }
    for (auto& job : batch) {
        RunGuarded("main-thread job", job);
    }
    return batch.size();
}

std::size_t MainThreadQueue::Pending() const
{
    const std::lock_guard lock(mutex);
    return jobs.size();
}

} // namespace engine
