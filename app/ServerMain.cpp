// The backend program: serves the realtime database, auth, identity, file store
// and HTTP functions on one port until it gets SIGINT or SIGTERM.
#include <CLI/CLI.hpp>
#include <csignal>
#include <iostream>
#include <optional>

#include "platform/engine/Log.h"
#include "server/Server.h"
#include "server/ServerConfig.h"

int main(int argc, char** argv)
{
    CLI::App app{ "backgammon-server: the game's backend" };
    std::string configFile;
    std::string dataDir;
    std::optional<std::uint16_t> port;
    app.add_option("--config", configFile, "JSON settings file");
    app.add_option("--data", dataDir, "folder for the server's data");
    app.add_option("--port", port, "port to listen on (0 picks a free one)");
    CLI11_PARSE(app, argc, argv);

    // Block the stop signals before any thread starts, so only sigwait sees them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    try {
        auto config = configFile.empty() ? server::ServerConfig{} : server::ServerConfig::Load(configFile);
        if (!dataDir.empty()) {
            config.dataDir = dataDir;
        }
        if (port) {
            config.port = *port;
        }
        server::Server backend(config);
        backend.Start();
        int received = 0;
        sigwait(&signals, &received);
        backend.Stop();
    } catch (const std::exception& error) {
        engine::Log::Error(std::string("server: ") + error.what());
        return 1;
    }
    return 0;
}
