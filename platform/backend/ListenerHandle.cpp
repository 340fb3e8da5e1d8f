// Detaching listeners.
#include "platform/backend/ListenerHandle.h"

#include "platform/backend/DatabaseClient.h"

namespace backend {

void ListenerHandle::Remove()
{
    if (auto owner = client.lock()) {
        owner->RemoveListener(id);
    }
    // Forgetting the client makes a second Remove do nothing and IsAttached return false, even
    // while the client lives on.
    client.reset();
}

bool ListenerHandle::IsAttached() const
{
    const auto owner = client.lock();
    return owner && owner->HasListener(id);
}

} // namespace backend
