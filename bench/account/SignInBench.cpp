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
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "account/UltimateAccountManager.h"
#include "core/CoreServices.h"
#include "core/ExtensionMethods.h"
#include "core/TimestampResolver.h"
#include "platform/backend/BackendConfiguration.h"
#include "platform/engine/Log.h"
#include "platform/engine/TestDriver.h"
#include "platform/realtime/NodeJson.h"
#include "server/Server.h"
#include "server/database/DatabaseService.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long a frame waits for the network before simulated time moves on.
constexpr auto NETWORK_SETTLE = std::chrono::microseconds(200);

std::filesystem::path BenchFolder()
{
    return std::filesystem::temp_directory_path() / fmt::format("bg-bench-account-{}", ::getpid());
}

// The server the game embeds, with the catalogue a deployment holds.
class EmbeddedServer {
public:
    EmbeddedServer()
    {
        std::filesystem::remove_all(BenchFolder());
        server::ServerConfig config;
        config.bindAddress = "127.0.0.1";
        config.dataDir = BenchFolder() / "server";
        // Every new player of the benchmark signs in from this one address.
        config.anonymousSignInsPerAddress = 1'000'000;
        server = std::make_unique<server::Server>(config);
        server->Start(0);
        const auto board = [](const char* name, int price, int level) {
            return nlohmann::json{ { "at", 15 }, { "n", name }, { "d", 6 }, { "g", level > 0 ? 5 : 0 },
                { "gt", 60 }, { "l", level }, { "p", price }, { "s", 1 } };
        };
        Set("boards",
            { { "b-01", board("Beginner", 100, 0) }, { "b-02", board("Amateur", 500, 0) },
                { "b-03", board("Pro", 2000, 5) }, { "b-04", board("Master", 10000, 10) } });
        Set("settings",
            { { "bup", "b-01:1;b-02:1;b-03:1;b-04:1" }, { "rate_xp", 500 }, { "r", "b-01:1" }, { "rl", "" },
                { "rate_force", 0 }, { "fb", "app|token" } });
    }
    ~EmbeddedServer()
    {
        server.reset();
        std::filesystem::remove_all(BenchFolder());
    }
    std::string Url() const { return "ws://127.0.0.1:" + std::to_string(server->Port()); }

private:
    void Set(const std::string& path, const nlohmann::json& value)
    {
        server->Database()->Set("default", path, realtime::NodeJson::FromJson(value)).get();
    }
    std::unique_ptr<server::Server> server;
};

EmbeddedServer& Server()
{
    static EmbeddedServer embedded;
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
    backend::BackendConfiguration::Use({ Server().Url() });
    TimestampResolver::ResetTo(std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch())
                                   .count());

    Run run;
    bool ended = false;
    const auto start = Clock::now();
    auto& account = UltimateAccountManager::instance();
    engine::StartRoutine([&]() -> engine::Routine {
        co_await ExtensionMethods::RunThrowingRoutine(
            account.Initialize(false, [&](float) { ++run.progressSteps; }), nullptr);
        ended = true;
    });
    auto& queue = driver.GetEngine().GetMainQueue();
    while (!ended) {
        const auto settle = Clock::now() + NETWORK_SETTLE;
        while (queue.Pending() == 0 && Clock::now() < settle) {
            std::this_thread::yield();
        }
        driver.RunFrames(1);
    }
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
