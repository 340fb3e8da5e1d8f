// Network benchmarks of the backend over loopback: fan-out of one write to many
// listening WebSocket clients, acknowledged writes per second of many writers
// (under open rules and under the game's), and the server's memory per idle
// connection. Counts are smaller in sanitizer builds so the short CTest run
// stays quick. BG_BENCH_FAN_OUT_CLIENTS sets the number of fan-out listeners
// (each needs a descriptor in both processes).
#include <benchmark/benchmark.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchClientPool.h"
#include "BenchServerProcess.h"
#include "BenchSocket.h"

namespace benchserver {
namespace {

constexpr int DEFAULT_FAN_OUT_CLIENTS = 10000 / SCALE_DOWN;
constexpr int WRITERS = 100 / (SCALE_DOWN > 1 ? 5 : 1);
constexpr int WRITES_PER_WRITER = 2000 / SCALE_DOWN;
constexpr int WRITE_WINDOW = 32;
constexpr int IDLE_CLIENTS = 2000 / SCALE_DOWN;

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

// Each writer signs in as its own player and sets its own coin balance, under
// the open rules (the service alone) or the game's (the rules' cost).
void BM_AcknowledgedWritesOfManyWriters(benchmark::State& state)
{
    const auto rules
        = state.range(0) == 1 ? server::ServerOptions::Rules::Game : server::ServerOptions::Rules::AllowAll;
    BenchServerProcess server(rules);
    std::vector<BenchServerProcess::User> users;
    for (int i = 0; i < WRITERS; ++i) {
        users.push_back(server.SignInUser());
    }
    std::atomic<int> acknowledged{ 0 };
    std::atomic<int> refused{ 0 };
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
            { "path", "users/" + users[static_cast<std::size_t>(socket.index)].uid + "/profile/bC" },
            { "value", number } }
                        .dump());
    };
    ClientPool pool;
    pool.Connect(
        WRITERS, server.Port(), [&](int index) { return users[static_cast<std::size_t>(index)].token; },
        [&](BenchSocket& socket, const std::string& text) {
            if (text.find("\"ok\":true") == std::string::npos) {
                ++refused;
            }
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
    if (refused.load() > 0) {
        state.SkipWithError("the rules refused writes the player may make");
    }
    state.counters["writers"] = WRITERS;
    state.counters["writes"] = WRITERS * WRITES_PER_WRITER;
}
BENCHMARK(BM_AcknowledgedWritesOfManyWriters)
    ->ArgName("gameRules")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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
