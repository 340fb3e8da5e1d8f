// Connection loop of the WebSocket transport on its own network thread: resolve,
// connect, handshake, sign in, then read; on any failure wait and start over.
// A timer asks for a fresh token ahead of the sign-in's end.
#include "platform/backend/WebSocketTransport.h"

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <stdexcept>

#include "platform/backend/ServerAddress.h"
#include "platform/engine/Log.h"
#include "platform/realtime/HostedServiceProtocol.h"

namespace backend {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace protocol = realtime::HostedServiceProtocol;

namespace {

// The ids of the transport's own sign-in messages (with a token and without);
// database requests use integers.
constexpr const char* AUTH_ID = "auth";
// A separate id lets OnMessage tell a refused token, which is worth a warning, from a refused
// sign-in without one.
constexpr const char* SIGNED_OUT_AUTH_ID = "auth-signed-out";
// A failed refresh is tried again while at least this much of the sign-in is left.
constexpr auto MIN_REFRESH_RETRY = std::chrono::seconds(1);

} // namespace

// Holds the state of the connection loop, all of it used on the thread inside Run; the public
// methods only post work there, so no lock is needed. One attempt goes through Connect, OnConnect,
// the handshake, AuthMessage and then repeated Read. A failure leads to Retry, which drops the
// attempt and connects again after a wait. Pending operations hold a shared pointer to the
// connection, so it outlives them.
class WebSocketTransport::Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(const Options& options, TokenProvider tokens, TokenRefresher refresher,
        std::atomic<bool>& connected, Handlers handlers)
        : options(options)
        , address(ServerAddress::Parse(options.serverUrl))
        , tokens(std::move(tokens))
        , refresher(std::move(refresher))
        , connected(connected)
        , handlers(std::move(handlers))
        , resolver(io)
        , timer(io)
        , refreshTimer(io)
        , backoff(options.initialBackoff)
    {
    }

    void Begin()
    {
        // Posted before Run starts, this gives the io_context its first work; without any, run
        // would return at once.
        asio::post(io, [self = shared_from_this()] { self->Connect(); });
    }

    void Send(std::string text)
    {
        asio::post(io, [self = shared_from_this(), text = std::move(text)]() mutable {
            // Checked on the network thread, where signedIn changes. A request made before the
            // sign-in is answered is dropped, not queued; onConnectionState(true) marks when
            // sending starts to work.
            if (self->signedIn) {
                self->Write(std::move(text));
            }
        });
    }

    void Reauthenticate()
    {
        asio::post(io, [self = shared_from_this()] {
            // With no open connection there is nothing to do: the next handshake asks for the
            // current token anyway.
            if (self->socket && self->open) {
                self->Write(self->AuthMessage());
            }
        });
    }

    void End()
    {
        asio::post(io, [self = shared_from_this()] {
            // Set before anything is cancelled, so that a completion already queued cannot begin
            // another attempt. Cancelling the timers and the resolver and closing the socket
            // leaves no work, which lets Run return.
            self->stopping = true;
            self->timer.cancel();
            self->refreshTimer.cancel();
            self->resolver.cancel();
            self->Drop();
        });
    }

    void Run() { io.run(); }

private:
    using Stream = websocket::stream<beast::tcp_stream>;

    std::string AuthMessage() const
    {
        // The token is asked for on each sign-in, so a reconnect or refresh picks up the newest
        // one. The provider is called on the network thread.
        const std::string token = tokens ? tokens() : "";
        return nlohmann::json{
            { "op", "auth" }, { "id", token.empty() ? SIGNED_OUT_AUTH_ID : AUTH_ID },
            { protocol::KEY_TOKEN, token }
        }.dump();
    }

    // Every completion of an attempt holds its stream; a completion of an older
    // attempt finds it is no longer current and does nothing.
    bool Current(const std::shared_ptr<Stream>& stream) const { return stream == socket; }

    void Connect()
    {
        // Cancelling a timer that has already fired does not stop its completion, so Connect can
        // still be reached after End.
        if (stopping) {
            return;
        }
        auto stream = std::make_shared<Stream>(io);
        // From here on, completions that hold an earlier stream fail the Current check.
        socket = stream;
        resolver.async_resolve(address.host, address.port,
            [self = shared_from_this(), stream](
                beast::error_code error, asio::ip::tcp::resolver::results_type results) {
                if (!self->Current(stream)) {
                    return;
                }
                if (error) {
                    return self->Retry();
                }
                // Limits the TCP connect to ten seconds; the name lookup before it is not covered.
                beast::get_lowest_layer(*stream).expires_after(std::chrono::seconds(10));
                beast::get_lowest_layer(*stream).async_connect(
                    results, [self, stream](beast::error_code connectError, const asio::ip::tcp::endpoint&) {
                        if (self->Current(stream)) {
                            self->OnConnect(connectError);
                        }
                    });
            });
    }

    void OnConnect(beast::error_code error)
    {
        if (error) {
            return Retry();
        }
        auto stream = socket;
        // Sends small messages at once instead of letting TCP gather them.
        beast::get_lowest_layer(*stream).socket().set_option(asio::ip::tcp::no_delay(true));
        // The connect limit would otherwise still be running and cut off the open connection; the
        // WebSocket stream's own timeouts, set next, take over.
        beast::get_lowest_layer(*stream).expires_never();
        stream->set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
        // A larger message fails the read, which drops the connection and leads to Retry.
        stream->read_message_max(options.maxMessageBytes);
        const std::string target = std::string(protocol::WEBSOCKET_PATH) + "/" + options.instance;
        stream->async_handshake(address.HostAndPort(), target,
            [self = shared_from_this(), stream](beast::error_code handshakeError) {
                if (!self->Current(stream)) {
                    return;
                }
                if (handshakeError) {
                    return self->Retry();
                }
                // The sign-in is queued before reading begins and before any request, since Send
                // holds back until it is answered.
                self->open = true;
                self->Write(self->AuthMessage());
                self->Read();
            });
    }

    void Read()
    {
        auto stream = socket;
        stream->async_read(buffer, [self = shared_from_this(), stream](beast::error_code error, std::size_t) {
            if (!self->Current(stream)) {
                return;
            }
            if (error) {
                return self->Retry();
            }
            // With exceptions turned off, bad JSON gives a discarded value, which OnMessage drops
            // because it is not an object.
            auto message
                = nlohmann::json::parse(beast::buffers_to_string(self->buffer.data()), nullptr, false);
            // async_read appends to the buffer, so without this the next parse would see two
            // messages run together.
            self->buffer.consume(self->buffer.size());
            self->OnMessage(std::move(message));
            if (self->Current(stream)) {
                self->Read();
            }
        });
    }

    void OnMessage(nlohmann::json message)
    {
        if (!message.is_object()) {
            engine::Log::Warning("database connection: unreadable message from the server dropped");
            return;
        }
        // Replies to the transport's own sign-ins stop here; the client's handler does not see
        // them.
        if (message.contains("id") && (message["id"] == AUTH_ID || message["id"] == SIGNED_OUT_AUTH_ID)) {
            if (!message.value("ok", false) && message["id"] == AUTH_ID) {
                // A stale token: the database answers as for a signed-out user until the next sign-in.
                engine::Log::Warning("database connection: the server refused the sign-in");
            }
            if (message.value("ok", false) && message.contains(protocol::KEY_EXPIRES_IN_MS)
                && message[protocol::KEY_EXPIRES_IN_MS].is_number_integer()) {
                ScheduleRefresh(
                    std::chrono::milliseconds(message[protocol::KEY_EXPIRES_IN_MS].get<std::int64_t>()));
            }
            // The first reply opens the connection for requests, even if it was a refusal. Replies
            // to later sign-ins skip this, so the client is told once per connection. The backoff
            // resets only here, so a server that accepts connections but does not answer keeps
            // meeting longer waits.
            if (!signedIn) {
                signedIn = true;
                backoff = options.initialBackoff;
                connected = true;
                if (handlers.onConnectionState) {
                    engine::RunGuarded(
                        "database connection state", [&] { handlers.onConnectionState(true); });
                }
            }
            return;
        }
        // Anything that arrives before the sign-in reply is dropped.
        if (signedIn && handlers.onMessage) {
            engine::RunGuarded("database message", [&] { handlers.onMessage(std::move(message)); });
        }
    }

    void Write(std::string text)
    {
        // Beast allows one write at a time on a stream, so messages queue here and WriteNext sends
        // them in order.
        outgoing.push_back(std::move(text));
        if (!writing) {
            WriteNext();
        }
    }

    void WriteNext()
    {
        // Clearing writing lets the next Write start the chain again.
        if (outgoing.empty() || !socket) {
            writing = false;
            return;
        }
        writing = true;
        auto stream = socket;
        // The text stays alive with the operation, even when the attempt is dropped meanwhile.
        auto text = std::make_shared<std::string>(std::move(outgoing.front()));
        stream->text(true);
        stream->async_write(asio::buffer(*text),
            [self = shared_from_this(), stream, text](beast::error_code error, std::size_t) {
                // After a reconnect the queue belongs to the new attempt, so an old completion
                // must not pop from it.
                if (!self->Current(stream)) {
                    return;
                }
                if (error) {
                    return self->Retry();
                }
                // The emptied front entry kept its place during the write; it is removed only now,
                // before the next one is taken.
                self->outgoing.pop_front();
                self->WriteNext();
            });
    }

    // The server signed this connection in for timeLeft: get a fresh token before it runs out.
    void ScheduleRefresh(std::chrono::milliseconds timeLeft)
    {
        signInEnds = std::chrono::steady_clock::now() + timeLeft;
        // With refreshAhead at 60 s, a sign-in of 3600 s is refreshed after 3540 s. One of 40 s is
        // too short for that and is refreshed halfway, after 20 s.
        WaitToRefresh(timeLeft > options.refreshAhead ? timeLeft - options.refreshAhead : timeLeft / 2);
    }

    void WaitToRefresh(std::chrono::milliseconds delay)
    {
        // Setting a new expiry cancels the earlier wait, which then ends with an error, so at most
        // one refresh is pending.
        refreshTimer.expires_after(delay);
        refreshTimer.async_wait([self = shared_from_this()](beast::error_code error) {
            if (!error) {
                self->Refresh();
            }
        });
    }

    void Refresh()
    {
        if (!refresher || !open) {
            return;
        }
        // The answer may come after this connection is gone: it holds no reference to it.
        std::weak_ptr<Connection> weak = shared_from_this();
        refresher([weak](bool refreshed) {
            if (const auto self = weak.lock()) {
                // The answer may come on another thread, so it is handed to the network thread.
                // The posted step is weak too: a strong pointer left in the queue of a finished
                // io_context would keep the connection, which owns that queue, alive for good.
                asio::post(self->io, [weak, refreshed] {
                    if (const auto current = weak.lock()) {
                        current->OnRefreshed(refreshed);
                    }
                });
            }
        });
    }

    void OnRefreshed(bool refreshed)
    {
        if (!open || stopping) {
            return;
        }
        if (refreshed) {
            // The reply to this sign-in sets the next refresh.
            Write(AuthMessage());
            return;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            signInEnds - std::chrono::steady_clock::now());
        // Each failure waits half of what is left: with 8 s and quick answers, about 4, 2 and 1 s.
        // At one second or less it gives up, and the connection stays open.
        if (left > MIN_REFRESH_RETRY) {
            WaitToRefresh(left / 2);
        } else {
            engine::Log::Warning("database connection: no fresh token before the sign-in ended");
        }
    }

    // Ends the current attempt: closes its socket so its pending operations finish.
    void Drop()
    {
        refreshTimer.cancel();
        if (socket) {
            beast::error_code ignored;
            beast::get_lowest_layer(*socket).socket().close(ignored);
        }
        // With no current stream, the completions of the closed socket do nothing when they
        // arrive, so a read and a write that both fail cause a single Retry.
        socket.reset();
        open = false;
        // Unsent messages are not carried over to the next connection.
        outgoing.clear();
        writing = false;
        // The client hears of a loss only after it heard of a connection, so failed attempts stay
        // silent. The flag falls before the handler runs, so code called from it sees the new
        // state.
        if (signedIn) {
            signedIn = false;
            connected = false;
            if (handlers.onConnectionState) {
                engine::RunGuarded("database connection state", [&] { handlers.onConnectionState(false); });
            }
        }
    }

    void Retry()
    {
        Drop();
        if (stopping) {
            return;
        }
        // The wait uses the current backoff and doubles it for next time: from 500 ms with a
        // maximum of 4 s, the waits are 500, 1000, 2000, 4000 and 4000 ms.
        timer.expires_after(backoff);
        backoff = std::min(backoff * 2, options.maxBackoff);
        timer.async_wait([self = shared_from_this()](beast::error_code error) {
            if (!error) {
                self->Connect();
            }
        });
    }

    Options options;
    ServerAddress address;
    TokenProvider tokens;
    TokenRefresher refresher;
    // Belongs to the transport, which must therefore outlive the network thread; Stop joins it.
    std::atomic<bool>& connected;
    Handlers handlers;
    // Declared before the resolver, the timers and the socket, because they use it and must be
    // destroyed first.
    asio::io_context io;
    asio::ip::tcp::resolver resolver;
    asio::steady_timer timer;
    asio::steady_timer refreshTimer;
    std::chrono::steady_clock::time_point signInEnds;
    std::shared_ptr<Stream> socket;
    beast::flat_buffer buffer;
    std::deque<std::string> outgoing;
    std::chrono::milliseconds backoff;
    // True from the handshake until Drop, while signedIn waits for the first sign-in reply as
    // well.
    bool open = false;
    bool signedIn = false;
    bool writing = false;
    // Never goes back to false; starting the transport again makes a new Connection.
    bool stopping = false;
};

WebSocketTransport::WebSocketTransport(Options options, TokenProvider tokens, TokenRefresher refresher)
    : options(std::move(options))
    , tokens(std::move(tokens))
    , refresher(std::move(refresher))
{
    // The result is thrown away: parsing here makes a bad address fail at construction rather than
    // in Start. It reads the member because the parameter has been moved from.
    ServerAddress::Parse(this->options.serverUrl);
}

WebSocketTransport::~WebSocketTransport()
{
    Stop();
}

void WebSocketTransport::Start(Handlers handlers)
{
    if (connection) {
        throw std::logic_error("the transport is already started");
    }
    connection = std::make_shared<Connection>(options, tokens, refresher, connected, std::move(handlers));
    connection->Begin();
    // The thread holds its own pointer, so the connection lives for as long as Run does.
    network = std::thread([connection = connection] {
        engine::RunGuarded("database network thread", [&] { connection->Run(); });
    });
}

void WebSocketTransport::Send(nlohmann::json request)
{
    if (connection) {
        // The JSON becomes text on the caller's thread, so only a string crosses to the network
        // thread.
        connection->Send(request.dump());
    }
}

void WebSocketTransport::Reauthenticate()
{
    if (connection) {
        connection->Reauthenticate();
    }
}

// Must not be called from a handler, since those run on the network thread and join would wait for
// itself. A second call finds no connection and returns; Start may be used again afterwards.
void WebSocketTransport::Stop()
{
    if (!connection) {
        return;
    }
    connection->End();
    if (network.joinable()) {
        network.join();
    }
    // Cleared after the join, when the network thread can no longer set it.
    connected = false;
    connection.reset();
}

} // namespace backend
