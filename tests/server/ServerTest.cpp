// The server as a whole on a loopback port: what it says when it cannot listen,
// and how it answers requests it refuses before reading them.
#include "server/Server.h"

#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include "platform/engine/LogCapture.h"
#include "server/ServerTestFolder.h"

namespace server {
namespace {

namespace asio = boost::asio;

ServerConfig LoopbackConfig(const std::filesystem::path& dataDir)
{
    ServerConfig config;
    config.bindAddress = "127.0.0.1";
    config.dataDir = dataDir;
    return config;
}

// Writes the bytes, then reads until the server closes: its whole answer.
std::string Exchange(std::uint16_t port, const std::string& bytes)
{
    // The calls below block, so the io_context never has to be run.
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    socket.connect({ asio::ip::make_address("127.0.0.1"), port });
    // Sends everything before reading and throws if the connection breaks, so a server that closed
    // without taking in an oversized request could fail the test here.
    asio::write(socket, asio::buffer(bytes));
    std::string reply;
    boost::system::error_code error;
    // The server's close ends the read with an error such as end of file; taking it in a variable
    // keeps it from being thrown and leaves the bytes received so far in reply.
    asio::read(socket, asio::dynamic_buffer(reply), error);
    return reply;
}

TEST(ServerTest, APortInUseIsOneLineWithTheAddressAndTheReason)
{
    // Declared before the servers so that it is destroyed after them, once they no longer use
    // their data folders.
    testing::ServerTestFolder folder;
    Server first(LoopbackConfig(folder.path / "first"));
    // Port 0 lets the system choose a free port, which Port() then reports.
    first.Start(0);
    Server second(LoopbackConfig(folder.path / "second"));
    // Started after the first server, so only the second one's log lines are counted.
    const engine::LogCapture log;
    try {
        second.Start(first.Port());
        ADD_FAILURE() << "two servers listen on one port";
    } catch (const std::exception& error) {
        EXPECT_EQ(std::string(error.what()),
            "cannot listen on 127.0.0.1:" + std::to_string(first.Port()) + ": Address already in use");
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u) << "the caller reports it, once";
    EXPECT_FALSE(second.Running());
}

TEST(ServerTest, OversizedRequestsAreAnsweredBeforeTheConnectionCloses)
{
    testing::ServerTestFolder folder;
    auto config = LoopbackConfig(folder.path);
    // Far below the 200000 bytes of bigBody, so that request exceeds the body limit; bigHeader has
    // no body and fails on its 20480 bytes of filler in one header field.
    config.maxHttpBodyBytes = 1000;
    Server backend(config);
    backend.Start(0);
    const std::string bigHeader
        = "GET /gen_204 HTTP/1.1\r\nHost: x\r\nX-Filler: " + std::string(20 * 1024, 'a') + "\r\n\r\n";
    const std::string bigBody
        = "POST /support HTTP/1.1\r\nHost: x\r\nContent-Length: 200000\r\n\r\n" + std::string(200000, 'b');
    const struct {
        const std::string& request;
        const char* status;
    } cases[] = { { bigHeader, "HTTP/1.1 431 " }, { bigBody, "HTTP/1.1 413 " } };
    for (const auto& [request, status] : cases) {
        const auto reply = Exchange(backend.Port(), request);
        EXPECT_EQ(reply.rfind(status, 0), 0u) << reply.substr(0, 200);
        EXPECT_NE(reply.find("too large"), std::string::npos) << reply;
    }
    // The server still answers normal requests after the refusals. Connection: close is needed
    // because Exchange reads until the server closes.
    EXPECT_EQ(Exchange(backend.Port(), "GET /gen_204 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
                  .rfind("HTTP/1.1 204 ", 0),
        0u);
}

} // namespace
} // namespace server
