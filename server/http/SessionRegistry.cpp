// Registration and closing of live connections.
#include "server/http/SessionRegistry.h"

#include <vector>

namespace server {

// Tracks live connections by id through weak references, so they can all be closed without being
// kept alive. A session adds itself when it starts and removes itself in its destructor; one mutex
// guards the table.
std::uint64_t SessionRegistry::Add(std::weak_ptr<ClosableSession> session)
{
    const std::lock_guard lock(mutex);
    sessions.emplace(nextId, std::move(session));
    return nextId++;
}

void SessionRegistry::Remove(std::uint64_t id)
{
    const std::lock_guard lock(mutex);
    sessions.erase(id);
}

void SessionRegistry::CloseAll()
{
    // Strong references taken under the lock are used after it is released, because dropping the
    // last one runs a destructor that calls Remove and needs the same mutex.
    std::vector<std::shared_ptr<ClosableSession>> live;
    {
        const std::lock_guard lock(mutex);
        for (const auto& [id, session] : sessions) {
            if (auto locked = session.lock()) {
                live.push_back(std::move(locked));
            }
        }
    }
    for (const auto& session : live) {
        session->Close();
    }
}

std::size_t SessionRegistry::Size() const
{
    const std::lock_guard lock(mutex);
    return sessions.size();
}

} // namespace server
