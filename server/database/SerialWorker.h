// A thread that runs what is posted to it, one item at a time in the order
// posted; it can be asked whether it is idle, or waited on until it is.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace server {

template <class Item> class SerialWorker {
public:
    using Run = std::function<void(Item& item)>;

    explicit SerialWorker(Run run)
        : run(std::move(run))
        , thread([this] { Serve(); })
    {
    }
    ~SerialWorker() { Stop(); }
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    void Post(Item item)
    {
        {
            const std::lock_guard lock(mutex);
            items.push_back(std::move(item));
        }
        wake.notify_all();
    }

    void Post(std::vector<Item> more)
    {
        if (more.empty()) {
            return;
        }
        {
            const std::lock_guard lock(mutex);
            for (auto& item : more) {
                items.push_back(std::move(item));
            }
        }
        wake.notify_all();
    }

    // Nothing queued and nothing running.
    bool Idle()
    {
        const std::lock_guard lock(mutex);
        return IsIdle();
    }

    // Waits until idle, then returns check() run before the worker can take
    // anything new: whoever posts waits for check to return.
    template <class Check> bool WhenIdle(const Check& check)
    {
        std::unique_lock lock(mutex);
        wake.wait(lock, [this] { return IsIdle(); });
        return check();
    }

    // Runs what is queued, then ends the thread. Not from the worker itself.
    void Stop()
    {
        {
            const std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        if (thread.joinable()) {
            thread.join();
        }
    }

private:
    bool IsIdle() const { return items.empty() && !busy; }

    void Serve()
    {
        std::unique_lock lock(mutex);
        while (true) {
            wake.wait(lock, [this] { return stopping || !items.empty(); });
            if (items.empty()) {
                return;
            }
            auto round = std::exchange(items, {});
            busy = true;
            lock.unlock();
            for (auto& item : round) {
                run(item);
            }
            lock.lock();
            busy = false;
            // Wakes those waiting for idle too.
            wake.notify_all();
        }
    }

    const Run run;
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<Item> items;
    bool busy = false;
    bool stopping = false;
    // Last: it starts once the rest exists.
    std::thread thread;
};

} // namespace server
