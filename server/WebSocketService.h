// What the WebSocket sessions hand their messages to: a service (the realtime
// database) opens one handler per signed-in connection and answers through the
// connection's sink. One connection's messages arrive one at a time, in order.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace server {

class MessageSink {
public:
    enum class Kind { Reply, Event };
    virtual ~MessageSink() = default;
    // Thread-safe; texts go out in the order of the calls. A Reply answers one request.
    virtual void Send(std::string text, Kind kind) = 0;
};

class ConnectionHandler {
public:
    virtual ~ConnectionHandler() = default;
    virtual void OnMessage(const nlohmann::json& message) = 0;
    // The connection is gone: drop its listeners. No call follows.
    virtual void OnClose() = 0;
};

class WebSocketService {
public:
    virtual ~WebSocketService() = default;
    virtual std::unique_ptr<ConnectionHandler> Open(const std::string& uid, std::shared_ptr<MessageSink> sink)
        = 0;
};

} // namespace server
