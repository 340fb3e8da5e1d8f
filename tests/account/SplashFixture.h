// The splash scene as the player starts the game: a real server on a loopback
// port holding the settings, catalogue and bundles a server of the game holds,
// and one game client on the simulated clock with the screen recorded, whose
// start-up reaches the server through the account's sockets. Time stands
// still while a request is on the wire (SettledClock). The client can be
// started again on the same data folder, as a returning player.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "account/GameAdManager.h"
#include "account/PersistentGameObject.h"
#include "account/SplashScene.h"
#include "account/SplashScreen.h"
#include "account/SplashScreenInitialDataFetcher.h"
#include "account/UltimateAccountManager.h"
#include "core/AppPreferences.h"
#include "core/Logger.h"
#include "core/TimestampResolver.h"
#include "e2e/ServerFixture.h"
#include "e2e/SettledClock.h"
#include "platform/backend/AssetBundle.h"
#include "platform/backend/BackendConfiguration.h"
#include "platform/backend/DatabaseTransport.h"
#include "platform/engine/LogCapture.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TestDriver.h"
#include "platform/engine/Time.h"
#include "platform/realtime/NodeJson.h"
#include "platform/render/headless/HeadlessRenderer.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/ads/RewardedAdNetwork.h"
#include "platform/ui/core/Label.h"
#include "platform/ui/loc/Localization.h"
#include "platform/ui/widgets/Slider.h"
#include "server/database/DatabaseService.h"
#include "server/http/HttpRouter.h"
#include "tests/account/AccountRequestsOnTheWire.h"

namespace account::testing {

// A socket transport that never sends the requests a test picks: the service
// never answers them, as when a read is lost on the way.
class LosingTransport : public backend::DatabaseTransport {
public:
    using Pick = std::function<bool(const nlohmann::json& request)>;

    // The transport owns the socket and its own copy of the pick. The counter belongs to the
    // caller and must outlive the transport.
    LosingTransport(
        std::unique_ptr<backend::DatabaseTransport> socket, Pick pick, std::atomic<std::size_t>& lost)
        : socket(std::move(socket))
        , pick(std::move(pick))
        , lost(lost)
    {
    }
    void Start(Handlers handlers) override { socket->Start(std::move(handlers)); }
    void Send(nlohmann::json request) override
    {
        // An empty pick drops nothing, and calling an empty std::function would throw, so it is
        // tested first. The pick sees the request before it is moved on.
        if (pick && pick(request)) {
            // The count tells the clock how many requests will stay without an answer; see
            // Unanswered in StartClient.
            ++lost;
            return;
        }
        socket->Send(std::move(request));
    }
    // The socket's own state is passed on, so a dropped request looks like a late answer and not
    // like a lost connection.
    bool IsConnected() const override { return socket->IsConnected(); }
    void Stop() override { socket->Stop(); }

private:
    std::unique_ptr<backend::DatabaseTransport> socket;
    Pick pick;
    std::atomic<std::size_t>& lost;
};

class SplashFixture : public e2e::ServerFixture {
protected:
    SplashFixture()
    {
        // The folder lies in the test's data folder and StopClient leaves it alone, so a client
        // started again finds its earlier preferences and bundle cache.
        clientFolder = dataDir / "client";
        Logger::LOG_ENABLED = true;
        // These statics outlive a test in the same process, so they are reset here and again in
        // the destructor. Zero means that no server time has been set.
        TimestampResolver::ServerTime = 0;
        ui::RewardedAdNetwork::Shared().Reset();
        ui::Localization::Shared().SetCurrentLanguage("English");
        SeedServer();
    }

    ~SplashFixture() override
    {
        if (HasFailure()) {
            // The run's own account of what it did, for the failure's report.
            const auto lines = log.Lines();
            // At most the last 300 lines are printed: 450 lines start at index 150, 300 or fewer
            // at 0. The size is compared before subtracting because it is unsigned and would wrap.
            for (std::size_t i = lines.size() > 300 ? lines.size() - 300 : 0; i < lines.size(); ++i) {
                std::fprintf(stderr, "  log: %s\n", lines[i].second.c_str());
            }
        }
        StopClient();
        Logger::LOG_ENABLED = false;
        TimestampResolver::ServerTime = 0;
        ui::RewardedAdNetwork::Shared().Reset();
        ui::Localization::Shared().SetCurrentLanguage("English");
        SplashScreen::InitialDataFetcher::publicGeolocationServices = defaultServices;
        // The hook set by StartClient captures this fixture, so it must not stay behind for the
        // next test. It is cleared after StopClient, when no client is left to call it.
        UltimateAccountManager::adjustBackendOptions = nullptr;
        PersistentGameObject::seams.GameAdManager = nullptr;
    }

    // What a server of the game holds for the start-up and the account.
    void SeedServer()
    {
        // Both ab_ settings carry the same address, so the bundles are the same whichever of the
        // two a run reads.
        const std::string bundles = BaseUrl() + "/bundles/";
        ServerSet("settings",
            { { "v", "3.9" }, { "ab_1_v2022357", bundles }, { "ab_2_v2022357", bundles }, { "adsC", 100 },
                { "rake", 10 }, { "adsLim", 5 }, { "adsLim2", 5 }, { "adsXp", 500 }, { "fPlvl", 3 },
                { "bup", "b-01:1;b-02:1" }, { "rate_xp", 500 }, { "r", "b-01:1;b-02:1" }, { "rl", "b-01:1" },
                { "rate_force", 0 } });
        // Two boards are enough for the catalogue. The bundle step goes by the manifest in the
        // bundle folder instead, which is why tests count fifteen assets.
        ServerSet("boards", { { "b-01", Board("Cairo", 50, 0) }, { "b-02", Board("Athens", 200, 0) } });
    }
    static nlohmann::json Board(const std::string& name, int price, int level)
    {
        return { { "at", 20 }, { "n", name }, { "d", 6 }, { "g", 0 }, { "gt", 60 }, { "l", level },
            { "p", price }, { "s", 0 } };
    }

    // Builds one client and loads the splash scene, but runs no frames itself: a test can still
    // set preferences before the first RunFor or RunUntil. Everything the scene uses is set up
    // before the load on the last line.
    void StartClient()
    {
        driver = std::make_unique<engine::TestDriver>(engine::TestDriverOptions().DataFolder(clientFolder));
        renderer = std::make_unique<render::HeadlessRenderer>(540, 960);
        ui::UiSystem::Install(*renderer);
        driver->Scenes().Register("SplashScene", 0, SplashScene::Build);
        // The lobby is replaced by a counter. RunToLobby waits for it, and a test can check that
        // the lobby was loaded once or not at all.
        driver->Scenes().Register("MainScene", 1, [this](engine::Scene&) {
            ++lobbyLoads;
            lobbyAt = engine::Time::RealtimeSinceStartup();
        });
        driver->Scenes().Register("GamePlayScene", 2, [](engine::Scene&) {});
        backend::BackendConfiguration::Use({ "ws://127.0.0.1:" + std::to_string(Port()) });
        // The short backoff, 20 ms growing to at most 200 ms, keeps reconnecting quick in tests
        // that stop or restart the server.
        UltimateAccountManager::adjustBackendOptions = [this](backend::HostedBackend::Options& options) {
            options.initialBackoff = std::chrono::milliseconds(20);
            options.maxBackoff = std::chrono::milliseconds(200);
            options.wrapTransport
                = [this](const std::string&, std::unique_ptr<backend::DatabaseTransport> socket)
                -> std::unique_ptr<backend::DatabaseTransport> {
                // The pick is copied when a socket is made, so a test has to set it before the
                // client connects; a later change reaches only new sockets. The counter is shared
                // by reference.
                return std::make_unique<LosingTransport>(std::move(socket), lose, lost);
            };
        };
        PersistentGameObject::seams.GameAdManager
            = [](engine::SceneObject& game) { game.AddComponent<GameAdManager>(); };
        clock = std::make_unique<e2e::SettledClock>(*driver);
        clock->WatchCount(AccountRequestsOnTheWire);
        // Time stands still while a request is on the wire, and a lost one is never answered.
        // Reporting the lost ones lets the clock go on, so that a time limit in the client can run
        // out.
        clock->Unanswered([this] { return lost.load(); });
        // Reset for each start, so that after RestartClient RunToLobby waits for the new run and
        // does not return on the earlier one's lobby.
        lobbyLoads = 0;
        driver->Scenes().Load("SplashScene");
    }

    // The account is released while the driver still exists, and the clock goes before the driver
    // it refers to. The renderer goes last. Resetting an empty pointer does nothing, so the
    // destructor can call this after a test has already stopped its client.
    void StopClient()
    {
        UltimateAccountManager::Release();
        backend::AssetBundle::UnloadAllAssetBundles();
        clock.reset();
        driver.reset();
        renderer.reset();
    }

    void RestartClient()
    {
        StopClient();
        StartClient();
    }

    // The seconds are simulated time, as in RunUntil and RunFor. False means the limit passed
    // before the lobby was loaded.
    bool RunToLobby(double seconds = 120.0)
    {
        return clock->RunUntil([this] { return lobbyLoads > 0; }, seconds);
    }
    bool RunUntil(const std::function<bool()>& condition, double seconds = 60.0)
    {
        return clock->RunUntil(condition, seconds);
    }
    void RunFor(double seconds) { clock->RunFor(seconds); }

    // Only for use while the splash scene is up: the controller is null once the lobby has
    // replaced it. Conditions that run across that change check SplashScene::Controller() first.
    SplashScreen& Splash()
    {
        SplashScreen* splash = SplashScene::Controller();
        EXPECT_NE(splash, nullptr);
        return *splash;
    }
    // Whether that dialog of the splash scene is on screen (never, once the scene has gone).
    using Dialog = engine::Handle<engine::SceneObject> SplashScreen::*;
    // The dialog is given as a pointer to member, so a test can name it before the scene exists
    // and the handle is looked up afresh on each call.
    static bool IsShown(Dialog dialog)
    {
        const SplashScreen* splash = SplashScene::Controller();
        return splash != nullptr && (splash->*dialog) && (splash->*dialog)->IsActiveSelf();
    }
    // Without a slider the result is -1, which lies outside the bar's 0 to 100 and so cannot pass
    // for an empty bar.
    float Bar() { return Splash().slider ? Splash().slider->Value() : -1.0f; }
    std::string Status() { return Splash().downloadStateText ? Splash().downloadStateText->Text() : ""; }

    void ServerSet(const std::string& path, const nlohmann::json& value)
    {
        // Waiting on the result makes the value part of the database before the next line of the
        // test runs.
        server->Database()->Set("default", path, realtime::NodeJson::FromJson(value)).get();
    }
    nlohmann::json ServerRead(const std::string& path)
    {
        // Flushed first, so that the read does not miss writes the database still has queued.
        server->Database()->Flush();
        return realtime::NodeJson::ToJson(server->Database()->Read("default", path));
    }
    // The geolocation function answers with this instead of its own reply.
    void AnswerGeoLocation(int status, std::string body, std::string contentType = "application/json")
    {
        // The handler runs later on the server's side, so it holds copies of the status, body and
        // type. The override belongs to the running server's router: after RestartServer it has to
        // be given again.
        server->Router().Override(
            "GET", "/geoLocation", server::HttpRouter::Match::Exact, [=](const server::HttpRequest&) {
                server::HttpResponse reply = server::HttpResponse::Bytes(body, contentType);
                reply.status = status;
                return reply;
            });
    }
    // Counts lines, not occurrences, over the whole test: the log is not cleared when the client
    // restarts, so the runs before add to the number.
    std::size_t Count(std::string_view text) const
    {
        std::size_t count = 0;
        for (const auto& line : log.Lines()) {
            count += line.second.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    // Copied while the fixture's members are built, before a derived fixture's constructor can put
    // its own addresses in; the destructor restores this copy.
    const std::array<std::string, 2> defaultServices
        = SplashScreen::InitialDataFetcher::publicGeolocationServices;
    engine::LogCapture log;
    std::filesystem::path clientFolder;
    std::unique_ptr<engine::TestDriver> driver;
    std::unique_ptr<render::HeadlessRenderer> renderer;
    std::unique_ptr<e2e::SettledClock> clock;
    // Requests the client's sockets drop on the way (see LosingTransport).
    LosingTransport::Pick lose;
    std::atomic<std::size_t> lost{ 0 };
    int lobbyLoads = 0;
    double lobbyAt = 0.0;
};

} // namespace account::testing
