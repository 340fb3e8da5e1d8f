// Message loop of a server-side WebSocket. Bad messages get an error reply and
// the connection goes on; an oversized one or a reader that lets its output pile
// up past the limits ends only this connection.
#include "server/http/WebSocketSession.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <chrono>

#include "platform/engine/Log.h"
#include "platform/realtime/DatabaseProtocol.h"
#include "platform/realtime/HostedServiceProtocol.h"
#include "server/Clock.h"
#include "server/ServerConfig.h"
#include "server/auth/AuthService.h"
#include "server/http/SessionRegistry.h"

namespace server {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace protocol = realtime::HostedServiceProtocol;
using realtime::DatabaseError;
using realtime::DatabaseErrorKind;
using realtime::DatabaseProtocol;

namespace {

constexpr std::size_t KEPT_BUFFER_BYTES = 16 * 1024;

} // namespace

WebSocketSession::WebSocketSession(
    beast::tcp_stream&& stream, const ServerContext& context, std::string instance)
    : socket(std::move(stream))
    , context(context)
    , instance(std::move(instance))
    , expiry(socket.get_executor())
{
}

WebSocketSession::~WebSocketSession()
{
    // The database session ends its listens; it never delivers once destroyed.
    database.reset();
    context.sessions.Remove(registryId);
}

bool WebSocketSession::Open()
{
    if (!context.database) {
        return false;
    }
    std::weak_ptr<WebSocketSession> weak = weak_from_this();
    database = context.database->OpenSharedSession(
        instance, "", [weak](const std::shared_ptr<const realtime::SharedMessage>& message) {
            if (const auto self = weak.lock()) {
                const bool reply = realtime::DatabaseProtocol::ReplyId(message->Json()).has_value();
                self->Send(message, reply ? Kind::Reply : Kind::Event);
            }
        });
    return database != nullptr;
}

void WebSocketSession::Run(beast::http::request<beast::http::string_body> request)
{
    registryId = context.sessions.Add(weak_from_this());
    beast::get_lowest_layer(socket).expires_never();
    websocket::stream_base::timeout timeout{};
    timeout.handshake_timeout = std::chrono::seconds(10);
    timeout.idle_timeout = std::chrono::seconds(context.config.idleTimeoutSeconds);
    timeout.keep_alive_pings = true;
    socket.set_option(timeout);
    socket.read_message_max(context.config.maxMessageBytes);
    socket.async_accept(request, [self = shared_from_this()](beast::error_code error) {
        if (!error) {
            self->Read();
        }
    });
}

void WebSocketSession::Refuse(unsigned httpVersion)
{
    namespace http = beast::http;
    auto response = std::make_shared<http::response<http::string_body>>(http::status::not_found, httpVersion);
    response->set(http::field::content_type, "text/plain");
    response->body() = "no such database instance";
    response->keep_alive(false);
    response->prepare_payload();
    http::async_write(socket.next_layer(), *response,
        [self = shared_from_this(), response](beast::error_code, std::size_t) {
            beast::error_code ignored;
            self->socket.next_layer().socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
        });
}

void WebSocketSession::Read()
{
    socket.async_read(buffer, [self = shared_from_this()](beast::error_code error, std::size_t bytes) {
        self->OnRead(error, bytes);
    });
}

void WebSocketSession::OnRead(beast::error_code error, std::size_t)
{
    if (error) {
        if (error == websocket::error::message_too_big) {
            engine::Log::Warning("websocket: message over the size limit, connection closed");
        }
        Shutdown();
        return;
    }
    if (!socket.got_text()) {
        SendError(nullptr, realtime::DatabaseErrorKind::InvalidInput, "messages must be JSON text");
    } else {
        // A failure inside one message (a store error) ends that message only.
        engine::RunGuarded(
            "websocket message", [this] { HandleText(beast::buffers_to_string(buffer.data())); });
    }
    buffer.consume(buffer.size());
    // A one-off large message must not keep its buffer for the connection's life.
    if (buffer.capacity() > KEPT_BUFFER_BYTES) {
        buffer.shrink_to_fit();
    }
    Read();
}

void WebSocketSession::HandleText(const std::string& text)
{
    const auto message = nlohmann::json::parse(text, nullptr, false);
    const auto id = message.is_object() && message.contains(realtime::DatabaseProtocol::ID)
        ? message[realtime::DatabaseProtocol::ID]
        : nlohmann::json();
    if (!message.is_object() || !message.contains(realtime::DatabaseProtocol::OP)
        || !message[realtime::DatabaseProtocol::OP].is_string()) {
        SendError(id, realtime::DatabaseErrorKind::InvalidInput, "a message is a JSON object with an \"op\"");
        return;
    }
    if (message[realtime::DatabaseProtocol::OP] == "auth") {
        Authenticate(message);
        return;
    }
    // A connection that never signed in may still read what the access rules
    // give everyone: the game reads its remote settings before its first sign-in.
    const bool expired = EndExpiredSignIn();
    const bool read = message[realtime::DatabaseProtocol::OP] == "get";
    if (expired || (uid.empty() && (!read || signedInUntilMs > 0))) {
        SendError(id, realtime::DatabaseErrorKind::PermissionDenied,
            signedInUntilMs > 0 ? "the sign-in has expired; sign in again" : "sign in first");
        return;
    }
    if (!id.is_number_integer()) {
        SendError(id, realtime::DatabaseErrorKind::InvalidInput, "a request needs an integer \"id\"");
        return;
    }
    if (pendingRequests.load() >= context.config.maxPendingRequests) {
        SendError(id, realtime::DatabaseErrorKind::Unavailable, "too many pending requests");
        return;
    }
    ++pendingRequests;
    if (!engine::RunGuarded("websocket message", [&] { database->Receive(message); })) {
        SendError(id, realtime::DatabaseErrorKind::OperationFailed, "the request failed", Kind::Reply);
    }
}

void WebSocketSession::Authenticate(const nlohmann::json& message)
{
    const auto id = message.contains(realtime::DatabaseProtocol::ID) ? message[realtime::DatabaseProtocol::ID]
                                                                     : nlohmann::json();
    const auto token = message.contains(protocol::KEY_TOKEN) && message[protocol::KEY_TOKEN].is_string()
        ? message[protocol::KEY_TOKEN].get<std::string>()
        : std::string();
    const auto grant = context.auth.VerifyAccess(token);
    if (!grant) {
        SendError(
            id, realtime::DatabaseErrorKind::PermissionDenied, "the credential is invalid or has expired");
        return;
    }
    // A refreshed token of the same user keeps the session and its listens.
    if (grant->uid != uid) {
        uid = grant->uid;
        database->SetUserId(uid);
    }
    signedInUntilMs = grant->expiresAtSeconds * 1000;
    WatchExpiry();
    Send(nlohmann::json{ { realtime::DatabaseProtocol::ID, id }, { realtime::DatabaseProtocol::OK, true },
             { protocol::KEY_UID, uid },
             { protocol::KEY_EXPIRES_IN_MS,
                 std::max<std::int64_t>(signedInUntilMs - context.clock.NowMs(), 0) } },
        Kind::Event);
}

bool WebSocketSession::EndExpiredSignIn()
{
    if (uid.empty() || context.clock.NowMs() < signedInUntilMs) {
        return false;
    }
    // Signed out: listens the rules do not allow a signed-out user end now.
    uid.clear();
    database->SetUserId("");
    expiry.cancel();
    return true;
}

void WebSocketSession::WatchExpiry()
{
    // The server clock decides; the timer only wakes the check, and waits again when woken early.
    expiry.expires_after(
        std::chrono::milliseconds(std::max<std::int64_t>(signedInUntilMs - context.clock.NowMs(), 0)));
    expiry.async_wait([weak = weak_from_this()](beast::error_code error) {
        const auto self = weak.lock();
        if (error || !self || self->uid.empty()) {
            return;
        }
        if (!self->EndExpiredSignIn()) {
            self->WatchExpiry();
        }
    });
}

void WebSocketSession::SendError(
    const nlohmann::json& id, realtime::DatabaseErrorKind kind, const std::string& message, Kind sendKind)
{
    const auto error = realtime::DatabaseError::Make(kind, message);
    Send(nlohmann::json{ { realtime::DatabaseProtocol::ID, id }, { realtime::DatabaseProtocol::OK, false },
             { realtime::DatabaseProtocol::ERROR, realtime::DatabaseProtocol::ErrorToJson(error) } },
        sendKind);
}

void WebSocketSession::Send(nlohmann::json message, Kind kind)
{
    Send(std::make_shared<const realtime::SharedMessage>(std::move(message)), kind);
}

void WebSocketSession::Send(std::shared_ptr<const realtime::SharedMessage> message, Kind kind)
{
    if (kind == Kind::Reply) {
        auto pending = pendingRequests.load();
        while (pending > 0 && !pendingRequests.compare_exchange_weak(pending, pending - 1)) { }
    }
    // The text counts against the output limit; a fan-out makes it once for every receiver.
    const std::size_t bytes = message->Text().size();
    bool start = false;
    std::size_t overflowBytes = 0;
    {
        const std::lock_guard lock(queueMutex);
        if (closed) {
            return;
        }
        // One message goes out whatever its size; more wait only within the limits.
        if (queue.size() >= context.config.maxSendQueueMessages
            || (!queue.empty() && queuedBytes + bytes > context.config.maxSendQueueBytes)) {
            closed = true;
            overflowBytes = queuedBytes + bytes;
            // The message being written stays until its write ends; the rest is freed now.
            queue.erase(writing ? std::next(queue.begin()) : queue.begin(), queue.end());
            queuedBytes = queue.empty() ? 0 : queue.front()->Text().size();
        } else {
            queue.push_back(std::move(message));
            queuedBytes += bytes;
            start = !writing;
            writing = writing || start;
        }
    }
    if (overflowBytes > 0) {
        // The client does not read: drop it (and its listens) rather than grow without bound.
        engine::Log::Warning("websocket: a client left " + std::to_string(overflowBytes)
            + " bytes unread, over the limit; connection closed");
        Close();
    } else if (start) {
        // On a network thread (a fan-out) the write starts at once, without a round through the queue.
        boost::asio::dispatch(socket.get_executor(), [self = shared_from_this()] { self->Write(); });
    }
}

void WebSocketSession::Write()
{
    {
        const std::lock_guard lock(queueMutex);
        sending = queue.front();
    }
    socket.text(true);
    socket.async_write(boost::asio::buffer(sending->Text()),
        [self = shared_from_this()](beast::error_code error, std::size_t) { self->OnWrite(error); });
}

void WebSocketSession::OnWrite(beast::error_code error)
{
    bool more = false;
    {
        const std::lock_guard lock(queueMutex);
        queuedBytes -= queue.front()->Text().size();
        queue.pop_front();
        if (error) {
            queue.clear();
            queuedBytes = 0;
        }
        more = !error && !queue.empty() && !closed;
        writing = more;
    }
    if (more) {
        Write();
    }
}

void WebSocketSession::Close()
{
    boost::asio::post(socket.get_executor(), [self = shared_from_this()] {
        self->Shutdown();
        beast::error_code ignored;
        beast::get_lowest_layer(self->socket)
            .socket()
            .shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(self->socket).socket().close(ignored);
    });
}

void WebSocketSession::Shutdown()
{
    expiry.cancel();
    const std::lock_guard lock(queueMutex);
    closed = true;
}

} // namespace server
