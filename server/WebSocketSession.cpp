// Message loop of a server-side WebSocket. Bad messages get an error reply and
// the connection goes on; an oversized one or a stalled reader ends only this connection.
#include "server/WebSocketSession.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <chrono>

#include "platform/backend/HostedServiceProtocol.h"
#include "platform/engine/Log.h"
#include "server/AuthService.h"
#include "server/ServerConfig.h"
#include "server/SessionRegistry.h"

namespace server {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace protocol = backend::HostedServiceProtocol;

// Runs one client's WebSocket: reads a message, handles it, then reads the next, while replies and
// events leave through a queue. Reads go in a chain from Read to OnRead and back, so one message
// is handled at a time. Send may be called from other threads; queueMutex guards the queue, its
// byte count and the writing and closed flags, and at most one write is under way. A client must
// send "auth" before other operations, since that is what opens the handler. Each asynchronous
// step holds a shared pointer to the session, which keeps it alive until the step completes.
WebSocketSession::WebSocketSession(beast::tcp_stream&& stream, const ServerContext& context)
    : socket(std::move(stream))
    , context(context)
{
}

WebSocketSession::~WebSocketSession()
{
    if (handler) {
        // Guarded because an exception leaving a destructor would end the process, and so that the
        // removal below still runs.
        engine::RunGuarded("connection close", [this] { handler->OnClose(); });
    }
    context.sessions.Remove(registryId);
}

void WebSocketSession::Run(beast::http::request<beast::http::string_body> request)
{
    // Needs a shared pointer that already owns the session, so it cannot move into the
    // constructor.
    registryId = context.sessions.Add(weak_from_this());
    // The WebSocket layer keeps its own timeouts, set below; the TCP stream's timer would
    // interfere with them.
    beast::get_lowest_layer(socket).expires_never();
    websocket::stream_base::timeout timeout{};
    timeout.handshake_timeout = std::chrono::seconds(10);
    timeout.idle_timeout = std::chrono::seconds(context.config.idleTimeoutSeconds);
    // A quiet but living client answers the pings and stays connected; one that answers nothing is
    // dropped at the idle timeout.
    timeout.keep_alive_pings = true;
    socket.set_option(timeout);
    socket.read_message_max(context.config.maxMessageBytes);
    socket.async_accept(request, [self = shared_from_this()](beast::error_code error) {
        if (!error) {
            self->Read();
        }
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
            socket.async_close(
                websocket::close_code::too_big, [self = shared_from_this()](beast::error_code) {});
        }
        // No further read is started after an error, which ends the read chain, and later Sends
        // are discarded.
        Shutdown();
        return;
    }
    if (!socket.got_text()) {
        SendError(
            nullptr, protocol::ERROR_INVALID_ARGUMENT, protocol::CODE_GENERIC, "messages must be JSON text");
    } else {
        HandleText(beast::buffers_to_string(buffer.data()));
    }
    // The text was copied out above. Without this the next read would append to the old message.
    buffer.consume(buffer.size());
    // A one-off large message must not keep its buffer for the connection's life.
    if (buffer.capacity() > 16 * 1024) {
        buffer.shrink_to_fit();
    }
    Read();
}

void WebSocketSession::HandleText(const std::string& text)
{
    // With exceptions off, bad JSON yields a discarded value that is not an object, so it falls
    // into the error reply below with a null id.
    auto message = nlohmann::json::parse(text, nullptr, false);
    if (!message.is_object() || !message.contains("op") || !message["op"].is_string()) {
        const auto id = message.is_object() && message.contains("id") ? message["id"] : nlohmann::json();
        SendError(id, protocol::ERROR_INVALID_ARGUMENT, protocol::CODE_GENERIC,
            "a message is a JSON object with an \"op\"");
        return;
    }
    if (message["op"] == "auth") {
        Authenticate(message);
        return;
    }
    const auto id = message.contains("id") ? message["id"] : nlohmann::json();
    if (!handler) {
        SendError(id, protocol::ERROR_UNAUTHENTICATED, protocol::CODE_PERMISSION_DENIED, "sign in first");
        return;
    }
    if (pendingRequests.load() >= context.config.maxPendingRequests) {
        SendError(id, protocol::ERROR_RATE_LIMITED, protocol::CODE_GENERIC, "too many pending requests");
        return;
    }
    // Only a message with an id expects a reply, so only that takes a slot; the Reply passed to
    // Send gives it back.
    if (!id.is_null()) {
        ++pendingRequests;
    }
    if (!engine::RunGuarded("websocket message", [&] { handler->OnMessage(message); }) && !id.is_null()) {
        // Sent as a Reply to free the slot taken above, as the failed handler may not have
        // answered.
        SendError(id, protocol::ERROR_INTERNAL, protocol::CODE_GENERIC, "the request failed", Kind::Reply);
    }
}

void WebSocketSession::Authenticate(const nlohmann::json& message)
{
    const auto id = message.contains("id") ? message["id"] : nlohmann::json();
    const auto token = message.contains(protocol::KEY_TOKEN) && message[protocol::KEY_TOKEN].is_string()
        ? message[protocol::KEY_TOKEN].get<std::string>()
        : std::string();
    const auto verified = context.auth.VerifyAccessToken(token);
    if (!verified) {
        SendError(id, protocol::ERROR_USER_INVALID, protocol::CODE_USER_INVALID,
            "the credential is invalid or has expired");
        return;
    }
    // A refreshed token of the same user keeps the handler and its listeners.
    if (*verified != uid || !handler) {
        if (handler) {
            // When the user changes, the old handler is closed before the new one opens, so the
            // two never serve this connection together.
            handler->OnClose();
            handler.reset();
        }
        uid = *verified;
        if (context.webSocketService) {
            handler = context.webSocketService->Open(
                uid, std::static_pointer_cast<MessageSink>(shared_from_this()));
        }
    }
    // Sent as an Event because "auth" never took a pending slot; a Reply would free one that
    // belongs to another request.
    Send(nlohmann::json{ { "id", id }, { "ok", true }, { protocol::KEY_UID, uid } }.dump(), Kind::Event);
}

void WebSocketSession::SendError(
    const nlohmann::json& id, const char* kind, int code, const std::string& message, Kind sendKind)
{
    Send(nlohmann::json{ { "id", id },
             { protocol::KEY_ERROR,
                 { { protocol::KEY_KIND, kind }, { protocol::KEY_CODE, code },
                     { protocol::KEY_MESSAGE, message } } } }
             .dump(),
        sendKind);
}

void WebSocketSession::Send(std::string text, Kind kind)
{
    if (kind == Kind::Reply) {
        auto pending = pendingRequests.load();
        // A failed exchange reloads pending, so the loop retries with the current count and stops
        // at zero instead of wrapping below it.
        while (pending > 0 && !pendingRequests.compare_exchange_weak(pending, pending - 1)) { }
    }
    bool start = false;
    bool overflow = false;
    {
        const std::lock_guard lock(queueMutex);
        if (closed) {
            return;
        }
        queuedBytes += text.size();
        // The count includes the message now being written. With the default limit of 4194304
        // bytes and 4194000 queued, 304 more still fit and 305 close the connection.
        if (queuedBytes > context.config.maxSendQueueBytes) {
            // The client does not read: drop it rather than grow without bound.
            closed = true;
            overflow = true;
        } else {
            queue.push_back(std::move(text));
            // Only the call that finds no write under way starts one; otherwise OnWrite picks the
            // text up in its turn.
            start = !writing;
            writing = writing || start;
        }
    }
    if (overflow) {
        engine::Log::Warning("websocket: client too slow, connection closed");
        Close();
    } else if (start) {
        boost::asio::post(socket.get_executor(), [self = shared_from_this()] { self->Write(); });
    }
}

void WebSocketSession::Write()
{
    const std::string* next = nullptr;
    {
        const std::lock_guard lock(queueMutex);
        // The pointer is used after the lock is released. That holds because only OnWrite removes
        // entries, and it runs after this write has finished.
        next = &queue.front();
    }
    socket.text(true);
    socket.async_write(boost::asio::buffer(*next),
        [self = shared_from_this()](beast::error_code error, std::size_t) { self->OnWrite(error); });
}

void WebSocketSession::OnWrite(beast::error_code error)
{
    bool more = false;
    {
        const std::lock_guard lock(queueMutex);
        // The front is still the message just written, as new ones join at the back.
        queuedBytes -= queue.front().size();
        queue.pop_front();
        // While more is true the writing flag stays set, so a Send at the same moment cannot start
        // a second write.
        more = !error && !queue.empty() && !closed;
        writing = more;
        if (error) {
            queue.clear();
            queuedBytes = 0;
        }
    }
    if (more) {
        Write();
    }
}

// Cuts the TCP connection without a WebSocket close exchange, since a client that has stopped
// reading would not take part. Posted to the socket's executor because callers may be on other
// threads.
void WebSocketSession::Close()
{
    boost::asio::post(socket.get_executor(), [self = shared_from_this()] {
        {
            const std::lock_guard lock(self->queueMutex);
            self->closed = true;
        }
        beast::error_code ignored;
        beast::get_lowest_layer(self->socket)
            .socket()
            .shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(self->socket).socket().close(ignored);
    });
}

void WebSocketSession::Shutdown()
{
    // Send checks the flag under the same lock, so no text is queued once this returns.
    const std::lock_guard lock(queueMutex);
    closed = true;
}

} // namespace server
