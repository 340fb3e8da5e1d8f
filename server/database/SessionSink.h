// Where one session's messages go: its deliver function, until the session
// closes. Once Close returns, no delivery to it runs again.
#pragma once

#include <memory>
#include <mutex>

#include "platform/realtime/DatabaseHost.h"

namespace server {

class SessionSink {
public:
    explicit SessionSink(realtime::DatabaseHost::DeliverShared deliver);
    SessionSink(const SessionSink&) = delete;
    SessionSink& operator=(const SessionSink&) = delete;

    // Hands the message over unless the sink is closed; a deliver that throws is
    // logged, and the messages after it still go.
    void Deliver(const std::shared_ptr<const realtime::SharedMessage>& message);
    void Close();

private:
    // Recursive: a delivery may drop the last reference to its connection, whose
    // destructor closes this sink from inside the delivery, on the same thread.
    std::recursive_mutex mutex;
    bool open = true;
    realtime::DatabaseHost::DeliverShared deliver;
};

} // namespace server
