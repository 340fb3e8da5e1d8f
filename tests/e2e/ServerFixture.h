// A real backend on a loopback port with its data in a fresh temporary folder,
// on a clock the test can move.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>

#include "server/Server.h"
#include "server/ServerConfig.h"
#include "server/SimulatedClock.h"
#include "server/SystemClock.h"

namespace e2e {

class ServerFixture : public ::testing::Test {
protected:
    ServerFixture()
    {
        std::random_device seed;
        dataDir = std::filesystem::temp_directory_path() / ("bg-e2e-" + std::to_string(seed()));
        config.bindAddress = "127.0.0.1";
        config.dataDir = dataDir;
        config.passwordIterations = 1000;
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
        server = std::make_unique<server::Server>(config, clock);
        server->Start(port);
    }

    // Stops and destroys the server, then starts a new one on the same port and data.
    void RestartServer()
    {
        const auto port = server->Port();
        server.reset();
        StartServer(port);
    }

    void AdvanceClock(std::chrono::seconds by) { clock->Advance(by); }
    std::uint16_t Port() const { return server->Port(); }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(Port()); }

    std::filesystem::path dataDir;
    server::ServerConfig config;
    // Starts at the real time, which the clients' token checks read.
    std::shared_ptr<server::SimulatedClock> clock
        = std::make_shared<server::SimulatedClock>(server::SystemClock().NowMs());
    std::unique_ptr<server::Server> server;
};

} // namespace e2e
