// One HTTP/1.1 connection: reads requests (header and body capped, an oversized
// one answered 431 or 413), runs the route on the worker pool, writes the reply,
// and hands a WebSocket upgrade of the socket path to a WebSocketSession.
#pragma once

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdint>
#include <memory>
#include <optional>

#include "server/ServerContext.h"
#include "server/http/ClosableSession.h"
#include "server/http/HttpResponse.h"

namespace server {

class HttpSession : public ClosableSession, public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(boost::asio::ip::tcp::socket&& socket, const ServerContext& context);
    ~HttpSession() override;

    void Run();
    void Close() override;

private:
    // What of the request shapes its reply.
    struct ReplyForm {
        bool keepAlive = false;
        unsigned version = 11;
        bool head = false;
    };

    void Read();
    void OnRead(boost::beast::error_code error);
    // From any thread: sends the route's reply from the connection's strand.
    void Reply(const HttpResponse& reply, ReplyForm form);
    void Respond(boost::beast::http::response<boost::beast::http::string_body> response);
    // Reads and drops what the client still sends, until it closes or a time-out.
    void Discard();

    boost::beast::tcp_stream stream;
    boost::beast::flat_buffer buffer;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser;
    const ServerContext& context;
    std::uint64_t registryId = 0;
    std::string remoteAddress;
    // The request was refused before it was read to its end.
    bool discardRest = false;
};

} // namespace server
