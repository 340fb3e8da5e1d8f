// The server the game embeds, in the benchmark's process, for benchmarks that
// run a client against it (sign-in, the lobby); and the frame loop such a
// client runs while it waits for the network.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/engine/TestDriver.h"
#include "server/Server.h"

namespace bench {

class BenchEmbeddedServer {
public:
    // Serves on a free port of 127.0.0.1, its data in folder/server. The
    // benchmark's folder (the clients' data goes beside the server's) is
    // emptied first and removed at the end.
    explicit BenchEmbeddedServer(std::filesystem::path folder);
    ~BenchEmbeddedServer();
    BenchEmbeddedServer(const BenchEmbeddedServer&) = delete;
    BenchEmbeddedServer& operator=(const BenchEmbeddedServer&) = delete;

    std::string Url() const;
    // Writes value at path of the default database, waiting for the write.
    void Set(const std::string& path, const nlohmann::json& value);
    // Points the client's backend at this server, with its clock on the real time.
    void UseFromClient() const;

private:
    std::filesystem::path folder;
    std::unique_ptr<server::Server> server;
};

// Runs frames until done: before each, waits a moment for the network, so
// simulated time moves on only while nothing arrives.
void PumpFramesUntil(engine::TestDriver& driver, const std::function<bool()>& done);

} // namespace bench
