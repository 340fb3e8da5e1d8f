// The listening socket: accepts connections on one port and starts an
// HttpSession for each, each on its own strand. Out of descriptors it backs off
// instead of spinning, and reports failed accepts once per interval.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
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
    void OnAccepted(boost::system::error_code error, boost::asio::ip::tcp::socket socket);
    // Counts a failed accept; logs the count at most once per interval.
    void ReportFailure(const boost::system::error_code& error, bool backingOff);

    boost::asio::io_context& io;
    boost::asio::ip::tcp::acceptor acceptor; // on a strand, with the timer and Stop
    boost::asio::steady_timer retry;
    const ServerContext& context;
    std::uint16_t port = 0;
    std::chrono::milliseconds backoff{ 0 };
    int unreportedFailures = 0;
    bool failing = false;
    std::chrono::steady_clock::time_point lastReport;
};

} // namespace server
