// A whole bot-against-bot match in the real gameplay scene on the headless engine: the scene built
// for a bot match, the bot player on the opponent's side, a second bot on the user's, every wait on
// the simulated clock, to the result. The figure is the CPU time of one match (the target is
// under 100 ms); the label gives the frames, the simulated minutes and the bot's moves.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "platform/engine/Time.h"
#include "tests/bots/BotMatch.h"

namespace {

using bots::test::BotMatch;

constexpr double MATCH_LIMIT_SECONDS = 4 * 3600.0;

void WholeSceneMatch(benchmark::State& state)
{
    const int framesPerSecond = static_cast<int>(state.range(0));
    std::uint64_t frames = 0;
    double simulated = 0.0;
    int botMoves = 0;
    int faults = 0;
    int unfinished = 0;
    std::uint64_t seed = 0;
    for (auto _ : state) {
        BotMatch game({ .userSeed = ++seed, .framesPerSecond = framesPerSecond });
        const std::uint64_t firstFrame = engine::Time::FrameCount();
        const double start = engine::Time::RealtimeSinceStartup();
        unfinished += game.user.PlayToResult(MATCH_LIMIT_SECONDS) ? 0 : 1;
        frames += engine::Time::FrameCount() - firstFrame;
        simulated += engine::Time::RealtimeSinceStartup() - start;
        botMoves += game.audit.movesSent;
        faults += static_cast<int>(game.audit.faults.size());
    }
    const double matches = static_cast<double>(state.iterations());
    if (unfinished > 0 || faults > 0) {
        state.SkipWithError("a match did not finish or the bot made an illegal move");
        return;
    }
    char label[128];
    std::snprintf(label, sizeof label, "%d fps: %.0f frames, %.1f simulated min, %.0f bot moves per match",
        framesPerSecond, static_cast<double>(frames) / matches, simulated / matches / 60.0, botMoves / matches);
    state.SetLabel(label);
}

// Frames per simulated second: the game's own rate, and a coarse step for headless batch runs.
BENCHMARK(WholeSceneMatch)->Arg(60)->Arg(10)->Arg(5)->Unit(benchmark::kMillisecond);

} // namespace
