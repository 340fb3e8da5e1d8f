// Opening database instances by name or address.
#include "platform/backend/DatabaseInstances.h"

namespace backend {

// Keeps one Database per instance name: GetInstance reduces its argument to a name, creates the
// client on the first request and returns the stored handle after that.
DatabaseInstances::DatabaseInstances(
    engine::MainThreadQueue& queue, TransportFactory factory, DatabaseClientOptions options)
    : queue(queue)
    , factory(std::move(factory))
    , options(std::move(options))
{
}

std::string DatabaseInstances::InstanceName(std::string_view nameOrAddress)
{
    const auto scheme = nameOrAddress.find("://");
    if (scheme == std::string_view::npos) {
        // Without a scheme the text is taken whole, so "chat.db" stays "chat.db" and is not cut to
        // "chat".
        return std::string(nameOrAddress);
    }
    std::string_view host = nameOrAddress.substr(scheme + 3);
    host = host.substr(0, host.find_first_of("/:?#"));
    return std::string(host.substr(0, host.find('.')));
}

Database DatabaseInstances::GetInstance(std::string_view nameOrAddress)
{
    const std::string name = InstanceName(nameOrAddress);
    const std::lock_guard lock(mutex);
    auto& database = opened[name];
    // If the factory throws, the entry stays invalid and the next call tries again.
    if (!database.IsValid()) {
        database = Database(DatabaseClient::Create(name, queue, factory(name), options));
    }
    return database;
}

} // namespace backend
