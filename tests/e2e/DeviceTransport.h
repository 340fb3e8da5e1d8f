// The socket of one device in the two-device tests, wrapped: it can go off the network and come
// back (the service hears nothing from it meanwhile, and the device's database client sees the
// connection drop), and it tells whether requests are still unanswered, so that the device's
// simulated clock waits for the network instead of running ahead of it. The socket itself stays
// open, so on the way back the service is told to end the old connection's listens, as a dropped
// connection would have ended them: the client makes them again under the same ids.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "platform/backend/DatabaseTransport.h"
#include "platform/realtime/DatabaseProtocol.h"

namespace e2e {

class DeviceTransport : public backend::DatabaseTransport {
public:
    explicit DeviceTransport(std::unique_ptr<backend::DatabaseTransport> inner)
        : inner(std::move(inner))
    {
    }
    ~DeviceTransport() override { Stop(); }

    void Start(Handlers given) override
    {
        handlers = std::move(given);
        inner->Start({ [this](nlohmann::json message) { OnMessage(std::move(message)); },
            [this](bool connected) { OnConnection(connected); } });
    }

    void Send(nlohmann::json request) override
    {
        if (offline) {
            return;
        }
        {
            const std::lock_guard lock(mutex);
            if (request.contains("id") && request["id"].is_number_integer()) {
                unanswered.insert(request["id"].get<std::int64_t>());
            }
            FollowListens(request);
        }
        inner->Send(std::move(request));
    }

    bool IsConnected() const override { return !offline && inner->IsConnected(); }
    void Stop() override { inner->Stop(); }

    void SetOffline(bool off)
    {
        if (offline.exchange(off) == off) {
            return;
        }
        {
            const std::lock_guard lock(mutex);
            unanswered.clear();
        }
        if (!off && innerConnected) {
            EndOldListens();
        }
        if (innerConnected && handlers.onConnectionState) {
            handlers.onConnectionState(!off);
        }
    }

    // Requests sent and not yet answered, or a dropped connection on its way back up.
    bool Busy() const
    {
        if (offline) {
            return false;
        }
        const std::lock_guard lock(mutex);
        return (wasConnected && !innerConnected) || !unanswered.empty();
    }

private:
    using Protocol = realtime::DatabaseProtocol;

    // The listens the service holds for this connection.
    void FollowListens(const nlohmann::json& request)
    {
        const auto listen = request.find(Protocol::LISTEN);
        if (listen == request.end() || !listen->is_number_integer()) {
            return;
        }
        const std::string op = request.value(Protocol::OP, "");
        if (op == Protocol::OP_LISTEN) {
            listens.insert(listen->get<std::int64_t>());
        } else if (op == Protocol::OP_UNLISTEN) {
            listens.erase(listen->get<std::int64_t>());
        }
    }

    // Sent before the client hears the connection is back, so they come before its new listens.
    void EndOldListens()
    {
        std::set<std::int64_t> old;
        {
            const std::lock_guard lock(mutex);
            old.swap(listens);
        }
        for (const std::int64_t listen : old) {
            const std::int64_t id = --ownId;
            {
                const std::lock_guard lock(mutex);
                unanswered.insert(id);
            }
            auto request = Protocol::Request(id, Protocol::OP_UNLISTEN, "");
            request[Protocol::LISTEN] = listen;
            inner->Send(std::move(request));
        }
    }

    void OnMessage(nlohmann::json message)
    {
        if (offline) {
            return;
        }
        if (message.contains("id") && message["id"].is_number_integer()) {
            const std::int64_t id = message["id"].get<std::int64_t>();
            const std::lock_guard lock(mutex);
            unanswered.erase(id);
            if (id < 0) {
                return; // the answer to one of this wrapper's own requests
            }
        }
        if (handlers.onMessage) {
            handlers.onMessage(std::move(message));
        }
    }

    void OnConnection(bool connected)
    {
        innerConnected = connected;
        wasConnected = wasConnected || connected;
        {
            const std::lock_guard lock(mutex);
            unanswered.clear();
            if (!connected) {
                listens.clear(); // a real drop: the service has ended them
            }
        }
        if (!offline && handlers.onConnectionState) {
            handlers.onConnectionState(connected);
        }
    }

    std::unique_ptr<backend::DatabaseTransport> inner;
    Handlers handlers;
    std::atomic<bool> offline{ false };
    std::atomic<bool> innerConnected{ false };
    std::atomic<bool> wasConnected{ false };
    mutable std::mutex mutex;
    std::set<std::int64_t> unanswered;
    std::set<std::int64_t> listens;
    // This wrapper's own request ids count down from -1, clear of the client's.
    std::int64_t ownId = 0;
};

} // namespace e2e
