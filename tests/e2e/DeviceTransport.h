// The socket of one device in the two-device tests, wrapped: it can go off the network and come
// back (the service hears nothing from it meanwhile, and the device's database client sees the
// connection drop), and it tells whether requests are still unanswered, so that the device's
// simulated clock waits for the network instead of running ahead of it.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <set>

#include "platform/backend/DatabaseTransport.h"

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
        if (request.contains("id") && request["id"].is_number_integer()) {
            const std::lock_guard lock(mutex);
            unanswered.insert(request["id"].get<std::int64_t>());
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
    void OnMessage(nlohmann::json message)
    {
        if (offline) {
            return;
        }
        if (message.contains("id") && message["id"].is_number_integer()) {
            const std::lock_guard lock(mutex);
            unanswered.erase(message["id"].get<std::int64_t>());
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
};

} // namespace e2e
