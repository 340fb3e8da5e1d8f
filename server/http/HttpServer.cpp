// Accept loop. An accept error other than the acceptor's closing is logged and accepting goes on.
#include "server/http/HttpServer.h"

#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

#include "platform/engine/Log.h"
#include "server/http/HttpSession.h"

namespace server {

namespace asio = boost::asio;

HttpServer::HttpServer(asio::io_context& io, const ServerContext& context)
    : io(io)
    , acceptor(io)
    , context(context)
{
}

void HttpServer::Listen(const std::string& address, std::uint16_t requestedPort)
{
    try {
        const asio::ip::tcp::endpoint endpoint(asio::ip::make_address(address), requestedPort);
        acceptor.open(endpoint.protocol());
        acceptor.set_option(asio::socket_base::reuse_address(true));
        acceptor.bind(endpoint);
        acceptor.listen(asio::socket_base::max_listen_connections);
    } catch (const boost::system::system_error& error) {
        // The system's reason alone: the library's text adds its own source location.
        boost::system::error_code ignored;
        acceptor.close(ignored);
        throw std::runtime_error("cannot listen on " + address + ":" + std::to_string(requestedPort) + ": "
            + error.code().message());
    }
    port = acceptor.local_endpoint().port();
    Accept();
}

void HttpServer::Accept()
{
    acceptor.async_accept(asio::make_strand(io),
        [self = shared_from_this()](boost::system::error_code error, asio::ip::tcp::socket socket) {
            if (error == asio::error::operation_aborted || !self->acceptor.is_open()) {
                return;
            }
            if (error) {
                // Out of descriptors or a reset before accept: keep serving the others.
                engine::Log::Warning("server: accept failed: " + error.message());
            } else {
                socket.set_option(asio::ip::tcp::no_delay(true));
                std::make_shared<HttpSession>(std::move(socket), self->context)->Run();
            }
            self->Accept();
        });
}

void HttpServer::Stop()
{
    asio::post(acceptor.get_executor(), [self = shared_from_this()] {
        boost::system::error_code ignored;
        self->acceptor.close(ignored);
    });
}

} // namespace server
