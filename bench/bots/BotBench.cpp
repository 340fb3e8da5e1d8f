// The bot's speed and strength: decisions per second at each level on the rules benchmark's
// positions, a fingerprint of 1,000 seeded self-play games (the sum of a hash of every play chosen:
// any change to a choice changes it), and each level's wins against the others over 1,000 games.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bots/MegaDecisions.h"
#include "bots/MegaLevel.h"
#include "bots/SelfPlay.h"
#include "match/BenchPositions.h"
#include "match/Board.h"

namespace {

using bots::MegaDecisions;
using bots::SelfPlay;
using match::Board;

// SelfPlayFingerprint and WinRate both play this many games, so a new value changes the self-play
// fingerprint and the win counts even if the bot plays the same.
constexpr int GAMES = 1000;
// Decisions seeds its generator with this value, while game g of the self-play benchmarks uses
// SEED + g.
constexpr std::uint64_t SEED = 20240521;
constexpr std::array<int, 3> LEVELS = { bots::MegaPlayer::MegaLevel::NOOB_LEVEL,
    bots::MegaPlayer::MegaLevel::MEDIUM_LEVEL, bots::MegaPlayer::MegaLevel::AGGRESSIVE_LEVEL };

// Levels count from 1, so level 3 reads NAMES[2], "Aggressive"; the argument must be 1, 2 or 3, as
// nothing checks it.
const char* LevelName(int level)
{
    static constexpr std::array<const char*, 3> NAMES = { "Noob", "Medium", "Aggressive" };
    return NAMES[static_cast<std::size_t>(level - 1)];
}

std::string Hex(std::uint64_t value)
{
    char text[19];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// Every benchmark position, with the side to move as the bot.
std::vector<Board> BotPositions()
{
    std::vector<Board> boards;
    // Contact positions come before race ones; the fixed order keeps the sequence of decisions the
    // same from run to run.
    for (const auto* set : { &bench::Positions().contact, &bench::Positions().race }) {
        for (const Board& board : *set) {
            // The stored boards have the side to move as PLAYER_USER, so the two sides swap places
            // here to put the mover on the opponent's side, where the bot sits.
            boards.emplace_back(board.checkers[Board::PLAYER_OPPONENT], board.checkers[Board::PLAYER_USER]);
        }
    }
    return boards;
}

void Decisions(benchmark::State& state)
{
    const int level = static_cast<int>(state.range(0));
    const std::vector<Board> boards = BotPositions();
    if (boards.empty()) {
        state.SkipWithError("no positions in bench/match/data/positions.txt");
        return;
    }
    const std::vector<std::array<int, 4>> rolls = bench::AllRolls();
    std::uint64_t fingerprint = 0;
    for (auto _ : state) {
        // Generator, decisions and sum all start afresh in each iteration, so the label describes
        // a single pass however many iterations the library runs.
        engine::Random random(SEED);
        MegaDecisions decisions(level, random);
        fingerprint = 0;
        for (const Board& board : boards) {
            for (const std::array<int, 4>& dice : rolls) {
                const std::optional<Board::Play> play = decisions.ChoosePlay(board, dice);
                // A roll without a play adds nothing to the fingerprint but still counts as a
                // decision in the rate.
                if (play) {
                    fingerprint += SelfPlay::PlayHash(*play);
                }
            }
        }
    }
    // With 100 positions, for example, one iteration makes 100 * 21 = 2,100 decisions.
    const auto perIteration = static_cast<double>(boards.size() * rolls.size());
    state.counters["decisions/s"] = benchmark::Counter(
        perIteration * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(std::string(LevelName(level)) + ", " + std::to_string(boards.size() * rolls.size())
        + " decisions, fingerprint " + Hex(fingerprint));
}

// GAMES games from SEED, each pairing of levels in turn (both orders and each level with itself).
void SelfPlayFingerprint(benchmark::State& state)
{
    std::uint64_t fingerprint = 0;
    std::int64_t plays = 0;
    std::int64_t turns = 0;
    for (auto _ : state) {
        fingerprint = 0;
        plays = 0;
        turns = 0;
        for (int game = 0; game < GAMES; ++game) {
            // The first level changes with every game and the second after every three: game 5
            // pairs index 2 with index 1, Aggressive against Medium. The nine pairings repeat 111
            // times in 1,000 games, and the last game is one more of Noob against itself.
            const int first = LEVELS[static_cast<std::size_t>(game % 3)];
            const int second = LEVELS[static_cast<std::size_t>(game / 3 % 3)];
            const SelfPlay::Result result
                = SelfPlay::PlayGame({ first, second }, SEED + static_cast<std::uint64_t>(game));
            fingerprint += result.playsHash;
            plays += result.playsChosen;
            turns += result.turns;
        }
    }
    state.counters["games/s"] = benchmark::Counter(
        static_cast<double>(GAMES) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(std::to_string(GAMES) + " games, " + std::to_string(turns) + " turns, "
        + std::to_string(plays) + " plays, fingerprint " + Hex(fingerprint));
}

// GAMES games of one level against another, sides alternating; the first level's share of wins.
void WinRate(benchmark::State& state)
{
    const int level = static_cast<int>(state.range(0));
    const int opponent = static_cast<int>(state.range(1));
    int wins = 0;
    for (auto _ : state) {
        wins = 0;
        for (int game = 0; game < GAMES; ++game) {
            // Taking the first seat in even games only keeps an advantage of that seat from
            // counting for one level.
            const bool levelFirst = game % 2 == 0;
            const SelfPlay::Result result = SelfPlay::PlayGame(
                levelFirst ? std::array{ level, opponent } : std::array{ opponent, level },
                SEED + static_cast<std::uint64_t>(game));
            // The winner is a seat, not a level: in odd games the measured level sits in seat 1,
            // so a winner of 1 is its win.
            wins += result.winner == (levelFirst ? 0 : 1) ? 1 : 0;
        }
    }
    const double share = 100.0 * wins / GAMES;
    state.counters["wins%"] = share;
    char label[96];
    std::snprintf(label, sizeof label, "%s wins %d of %d (%.1f%%) against %s", LevelName(level), wins, GAMES,
        share, LevelName(opponent));
    state.SetLabel(label);
}

BENCHMARK(Decisions)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
// One iteration is already 1,000 games from fixed seeds; a second would only replay them.
BENCHMARK(SelfPlayFingerprint)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(WinRate)->Args({ 2, 1 })->Args({ 3, 1 })->Args({ 3, 2 })->Iterations(1)->Unit(
    benchmark::kMillisecond);

} // namespace
