// Runs a test engine's frames against a real server without letting the
// network take simulated time: while a request is on the wire the simulated
// clock stands still, so a time-out on that clock fires only for a request
// that really gets no answer. Requests a test makes go unanswered on purpose
// are declared, so the clock runs on past them.
//
//     e2e::SettledClock clock(driver);
//     clock.Watch(http);
//     clock.Watch(database);
//     ASSERT_TRUE(clock.RunUntil([&] { return done; }, 30.0));   // simulated seconds
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/backend/Database.h"
#include "platform/backend/DatabaseClient.h"
#include "platform/backend/HttpClient.h"
#include "platform/engine/TestDriver.h"

namespace e2e {

class SettledClock {
public:
    explicit SettledClock(engine::TestDriver& driver)
        : driver(driver)
    {
    }

    // Any count of requests on the wire (for services made while the test runs).
    void WatchCount(std::function<std::size_t()> count) { counters.push_back(std::move(count)); }
    void Watch(backend::HttpClient& http)
    {
        counters.push_back([&http] { return http.InFlight(); });
    }
    void Watch(const backend::Database& database)
    {
        counters.push_back([client = &database.Client()] { return client->AwaitingReplies(); });
    }
    // Requests that will never be answered; the clock runs on while only these are out.
    void Unanswered(std::function<std::size_t()> count) { unanswered = std::move(count); }

    // Runs frames until the condition holds or this much simulated time has passed.
    bool RunUntil(const std::function<bool()>& condition, double maxSeconds)
    {
        const double end = driver.GetEngine().GetClock().MonotonicSeconds() + maxSeconds;
        while (!condition()) {
            if (driver.GetEngine().GetClock().MonotonicSeconds() >= end) {
                return false;
            }
            Step();
        }
        return true;
    }
    void RunFor(double seconds)
    {
        RunUntil([] { return false; }, seconds);
    }

    // Real time a request may take before the clock moves on without its answer.
    std::chrono::milliseconds patience{ 5000 };

private:
    bool Busy() const
    {
        std::size_t out = 0;
        for (const auto& counter : counters) {
            out += counter();
        }
        const std::size_t ignored = unanswered ? unanswered() : 0;
        return out > ignored;
    }

    // One frame: with requests out it waits for their answers first and runs
    // the frame that takes them without moving the clock.
    void Step()
    {
        auto& queue = driver.GetEngine().GetMainQueue();
        const auto giveUp = std::chrono::steady_clock::now() + patience;
        while (Busy() && queue.Pending() == 0 && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (queue.Pending() > 0) {
            driver.GetEngine().Step();
            return;
        }
        driver.RunFrames(1);
    }

    engine::TestDriver& driver;
    std::vector<std::function<std::size_t()>> counters;
    std::function<std::size_t()> unanswered;
};

} // namespace e2e
