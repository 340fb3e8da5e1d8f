// Request loop of an HTTP connection. Routes may block (SQLite), so they run on
// the worker pool, a password hash on the hashing pool (refused when that is
// full), and the reply is written back on the connection's strand.
#include "server/http/HttpSession.h"

#include <algorithm>
#include <array>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <cctype>
#include <chrono>

#include "platform/realtime/HostedServiceProtocol.h"
#include "server/ServerConfig.h"
#include "server/ServiceError.h"
#include "server/http/BoundedPool.h"
#include "server/http/HttpRequest.h"
#include "server/http/HttpResponse.h"
#include "server/http/HttpRouter.h"
#include "server/http/SessionRegistry.h"
#include "server/http/WebSocketSession.h"

namespace server {

namespace beast = boost::beast;
namespace http = beast::http;

namespace {

// Each connection loops through Read, OnRead, Reply and Respond, with the next Read started only
// after the reply is written, so one request is in progress at a time and replies keep their
// order. Socket work stays on the connection's strand, while routes and hashing run on pools and
// post their result back. There is no owner list: the pending handler's shared_ptr keeps the
// session alive, and it is destroyed once a step starts nothing further. Run needs an existing
// shared_ptr.
constexpr auto REQUEST_TIMEOUT = std::chrono::seconds(30);
// How long the rest of a refused request is read and dropped after the reply.
constexpr auto DISCARD_TIMEOUT = std::chrono::seconds(2);
constexpr std::size_t MAX_HEADER_BYTES = 16 * 1024;

// Copies the parsed message into the routes' own request type. An unusable target is reported
// through valid rather than thrown, since this runs outside the router's Guard. Header names are
// lower-cased so that lookups need not care how the client wrote them.
HttpRequest ToRequest(
    const http::request<http::string_body>& raw, const std::string& remoteAddress, bool& valid)
{
    HttpRequest request;
    request.method = std::string(raw.method_string());
    valid = request.SetTarget(std::string(raw.target()));
    for (const auto& field : raw) {
        std::string name(field.name_string());
        // The lambda takes unsigned char because tolower is undefined for negative values, which a
        // plain char may hold.
        std::transform(
            name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        request.headers[name] = std::string(field.value());
    }
    request.body = raw.body();
    request.remoteAddress = remoteAddress;
    return request;
}

} // namespace

HttpSession::HttpSession(boost::asio::ip::tcp::socket&& socket, const ServerContext& context)
    : stream(std::move(socket))
    , context(context)
{
    beast::error_code error;
    // The client may already be gone; the error overload then leaves the address empty instead of
    // throwing from the constructor.
    const auto endpoint = stream.socket().remote_endpoint(error);
    if (!error) {
        auto address = endpoint.address();
        // On a dual-stack socket an IPv4 client shows up as a mapped IPv6 address. Unwrapping it
        // gives the client the same text, and so the same rate-limit key, as on an IPv4 socket.
        if (address.is_v6() && address.to_v6().is_v4_mapped()) {
            address = boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, address.to_v6());
        }
        remoteAddress = address.to_string();
    }
}

HttpSession::~HttpSession()
{
    context.sessions.Remove(registryId);
}

void HttpSession::Run()
{
    // Not possible in the constructor, where weak_from_this is still empty. The registry gets a
    // weak reference, so being registered does not prolong the session's life.
    registryId = context.sessions.Add(weak_from_this());
    boost::asio::dispatch(stream.get_executor(), [self = shared_from_this()] { self->Read(); });
}

void HttpSession::Read()
{
    // A Beast parser handles a single message, so every request needs a new one. The buffer is
    // kept, as it may already hold the start of the next request.
    parser.emplace();
    parser->body_limit(context.config.maxHttpBodyBytes);
    parser->header_limit(MAX_HEADER_BYTES);
    // The deadline covers the whole read, including the wait for a first byte, so an idle
    // keep-alive connection also ends after 30 s.
    stream.expires_after(REQUEST_TIMEOUT);
    http::async_read(stream, buffer, *parser,
        [self = shared_from_this()](beast::error_code error, std::size_t) { self->OnRead(error); });
}

void HttpSession::OnRead(beast::error_code error)
{
    if (error == http::error::body_limit || error == http::error::header_limit) {
        // Answered, not just dropped, so the caller learns why; the rest of the request is not read.
        const bool body = error == http::error::body_limit;
        http::response<http::string_body> response{
            body ? http::status::payload_too_large : http::status::request_header_fields_too_large, 11
        };
        response.set(http::field::content_type, "application/json");
        response.body()
            = HttpResponse::Error(body ? ServiceError::TooLarge("the request body is too large")
                                       : ServiceError::HeaderTooLarge("the request header is too large"))
                  .body;
        response.keep_alive(false);
        response.prepare_payload();
        // Tells Respond's completion handler to drain the unread input; must be set before the
        // write starts.
        discardRest = true;
        Respond(std::move(response));
        return;
    }
    // A client that closed, a time-out and malformed input all end here. With no new read started,
    // the session goes away when this handler returns.
    if (error) {
        beast::error_code ignored;
        stream.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
        return;
    }
    auto raw = parser->release();
    // The slash is part of the prefix, so what follows it is passed on alone: for the socket path
    // plus "/abc" the new session receives "abc".
    const std::string prefix = std::string(realtime::HostedServiceProtocol::WEBSOCKET_PATH) + "/";
    if (beast::websocket::is_upgrade(raw) && raw.target().starts_with(prefix)) {
        // The stream moves to the new session, so this one must not touch it again and returns
        // without another read.
        auto socket = std::make_shared<WebSocketSession>(
            std::move(stream), context, std::string(raw.target().substr(prefix.size())));
        if (socket->Open()) {
            socket->Run(std::move(raw));
        } else {
            socket->Refuse(raw.version());
        }
        return;
    }
    bool valid = true;
    auto request = ToRequest(raw, remoteAddress, valid);
    // Copied out now because the raw message does not travel to the worker with the request.
    const ReplyForm form{ raw.keep_alive(), raw.version(), raw.method() == http::verb::head };
    boost::asio::post(context.work, [self = shared_from_this(), request = std::move(request), valid, form] {
        auto reply = valid ? self->context.router.Handle(request)
                           : HttpResponse::Error(ServiceError::InvalidArgument("bad request target"));
        if (reply.hashingWork) {
            auto work = std::move(reply.hashingWork);
            // The job holds its own copies of the request and the work, since this worker lambda
            // may end before a hashing thread starts. Guard is applied again because the router's
            // try block has already been left.
            const bool queued = self->context.hashing.TryPost(
                [self, request, work, form] { self->Reply(HttpRouter::Guard(request, work), form); });
            if (queued) {
                return;
            }
            // A full hashing queue refuses at once, so a burst of password calls does not hold up
            // the workers.
            reply = HttpResponse::Error(ServiceError::RateLimited("too many requests, try again later"));
        }
        self->Reply(reply, form);
    });
}

// Builds the complete message on the calling thread and posts only the write to the strand, so the
// stream is never touched from a pool thread.
void HttpSession::Reply(const HttpResponse& reply, ReplyForm form)
{
    http::response<http::string_body> response{ static_cast<http::status>(reply.status), form.version };
    if (!reply.contentType.empty()) {
        response.set(http::field::content_type, reply.contentType);
    }
    for (const auto& [name, value] : reply.headers) {
        response.set(name, value);
    }
    response.keep_alive(form.keepAlive);
    if (form.head) {
        // A HEAD reply states the length a GET would have had but carries no body; prepare_payload
        // would derive 0 from the empty body.
        response.content_length(reply.body.size());
    } else {
        response.body() = reply.body;
        response.prepare_payload();
    }
    boost::asio::post(
        stream.get_executor(), [self = shared_from_this(), response = std::move(response)]() mutable {
            self->Respond(std::move(response));
        });
}

// Writes one message, then either reads the next request or shuts down the sending side.
// async_write keeps only a reference to the message, so the handler holds it in a shared_ptr until
// the write is done.
void HttpSession::Respond(http::response<http::string_body> response)
{
    auto shared = std::make_shared<http::response<http::string_body>>(std::move(response));
    stream.expires_after(REQUEST_TIMEOUT);
    http::async_write(
        stream, *shared, [self = shared_from_this(), shared](beast::error_code error, std::size_t) {
            if (error || !shared->keep_alive()) {
                beast::error_code ignored;
                self->stream.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
                if (!error && self->discardRest) {
                    // Set once for the entire drain; Discard does not renew it, so a client that
                    // keeps sending is still cut off after 2 s.
                    self->stream.expires_after(DISCARD_TIMEOUT);
                    self->Discard();
                }
                return;
            }
            self->Read();
        });
}

void HttpSession::Discard()
{
    // Closing with unread input would reset the connection and could lose the reply on its way.
    auto scratch = std::make_shared<std::array<char, 4096>>();
    stream.async_read_some(boost::asio::buffer(*scratch),
        [self = shared_from_this(), scratch](beast::error_code error, std::size_t) {
            if (!error) {
                self->Discard();
            }
        });
}

// Safe to call from another thread, as the work is posted to the strand. Pending reads and writes
// then fail, and their handlers release the session.
void HttpSession::Close()
{
    boost::asio::post(stream.get_executor(), [self = shared_from_this()] {
        beast::error_code ignored;
        self->stream.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
        self->stream.socket().close(ignored);
    });
}

} // namespace server
