// Delivery to one session, guarded against its closing.
#include "server/database/SessionSink.h"

#include "platform/engine/Log.h"

namespace server {

SessionSink::SessionSink(realtime::DatabaseHost::DeliverShared deliver)
    : deliver(std::move(deliver))
{
}

void SessionSink::Deliver(const std::shared_ptr<const realtime::SharedMessage>& message)
{
    // The lock is held for the whole delivery, so a Close on another thread waits for one that is
    // running, and a later Deliver finds open false.
    const std::lock_guard lock(mutex);
    if (open) {
        engine::RunGuarded("database delivery", [&] { deliver(message); });
    }
}

void SessionSink::Close()
{
    const std::lock_guard lock(mutex);
    open = false;
}

} // namespace server
