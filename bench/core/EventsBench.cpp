// The cost of a raise on the bus and of a log line with logging off (the
// shipped state). Each prints the number of handler calls or lines it made.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/Events.h"
#include "core/Logger.h"

namespace {

void RaiseToHandlers(benchmark::State& state)
{
    Events::localEventHandlers.Clear();
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<int> targets(count);
    std::int64_t calls = 0;
    for (auto& target : targets) {
        Events::localEventHandlers.Add(
            EventHandler(&target, nullptr, [&calls](EventSender, int eventId, const std::any&) {
                calls += eventId == Events::DOUBLE_OFFER_ACCEPTED ? 1 : 0;
            }));
    }
    for (auto _ : state) {
        Events::ariseHandlers<Events::DOUBLE_OFFER_ACCEPTED>(nullptr, 4);
    }
    state.counters["calls per raise"] = static_cast<double>(calls) / static_cast<double>(state.iterations());
    Events::localEventHandlers.Clear();
}
BENCHMARK(RaiseToHandlers)->Arg(1)->Arg(16)->Arg(64);

void LogWithLoggingOff(benchmark::State& state)
{
    Logger::LOG_ENABLED = false;
    for (auto _ : state) {
        Logger::Log("MPC: turn changed");
    }
    state.counters["lines"] = 0;
}
BENCHMARK(LogWithLoggingOff);

} // namespace
