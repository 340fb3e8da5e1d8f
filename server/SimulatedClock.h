// A clock that only moves when a test tells it to. Safe to read from any
// thread, so a running server can be read while the test moves it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "server/Clock.h"

namespace server {

class SimulatedClock final : public Clock {
public:
    // 2025-01-01 00:00:00 UTC, the engine's simulated clock's start too.
    static constexpr std::int64_t START_MS = 1'735'689'600'000;

    explicit SimulatedClock(std::int64_t startMs = START_MS)
        : nowMs(startMs)
    {
    }

    void Advance(std::chrono::milliseconds by) { nowMs += by.count(); }
    std::int64_t NowMs() const override { return nowMs; }

private:
    std::atomic<std::int64_t> nowMs;
};

} // namespace server
