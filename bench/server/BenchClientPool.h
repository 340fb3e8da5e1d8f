// Many benchmark sockets on a few client threads, and a way to wait for a count
// to be reached; shared by the network benchmarks with their common scale.
#pragma once

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BenchSocket.h"

namespace benchserver {

// Counts are smaller in sanitizer builds so the short CTest run stays quick.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int SCALE_DOWN = 20;
#else
inline constexpr int SCALE_DOWN = 1;
#endif
inline constexpr int CONNECTS_IN_FLIGHT = 256;
inline constexpr int CLIENT_THREADS = 4;
inline constexpr auto DEADLINE = std::chrono::seconds(120);

using Clock = std::chrono::steady_clock;

class ClientPool {
public:
    ClientPool();
    // Closes every socket and lets their operations end before the context goes.
    ~ClientPool();
    ClientPool(const ClientPool&) = delete;
    ClientPool& operator=(const ClientPool&) = delete;

    // Connects count sockets, a bounded number at a time; each is signed in when it returns.
    void Connect(
        int count, std::uint16_t port, const std::string& token, const BenchSocket::OnMessage& onMessage);
    // The same with the token of each socket by its index in the pool, to an instance.
    void Connect(int count, std::uint16_t port, const std::function<std::string(int index)>& tokenOf,
        const BenchSocket::OnMessage& onMessage, const std::string& instance = "default");

    void Bump(std::atomic<int>& counter);
    void Notify();
    // Throws when done does not hold within the deadline.
    void WaitFor(const std::function<bool()>& done);

    std::vector<std::shared_ptr<BenchSocket>> sockets;

private:
    boost::asio::io_context io;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work;
    std::vector<std::thread> threads;
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<int> signedIn{ 0 };
};

// The sample at fraction of the sorted samples (0.5: the median).
double Percentile(std::vector<double> samples, double fraction);

} // namespace benchserver
