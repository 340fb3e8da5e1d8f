// The service side of the database protocol, as a transport or a network server
// reaches it: one session per client connection and instance.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/realtime/SharedMessage.h"

namespace realtime {

class DatabaseHost {
public:
    // The replies and events of one session, called in order, one at a time, from
    // the service's delivery threads. It must not destroy its own session.
    using Deliver = std::function<void(nlohmann::json message)>;
    // The same, with messages that other sessions may share: a fan-out is built once.
    using DeliverShared = std::function<void(const std::shared_ptr<const SharedMessage>& message)>;

    class Session {
    public:
        // Closing a session ends its listens; once the destructor returns, its
        // deliver function is never called again.
        virtual ~Session() = default;

        // One request message; requests are applied in the order received. Never
        // calls deliver inline. Safe from any thread, one call at a time.
        virtual void Receive(const nlohmann::json& request) = 0;

        // The signed-in user the access rules see ("" when signed out).
        virtual void SetUserId(std::string userId) = 0;
    };

    virtual ~DatabaseHost() = default;

    // Null when there is no such instance ("default", "random-matches",
    // "friend-matches", "chat").
    virtual std::unique_ptr<Session> OpenSession(
        const std::string& instance, std::string userId, Deliver deliver)
        = 0;

    // As OpenSession; a host that does not share its messages wraps each one.
    virtual std::unique_ptr<Session> OpenSharedSession(
        const std::string& instance, std::string userId, DeliverShared deliver)
    {
        return OpenSession(
            instance, std::move(userId), [deliver = std::move(deliver)](nlohmann::json message) {
                deliver(std::make_shared<const SharedMessage>(std::move(message)));
            });
    }
};

} // namespace realtime
