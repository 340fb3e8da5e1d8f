// The game's duties over loopback under the game's rules: how long after the
// second of two search requests both players hear their match id, with many
// searches at once; and how many rolls per second the server answers with many
// live matches, each side confirming its turn as soon as the roll reaches it.
// The fingerprints are the numbers of pairs and of rolls, fixed by the counts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "BenchClientPool.h"
#include "BenchLiveMatches.h"
#include "BenchServerProcess.h"
#include "BenchSocket.h"

namespace benchserver {
namespace {

constexpr int SEARCHES = 1000 / SCALE_DOWN;
constexpr int LIVE_MATCHES = 1000 / SCALE_DOWN;
constexpr int TURNS_PER_MATCH = 20;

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

void BM_RollAnswersWithManyLiveMatches(benchmark::State& state)
{
    BenchServerProcess server(server::ServerOptions::Rules::Game);
    Searchers searchers(server, 2 * LIVE_MATCHES);
    searchers.SearchAll();
    // On each roll that names its side, a player confirms its turn at once.
    LivePlayers players(server, searchers, PlayOptions{ .turnsPerMatch = TURNS_PER_MATCH });
    for (auto _ : state) {
        const auto start = Clock::now();
        players.Start();
        players.WaitForAllTurns();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.counters["rolls_per_second"] = players.answered.load() / seconds;
    }
    state.counters["matches"] = LIVE_MATCHES;
    state.counters["rolls"] = players.answered.load();
}
BENCHMARK(BM_RollAnswersWithManyLiveMatches)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace benchserver
