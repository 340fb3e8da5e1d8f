// The whole gameplay scene: one game from the opening roll to the result, the user and a scripted
// opponent (through the remote channel) playing on the simulated clock headless, in CPU time per
// game; and a frame of the gameplay screen mid-game drawn by the banded software renderer at
// 1080 x 1920. Fingerprints: the game's simulated seconds, turns and winner; a pixel checksum.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <thread>

#include "platform/engine/LogCapture.h"
#include "platform/engine/Time.h"
#include "platform/render/sdl/BandedSoftwareRenderer.h"
#include "tests/match/GameplayScene.h"

namespace {

using match::test::GameplayScene;

void BM_WholeScriptedGame(benchmark::State& state)
{
    engine::LogCapture quiet;
    double simulated = 0;
    int turns = 0;
    bool userWon = false;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<GameplayScene>();
        const double start = engine::Time::UnscaledTime();
        state.ResumeTiming();
        if (!scene->PlayToResult()) {
            state.SkipWithError("the game did not end");
            break;
        }
        state.PauseTiming();
        simulated = engine::Time::UnscaledTime() - start;
        turns = scene->opponent.turns;
        userWon = scene->result->userWon;
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["simulatedSeconds"] = simulated;
    state.counters["opponentTurns"] = turns;
    state.counters["userWon"] = userWon ? 1 : 0;
}
BENCHMARK(BM_WholeScriptedGame)->Unit(benchmark::kMillisecond);

void BM_GameplayScreenFrame(benchmark::State& state)
{
    engine::LogCapture quiet;
    GameplayScene::Setup setup;
    auto banded = std::make_unique<render::BandedSoftwareRenderer>(
        1080, 1920, render::BandedSoftwareRenderer::DefaultBands());
    const render::BandedSoftwareRenderer& renderer = *banded;
    setup.renderer = std::move(banded);
    GameplayScene scene(std::move(setup));
    if (!scene.PlayToSecondTurnsFirstMove()) {
        state.SkipWithError("the game did not reach its second turn");
        return;
    }
    scene.driver.RunFrames(2);
    std::uint64_t checksum = 0;
    for (int y = 0; y < 1920; y += 37) {
        for (int x = 0; x < 1080; x += 41) {
            checksum = checksum * 31 + renderer.PixelAt(x, y);
        }
    }
    for (auto _ : state) {
        scene.driver.RunFrames(1);
    }
    state.counters["bands"] = render::BandedSoftwareRenderer::DefaultBands();
    state.counters["pixelChecksum"] = static_cast<double>(checksum % 1000000007ULL);
}
BENCHMARK(BM_GameplayScreenFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
