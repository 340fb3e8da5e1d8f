// The gameplay board in motion: a whole frame (input, tweens, layout of landing checkers, overlap
// checks, drawing) with the 30 checkers of the opening all flying, drawn by the banded software
// renderer at 1080 x 1920; and the pick-up of a checker up to its targets lighting, in microseconds.
// Fingerprints: a pixel checksum of a fixed frame of the flight, and the plays and targets of the
// pick-up.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "match/DragHandler.h"
#include "platform/engine/LogCapture.h"
#include "platform/render/sdl/BandedSoftwareRenderer.h"
#include "tests/match/BoardScene.h"

namespace {

using match::Board;

// The board scene of the tests, with every checker flying to the point six further on (the
// picture only; colours mix).
void LaunchAll(match::test::BoardScene& scene)
{
    std::vector<CheckerInfo*> all;
    for (const auto& point : scene.view->homeContainers) {
        all.insert(all.end(), point->checkers.begin(), point->checkers.end());
    }
    for (CheckerInfo* checker : all) {
        scene.view->GetHomeByNumber((checker->homeNumber + 5) % 24 + 1)->SeizeChecker(*checker, true);
    }
}

bool AnyFlying(const match::test::BoardScene& scene)
{
    for (const auto& point : scene.view->homeContainers) {
        for (const CheckerInfo* checker : point->checkers) {
            if (checker->IsFlying()) {
                return true;
            }
        }
    }
    return false;
}

void BM_BoardSceneFrame(benchmark::State& state)
{
    engine::LogCapture quiet;
    auto banded = std::make_unique<render::BandedSoftwareRenderer>(
        1080, 1920, render::BandedSoftwareRenderer::DefaultBands());
    const render::BandedSoftwareRenderer& renderer = *banded;
    match::test::BoardScene scene(Board::Opening(), std::move(banded));
    // The fingerprint frame: a fixed number of frames into the first flight.
    LaunchAll(scene);
    scene.driver.RunFrames(12);
    std::uint64_t checksum = 0;
    for (int y = 0; y < 1920; y += 37) {
        for (int x = 0; x < 1080; x += 41) {
            checksum = checksum * 31 + renderer.PixelAt(x, y);
        }
    }
    std::int64_t frames = 0;
    for (auto _ : state) {
        if (!AnyFlying(scene)) {
            LaunchAll(scene);
        }
        scene.driver.RunFrames(1);
        ++frames;
    }
    state.counters["checkers"] = 30;
    state.counters["bands"] = render::BandedSoftwareRenderer::DefaultBands();
    state.counters["pixelChecksum"] = static_cast<double>(checksum % 1000000007ULL);
    state.SetItemsProcessed(frames);
}
BENCHMARK(BM_BoardSceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DragPickUp(benchmark::State& state)
{
    engine::LogCapture quiet;
    match::test::BoardScene scene(Board::Opening(), std::make_unique<render::HeadlessRenderer>());
    scene.dice->diceNumbers = { 6, 5, DiceRoller::UNDEFINED, DiceRoller::UNDEFINED };
    scene.dice->isDiceRolled = true;
    scene.moves->GeneratePlays();
    DragHandler& handler = *scene.view->GetHomeByNumber(13)->GetLastChecker()->GetComponent<DragHandler>();
    std::size_t targets = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool picked = scene.moves->dragStarted(handler, false);
        const auto end = std::chrono::steady_clock::now();
        targets = picked ? scene.moves->draggingItem->targets.size() : 0;
        scene.moves->CancelPickUp();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["plays"] = scene.moves->finalMoves->plays.Count();
    state.counters["targets"] = static_cast<double>(targets);
}
BENCHMARK(BM_DragPickUp)->Unit(benchmark::kMicrosecond)->UseManualTime();

} // namespace
