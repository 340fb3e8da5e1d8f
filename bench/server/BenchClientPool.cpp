// Connecting, counting and waiting.
#include "BenchClientPool.h"

#include <algorithm>
#include <stdexcept>

namespace benchserver {

// Runs the sockets on one io_context served by a few client threads, while the calling thread
// blocks until counters reach a target. Connect opens sockets in a sliding window and counts their
// sign-in replies; other messages go to the caller's callback on a client thread. Counters rise
// through Bump, which wakes WaitFor to test its condition again.
ClientPool::ClientPool()
    : work(boost::asio::make_work_guard(io))
{
    for (int i = 0; i < CLIENT_THREADS; ++i) {
        threads.emplace_back([this] { io.run(); });
    }
}

ClientPool::~ClientPool()
{
    for (auto& socket : sockets) {
        socket->Close();
    }
    // Without the guard, run() returns once the closed sockets' last handlers are done, so the
    // joins can end.
    work.reset();
    for (auto& thread : threads) {
        thread.join();
    }
    // The member sockets is declared before io and would outlive it; clearing it here frees the
    // streams while their context exists.
    sockets.clear();
}

void ClientPool::Connect(
    int count, std::uint16_t port, const std::string& token, const BenchSocket::OnMessage& onMessage)
{
    Connect(
        count, port, [&](int) { return token; }, onMessage);
}

void ClientPool::Connect(int count, std::uint16_t port, const std::function<std::string(int index)>& tokenOf,
    const BenchSocket::OnMessage& onMessage, const std::string& instance)
{
    const boost::asio::ip::tcp::endpoint endpoint(boost::asio::ip::make_address("127.0.0.1"), port);
    std::atomic<int> failed{ 0 };
    const int first = static_cast<int>(sockets.size());
    signedIn = 0;
    for (int i = 0; i < count; ++i) {
        // At i = 256 with none finished, 256 - 0 - 0 is not below 256, so the loop waits for a
        // sign-in or a failure.
        WaitFor([&] { return i - signedIn.load() - failed.load() < CONNECTS_IN_FLIGHT; });
        auto socket = std::make_shared<BenchSocket>(
            io, [this, onMessage](BenchSocket& self, const std::string& text) {
                if (text.find("\"auth\"") != std::string::npos) {
                    Bump(signedIn);
                    return;
                }
                onMessage(self, text);
            });
        socket->index = first + i;
        socket->instance = instance;
        sockets.push_back(socket);
        socket->Connect(endpoint, tokenOf(first + i), [this, &failed](bool ok) {
            if (!ok) {
                Bump(failed);
            }
        });
    }
    WaitFor([&] { return signedIn.load() + failed.load() == count; });
    if (failed.load() > 0) {
        throw std::runtime_error(std::to_string(failed.load()) + " connections failed");
    }
}

void ClientPool::Bump(std::atomic<int>& counter)
{
    ++counter;
    Notify();
}

void ClientPool::Notify()
{
    // The lock keeps a change from falling between a waiter's test and its sleep, where the
    // wake-up would be lost.
    const std::lock_guard lock(mutex);
    changed.notify_all();
}

// The condition runs with the mutex held, so it must not call Bump or Notify.
void ClientPool::WaitFor(const std::function<bool()>& done)
{
    std::unique_lock lock(mutex);
    if (!changed.wait_until(lock, Clock::now() + DEADLINE, done)) {
        throw std::runtime_error("the benchmark timed out");
    }
}

double Percentile(std::vector<double> samples, double fraction)
{
    std::sort(samples.begin(), samples.end());
    // The index rounds down: ten samples at 0.99 give 8.91, so index 8, the second largest.
    return samples.empty()
        ? 0
        : samples[static_cast<std::size_t>(fraction * static_cast<double>(samples.size() - 1))];
}

} // namespace benchserver
