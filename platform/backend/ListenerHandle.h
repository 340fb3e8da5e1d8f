// What attaching a listener returns: detach with Remove. Dropping the handle
// does not detach; calls already queued for a removed listener are dropped.
#pragma once

#include <cstdint>
#include <memory>

namespace backend {

class DatabaseClient;

class ListenerHandle {
public:
    ListenerHandle() = default;
    ListenerHandle(std::weak_ptr<DatabaseClient> client, std::int64_t id)
        : client(std::move(client))
        , id(id)
    {
    }

    // Safe to call more than once, and after the database is gone.
    void Remove();
    bool IsAttached() const;

private:
    std::weak_ptr<DatabaseClient> client;
    std::int64_t id = 0;
};

} // namespace backend
