// How a database client reaches the service: it sends request messages and
// receives replies and events (see DatabaseProtocol.h), whatever carries them.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>

namespace backend {

class DatabaseTransport {
public:
    struct Handlers {
        // Every reply and event, in the order the service sent them.
        std::function<void(nlohmann::json message)> onMessage;
        // The connection came up (true) or went down (false).
        std::function<void(bool connected)> onConnectionState;
    };

    virtual ~DatabaseTransport() = default;

    // Called once, before the first Send. The handlers run on the transport's own
    // thread (or any one thread at a time), never inside Send; onConnectionState
    // may run inside Start. A transport that connects reports
    // onConnectionState(true) before it delivers any message.
    virtual void Start(Handlers handlers) = 0;

    // Sends one request. While connected, the service answers it with exactly one
    // reply of the same id, unless the connection drops first. A request sent while
    // disconnected is dropped: the client re-sends what it still needs once the
    // connection is back, because the service keeps no state of an old connection
    // (its listens are gone and must be made again).
    virtual void Send(nlohmann::json request) = 0;

    virtual bool IsConnected() const = 0;

    // After Stop returns no handler runs again. The destructor stops too.
    virtual void Stop() = 0;
};

} // namespace backend
