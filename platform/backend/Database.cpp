// Database instance front.
#include "platform/backend/Database.h"

#include "platform/backend/DatabaseClient.h"

namespace backend {

// Passes calls on to the shared DatabaseClient. A default-built Database has no client, so check
// IsValid before using the methods that reach through it.
DatabaseReference Database::GetReference(std::string_view path) const
{
    return DatabaseReference(client, {}).Child(path);
}

void Database::SetPersistenceEnabled(bool enabled) const
{
    client->SetPersistenceEnabled(enabled);
}
void Database::PurgeOutstandingWrites() const
{
    client->PurgeOutstandingWrites();
}
const std::string& Database::InstanceName() const
{
    return client->Instance();
}

} // namespace backend
