// Server addresses as players type them: ws://, a host, a port and nothing else.
#include "platform/backend/ServerAddress.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace backend {
namespace {

TEST(ServerAddressTest, ReadsHostAndPort)
{
    const ServerAddress plain = ServerAddress::Parse("ws://127.0.0.1:8787");
    EXPECT_EQ(plain.host, "127.0.0.1");
    EXPECT_EQ(plain.port, "8787");
    EXPECT_EQ(ServerAddress::Parse("ws://game-server.example:1").HostAndPort(), "game-server.example:1");
    // The brackets are removed from the host and put back by HostAndPort, since the colons of the
    // address would otherwise run into the port.
    const ServerAddress v6 = ServerAddress::Parse("ws://[::1]:65535");
    EXPECT_EQ(v6.host, "::1");
    EXPECT_EQ(v6.HostAndPort(), "[::1]:65535");
}

TEST(ServerAddressTest, RefusesWhatIsNotOne)
{
    // Ports 0 and 65536 lie just outside the accepted range of 1 to 65535, and "8x" shows that the
    // whole port must be digits.
    for (const char* url : { "", "notaurl", "http://127.0.0.1:80", "ws://", "ws://:80", "ws://host",
             "ws://host:", "ws://host:0", "ws://host:65536", "ws://host:8x", "ws://host:80/path",
             "ws://ho st:80", "ws://[::1", "ws://[]:80", "ws://[zz]:80" }) {
        EXPECT_THROW(ServerAddress::Parse(url), std::invalid_argument) << url;
    }
}

} // namespace
} // namespace backend
