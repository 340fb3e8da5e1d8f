// Accept loop. A failed accept is counted and reported now and then; out of
// descriptors the next try waits, longer each time, up to a cap.
#include "server/http/HttpServer.h"

#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <cerrno>

#include "platform/engine/Log.h"
#include "server/http/HttpSession.h"

namespace server {

namespace asio = boost::asio;

namespace {

// Runs one accept at a time on the acceptor's strand, each completion starting the next. A good
// socket becomes a session that keeps itself alive. When descriptors or memory run out, the next
// accept waits on a timer instead, and failures are counted towards an occasional log line. The
// object must be owned by a shared_ptr before Listen, since the pending handlers hold references
// to it.
constexpr auto FIRST_BACKOFF = std::chrono::milliseconds(10);
constexpr auto MAX_BACKOFF = std::chrono::milliseconds(1000);
constexpr auto REPORT_INTERVAL = std::chrono::seconds(10);

// Failures that another accept right away would only repeat: the process or the
// system is out of descriptors or memory until some connection closes.
bool IsExhaustion(const boost::system::error_code& error)
{
    const int value = error.value();
    return error.category() == asio::error::get_system_category()
        && (value == EMFILE || value == ENFILE || value == ENOBUFS || value == ENOMEM);
}

} // namespace

// The timer takes the acceptor's executor, so accept completions, retries and Stop never overlap
// and the counters need no lock.
HttpServer::HttpServer(asio::io_context& io, const ServerContext& context)
    : io(io)
    , acceptor(asio::make_strand(io))
    , retry(acceptor.get_executor())
    , context(context)
{
}

void HttpServer::Listen(const std::string& address, std::uint16_t requestedPort)
{
    try {
        const asio::ip::tcp::endpoint endpoint(asio::ip::make_address(address), requestedPort);
        acceptor.open(endpoint.protocol());
        // Has to be set before bind to have an effect on it.
        acceptor.set_option(asio::socket_base::reuse_address(true));
        acceptor.bind(endpoint);
        acceptor.listen(asio::socket_base::max_listen_connections);
    } catch (const boost::system::system_error& error) {
        // The system's reason alone: the library's text adds its own source location.
        boost::system::error_code ignored;
        // Closing lets a later Listen open the acceptor again after a failure.
        acceptor.close(ignored);
        throw std::runtime_error("cannot listen on " + address + ":" + std::to_string(requestedPort) + ": "
            + error.code().message());
    }
    // Read back from the socket, because a requested port of 0 is replaced by the one the system
    // chose.
    port = acceptor.local_endpoint().port();
    Accept();
}

void HttpServer::Accept()
{
    // Each accepted socket gets a strand of its own, so connections run in parallel while the
    // handlers of one connection do not.
    acceptor.async_accept(asio::make_strand(io),
        [self = shared_from_this()](boost::system::error_code error, asio::ip::tcp::socket socket) {
            self->OnAccepted(error, std::move(socket));
        });
}

void HttpServer::OnAccepted(boost::system::error_code error, asio::ip::tcp::socket socket)
{
    if (error == asio::error::operation_aborted || !acceptor.is_open()) {
        return;
    }
    if (error) {
        const bool exhausted = IsExhaustion(error);
        ReportFailure(error, exhausted);
        if (exhausted) {
            // The delay doubles from 10 ms: 10, 20, 40, 80, 160, 320, 640, then 1000 instead of
            // 1280, and stays there until an accept succeeds.
            backoff = backoff.count() == 0 ? FIRST_BACKOFF : std::min(backoff * 2, MAX_BACKOFF);
            retry.expires_after(backoff);
            retry.async_wait([self = shared_from_this()](boost::system::error_code waitError) {
                // The open check matters when the timer had already fired as Stop ran: cancel no
                // longer reaches that handler, which then arrives without an error.
                if (!waitError && self->acceptor.is_open()) {
                    self->Accept();
                }
            });
            return;
        }
        // A connection reset before it was accepted: the next one is unaffected.
    } else {
        if (failing) {
            engine::Log::Info("server: accepting connections again"
                + (unreportedFailures > 0
                        ? " after " + std::to_string(unreportedFailures) + " more failed accepts"
                        : std::string()));
            failing = false;
            unreportedFailures = 0;
        }
        backoff = std::chrono::milliseconds(0);
        boost::system::error_code ignored;
        // Sends small replies at once instead of letting Nagle's algorithm hold them back; failure
        // to set it does not end the connection.
        socket.set_option(asio::ip::tcp::no_delay(true), ignored);
        std::make_shared<HttpSession>(std::move(socket), context)->Run();
    }
    Accept();
}

void HttpServer::ReportFailure(const boost::system::error_code& error, bool backingOff)
{
    // Stays set until an accept succeeds, so only an outage that caused waiting is followed by the
    // "again" message.
    failing = failing || backingOff;
    ++unreportedFailures;
    const auto now = std::chrono::steady_clock::now();
    // A default time point means nothing was reported yet, so the first failure is logged at once.
    // Failures 3 s and 6 s later are only counted, and one at 12 s reports 3.
    if (lastReport != std::chrono::steady_clock::time_point() && now - lastReport < REPORT_INTERVAL) {
        return;
    }
    engine::Log::Warning("server: " + std::to_string(unreportedFailures)
        + " failed accepts since the last report (" + error.message() + ")"
        + (backingOff
                ? "; retrying after a growing delay of at most " + std::to_string(MAX_BACKOFF.count()) + " ms"
                : std::string()));
    unreportedFailures = 0;
    lastReport = now;
}

void HttpServer::Stop()
{
    // Posted to the strand because Stop may be called from another thread, and acceptor and timer
    // are not made for concurrent use.
    asio::post(acceptor.get_executor(), [self = shared_from_this()] {
        boost::system::error_code ignored;
        self->acceptor.close(ignored);
        self->retry.cancel();
    });
}

} // namespace server
