// The accept loop when the process runs out of file descriptors. The server runs
// in a child process (this program started again) with a low descriptor limit,
// so the test's own process keeps its descriptors.
#include "server/http/HttpServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Log.h"
#include "server/ChildProcess.h"
#include "server/ServerTestFolder.h"

namespace server {
namespace {

constexpr const char* CHILD_VARIABLE = "BG_FEW_DESCRIPTORS_SERVER_DATA";
constexpr rlim_t CHILD_DESCRIPTORS = 64;
constexpr int CLIENTS = 150;

// In the child: serves on a loopback port with few descriptors until its input
// closes, then prints how many log lines were about accepting; never returns.
// Elsewhere it does nothing.
void ServeIfChild()
{
    const char* data = std::getenv(CHILD_VARIABLE);
    if (!data) {
        return;
    }
    engine::Log::SetConsoleEnabled(false);
    static std::atomic<int> acceptLines{ 0 };
    engine::Log::AddSink([](engine::LogLevel, const std::string& line) {
        if (line.find("accept") != std::string::npos && ++acceptLines == 1) {
            std::printf("state exhausted\n");
            std::fflush(stdout);
        }
    });
    ServerConfig config;
    config.dataDir = data;
    // Told to, it lowers its descriptor limit, once the parent has warmed the server up.
    testing::ChildProcess::ServeUntilInputCloses(config, [](char) {
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = std::min(CHILD_DESCRIPTORS, limit.rlim_max);
        setrlimit(RLIMIT_NOFILE, &limit);
        std::printf("state limited\n");
        std::fflush(stdout);
    });
    std::printf("accept-lines %d\n", acceptLines.load());
    std::fflush(stdout);
    std::_Exit(0);
}

// In the child the server runs once the program has started (every static object of
// the libraries exists by then), before any test. The test library owns the object.
class ChildServer : public ::testing::Environment {
public:
    void SetUp() override { ServeIfChild(); }
};
::testing::Environment* const CHILD_SERVER = ::testing::AddGlobalTestEnvironment(new ChildServer);

int Connect(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The first line of the server's answer to a probe; the time-out bounds the wait.
std::string ProbeStatus(std::uint16_t port)
{
    const int fd = Connect(port);
    if (fd < 0) {
        return "";
    }
    const timeval timeout{ 10, 0 };
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    const std::string request = "GET /gen_204 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    std::string reply;
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char chunk[256];
        ssize_t got = 0;
        while (reply.find("\r\n") == std::string::npos && (got = ::recv(fd, chunk, sizeof(chunk), 0)) > 0) {
            reply.append(chunk, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    return reply.substr(0, reply.find("\r\n"));
}

TEST(HttpServerTest, OutOfDescriptorsTheAcceptLoopBacksOffAndReportsOnceAnInterval)
{
    (void)CHILD_SERVER;
    testing::ServerTestFolder folder;
    testing::ChildProcess child({ { CHILD_VARIABLE, (folder.path / "data").string() } });
    const auto port = child.ReadValue("port", std::chrono::seconds(30));
    ASSERT_TRUE(port.has_value());
    // A connection closed unused, before the limit: the server has then been through
    // the paths it takes when connections close.
    ::close(Connect(static_cast<std::uint16_t>(std::stoi(*port))));
    EXPECT_EQ(ProbeStatus(static_cast<std::uint16_t>(std::stoi(*port))), "HTTP/1.1 204 No Content");
    ASSERT_TRUE(child.Tell('l'));
    ASSERT_EQ(child.ReadValue("state", std::chrono::seconds(30)), "limited");

    // More connections than the child has descriptors: the kernel completes them all,
    // the child cannot accept the rest.
    std::vector<int> clients;
    for (int i = 0; i < CLIENTS; ++i) {
        clients.push_back(Connect(static_cast<std::uint16_t>(std::stoi(*port))));
    }
    EXPECT_EQ(child.ReadValue("state", std::chrono::seconds(30)), "exhausted");
    // Stay out of descriptors for a moment: a loop that retried at once would log
    // thousands of lines in it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (const int fd : clients) {
        ::close(fd);
    }

    // Once connections close it serves again, within the capped delay.
    EXPECT_EQ(ProbeStatus(static_cast<std::uint16_t>(std::stoi(*port))), "HTTP/1.1 204 No Content");
    const auto lines = child.Finish("accept-lines");
    ASSERT_TRUE(lines.has_value());
    EXPECT_GE(std::stoi(*lines), 1);
    EXPECT_LE(std::stoi(*lines), 2) << "one report of the failures and one of the recovery";
}

} // namespace
} // namespace server
