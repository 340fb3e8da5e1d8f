// A bare WebSocket client for the network benchmarks: thousands of them share
// one io_context, each signs in, sends protocol messages and hands every
// message it receives to a callback on a client thread.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace benchserver {

class BenchSocket : public std::enable_shared_from_this<BenchSocket> {
public:
    using OnMessage = std::function<void(BenchSocket& socket, const std::string& text)>;

    BenchSocket(boost::asio::io_context& io, OnMessage onMessage);

    // Connects, upgrades and sends the sign-in; onMessage sees the sign-in reply first.
    void Connect(const boost::asio::ip::tcp::endpoint& endpoint, const std::string& token,
        std::function<void(bool ok)> connected);
    // Thread-safe; messages go out in call order.
    void Send(std::string text);
    void Close();

    int index = 0;
    // The database instance it connects to; set before Connect.
    std::string instance = "default";

private:
    void Read();
    void WriteNext();

    boost::beast::websocket::stream<boost::beast::tcp_stream> stream;
    boost::beast::flat_buffer buffer;
    OnMessage onMessage;
    std::deque<std::string> outgoing;
    bool writing = false;
};

} // namespace benchserver
