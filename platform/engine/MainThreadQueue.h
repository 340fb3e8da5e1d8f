// Work posted from any thread to run on the main thread, drained in order at
// the start of each frame. Network and worker threads use it to hand results
// back to game code, which only ever runs on the main thread.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class MainThreadQueue {
public:
    using Job = std::function<void()>;

    // The thread that constructs the queue is the main thread until told otherwise.
    MainThreadQueue();

    // Safe from any thread; the job runs at the next Drain.
    void Post(Job job);
    // Called after every Post, from the posting thread: the engine wakes its idle loop with it.
    void SetWake(std::function<void()> newWake);

    // Runs every job posted before the call, in posting order, and returns how
    // many ran. Jobs posted while draining wait for the next Drain. A job that
    // throws is logged and the rest still run.
    std::size_t Drain();

    std::size_t Pending() const;

    bool IsMainThread() const { return std::this_thread::get_id() == mainThread; }
    void SetMainThread(std::thread::id id) { mainThread = id; }

private:
    mutable std::mutex mutex;
    std::vector<Job> jobs;
    std::function<void()> wake;
    std::thread::id mainThread;
};

} // namespace engine
