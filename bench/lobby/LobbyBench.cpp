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

#include "account/UltimateAccountManager.h"
#include "bench/account/BenchEmbeddedServer.h"
#include "core/CoreServices.h"
#include "core/ExtensionMethods.h"
#include "lobby/LobbyBackgammonsLoader.h"
#include "lobby/LobbyScene.h"
#include "lobby/MainScene.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TestDriver.h"
#include "platform/render/sdl/BandedSoftwareRenderer.h"
#include "platform/ui/UiSystem.h"

namespace {

using bench::BenchEmbeddedServer;
using Clock = std::chrono::steady_clock;

std::filesystem::path BenchFolder()
{
    return std::filesystem::temp_directory_path() / fmt::format("bg-bench-lobby-{}", ::getpid());
}

// The server the game embeds, with ten boards: the lobby's first page fills up.
BenchEmbeddedServer& Server()
{
    static BenchEmbeddedServer embedded(BenchFolder());
    static const bool filled = [] {
        nlohmann::json boards;
        std::string bup;
        for (int i = 1; i <= 10; ++i) {
            const std::string id = fmt::format("b-{:02}", i);
            boards[id]
                = { { "at", 15 }, { "n", fmt::format("Table {}", i) }, { "d", 6 }, { "g", i > 2 ? 5 : 0 },
                      { "gt", 60 }, { "l", i > 2 ? i * 3 : 0 }, { "p", 100 * i * i }, { "s", 1 } };
            bup += (bup.empty() ? "" : ";") + id + ":1";
        }
        embedded.Set("boards", boards);
        embedded.Set("settings",
            { { "bup", bup }, { "rate_xp", 500 }, { "r", "" }, { "rl", "" }, { "rate_force", 0 } });
        return true;
    }();
    (void)filled;
    return embedded;
}

// A client on the data folder with the lobby open.
class LobbyClient {
public:
    explicit LobbyClient(const std::filesystem::path& folder)
        : driver(engine::TestDriverOptions().DataFolder(folder).FrameDelta(0.05))
        , renderer(1080, 1920, render::BandedSoftwareRenderer::DefaultBands())
    {
        engine::Log::SetConsoleEnabled(false);
        ui::UiSystem::Install(renderer);
        driver.Scenes().Register("SplashScene", 0, [](engine::Scene&) {});
        driver.Scenes().Register("MainScene", 1, [](engine::Scene& scene) { LobbyScene::Build(scene); });
        driver.Scenes().Load("SplashScene");
        Server().UseFromClient();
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
    void PumpUntil(const std::function<bool()>& done) { bench::PumpFramesUntil(driver, done); }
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
    state.counters["bands"] = client.renderer.Bands();
    state.counters["rss_mb"] = ResidentMegabytes();
    state.counters["checksum"] = static_cast<double>(checksum % 1'000'000);
}

} // namespace

BENCHMARK(StartToInteractiveLobby)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(LobbyFrameBanded)->Unit(benchmark::kMillisecond)->UseRealTime();
