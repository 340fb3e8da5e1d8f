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

namespace e2e {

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
        offsetMs = 0;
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
        server = std::make_unique<server::Server>(
            config, server::Clock([this] { return ServerNowMs(); }), options);
        server->Start(port);
    }

    // Stops and destroys the server, then starts a new one on the same port and data.
    void RestartServer()
    {
        const auto port = server->Port();
        server.reset();
        StartServer(port);
    }

    void AdvanceClock(std::chrono::milliseconds by) { offsetMs += by.count(); }
    std::int64_t ServerNowMs() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count()
            + offsetMs.load();
    }
    std::uint16_t Port() const { return server->Port(); }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(Port()); }

    std::filesystem::path dataDir;
    server::ServerConfig config;
    server::ServerOptions options;
    std::atomic<std::int64_t> offsetMs{ 0 };
    std::unique_ptr<server::Server> server;
};

} // namespace e2e
