/*
 * Checks that the transport refuses a bad server address when it is constructed, and that it can
 * be stopped while no connection has been made.
 */
#include "platform/backend/WebSocketTransport.h"

#include <gtest/gtest.h>

namespace backend {
namespace {

TEST(WebSocketTransportTest, ServerAddressesNeedTheSchemeAHostAndAPort)
{
    for (const auto* url : { "http://127.0.0.1:80", "ws://127.0.0.1", "ws://:80", "ws://host:", "" }) {
        WebSocketTransport::Options options;
        options.serverUrl = url;
        // The exception comes from the constructor, before Start is called, so a wrong address
        // shows up at once and not as endless failed connecting.
        EXPECT_THROW(WebSocketTransport(options, nullptr), std::invalid_argument) << url;
    }
    WebSocketTransport::Options options;
    options.serverUrl = "ws://127.0.0.1:8787";
    EXPECT_NO_THROW(WebSocketTransport(options, nullptr));
}

TEST(WebSocketTransportTest, StopsCleanlyWhileStillTryingToConnect)
{
    WebSocketTransport::Options options;
    options.serverUrl = "ws://127.0.0.1:1";
    WebSocketTransport transport(options, [] { return std::string(); });
    std::atomic<int> states{ 0 };
    transport.Start({ [](nlohmann::json) {}, [&](bool) { ++states; } });
    // Sending without a connection must neither throw nor keep Stop from returning.
    transport.Send({ { "id", 1 }, { "op", "get" }, { "path", "" } });
    EXPECT_FALSE(transport.IsConnected());
    transport.Stop();
    EXPECT_EQ(states.load(), 0) << "never connected, so never reported a drop";
}

} // namespace
} // namespace backend
