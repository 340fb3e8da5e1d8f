// A transport that serves a client from a database host in the same process,
// with no socket; tests can drop the connection and hold back deliveries.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/backend/DatabaseTransport.h"
#include "platform/realtime/DatabaseHost.h"

namespace backend {

class InProcessTransport : public DatabaseTransport {
public:
    // Text writes every message out and parses it again, as a socket would;
    // Objects hands the JSON over as it is (faster).
    enum class Encoding { Text, Objects };

    InProcessTransport(realtime::DatabaseHost& host, std::string instance, std::string userId,
        Encoding encoding = Encoding::Text);
    ~InProcessTransport() override;

    void Start(Handlers handlers) override;
    void Send(nlohmann::json request) override;
    bool IsConnected() const override;
    void Stop() override;

    // Test controls. Going offline ends the session (the service forgets its
    // listens); coming back opens a new one.
    void SetConnected(bool connected);
    void SetUserId(std::string userId);
    // While held, messages from the service wait; releasing delivers them in order.
    void HoldDelivery(bool hold);
    // Sees each message from the service before the client does (when it is
    // delivered, after any hold); it may change the message, for example turn a
    // reply into an error, or return false to drop it.
    using MessageFilter = std::function<bool(nlohmann::json& message)>;
    void SetMessageFilter(MessageFilter filter);

private:
    void Deliver(std::uint64_t from, nlohmann::json message);
    void Hand(nlohmann::json message);
    // Opens a session; returns false when the host has no such instance.
    bool Open();
    void Close();

    realtime::DatabaseHost& host;
    const std::string instance;
    const Encoding encoding;

    // Lock order: handlerMutex, then the client's own lock, then sessionMutex.
    // Handlers run under handlerMutex, so never two at once; Send takes only
    // sessionMutex, so a client may send from inside a handler.
    mutable std::mutex sessionMutex;
    std::string userId;
    std::unique_ptr<realtime::DatabaseHost::Session> session;
    std::uint64_t generation = 0; // of the open session; old sessions' messages are dropped

    std::recursive_mutex handlerMutex;
    Handlers handlers;
    std::uint64_t deliveredGeneration = 0;
    bool holding = false;
    bool stopped = false;
    std::vector<nlohmann::json> heldMessages;
    MessageFilter filter;
};

} // namespace backend
