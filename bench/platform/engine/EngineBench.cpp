// Cost of one frame: 1,000 objects with a per-frame component each and 1,000
// routines waiting. The counters give the work done per frame as the figure to
// watch: a change in it is a change of behaviour.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TestDriver.h"
#include "platform/engine/Wait.h"

namespace {

constexpr int OBJECTS = 1000;
constexpr int ROUTINES = 1000;

struct Ticker : engine::Component {
    std::uint64_t* updates = nullptr;
    void Update() override { ++*updates; }
};

engine::Routine Waiter(std::uint64_t& resumes, int index)
{
    // Half wait on time, half on a condition, so both kinds of wait are checked every frame.
    for (;;) {
        if (index % 2 == 0) {
            co_await engine::WaitSeconds(1e9);
        } else {
            co_await engine::WaitUntil([&resumes] { return resumes == UINT64_MAX; });
        }
        ++resumes;
    }
}

void BM_EngineStep(benchmark::State& state)
{
    engine::TestDriver driver;
    std::uint64_t updates = 0;
    std::uint64_t resumes = 0;
    for (int i = 0; i < OBJECTS; ++i) {
        auto& object = engine::SceneObject::Create("object" + std::to_string(i));
        auto& ticker = object.AddComponent<Ticker>();
        ticker.updates = &updates;
        if (i < ROUTINES) {
            ticker.StartRoutine(Waiter(resumes, i));
        }
    }
    driver.RunFrames(1);
    const std::uint64_t before = updates;
    for (auto _ : state) {
        driver.RunFrames(1);
    }
    state.counters["updates_per_frame"]
        = static_cast<double>(updates - before) / static_cast<double>(state.iterations());
    state.counters["resumes"] = static_cast<double>(resumes);
    state.counters["routines"] = static_cast<double>(driver.GetEngine().GetRoutines().RunningCount());
}
BENCHMARK(BM_EngineStep)->Unit(benchmark::kMicrosecond);

} // namespace
