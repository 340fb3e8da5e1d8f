// Network benchmarks of the backend over loopback: fan-out of one write to many
// listening WebSocket clients, acknowledged writes per second of many writers,
// and the server's memory per idle connection. Counts are smaller in sanitizer
// builds so the short CTest run stays quick. BG_BENCH_FAN_OUT_CLIENTS sets the
// number of fan-out listeners (each needs a descriptor in both processes).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>
#include <vector>

#include "BenchServerProcess.h"
#include "BenchSocket.h"

namespace benchserver {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int SCALE_DOWN = 20;
#else
constexpr int SCALE_DOWN = 1;
#endif

constexpr int DEFAULT_FAN_OUT_CLIENTS = 10000 / SCALE_DOWN;
constexpr int WRITERS = 100 / (SCALE_DOWN > 1 ? 5 : 1);
constexpr int WRITES_PER_WRITER = 2000 / SCALE_DOWN;
constexpr int WRITE_WINDOW = 32;
constexpr int IDLE_CLIENTS = 2000 / SCALE_DOWN;
constexpr int CONNECTS_IN_FLIGHT = 256;
constexpr int CLIENT_THREADS = 4;
constexpr auto DEADLINE = std::chrono::seconds(120);

using Clock = std::chrono::steady_clock;

int FanOutClients()
{
    const char* text = std::getenv("BG_BENCH_FAN_OUT_CLIENTS");
    if (!text || *text == '\0') {
        return DEFAULT_FAN_OUT_CLIENTS;
    }
    int count = 0;
    const auto [end, error] = std::from_chars(text, text + std::strlen(text), count);
    if (error != std::errc() || *end != '\0' || count < 1) {
        throw std::invalid_argument(
            std::string("BG_BENCH_FAN_OUT_CLIENTS must be a positive count: ") + text);
    }
    return count;
}

// Client sockets on a few threads, and a way to wait for a count to be reached.
class ClientPool {
public:
    ClientPool()
        : work(boost::asio::make_work_guard(io))
    {
        for (int i = 0; i < CLIENT_THREADS; ++i) {
            threads.emplace_back([this] { io.run(); });
        }
    }
    // Closes every socket and lets their operations end before the context goes.
    ~ClientPool()
    {
        for (auto& socket : sockets) {
            socket->Close();
        }
        work.reset();
        for (auto& thread : threads) {
            thread.join();
        }
        sockets.clear();
    }

    // Connects count sockets, a bounded number at a time; each is signed in when it returns.
    void Connect(
        int count, std::uint16_t port, const std::string& token, const BenchSocket::OnMessage& onMessage)
    {
        const boost::asio::ip::tcp::endpoint endpoint(boost::asio::ip::make_address("127.0.0.1"), port);
        std::atomic<int> failed{ 0 };
        const int first = static_cast<int>(sockets.size());
        signedIn = 0;
        for (int i = 0; i < count; ++i) {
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
            sockets.push_back(socket);
            socket->Connect(endpoint, token, [this, &failed](bool ok) {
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

    void Bump(std::atomic<int>& counter)
    {
        ++counter;
        Notify();
    }

    void Notify()
    {
        const std::lock_guard lock(mutex);
        changed.notify_all();
    }

    void WaitFor(const std::function<bool()>& done)
    {
        std::unique_lock lock(mutex);
        if (!changed.wait_until(lock, Clock::now() + DEADLINE, done)) {
            throw std::runtime_error("the benchmark timed out");
        }
    }

    std::vector<std::shared_ptr<BenchSocket>> sockets;

private:
    boost::asio::io_context io;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work;
    std::vector<std::thread> threads;
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<int> signedIn{ 0 };
};

double Percentile(std::vector<double> samples, double fraction)
{
    std::sort(samples.begin(), samples.end());
    return samples.empty()
        ? 0
        : samples[static_cast<std::size_t>(fraction * static_cast<double>(samples.size() - 1))];
}

void BM_FanOutOneWriteToManyListeners(benchmark::State& state)
{
    const int clients = FanOutClients();
    BenchServerProcess server;
    const auto token = server.SignIn();
    std::atomic<int> listening{ 0 };
    std::atomic<int> delivered{ 0 };
    std::atomic<std::int64_t> round{ 0 };
    std::atomic<Clock::rep> sentAt{ 0 };
    std::vector<double> latencies(clients);
    std::vector<double> all;
    // Declared after what its callbacks use, so it stops first.
    ClientPool pool;

    pool.Connect(clients, server.Port(), token, [&](BenchSocket& socket, const std::string& text) {
        const auto message = nlohmann::json::parse(text, nullptr, false);
        if (message.contains("id")) {
            pool.Bump(listening); // the listen's reply, with the initial value
        } else if (message.value("event", "") == "data" && message["value"] == round.load()) {
            latencies[static_cast<std::size_t>(socket.index)]
                = std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count()
                - std::chrono::duration<double, std::milli>(Clock::duration(sentAt.load())).count();
            // Only the last delivery wakes the waiter, so the clients do not queue on its lock.
            if (++delivered == clients) {
                pool.Notify();
            }
        }
    });
    for (auto& socket : pool.sockets) {
        socket->Send(R"({"id":1,"op":"listen","listen":1,"path":"fan/value"})");
    }
    pool.WaitFor([&] { return listening.load() == clients; });

    std::atomic<int> acknowledged{ 0 };
    ClientPool writerPool;
    writerPool.Connect(
        1, server.Port(), token, [&](BenchSocket&, const std::string&) { writerPool.Bump(acknowledged); });
    auto& writer = *writerPool.sockets.front();

    for (auto _ : state) {
        const auto value = round.load() + 1;
        delivered = 0;
        round = value;
        sentAt = Clock::now().time_since_epoch().count();
        writer.Send(nlohmann::json{
            { "id", value + 1 }, { "op", "set" }, { "path", "fan/value" }, { "value", value } }
                        .dump());
        pool.WaitFor([&] { return delivered.load() == clients; });
        all.insert(all.end(), latencies.begin(), latencies.end());
    }
    state.counters["clients"] = clients;
    state.counters["deliveries"] = static_cast<double>(all.size());
    state.counters["p50_ms"] = Percentile(all, 0.50);
    state.counters["p99_ms"] = Percentile(all, 0.99);
}
BENCHMARK(BM_FanOutOneWriteToManyListeners)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AcknowledgedWritesOfManyWriters(benchmark::State& state)
{
    BenchServerProcess server;
    const auto token = server.SignIn();
    std::atomic<int> acknowledged{ 0 };
    std::vector<int> sent(WRITERS, 0);
    std::mutex sendMutex;
    const auto sendNext = [&](BenchSocket& socket) {
        int number = 0;
        {
            const std::lock_guard lock(sendMutex);
            if (sent[static_cast<std::size_t>(socket.index)] >= WRITES_PER_WRITER) {
                return;
            }
            number = ++sent[static_cast<std::size_t>(socket.index)];
        }
        socket.Send(nlohmann::json{ { "id", number }, { "op", "set" },
            { "path", "writers/w" + std::to_string(socket.index) }, { "value", number } }
                        .dump());
    };
    ClientPool pool;
    pool.Connect(WRITERS, server.Port(), token, [&](BenchSocket& socket, const std::string&) {
        pool.Bump(acknowledged);
        sendNext(socket);
    });
    for (auto _ : state) {
        const auto start = Clock::now();
        for (auto& socket : pool.sockets) {
            for (int i = 0; i < WRITE_WINDOW; ++i) {
                sendNext(*socket);
            }
        }
        pool.WaitFor([&] { return acknowledged.load() == WRITERS * WRITES_PER_WRITER; });
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.counters["writes_per_second"] = WRITERS * WRITES_PER_WRITER / seconds;
    }
    state.counters["writers"] = WRITERS;
    state.counters["writes"] = WRITERS * WRITES_PER_WRITER;
}
BENCHMARK(BM_AcknowledgedWritesOfManyWriters)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemoryPerIdleConnection(benchmark::State& state)
{
    BenchServerProcess server;
    const auto token = server.SignIn();
    // A few connections first, so the server's one-off allocations are not counted.
    ClientPool warmUp;
    warmUp.Connect(16, server.Port(), token, [](BenchSocket&, const std::string&) {});
    for (auto _ : state) {
        const auto before = server.ResidentBytes();
        ClientPool pool;
        pool.Connect(IDLE_CLIENTS, server.Port(), token, [](BenchSocket&, const std::string&) {});
        const auto after = server.ResidentBytes();
        state.counters["bytes_per_connection"] = static_cast<double>(after - before) / IDLE_CLIENTS;
    }
    state.counters["connections"] = IDLE_CLIENTS;
}
BENCHMARK(BM_MemoryPerIdleConnection)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace benchserver
