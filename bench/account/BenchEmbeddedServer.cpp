// Starting, filling and reaching the embedded server; the network-paced frame loop.
#include "bench/account/BenchEmbeddedServer.h"

#include <chrono>
#include <thread>

#include "core/TimestampResolver.h"
#include "platform/backend/BackendConfiguration.h"
#include "platform/realtime/NodeJson.h"
#include "server/database/DatabaseService.h"

namespace bench {

namespace {
using Clock = std::chrono::steady_clock;
// How long a frame waits for the network before simulated time moves on.
constexpr auto NETWORK_SETTLE = std::chrono::microseconds(200);
} // namespace

BenchEmbeddedServer::BenchEmbeddedServer(std::filesystem::path benchFolder)
    : folder(std::move(benchFolder))
{
    std::filesystem::remove_all(folder);
    server::ServerConfig config;
    config.bindAddress = "127.0.0.1";
    config.dataDir = folder / "server";
    // Every new player of a benchmark signs in from this one address.
    config.anonymousSignInsPerAddress = 1'000'000;
    server = std::make_unique<server::Server>(config);
    server->Start(0);
}

BenchEmbeddedServer::~BenchEmbeddedServer()
{
    server.reset();
    std::filesystem::remove_all(folder);
}

std::string BenchEmbeddedServer::Url() const
{
    return "ws://127.0.0.1:" + std::to_string(server->Port());
}

void BenchEmbeddedServer::Set(const std::string& path, const nlohmann::json& value)
{
    server->Database()->Set("default", path, realtime::NodeJson::FromJson(value)).get();
}

void BenchEmbeddedServer::UseFromClient() const
{
    backend::BackendConfiguration::Use({ Url() });
    TimestampResolver::ResetTo(std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch())
                                   .count());
}

void PumpFramesUntil(engine::TestDriver& driver, const std::function<bool()>& done)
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

} // namespace bench
