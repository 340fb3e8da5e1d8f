// The game's four database instances, opened on first use by name or by
// address, each with its own transport to the service.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/backend/Database.h"
#include "platform/backend/DatabaseClient.h"
#include "platform/backend/DatabaseTransport.h"
#include "platform/engine/MainThreadQueue.h"

namespace backend {

class DatabaseInstances {
public:
    static constexpr const char* DEFAULT = "default";
    static constexpr const char* RANDOM_MATCHES = "random-matches";
    static constexpr const char* FRIEND_MATCHES = "friend-matches";
    static constexpr const char* CHAT = "chat";

    using TransportFactory = std::function<std::unique_ptr<DatabaseTransport>(const std::string& instance)>;

    DatabaseInstances(
        engine::MainThreadQueue& queue, TransportFactory factory, DatabaseClientOptions options = {});

    // By name ("chat") or by an address whose host starts with the name
    // ("https://chat.db.example/"); the same instance every time.
    Database GetInstance(std::string_view nameOrAddress);
    Database GetDefault() { return GetInstance(DEFAULT); }

    // The instance name an address stands for.
    static std::string InstanceName(std::string_view nameOrAddress);

private:
    engine::MainThreadQueue& queue;
    TransportFactory factory;
    DatabaseClientOptions options;
    std::mutex mutex;
    std::map<std::string, Database> opened;
};

} // namespace backend
