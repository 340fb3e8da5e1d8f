// The listening socket: accepts connections on one port and starts an
// HttpSession for each, each on its own strand.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <cstdint>
#include <memory>
#include <string>

#include "server/ServerContext.h"

namespace server {

class HttpServer : public std::enable_shared_from_this<HttpServer> {
public:
    HttpServer(boost::asio::io_context& io, const ServerContext& context);

    // Binds and listens; port 0 picks a free one. Throws a one-line reason
    // ("cannot listen on <address>:<port>: <the system's reason>") when it cannot.
    void Listen(const std::string& address, std::uint16_t port);
    std::uint16_t Port() const { return port; }
    void Stop();

private:
    void Accept();

    boost::asio::io_context& io;
    boost::asio::ip::tcp::acceptor acceptor;
    const ServerContext& context;
    std::uint16_t port = 0;
};

} // namespace server
