// One client's WebSocket to one database instance: reads JSON messages one at a
// time (size-capped), signs the connection in with an "auth" message until the
// token's expiry (a later "auth" with a fresh token extends it), hands the
// requests to the database session and writes its replies and events in order.
// Idle connections are pinged and closed when silent.
#pragma once

#include <atomic>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "platform/realtime/DatabaseError.h"
#include "platform/realtime/DatabaseHost.h"
#include "server/ServerContext.h"
#include "server/http/ClosableSession.h"

namespace server {

class WebSocketSession : public ClosableSession, public std::enable_shared_from_this<WebSocketSession> {
public:
    enum class Kind { Reply, Event };

    WebSocketSession(boost::beast::tcp_stream&& stream, const ServerContext& context, std::string instance);
    ~WebSocketSession() override;

    // False when the instance does not exist: the caller answers the upgrade with 404.
    bool Open();
    void Run(boost::beast::http::request<boost::beast::http::string_body> request);
    // Answers the upgrade with 404 and closes.
    void Refuse(unsigned httpVersion);

    // Thread-safe; messages go out in the order of the calls. A Reply answers one
    // request. Output the client leaves unread past the configured messages or
    // bytes closes the connection.
    void Send(nlohmann::json message, Kind kind);
    // The same message may go to many sessions; its text is made once.
    void Send(std::shared_ptr<const realtime::SharedMessage> message, Kind kind);
    void Close() override;

private:
    void Read();
    void OnRead(boost::beast::error_code error, std::size_t bytes);
    void HandleText(const std::string& text);
    void Authenticate(const nlohmann::json& message);
    // Ends the sign-in once its token has expired; true when it did.
    bool EndExpiredSignIn();
    void WatchExpiry();
    void SendError(const nlohmann::json& id, realtime::DatabaseErrorKind kind, const std::string& message,
        Kind sendKind = Kind::Event);
    void Write();
    void OnWrite(boost::beast::error_code error);
    void Shutdown();

    boost::beast::websocket::stream<boost::beast::tcp_stream> socket;
    boost::beast::flat_buffer buffer;
    const ServerContext& context;
    std::uint64_t registryId = 0;
    std::string instance;
    std::string uid;
    std::int64_t signedInUntilMs = 0;
    boost::asio::steady_timer expiry;
    std::unique_ptr<realtime::DatabaseHost::Session> database;
    std::atomic<std::size_t> pendingRequests{ 0 };

    std::mutex queueMutex;
    // Messages to write, the one being written first, and the bytes of their texts.
    std::deque<std::shared_ptr<const realtime::SharedMessage>> queue;
    std::size_t queuedBytes = 0;
    std::shared_ptr<const realtime::SharedMessage> sending; // keeps the text being written
    bool writing = false;
    bool closed = false;
};

} // namespace server
