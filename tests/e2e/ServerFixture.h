// A real backend on a loopback port with its data in a fresh temporary folder,
// on a clock the test can move.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>

#include "server/Server.h"
#include "server/ServerConfig.h"
#include "server/SystemClock.h"

namespace e2e {

// The real clock, moved on by what the test adds: the clients' own timers run
// in real time, so the server's time runs on with them.
class MovedClock final : public server::Clock {
public:
    std::int64_t NowMs() const override { return real.NowMs() + offsetMs.load(); }
    void Advance(std::chrono::milliseconds by) { offsetMs += by.count(); }

private:
    server::SystemClock real;
    std::atomic<std::int64_t> offsetMs{ 0 };
};

class ServerFixture : public ::testing::Test {
protected:
    explicit ServerFixture(server::ServerOptions options = {})
        : options(options)
    {
        std::random_device seed;
        dataDir = std::filesystem::temp_directory_path() / ("bg-e2e-" + std::to_string(seed()));
        config.bindAddress = "127.0.0.1";
        config.dataDir = dataDir;
        config.passwordIterations = 1000;
        // Every client of these tests comes from one address.
        config.anonymousSignInsPerAddress = 1'000'000;
        config.passwordAttemptsPerAddress = 1'000'000;
        config.passwordAttemptsPerAccount = 1'000'000;
        StartServer(0);
    }

    ~ServerFixture() override
    {
        server.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dataDir, ignored);
    }

    void StartServer(std::uint16_t port)
    {
        server = std::make_unique<server::Server>(config, clock, options);
        server->Start(port);
    }

    // Stops and destroys the server, then starts a new one on the same port and data.
    void RestartServer()
    {
        const auto port = server->Port();
        server.reset();
        StartServer(port);
    }

    void AdvanceClock(std::chrono::milliseconds by) { clock->Advance(by); }
    // For tests that step their clients in lockstep with the server: the server's
    // clock reads the world's start (base, taken at the first call) plus ms.
    void SetWorld(std::int64_t ms)
    {
        if (!worldStarted) {
            base = ServerNowMs();
            worldStarted = true;
        }
        worldMs = ms;
        AdvanceClock(std::chrono::milliseconds(base + worldMs - ServerNowMs()));
    }
    std::int64_t ServerNowMs() const { return clock->NowMs(); }
    std::uint16_t Port() const { return server->Port(); }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(Port()); }

    std::filesystem::path dataDir;
    server::ServerConfig config;
    server::ServerOptions options;
    std::shared_ptr<MovedClock> clock = std::make_shared<MovedClock>();
    std::unique_ptr<server::Server> server;
    std::int64_t base = 0;
    std::int64_t worldMs = 0;

private:
    bool worldStarted = false;
};

} // namespace e2e
