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

#include "core/ActionQueue.h"
#include "core/Constants.h"
#include "match/BoardSceneBuilder.h"
#include "match/BoardView.h"
#include "match/CheckerInfo.h"
#include "match/DiceRoller.h"
#include "match/DragHandler.h"
#include "match/MatchHooks.h"
#include "match/MoveController.h"
#include "platform/engine/LogCapture.h"
#include "platform/engine/TestDriver.h"
#include "platform/render/sdl/BandedSoftwareRenderer.h"
#include "platform/ui/UiSystem.h"

namespace {

using match::Board;

class BenchMatch : public MatchStatus {
public:
    bool isHost() const override { return true; }
    bool isBot() const override { return true; }
    bool isMyTurn() const override { return true; }
    bool turnDecided() const override { return true; }
    bool gameFinished() const override { return false; }
    std::string userDice() const override { return "d-01"; }
    std::string opponentDice() const override { return "d-02"; }
    std::array<int, 2> rollNumbers() const override { return { 6, 5 }; }
    std::string ToString() const override { return "BenchMatch"; }
};

Board Opening()
{
    Board::Counts side{};
    side[24] = 2;
    side[13] = 5;
    side[8] = 3;
    side[6] = 5;
    return Board(side, side);
}

// The board of the gameplay scene with the opening position, as the scene controller sets it up.
struct Scene {
    explicit Scene(render::Renderer& renderer)
        : ui(ui::UiSystem::Install(renderer))
    {
        MatchHooks::currentMatch = [this] { return &match; };
        driver.Scenes().Register(
            std::string(Constants::GAMEPLAY_SCENE), Constants::GAMEPLAY_SCENE_INDEX, [](engine::Scene&) {});
        driver.Scenes().Load(std::string(Constants::GAMEPLAY_SCENE));
        BoardSceneBuilder::CreateCamera();
        engine::SceneObject::Create("ActionQueue").AddComponent<ActionQueue>();
        view = &BoardSceneBuilder::Build();
        view->match = &match;
        view->CreateTrays();
        view->CreatePoints();
        view->PlaceCheckers(Opening());
        dice = std::make_unique<DiceRoller>(*view);
        view->diceRoller = dice.get();
        moves = std::make_unique<MoveController>(*view);
        view->moveController = moves.get();
        dice->Start();
        driver.RunFrames(1);
    }
    ~Scene()
    {
        moves.reset();
        dice.reset();
        MatchHooks::Reset();
    }

    // Every checker takes off for the point six further on (the picture only; colours mix).
    void LaunchAll()
    {
        std::vector<CheckerInfo*> all;
        for (const auto& point : view->homeContainers) {
            all.insert(all.end(), point->checkers.begin(), point->checkers.end());
        }
        for (CheckerInfo* checker : all) {
            view->GetHomeByNumber((checker->homeNumber + 5) % 24 + 1)->SeizeChecker(*checker, true);
        }
    }
    bool AnyFlying() const
    {
        for (const auto& point : view->homeContainers) {
            for (const CheckerInfo* checker : point->checkers) {
                if (checker->IsFlying()) {
                    return true;
                }
            }
        }
        return false;
    }

    engine::LogCapture quiet;
    engine::TestDriver driver;
    ui::UiSystem& ui;
    BenchMatch match;
    BoardView* view = nullptr;
    std::unique_ptr<DiceRoller> dice;
    std::unique_ptr<MoveController> moves;
};

int Bands()
{
    return static_cast<int>(std::max(1u, std::min(8u, std::thread::hardware_concurrency())));
}

void BM_BoardSceneFrame(benchmark::State& state)
{
    render::BandedSoftwareRenderer renderer(1080, 1920, Bands());
    Scene scene(renderer);
    // The fingerprint frame: a fixed number of frames into the first flight.
    scene.LaunchAll();
    scene.driver.RunFrames(12);
    std::uint64_t checksum = 0;
    for (int y = 0; y < 1920; y += 37) {
        for (int x = 0; x < 1080; x += 41) {
            checksum = checksum * 31 + renderer.PixelAt(x, y);
        }
    }
    std::int64_t frames = 0;
    for (auto _ : state) {
        if (!scene.AnyFlying()) {
            scene.LaunchAll();
        }
        scene.driver.RunFrames(1);
        ++frames;
    }
    state.counters["checkers"] = 30;
    state.counters["bands"] = Bands();
    state.counters["pixelChecksum"] = static_cast<double>(checksum % 1000000007ULL);
    state.SetItemsProcessed(frames);
}
BENCHMARK(BM_BoardSceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DragPickUp(benchmark::State& state)
{
    render::BandedSoftwareRenderer renderer(1080, 1920, 1);
    Scene scene(renderer);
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
