// The game's duties over loopback under the game's rules: how long after the
// second of two search requests both players hear their match id, with many
// searches at once; and how many rolls per second the server answers with many
// live matches, each side confirming its turn as soon as the roll reaches it.
// The fingerprints are the numbers of pairs and of rolls, fixed by the counts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "BenchClientPool.h"
#include "BenchServerProcess.h"
#include "BenchSocket.h"

namespace benchserver {
namespace {

constexpr int SEARCHES = 1000 / SCALE_DOWN;
constexpr int LIVE_MATCHES = 1000 / SCALE_DOWN;
constexpr int TURNS_PER_MATCH = 20;

double NowMs()
{
    return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

// Players who each listen to their own match id, and the ids they heard.
class Searchers {
public:
    Searchers(const BenchServerProcess& server, int count)
        : sent(static_cast<std::size_t>(count))
        , heard(static_cast<std::size_t>(count))
        , matchOf(static_cast<std::size_t>(count))
    {
        for (int i = 0; i < count; ++i) {
            users.push_back(server.SignInUser());
        }
        pool.Connect(
            count, server.Port(), [&](int index) { return users[static_cast<std::size_t>(index)].token; },
            [this](BenchSocket& socket, const std::string& text) { OnMessage(socket, text); });
        for (auto& socket : pool.sockets) {
            socket->Send(nlohmann::json{ { "id", 1 }, { "op", "listen" }, { "listen", 1 },
                { "path", "users/" + User(*socket).uid + "/profile/cm" } }
                             .dump());
        }
        pool.WaitFor([&] { return listening.load() == count; });
    }

    // Every player searches on one board, in a shuffled order, all at once or
    // spread evenly over spreadMs.
    void SearchAll(int spreadMs = 0)
    {
        std::vector<BenchSocket*> order;
        for (auto& socket : pool.sockets) {
            order.push_back(socket.get());
        }
        std::shuffle(order.begin(), order.end(), std::mt19937(7));
        const auto start = Clock::now();
        const auto step = std::chrono::microseconds(spreadMs) * 1000 / static_cast<int>(order.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            auto* socket = order[i];
            std::this_thread::sleep_until(start + step * static_cast<int>(i));
            sent[static_cast<std::size_t>(socket->index)] = NowMs();
            socket->Send(nlohmann::json{ { "id", 2 }, { "op", "set" },
                { "path", "requests/b-01/" + User(*socket).uid },
                { "value",
                    true } }.dump());
        }
        pool.WaitFor([&] { return matched.load() == static_cast<int>(pool.sockets.size()); });
    }

    const BenchServerProcess::User& User(const BenchSocket& socket) const
    {
        return users[static_cast<std::size_t>(socket.index)];
    }

    std::vector<BenchServerProcess::User> users;
    std::vector<double> sent;
    std::vector<double> heard;
    std::vector<std::string> matchOf;

private:
    void OnMessage(BenchSocket& socket, const std::string& text)
    {
        const auto message = nlohmann::json::parse(text, nullptr, false);
        if (message.value("id", 0) == 1) {
            pool.Bump(listening);
        } else if (message.value("event", "") == "data" && message["value"].is_string()) {
            const auto index = static_cast<std::size_t>(socket.index);
            heard[index] = NowMs();
            {
                const std::lock_guard lock(mutex);
                matchOf[index] = message["value"].get<std::string>();
            }
            pool.Bump(matched);
        }
    }

    std::mutex mutex;
    std::atomic<int> listening{ 0 };
    std::atomic<int> matched{ 0 };
    ClientPool pool; // last: it stops before what its callbacks use goes
};

// The searches all at once (the worst case), or spread over a second.
void BM_PairingLatencyWithManySearches(benchmark::State& state)
{
    BenchServerProcess server(server::ServerOptions::Rules::Game);
    std::vector<double> latencies;
    for (auto _ : state) {
        Searchers searchers(server, SEARCHES);
        searchers.SearchAll(static_cast<int>(state.range(0)));
        // Per match: from the later of its two requests to the later of its two ids heard.
        std::map<std::string, std::pair<double, double>> matches;
        for (std::size_t i = 0; i < searchers.matchOf.size(); ++i) {
            auto& [sent, heard] = matches[searchers.matchOf[i]];
            sent = std::max(sent, searchers.sent[i]);
            heard = std::max(heard, searchers.heard[i]);
        }
        for (const auto& [id, times] : matches) {
            latencies.push_back(times.second - times.first);
        }
    }
    state.counters["searches"] = SEARCHES;
    state.counters["pairs"] = static_cast<double>(latencies.size());
    state.counters["p50_ms"] = Percentile(latencies, 0.50);
    state.counters["p99_ms"] = Percentile(latencies, 0.99);
}
BENCHMARK(BM_PairingLatencyWithManySearches)
    ->ArgName("spreadMs")
    ->Arg(0)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Both players of each match on the random-matches instance: on each roll that
// names its side, a player confirms its turn, until each match had its turns.
class Players {
public:
    Players(const BenchServerProcess& server, Searchers& searchers)
        : searchers(searchers)
        , sides(searchers.users.size())
        , lastTurn(searchers.users.size())
    {
        for (std::size_t i = 0; i < searchers.users.size(); ++i) {
            const auto& match = searchers.matchOf[i];
            sides[i] = match.rfind(searchers.users[i].uid + "_", 0) == 0 ? "h" : "g";
            turns[match] = 0;
        }
        pool.Connect(
            static_cast<int>(searchers.users.size()), server.Port(),
            [&](int index) { return searchers.users[static_cast<std::size_t>(index)].token; },
            [this](BenchSocket& socket, const std::string& text) { OnMessage(socket, text); },
            "random-matches");
        for (auto& socket : pool.sockets) {
            socket->Send(nlohmann::json{ { "id", 1 }, { "op", "listen" }, { "listen", 1 },
                { "path", "matches/" + MatchOf(*socket) + "/roll" } }
                             .dump());
        }
        pool.WaitFor([&] { return listening.load() == static_cast<int>(pool.sockets.size()); });
    }

    // Starts every match at once; returns when all turns were answered.
    void Play()
    {
        playing = true;
        for (auto& socket : pool.sockets) {
            const auto index = static_cast<std::size_t>(socket->index);
            if (lastTurn[index] == sides[index]) {
                Confirm(*socket);
            }
        }
        pool.WaitFor([&] { return answered.load() == LIVE_MATCHES * TURNS_PER_MATCH; });
    }

    std::atomic<int> answered{ 0 };

private:
    const std::string& MatchOf(const BenchSocket& socket) const
    {
        return searchers.matchOf[static_cast<std::size_t>(socket.index)];
    }

    void Confirm(BenchSocket& socket)
    {
        socket.Send(nlohmann::json{ { "id", 2 }, { "op", "set" },
            { "path", "matches/" + MatchOf(socket) + "/roll/c" },
            { "value", sides[static_cast<std::size_t>(socket.index)] } }
                        .dump());
    }

    void OnMessage(BenchSocket& socket, const std::string& text)
    {
        const auto message = nlohmann::json::parse(text, nullptr, false);
        const bool reply = message.value("id", 0) == 1;
        const bool roll
            = message.value("event", "") == "data" && message.value("path", "").ends_with("/roll");
        if (!reply && !roll) {
            return; // write replies and the echo of the confirmation
        }
        const auto index = static_cast<std::size_t>(socket.index);
        const std::string turn = message["value"].value("t", "");
        lastTurn[index] = turn;
        if (reply) {
            pool.Bump(listening);
            return;
        }
        if (turn != sides[index]) {
            return;
        }
        // Each new roll reaches the side it names once: count it there.
        int done = 0;
        {
            const std::lock_guard lock(mutex);
            done = ++turns[MatchOf(socket)];
        }
        pool.Bump(answered);
        if (playing && done < TURNS_PER_MATCH) {
            Confirm(socket);
        }
    }

    Searchers& searchers;
    std::vector<std::string> sides;
    std::vector<std::string> lastTurn;
    std::map<std::string, int> turns;
    std::mutex mutex;
    std::atomic<bool> playing{ false };
    std::atomic<int> listening{ 0 };
    ClientPool pool;
};

void BM_RollAnswersWithManyLiveMatches(benchmark::State& state)
{
    BenchServerProcess server(server::ServerOptions::Rules::Game);
    Searchers searchers(server, 2 * LIVE_MATCHES);
    searchers.SearchAll();
    Players players(server, searchers);
    for (auto _ : state) {
        const auto start = Clock::now();
        players.Play();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.counters["rolls_per_second"] = players.answered.load() / seconds;
    }
    state.counters["matches"] = LIVE_MATCHES;
    state.counters["rolls"] = players.answered.load();
}
BENCHMARK(BM_RollAnswersWithManyLiveMatches)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace benchserver
