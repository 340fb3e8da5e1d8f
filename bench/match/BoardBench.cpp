// Speed of play generation on fixed contact and race positions from seeded self-play, each with all
// 21 rolls. The label gives the total number of plays over the set: a change of it is a change of
// behaviour.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "match/BenchPositions.h"
#include "match/Board.h"

namespace {

using match::Board;

using bench::AllRolls;
using bench::Positions;

void Generate(benchmark::State& state, const std::vector<Board>& boards, bool removeDuplicates)
{
    if (boards.empty()) {
        state.SkipWithError("no positions in bench/match/data/positions.txt");
        return;
    }
    const std::vector<std::array<int, 4>> rolls = AllRolls();
    std::int64_t plays = 0;
    for (auto _ : state) {
        plays = 0;
        for (const Board& board : boards) {
            for (const std::array<int, 4>& dice : rolls) {
                const Board::Plays found = board.GetPossiblePlays(Board::PLAYER_USER, dice, removeDuplicates);
                plays += found.Count();
                benchmark::DoNotOptimize(found);
            }
        }
    }
    const auto generations = static_cast<double>(boards.size() * rolls.size());
    state.counters["generations/s"] = benchmark::Counter(
        generations * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(std::to_string(boards.size()) + " positions, plays " + std::to_string(plays));
}

void Contact(benchmark::State& state)
{
    Generate(state, Positions().contact, false);
}
void ContactWithoutDuplicates(benchmark::State& state)
{
    Generate(state, Positions().contact, true);
}
void Race(benchmark::State& state)
{
    Generate(state, Positions().race, false);
}
void RaceWithoutDuplicates(benchmark::State& state)
{
    Generate(state, Positions().race, true);
}

BENCHMARK(Contact)->Unit(benchmark::kMillisecond);
BENCHMARK(ContactWithoutDuplicates)->Unit(benchmark::kMillisecond);
BENCHMARK(Race)->Unit(benchmark::kMillisecond);
BENCHMARK(RaceWithoutDuplicates)->Unit(benchmark::kMillisecond);

} // namespace
