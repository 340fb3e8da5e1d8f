// Time from the account's first use to a signed-in player with the account
// ready (records cached, catalogue synced, watchers attached), against a server
// embedded in the process as the game runs one: a new player, and a returning
// player starting from the cache. The engine runs on a simulated clock that
// moves on only while nothing arrives from the network, so the account's own
// waits (its polls of pending reads, next-frame saves) cost no time; what is
// measured is the work and the round trips. Each benchmark also reports the
// number of progress steps of a run (11 for a new player, 7 for a returning
// one) and whether every run ended with a valid profile.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "account/UltimateAccountManager.h"
#include "bench/account/BenchEmbeddedServer.h"
#include "core/CoreServices.h"
#include "core/ExtensionMethods.h"
#include "platform/engine/Log.h"
#include "platform/engine/TestDriver.h"

namespace {

using bench::BenchEmbeddedServer;
using Clock = std::chrono::steady_clock;

std::filesystem::path BenchFolder()
{
    return std::filesystem::temp_directory_path() / fmt::format("bg-bench-account-{}", ::getpid());
}

// The server the game embeds, with the catalogue a deployment holds.
BenchEmbeddedServer& Server()
{
    static BenchEmbeddedServer embedded(BenchFolder());
    static const bool filled = [] {
        const auto board = [](const char* name, int price, int level) {
            return nlohmann::json{ { "at", 15 }, { "n", name }, { "d", 6 }, { "g", level > 0 ? 5 : 0 },
                { "gt", 60 }, { "l", level }, { "p", price }, { "s", 1 } };
        };
        embedded.Set("boards",
            { { "b-01", board("Beginner", 100, 0) }, { "b-02", board("Amateur", 500, 0) },
                { "b-03", board("Pro", 2000, 5) }, { "b-04", board("Master", 10000, 10) } });
        embedded.Set("settings",
            { { "bup", "b-01:1;b-02:1;b-03:1;b-04:1" }, { "rate_xp", 500 }, { "r", "b-01:1" }, { "rl", "" },
                { "rate_force", 0 }, { "fb", "app|token" } });
        return true;
    }();
    (void)filled;
    return embedded;
}

struct Run {
    double seconds = 0.0;
    int progressSteps = 0;
    bool valid = false;
};

// One start of the game on the data folder: the account built, Initialize to its end.
Run StartOnce(const std::filesystem::path& folder)
{
    engine::Log::SetConsoleEnabled(false);
    engine::TestDriver driver(engine::TestDriverOptions().DataFolder(folder).FrameDelta(0.05));
    driver.Scenes().Register("SplashScene", 0, [](engine::Scene&) {});
    driver.Scenes().Load("SplashScene");
    Server().UseFromClient();

    Run run;
    bool ended = false;
    const auto start = Clock::now();
    auto& account = UltimateAccountManager::instance();
    engine::StartRoutine([&]() -> engine::Routine {
        co_await ExtensionMethods::RunThrowingRoutine(
            account.Initialize(false, [&](float) { ++run.progressSteps; }), nullptr);
        ended = true;
    });
    bench::PumpFramesUntil(driver, [&] { return ended; });
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.valid = account.IsValidProfile();
    UltimateAccountManager::Release();
    return run;
}

void Report(benchmark::State& state, int steps, bool allValid)
{
    state.counters["progress_steps"] = steps;
    state.counters["valid"] = allValid ? 1 : 0;
}

void NewPlayerSignIn(benchmark::State& state)
{
    CoreServices::Start();
    int index = 0;
    int steps = 0;
    bool allValid = true;
    for (auto _ : state) {
        const auto folder = BenchFolder() / fmt::format("new-{}", index++);
        const Run run = StartOnce(folder);
        state.SetIterationTime(run.seconds);
        steps = run.progressSteps;
        allValid = allValid && run.valid;
        std::filesystem::remove_all(folder);
    }
    Report(state, steps, allValid);
}

void ReturningPlayerSignIn(benchmark::State& state)
{
    CoreServices::Start();
    const auto folder = BenchFolder() / "returning";
    std::filesystem::remove_all(folder);
    StartOnce(folder);
    int steps = 0;
    bool allValid = true;
    for (auto _ : state) {
        const Run run = StartOnce(folder);
        state.SetIterationTime(run.seconds);
        steps = run.progressSteps;
        allValid = allValid && run.valid;
    }
    Report(state, steps, allValid);
}

} // namespace

BENCHMARK(NewPlayerSignIn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(ReturningPlayerSignIn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
