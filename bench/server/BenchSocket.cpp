// Connection and message loop of a benchmark socket, on its own strand.
#include "BenchSocket.h"

#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <nlohmann/json.hpp>

namespace benchserver {

namespace asio = boost::asio;
namespace beast = boost::beast;

// Drives one WebSocket through connect, handshake, sign-in and then a read loop beside a write
// queue. Its handlers run on one strand, so the queue and the writing flag need no lock though
// several threads run the context. Pending operations hold a shared_ptr to the socket, so it must
// be created as one.
BenchSocket::BenchSocket(asio::io_context& io, OnMessage onMessage)
    : stream(asio::make_strand(io))
    , onMessage(std::move(onMessage))
{
}

void BenchSocket::Connect(
    const asio::ip::tcp::endpoint& endpoint, const std::string& token, std::function<void(bool)> connected)
{
    beast::get_lowest_layer(stream).async_connect(
        endpoint, [self = shared_from_this(), token, connected](beast::error_code error) {
            if (error) {
                return connected(false);
            }
            // Small messages go out at once instead of being held back to be joined, which would
            // distort the measured times.
            beast::get_lowest_layer(self->stream).socket().set_option(asio::ip::tcp::no_delay(true));
            self->stream.async_handshake(
                "127.0.0.1", "/ws/" + self->instance, [self, token, connected](beast::error_code error) {
                    if (error) {
                        return connected(false);
                    }
                    self->Send(
                        nlohmann::json{ { "op", "auth" }, { "id", "auth" }, { "token", token } }.dump());
                    self->Read();
                    // Reports an open connection with the sign-in queued, not yet answered;
                    // messages sent from here on follow it.
                    connected(true);
                });
        });
}

void BenchSocket::Send(std::string text)
{
    // Posting moves the queue's change onto the strand, so callers may be on another thread.
    asio::post(stream.get_executor(), [self = shared_from_this(), text = std::move(text)]() mutable {
        self->outgoing.push_back(std::move(text));
        if (!self->writing) {
            self->WriteNext();
        }
    });
}

void BenchSocket::WriteNext()
{
    if (outgoing.empty()) {
        writing = false;
        return;
    }
    writing = true;
    stream.text(true);
    // One write runs at a time, as the stream requires. The text stays at the front of the queue
    // until the write ends, because the buffer only points to it.
    stream.async_write(
        asio::buffer(outgoing.front()), [self = shared_from_this()](beast::error_code error, std::size_t) {
            if (error) {
                self->writing = false;
                return;
            }
            self->outgoing.pop_front();
            self->WriteNext();
        });
}

void BenchSocket::Read()
{
    stream.async_read(buffer, [self = shared_from_this()](beast::error_code error, std::size_t) {
        if (error) {
            return;
        }
        const std::string text = beast::buffers_to_string(self->buffer.data());
        // Emptied before the next read, which would otherwise append to this message.
        self->buffer.consume(self->buffer.size());
        self->onMessage(*self, text);
        // The next read starts after the callback returns, so one socket's messages are handled
        // one by one, in order.
        self->Read();
    });
}

void BenchSocket::Close()
{
    asio::post(stream.get_executor(), [self = shared_from_this()] {
        beast::error_code ignored;
        // Closes the TCP socket without a closing handshake; a pending read or write then ends
        // with an error and releases its hold on this object.
        beast::get_lowest_layer(self->stream).socket().close(ignored);
    });
}

} // namespace benchserver
