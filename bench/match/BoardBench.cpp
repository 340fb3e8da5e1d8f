// Speed of play generation on fixed contact and race positions from seeded self-play, each with all
// 21 rolls. The label gives the total number of plays over the set: a change of it is a change of
// behaviour.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "match/Board.h"

namespace {

using match::Board;

struct PositionSets {
    std::vector<Board> contact;
    std::vector<Board> race;
};

bool ReadCounts(const std::string& digits, Board::Counts& counts)
{
    if (digits.size() != counts.size()) {
        return false;
    }
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const std::size_t value = std::string("0123456789abcdef").find(digits[i]);
        if (value == std::string::npos) {
            return false;
        }
        counts[i] = static_cast<int>(value);
    }
    return true;
}

// Lines "<kind> <26 hex digits of the side to move> <26 of the other side>"; "#" starts a comment.
PositionSets Load()
{
    PositionSets sets;
    std::ifstream file(std::string(BG_BENCH_DIR) + "/match/data/positions.txt");
    std::string kind;
    std::string mover;
    std::string other;
    while (file >> kind) {
        if (kind.starts_with("#")) {
            std::getline(file, kind);
            continue;
        }
        Board::Counts moverCounts{};
        Board::Counts otherCounts{};
        if (!(file >> mover >> other) || !ReadCounts(mover, moverCounts) || !ReadCounts(other, otherCounts)) {
            return {};
        }
        (kind == "contact" ? sets.contact : sets.race).emplace_back(moverCounts, otherCounts);
    }
    return sets;
}

const PositionSets& Positions()
{
    static const PositionSets sets = Load();
    return sets;
}

std::vector<std::array<int, 4>> AllRolls()
{
    std::vector<std::array<int, 4>> rolls;
    for (int high = 1; high <= 6; ++high) {
        for (int low = 1; low <= high; ++low) {
            rolls.push_back(high == low ? std::array<int, 4>{ high, high, high, high }
                                        : std::array<int, 4>{ high, low, -1, -1 });
        }
    }
    return rolls;
}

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
