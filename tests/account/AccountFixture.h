// A real server on a loopback port and one game client on the simulated clock:
// a fresh engine whose account reaches the server through the sockets, with the
// catalogue and settings the tests need seeded on the server. The client can be
// restarted on the same data folder, as a player starting the game again.
#pragma once

#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "account/UltimateAccountManager.h"
#include "core/EventSubscription.h"
#include "core/Events.h"
#include "core/ExtensionMethods.h"
#include "core/LevelUpManager.h"
#include "core/Logger.h"
#include "core/TimestampResolver.h"
#include "e2e/GameCatalogue.h"
#include "e2e/ServerFixture.h"
#include "match/BusRecorder.h"
#include "platform/backend/BackendConfiguration.h"
#include "platform/engine/LogCapture.h"
#include "platform/engine/TestDriver.h"
#include "platform/engine/Time.h"
#include "platform/realtime/NodeJson.h"
#include "server/database/DatabaseService.h"

namespace account::testing {

using EventLog = match::test::BusRecorder;

class AccountFixture : public e2e::ServerFixture {
protected:
    static constexpr double FRAME_SECONDS = 0.05;

    AccountFixture()
    {
        clientFolder = dataDir / "client";
        Logger::LOG_ENABLED = true;
        SeedCatalogue();
        StartClient();
    }

    ~AccountFixture() override
    {
        StopClient();
        UltimateAccountManager::adjustBackendOptions = nullptr;
        Logger::LOG_ENABLED = false;
        TimestampResolver::ServerTime = 0;
        LevelUpManager::instance().level = 0;
    }

    // The settings and boards a server of the game holds.
    void SeedCatalogue() { e2e::SeedGameCatalogue(*server); }

    static nlohmann::json Board(const std::string& name, int price, int level)
    {
        return e2e::CatalogueBoard(name, price, level);
    }

    // beforeAccount runs on the new engine before the account is first used.
    void StartClient(const std::function<void()>& beforeAccount = {})
    {
        driver = std::make_unique<engine::TestDriver>(
            engine::TestDriverOptions().DataFolder(clientFolder).FrameDelta(FRAME_SECONDS));
        for (const auto& [name, index] :
            { std::pair{ "SplashScene", 0 }, { "MainScene", 1 }, { "GamePlayScene", 2 } }) {
            driver->Scenes().Register(name, index, [](engine::Scene&) {});
        }
        driver->Scenes().Load("SplashScene");
        backend::BackendConfiguration::Use({ "ws://127.0.0.1:" + std::to_string(port) });
        TimestampResolver::ResetTo(std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::system_clock::now().time_since_epoch())
                                       .count());
        UltimateAccountManager::adjustBackendOptions = [this](backend::HostedBackend::Options& options) {
            options.initialBackoff = std::chrono::milliseconds(20);
            options.maxBackoff = std::chrono::milliseconds(200);
            options.wrapTransport = wrapTransport;
        };
        if (beforeAccount) {
            beforeAccount();
        }
        account = &UltimateAccountManager::instance();
    }

    void StopClient()
    {
        UltimateAccountManager::Release();
        account = nullptr;
        driver.reset();
    }

    void RestartClient()
    {
        StopClient();
        StartClient();
    }

    // Stops the server (its data stays) or brings it back on the same port.
    void StopServer() { server.reset(); }
    void StartServerAgain() { StartServer(port); }

    // Runs frames until the condition holds; the network gets a moment to
    // answer before each frame, so simulated time does not run ahead of it.
    bool Pump(const std::function<bool()>& condition, double maxSimulatedSeconds = 30.0)
    {
        const auto realLimit = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        double simulated = 0.0;
        while (!condition()) {
            if (simulated > maxSimulatedSeconds || std::chrono::steady_clock::now() > realLimit) {
                return false;
            }
            auto& queue = driver->GetEngine().GetMainQueue();
            const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(3);
            while (queue.Pending() == 0 && std::chrono::steady_clock::now() < settle) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            driver->RunFrames(1);
            simulated += FRAME_SECONDS;
        }
        return true;
    }

    // Runs frames without moving simulated time until nothing has come from the
    // network for a while: what was sent has been answered and heard.
    void Settle()
    {
        using namespace std::chrono;
        driver->SetFrameDelta(0.0);
        auto& queue = driver->GetEngine().GetMainQueue();
        const auto limit = steady_clock::now() + seconds(20);
        auto quietSince = steady_clock::now();
        while (steady_clock::now() - quietSince < milliseconds(60) && steady_clock::now() < limit) {
            if (queue.Pending() > 0) {
                quietSince = steady_clock::now();
            }
            driver->RunFrames(1);
            std::this_thread::sleep_for(milliseconds(1));
        }
        driver->SetFrameDelta(FRAME_SECONDS);
    }

    // Runs frames for this long of simulated time, the network answering as it goes.
    void PumpFor(double simulatedSeconds)
    {
        const double end = engine::Time::RealtimeSinceStartup() + simulatedSeconds;
        Pump([end] { return engine::Time::RealtimeSinceStartup() >= end; }, simulatedSeconds + 1.0);
    }

    // Runs Initialize to its end, keeping the progress it reported and what it raised.
    void RunInitialize(bool forced = false)
    {
        progress.clear();
        failure = nullptr;
        bool ended = false;
        engine::StartRoutine([this, forced, &ended]() -> engine::Routine {
            co_await ExtensionMethods::RunThrowingRoutine(
                account->Initialize(forced, [this](float value) { progress.push_back(value); }),
                [this](const std::exception_ptr& error) { failure = error; });
            ended = true;
        });
        ASSERT_TRUE(Pump([&] { return ended; }, 120.0)) << "Initialize never ended";
    }

    void ServerSet(
        const std::string& path, const nlohmann::json& value, const std::string& instance = "default")
    {
        server->Database()->Set(instance, path, realtime::NodeJson::FromJson(value)).get();
    }
    nlohmann::json ServerRead(const std::string& path, const std::string& instance = "default")
    {
        server->Database()->Flush();
        return realtime::NodeJson::ToJson(server->Database()->Read(instance, path));
    }
    std::string UserPath(const std::string& path) const { return "users/" + account->UserId() + "/" + path; }

    std::filesystem::path clientFolder;
    std::unique_ptr<engine::TestDriver> driver;
    UltimateAccountManager* account = nullptr;
    std::function<std::unique_ptr<backend::DatabaseTransport>(
        const std::string&, std::unique_ptr<backend::DatabaseTransport>)>
        wrapTransport;
    std::vector<float> progress;
    std::exception_ptr failure;
    std::uint16_t port = Port();
};

} // namespace account::testing
