// The in-process transport: a host session per connection.
#include "platform/backend/InProcessTransport.h"

#include "platform/engine/Log.h"

namespace backend {
namespace {

// Connects a database client to a DatabaseHost in the same process, with no socket between them.
// Requests go from Send to the open session; messages come back through Deliver and Hand to
// onMessage. sessionMutex guards the session and handlerMutex the handlers and delivery state.
// Open and Close release the first before taking the second, because handlers run under
// handlerMutex and may call Send, which takes sessionMutex.
nlohmann::json ThroughText(const nlohmann::json& message)
{
    // Invalid UTF-8 is replaced instead of throwing, and values JSON cannot hold change as they
    // would on a wire: a NaN comes back as null.
    return nlohmann::json::parse(message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

} // namespace

InProcessTransport::InProcessTransport(
    realtime::DatabaseHost& host, std::string instance, std::string userId, Encoding encoding)
    : host(host)
    , instance(std::move(instance))
    , encoding(encoding)
    , userId(std::move(userId))
{
}

InProcessTransport::~InProcessTransport()
{
    Stop();
}

bool InProcessTransport::Open()
{
    std::uint64_t id = 0;
    {
        const std::lock_guard lock(sessionMutex);
        id = ++generation;
        session = host.OpenSession(
            instance, userId, [this, id](nlohmann::json message) { Deliver(id, std::move(message)); });
        if (!session) {
            engine::Log::Error("database: no instance \"" + instance + "\" to connect to");
            return false;
        }
    }
    // Nothing arrives before the client's first request, which follows the
    // connection report.
    const std::lock_guard handlerLock(handlerMutex);
    deliveredGeneration = id;
    return true;
}

void InProcessTransport::Close()
{
    std::unique_ptr<realtime::DatabaseHost::Session> closing;
    {
        const std::lock_guard lock(sessionMutex);
        closing = std::move(session);
        ++generation;
    }
    // Closing waits for a delivery in progress, which may need handlerMutex:
    // so no lock is held here.
    closing.reset();
    const std::lock_guard handlerLock(handlerMutex);
    deliveredGeneration = 0;
    heldMessages.clear();
}

void InProcessTransport::Start(Handlers newHandlers)
{
    {
        const std::lock_guard lock(handlerMutex);
        // Stored first, because SetConnected may call onConnectionState before it returns.
        handlers = std::move(newHandlers);
    }
    SetConnected(true);
}

void InProcessTransport::Send(nlohmann::json request)
{
    const std::lock_guard lock(sessionMutex);
    if (!session) {
        return;
    }
    session->Receive(encoding == Encoding::Text ? ThroughText(request) : request);
}

bool InProcessTransport::IsConnected() const
{
    const std::lock_guard lock(sessionMutex);
    return session != nullptr;
}

void InProcessTransport::Stop()
{
    {
        const std::lock_guard lock(handlerMutex);
        // Taking the lock waits out a handler running on another thread. The flag is set before
        // Close, so messages arriving while the session closes are dropped.
        stopped = true;
    }
    Close();
}

void InProcessTransport::Deliver(std::uint64_t from, nlohmann::json message)
{
    const std::lock_guard lock(handlerMutex);
    // A late message carries its own session's number: one from session 1 is dropped once
    // deliveredGeneration is 3.
    if (stopped || from != deliveredGeneration) {
        return;
    }
    if (holding) {
        heldMessages.push_back(std::move(message));
        return;
    }
    Hand(std::move(message));
}

void InProcessTransport::Hand(nlohmann::json message)
{
    // Converted before the filter runs, so the filter sees the message as the client would get it.
    if (encoding == Encoding::Text) {
        message = ThroughText(message);
    }
    if (!filter || filter(message)) {
        handlers.onMessage(std::move(message));
    }
}

void InProcessTransport::SetMessageFilter(MessageFilter newFilter)
{
    const std::lock_guard lock(handlerMutex);
    filter = std::move(newFilter);
}

void InProcessTransport::SetConnected(bool connected)
{
    // A repeated true reports nothing, nor does a failed Open; false closes and reports each time
    // until Stop.
    if (!connected) {
        Close();
    } else if (IsConnected() || !Open()) {
        return;
    }
    const std::lock_guard lock(handlerMutex);
    if (!stopped && handlers.onConnectionState) {
        handlers.onConnectionState(connected);
    }
}

void InProcessTransport::SetUserId(std::string newUserId)
{
    const std::lock_guard lock(sessionMutex);
    // Kept for the next Open as well as given to the session now open.
    userId = std::move(newUserId);
    if (session) {
        session->SetUserId(userId);
    }
}

void InProcessTransport::HoldDelivery(bool hold)
{
    const std::lock_guard lock(handlerMutex);
    holding = hold;
    if (hold) {
        return;
    }
    // handlerMutex stays held through the loop, so a new message waits in Deliver and cannot
    // overtake the held ones.
    auto waiting = std::move(heldMessages);
    heldMessages.clear();
    for (auto& message : waiting) {
        Hand(std::move(message));
    }
}

} // namespace backend
