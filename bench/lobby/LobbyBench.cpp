// The lobby against a server embedded in the process, as the game runs one:
// the time from the account's first use to an interactive lobby (signed in,
// the scene built, the cards on their page), and one frame of the lobby drawn
// by the banded software renderer at the phone's full 1080 x 1920. Each
// reports its fingerprint: the cards on the page and a checksum of pixels;
// the frame also reports the resident memory of the process with the lobby open.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "account/UltimateAccountManager.h"
#include "core/CoreServices.h"
#include "core/ExtensionMethods.h"
#include "core/TimestampResolver.h"
#include "lobby/LobbyBackgammonsLoader.h"
#include "lobby/LobbyScene.h"
#include "lobby/MainScene.h"
#include "platform/backend/BackendConfiguration.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TestDriver.h"
#include "platform/realtime/NodeJson.h"
#include "platform/render/sdl/BandedSoftwareRenderer.h"
#include "platform/ui/UiSystem.h"
#include "server/Server.h"
#include "server/database/DatabaseService.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto NETWORK_SETTLE = std::chrono::microseconds(200);

std::filesystem::path BenchFolder()
{
    return std::filesystem::temp_directory_path() / fmt::format("bg-bench-lobby-{}", ::getpid());
}

class EmbeddedServer {
public:
    EmbeddedServer()
    {
        std::filesystem::remove_all(BenchFolder());
        server::ServerConfig config;
        config.bindAddress = "127.0.0.1";
        config.dataDir = BenchFolder() / "server";
        config.anonymousSignInsPerAddress = 1'000'000;
        server = std::make_unique<server::Server>(config);
        server->Start(0);
        nlohmann::json boards;
        std::string bup;
        for (int i = 1; i <= 10; ++i) {
            const std::string id = fmt::format("b-{:02}", i);
            boards[id] = { { "at", 15 }, { "n", fmt::format("Table {}", i) }, { "d", 6 }, { "g", i > 2 ? 5 : 0 },
                { "gt", 60 }, { "l", i > 2 ? i * 3 : 0 }, { "p", 100 * i * i }, { "s", 1 } };
            bup += (bup.empty() ? "" : ";") + id + ":1";
        }
        Set("boards", boards);
        Set("settings", { { "bup", bup }, { "rate_xp", 500 }, { "r", "" }, { "rl", "" }, { "rate_force", 0 } });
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

// A client on the data folder with the lobby open.
class LobbyClient {
public:
    explicit LobbyClient(const std::filesystem::path& folder)
        : driver(engine::TestDriverOptions().DataFolder(folder).FrameDelta(0.05))
        , renderer(1080, 1920, 4)
    {
        engine::Log::SetConsoleEnabled(false);
        ui::UiSystem::Install(renderer);
        driver.Scenes().Register("SplashScene", 0, [](engine::Scene&) {});
        driver.Scenes().Register("MainScene", 1, [](engine::Scene& scene) { LobbyScene::Build(scene); });
        driver.Scenes().Load("SplashScene");
        backend::BackendConfiguration::Use({ Server().Url() });
        TimestampResolver::ResetTo(std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::system_clock::now().time_since_epoch())
                                       .count());
        bool ended = false;
        auto& account = UltimateAccountManager::instance();
        engine::StartRoutine([&]() -> engine::Routine {
            co_await ExtensionMethods::RunThrowingRoutine(account.Initialize(false, nullptr), nullptr);
            ended = true;
        });
        PumpUntil([&] { return ended; });
        driver.Scenes().Load("MainScene");
        PumpUntil([this] { return Cards() > 0; });
    }
    ~LobbyClient() { UltimateAccountManager::Release(); }

    std::size_t Cards() const
    {
        const auto* root = engine::SceneObject::Find("MainScene");
        const auto* loader = root != nullptr ? root->GetComponent<LobbyBackgammonsLoader>() : nullptr;
        return loader != nullptr ? loader->uiBoards.size() : 0;
    }

    engine::TestDriver driver;
    render::BandedSoftwareRenderer renderer;

private:
    void PumpUntil(const std::function<bool()>& done)
    {
        auto& queue = driver.GetEngine().GetMainQueue();
        while (!done()) {
            const auto settle = Clock::now() + NETWORK_SETTLE;
            while (queue.Pending() == 0 && Clock::now() < settle) {
                std::this_thread::yield();
            }
            driver.RunFrames(1);
        }
    }
};

// The process's resident memory: the client with its embedded server and the lobby open.
double ResidentMegabytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void StartToInteractiveLobby(benchmark::State& state)
{
    CoreServices::Start();
    int index = 0;
    std::size_t cards = 0;
    for (auto _ : state) {
        const auto folder = BenchFolder() / fmt::format("start-{}", index++);
        const auto start = Clock::now();
        {
            LobbyClient client(folder);
            state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
            cards = client.Cards();
        }
        std::filesystem::remove_all(folder);
    }
    state.counters["cards"] = static_cast<double>(cards);
}

void LobbyFrameBanded(benchmark::State& state)
{
    CoreServices::Start();
    const auto folder = BenchFolder() / "frame";
    LobbyClient client(folder);
    // Past the lights' first fade, so every frame draws the same picture.
    client.driver.RunFor(5.0);
    ui::UiSystem& ui = ui::UiSystem::Instance();
    for (auto _ : state) {
        ui.Render();
        benchmark::ClobberMemory();
    }
    // The board pages only: the header shows the player's random name.
    std::uint64_t checksum = 0;
    for (int y = static_cast<int>(LobbyScene::PAGES_Y); y < 1920; y += 37) {
        for (int x = 0; x < 1080; x += 41) {
            checksum = checksum * 31 + client.renderer.PixelAt(x, y);
        }
    }
    state.counters["cards"] = static_cast<double>(client.Cards());
    state.counters["rss_mb"] = ResidentMegabytes();
    state.counters["checksum"] = static_cast<double>(checksum % 1'000'000);
}

} // namespace

BENCHMARK(StartToInteractiveLobby)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(LobbyFrameBanded)->Unit(benchmark::kMillisecond)->UseRealTime();
