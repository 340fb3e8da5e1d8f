// One database instance as game code holds it: references into its tree, and
// the instance-wide switches (local persistence, purge of outstanding writes).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/backend/DatabaseReference.h"

namespace backend {

class DatabaseClient;

class Database {
public:
    Database() = default;
    explicit Database(std::shared_ptr<DatabaseClient> client)
        : client(std::move(client))
    {
    }

    DatabaseReference GetReference(std::string_view path = "") const;
    // Persistence is never kept on the device; turning it on only logs so.
    void SetPersistenceEnabled(bool enabled) const;
    void PurgeOutstandingWrites() const;

    const std::string& InstanceName() const;
    bool IsValid() const { return client != nullptr; }
    DatabaseClient& Client() const { return *client; }

private:
    std::shared_ptr<DatabaseClient> client;
};

} // namespace backend
