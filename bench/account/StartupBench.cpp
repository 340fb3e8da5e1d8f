// Time from the program's start to the lobby's load request on the embedded
// server, for a new player (fresh data: sign-up, the whole catalogue and all
// fifteen bundles downloaded) and a returning one (signed in, every bundle in
// the cache). The engine runs on a simulated clock that stands still while the
// network works and skips ahead otherwise, so the start-up's deliberate waits
// (the bar's 5 s, polls every 0.05 s and 0.1 s, frames) cost no real time: what
// is measured is the network, the server and the client's own work. Each run
// also reports the simulated seconds those waits would take on a phone at 60
// frames a second. Fingerprint: bundles loaded and the lobby's one load.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "account/SplashScene.h"
#include "account/UltimateAccountManager.h"
#include "core/Logger.h"
#include "core/TimestampResolver.h"
#include "platform/backend/AssetBundle.h"
#include "platform/backend/BackendConfiguration.h"
#include "platform/engine/LogCapture.h"
#include "platform/engine/TestDriver.h"
#include "platform/engine/Time.h"
#include "platform/realtime/NodeJson.h"
#include "platform/render/headless/HeadlessRenderer.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/ads/RewardedAdNetwork.h"
#include "server/Server.h"
#include "server/database/DatabaseService.h"
#include "tests/account/AccountRequestsOnTheWire.h"
#include "tests/e2e/SettledClock.h"

namespace {

namespace fs = std::filesystem;

fs::path FreshFolder(const char* what)
{
    std::random_device seed;
    const fs::path folder
        = fs::temp_directory_path() / ("bg-bench-" + std::string(what) + std::to_string(seed()));
    fs::create_directories(folder);
    return folder;
}

// The server as the game embeds it, with the settings and catalogue the start-up reads.
std::unique_ptr<server::Server> StartServer(const fs::path& data)
{
    server::ServerConfig config;
    config.bindAddress = "127.0.0.1";
    config.dataDir = data;
    auto embedded = std::make_unique<server::Server>(config);
    embedded->Start(0);
    const std::string bundles = "http://127.0.0.1:" + std::to_string(embedded->Port()) + "/bundles/";
    const nlohmann::json settings{ { "v", "3.9" }, { "ab_1_v2022357", bundles }, { "ab_2_v2022357", bundles },
        { "adsC", 100 }, { "rake", 10 }, { "adsLim", 5 }, { "adsLim2", 5 }, { "adsXp", 500 }, { "fPlvl", 3 },
        { "bup", "b-01:1;b-02:1" }, { "rate_xp", 500 }, { "r", "b-01:1;b-02:1" }, { "rl", "b-01:1" },
        { "rate_force", 0 } };
    const nlohmann::json board{ { "at", 20 }, { "n", "Cairo" }, { "d", 6 }, { "g", 0 }, { "gt", 60 },
        { "l", 0 }, { "p", 50 }, { "s", 0 } };
    for (const auto& [key, value] : settings.items()) {
        embedded->Database()->Set("default", "settings/" + key, realtime::NodeJson::FromJson(value)).get();
    }
    for (const char* id : { "b-01", "b-02" }) {
        embedded->Database()
            ->Set("default", std::string("boards/") + id, realtime::NodeJson::FromJson(board))
            .get();
    }
    return embedded;
}

struct Run {
    bool reachedLobby = false;
    double simulatedSeconds = 0.0;
    std::size_t bundles = 0;
};

// The client from its engine to the lobby's load request.
Run StartToLobby(const fs::path& clientFolder, std::uint16_t port)
{
    Run run;
    int lobbyLoads = 0;
    engine::TestDriver driver(engine::TestDriverOptions().DataFolder(clientFolder));
    render::HeadlessRenderer renderer;
    ui::UiSystem::Install(renderer);
    driver.Scenes().Register("SplashScene", 0, SplashScene::Build);
    driver.Scenes().Register("MainScene", 1, [&](engine::Scene&) { ++lobbyLoads; });
    driver.Scenes().Register("GamePlayScene", 2, [](engine::Scene&) {});
    backend::BackendConfiguration::Use({ "ws://127.0.0.1:" + std::to_string(port) });
    e2e::SettledClock clock(driver);
    clock.WatchCount(account::testing::AccountRequestsOnTheWire);
    driver.Scenes().Load("SplashScene");
    run.reachedLobby = clock.RunUntil([&] { return lobbyLoads > 0; }, 300.0);
    run.simulatedSeconds = engine::Time::RealtimeSinceStartup();
    run.bundles
        = UltimateAccountManager::HasInstance() ? UltimateAccountManager::instance().assets.size() : 0;
    UltimateAccountManager::Release();
    backend::AssetBundle::UnloadAllAssetBundles();
    ui::RewardedAdNetwork::Shared().Reset();
    TimestampResolver::ServerTime = 0;
    return run;
}

void Report(benchmark::State& state, const Run& run)
{
    if (!run.reachedLobby) {
        state.SkipWithError("the start-up did not reach the lobby");
    }
    state.counters["bundles"] = static_cast<double>(run.bundles);
    state.counters["waitsOnAPhone_s"] = run.simulatedSeconds;
}

void BM_StartToLobbyNewPlayer(benchmark::State& state)
{
    engine::LogCapture quiet;
    Run last;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path root = FreshFolder("new");
        state.ResumeTiming();
        // The program's start: the embedded server, then the client with nothing on the device.
        const auto embedded = StartServer(root / "server");
        last = StartToLobby(root / "client", embedded->Port());
        state.PauseTiming();
        embedded->Stop();
        std::error_code ignored;
        fs::remove_all(root, ignored);
        state.ResumeTiming();
    }
    Report(state, last);
}
BENCHMARK(BM_StartToLobbyNewPlayer)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StartToLobbyReturningPlayer(benchmark::State& state)
{
    engine::LogCapture quiet;
    const fs::path root = FreshFolder("returning");
    {
        const auto first = StartServer(root / "server");
        StartToLobby(root / "client", first->Port());
    }
    Run last;
    for (auto _ : state) {
        const auto embedded = StartServer(root / "server");
        last = StartToLobby(root / "client", embedded->Port());
        state.PauseTiming();
        embedded->Stop();
        state.ResumeTiming();
    }
    Report(state, last);
    std::error_code ignored;
    fs::remove_all(root, ignored);
}
BENCHMARK(BM_StartToLobbyReturningPlayer)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
