// Two game clients sharing data through a real server over WebSockets: order of
// delivery, reconnection after a restart, and bad messages from a raw socket.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "NetworkClient.h"
#include "ServerFixture.h"
#include "platform/backend/DatabaseReference.h"
#include "platform/engine/LogCapture.h"
#include "platform/realtime/Node.h"
#include "server/database/DatabaseService.h"

namespace e2e {
namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = boost::asio::ip::tcp;

// The service itself, under rules that allow every location.
class NetworkDatabaseTest : public ServerFixture {
protected:
    // With every location allowed, a permission_denied in these tests comes from the connection's
    // sign-in state and not from path rules.
    NetworkDatabaseTest()
        : ServerFixture(server::ServerOptions{ server::ServerOptions::Rules::AllowAll })
    {
    }
};

TEST_F(NetworkDatabaseTest, WritesOfOneClientReachTheOthersListenerInOrder)
{
    NetworkClient writer(Port());
    NetworkClient reader(Port());
    SignIn(writer);
    SignIn(reader);

    std::vector<std::int64_t> seen;
    // Set by the first event, even if the location is empty. Waiting for it puts the listener in
    // place before the first write, so the reader can see all values from 1 on.
    bool attached = false;
    auto handle = reader.database.GetReference("shared/counter")
                      .OnValueChanged([&](const backend::DatabaseEvent& event) {
                          ASSERT_FALSE(event.error.has_value());
                          attached = true;
                          // The first event for an empty location carries no value and is not
                          // recorded.
                          if (event.snapshot.Exists()) {
                              seen.push_back(event.snapshot.GetValue().AsInteger());
                          }
                      });
    ASSERT_TRUE(PumpUntil({ &writer, &reader }, [&] { return attached; }));

    constexpr int WRITES = 50;
    std::vector<backend::VoidTask> tasks;
    for (int i = 1; i <= WRITES; ++i) {
        // The writes are issued without waiting for one another, so many can be under way at once;
        // that is what puts the order to the test.
        tasks.push_back(writer.database.GetReference("shared/counter").SetValueAsync(i));
    }
    // The reader may see the last value before the writer hears its acknowledgements.
    ASSERT_TRUE(PumpUntil({ &writer, &reader }, [&] {
        return !seen.empty() && seen.back() == WRITES
            && std::all_of(tasks.begin(), tasks.end(), [](const auto& task) { return task.IsCompleted(); });
    }));
    std::vector<std::int64_t> expected;
    for (int i = 1; i <= WRITES; ++i) {
        expected.push_back(i);
    }
    // Full equality rules out lost, repeated, merged and reordered values, not just a wrong last
    // one.
    EXPECT_EQ(seen, expected);
    for (const auto& task : tasks) {
        EXPECT_TRUE(task.IsCompletedSuccessfully());
    }
    // The callback writes to locals that are destroyed before the reader is, so the listener is
    // removed first.
    handle.Remove();
}

TEST_F(NetworkDatabaseTest, ReconnectAfterRestartKeepsListenersAndPendingWrites)
{
    NetworkClient writer(Port());
    NetworkClient reader(Port());
    SignIn(writer);
    SignIn(reader);

    // Empty until the first event; after that an empty string stands for a location without a
    // value.
    std::optional<std::string> latest;
    auto handle
        = reader.database.GetReference("rooms/r1").OnValueChanged([&](const backend::DatabaseEvent& event) {
              latest = event.snapshot.Exists() ? event.snapshot.GetValue().AsText() : "";
          });
    ASSERT_TRUE(writer.database.GetReference("rooms/r1").SetValueAsync("before").IsValid());
    ASSERT_TRUE(PumpUntil({ &writer, &reader }, [&] { return latest == "before"; }));

    // Both clients keep the URL they were built with, so the port is saved before the server
    // object is destroyed and used again for the new one.
    const auto port = Port();
    server.reset();
    // Both sides must have noticed the loss, otherwise the next writes might still go out on the
    // old connection.
    ASSERT_TRUE(PumpUntil({ &writer, &reader },
        [&] { return !writer.transport->IsConnected() && !reader.transport->IsConnected(); }));
    // Issued while the server is down: it stays pending and is sent once the connection is back.
    auto offline = writer.database.GetReference("rooms/r1").SetValueAsync("after");
    auto second = writer.database.GetReference("rooms/r2").SetValueAsync(2);
    StartServer(port);

    // Only the second write is waited for by its task. It was issued after the offline one, so the
    // check below also relies on writes being acknowledged in order.
    ASSERT_TRUE(PumpUntil({ &writer, &reader }, [&] { return latest == "after" && second.IsCompleted(); }));
    EXPECT_TRUE(offline.IsCompletedSuccessfully());
    EXPECT_TRUE(second.IsCompletedSuccessfully());
    handle.Remove();
}

// A raw WebSocket to the server, for messages no well-behaved client sends.
class RawSocket {
public:
    // Connects and upgrades before returning. The handshake form without an error code throws when
    // the server refuses the upgrade, which the unknown-instance test relies on.
    RawSocket(std::uint16_t port, const std::string& instance)
        : socket(io)
    {
        tcp::resolver resolver(io);
        boost::asio::connect(socket.next_layer(), resolver.resolve("127.0.0.1", std::to_string(port)));
        socket.handshake("127.0.0.1", "/ws/" + instance);
    }

    // Throws when the write fails; a test that expects the server to hang up uses TrySend instead.
    void Send(const std::string& text) { socket.write(boost::asio::buffer(text)); }
    // False once the server has closed the connection.
    bool TrySend(const std::string& text)
    {
        beast::error_code error;
        socket.write(boost::asio::buffer(text), error);
        return !error;
    }

    // The server's answer to a sign-in with token.
    nlohmann::json SignIn(const std::string& token)
    {
        // The whole reply is returned because callers read further fields from it, such as
        // expiresInMs.
        Send(nlohmann::json{ { "id", "a" }, { "op", "auth" }, { "token", token } }.dump());
        const auto reply = Receive();
        EXPECT_TRUE(reply.has_value() && reply->value("ok", false));
        return reply.value_or(nlohmann::json());
    }

    // Takes the next message as the answer without comparing ids, so it suits a socket that has no
    // listens and no unread replies.
    nlohmann::json Request(const nlohmann::json& request)
    {
        Send(request.dump());
        return Receive().value_or(nlohmann::json());
    }

    // The next message, or none when the server closed the connection.
    std::optional<nlohmann::json> Receive()
    {
        beast::flat_buffer buffer;
        beast::error_code error;
        // Blocks without a time limit until a whole message or an error arrives, so call it only
        // when a reply or a close is due.
        socket.read(buffer, error);
        if (error) {
            return std::nullopt;
        }
        // With exceptions turned off, text that is not JSON gives a discarded value instead of a
        // throw.
        return nlohmann::json::parse(beast::buffers_to_string(buffer.data()), nullptr, false);
    }

private:
    // Must be declared before the socket, which is built on it and has to be destroyed first.
    boost::asio::io_context io;
    websocket::stream<tcp::socket> socket;
};

TEST_F(NetworkDatabaseTest, MalformedMessagesGetErrorRepliesAndTheConnectionGoesOn)
{
    RawSocket raw(Port(), "default");
    const std::vector<std::pair<std::string, std::string>> cases{
        { "not json", "invalid_input" },
        { "[1,2]", "invalid_input" },
        { R"({"id":1})", "invalid_input" },
        { R"({"id":2,"op":"set","path":"a","value":1})", "permission_denied" }, // not signed in yet
        { R"({"id":3,"op":"auth","token":"forged.token.value"})", "permission_denied" },
    };
    // All cases share one socket, so each reply also proves that the message before it did not
    // close the connection.
    for (const auto& [message, kind] : cases) {
        raw.Send(message);
        const auto reply = raw.Receive();
        ASSERT_TRUE(reply.has_value()) << message;
        // The default is true so that a reply without an ok field fails the check.
        EXPECT_FALSE(reply->value("ok", true)) << message;
        EXPECT_EQ((*reply)["error"]["kind"], kind) << message;
    }

    // After five errors the same socket must still be able to sign in and write.
    const auto session = server->Auth().SignInAnonymously();
    raw.Send(nlohmann::json{ { "id", "a" }, { "op", "auth" }, { "token", session.token } }.dump());
    EXPECT_EQ(raw.Receive()->value("uid", std::string()), session.uid);
    raw.Send(R"({"id":4,"op":"set","path":"notes/n1","value":"hello"})");
    const auto reply = raw.Receive();
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ((*reply)["id"], 4);
    EXPECT_TRUE(reply->value("ok", false));
}

TEST_F(NetworkDatabaseTest, ASignedOutConnectionMayOnlyRead)
{
    // Written on the server side because the socket under test may not write; get() waits for the
    // write to finish before the read is sent.
    server->Database()->Set("default", "settings/v", realtime::Node::Text("3.9")).get();
    RawSocket raw(Port(), "default");
    raw.Send(R"({"id":1,"op":"get","path":"settings/v"})");
    const auto read = raw.Receive();
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->value("ok", false)) << *read;
    EXPECT_EQ((*read)["value"], "3.9");
    for (const char* request : { R"({"id":2,"op":"set","path":"settings/v","value":"4.0"})",
             R"({"id":3,"op":"listen","listen":1,"path":"settings"})",
             R"({"id":4,"op":"remove","path":"settings"})" }) {
        raw.Send(request);
        const auto refused = raw.Receive();
        ASSERT_TRUE(refused.has_value()) << request;
        EXPECT_EQ((*refused)["error"]["kind"], "permission_denied") << request;
        // The kind alone could also come from a rule, so the text is checked to pin the refusal on
        // the missing sign-in.
        EXPECT_NE(refused->dump().find("sign in first"), std::string::npos) << request;
    }
}

TEST_F(NetworkDatabaseTest, OversizedMessageClosesOnlyThatConnection)
{
    RawSocket bystander(Port(), "default");
    RawSocket offender(Port(), "default");
    // One byte over the limit, the smallest message that has to be refused.
    offender.Send(std::string(config.maxMessageBytes + 1, 'x'));
    EXPECT_FALSE(offender.Receive().has_value());

    // An error reply is enough here: it shows that the older connection is still being served.
    bystander.Send("{}");
    const auto reply = bystander.Receive();
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ((*reply)["error"]["kind"], "invalid_input");

    // New connections must be accepted too, here on another instance.
    RawSocket newcomer(Port(), "chat");
    newcomer.Send("[]");
    EXPECT_TRUE(newcomer.Receive().has_value());
}

TEST_F(NetworkDatabaseTest, AClientThatLeavesItsRepliesUnreadIsClosedAndTheOthersGoOn)
{
    // One reply carries 250 KiB, so four unread ones (1000 KiB) fit in this 1024 KiB limit and a
    // fifth goes over it, not counting what the socket buffers take up first.
    config.maxSendQueueBytes = 1024 * 1024;
    RestartServer();
    const auto session = server->Auth().SignInAnonymously();
    RawSocket bystander(Port(), "default");
    RawSocket hoarder(Port(), "default");
    bystander.SignIn(session.token);
    hoarder.SignIn(session.token);
    hoarder.Send(nlohmann::json{
        { "id", 1 }, { "op", "set" }, { "path", "big" }, { "value", std::string(250 * 1024, 'v') } }
                     .dump());
    // Reading the reply to the write leaves nothing unread, so what piles up later comes from the
    // get requests alone.
    ASSERT_TRUE(hoarder.Receive().has_value());
    ASSERT_EQ(server->ConnectionCount(), 2u);

    // Far more than the socket buffers and the limit hold; none of it is read.
    const engine::LogCapture log;
    const std::string get = R"({"id":2,"op":"get","path":"big"})";
    // At most 400 requests ask for about 98 MiB in total. The loop ends early once the server has
    // hung up and a write fails.
    for (int i = 0; i < 400 && hoarder.TrySend(get); ++i) { }
    ASSERT_TRUE(PumpUntil({}, [&] { return server->ConnectionCount() == 1; }));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "unread, over the limit; connection closed"));

    // The same large value still reaches a client that reads its replies.
    bystander.Send(R"({"id":3,"op":"get","path":"big"})");
    const auto reply = bystander.Receive();
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ((*reply)["id"], 3);
    EXPECT_TRUE(reply->value("ok", false));
}

TEST_F(NetworkDatabaseTest, ASocketsSignInEndsWithItsTokenUntilAFreshTokenSignsItInAgain)
{
    const auto session = server->Auth().SignInAnonymously();
    RawSocket raw(Port(), "default");
    const auto signedIn = raw.SignIn(session.token);
    // The time left may have shrunk by less than two seconds since the token was issued. With a
    // lifetime of 3600 seconds, the reply must lie above 3598000 and at most at 3600000. A missing
    // field counts as 0 and fails.
    EXPECT_GT(signedIn.value("expiresInMs", std::int64_t{ 0 }), (config.tokenLifetimeSeconds - 2) * 1000);
    EXPECT_LE(signedIn.value("expiresInMs", std::int64_t{ 0 }), config.tokenLifetimeSeconds * 1000);
    const nlohmann::json write{ { "id", 1 }, { "op", "set" }, { "path", "notes/n" }, { "value", "x" } };
    EXPECT_TRUE(raw.Request(write).value("ok", false));

    // The token was issued before this point, so moving on by exactly its lifetime is enough to
    // end it.
    AdvanceClock(std::chrono::seconds(config.tokenLifetimeSeconds));
    const auto refused = raw.Request(write);
    EXPECT_FALSE(refused.value("ok", true));
    EXPECT_EQ(refused["error"]["kind"], "permission_denied");
    // This text differs from the one for a socket that never signed in, so the test can tell the
    // two refusals apart.
    EXPECT_NE(refused.dump().find("the sign-in has expired"), std::string::npos) << refused;

    raw.SignIn(server->Auth().Refresh(session.refreshToken).token);
    EXPECT_TRUE(raw.Request(write).value("ok", false)) << "signed in again on the same socket";
}

TEST_F(NetworkDatabaseTest, TheClientRefreshesItsTokenAheadOfTheEndAndKeepsItsListeners)
{
    NetworkClient client(Port());
    SignIn(client);
    std::vector<std::string> seen;
    bool attached = false;
    bool failed = false;
    auto handle
        = client.database.GetReference("notes/n").OnValueChanged([&](const backend::DatabaseEvent& event) {
              // Once set, the flag stays set, so an error at any time during the test shows up in
              // the check at the end.
              failed = failed || event.error.has_value();
              attached = true;
              if (event.snapshot.Exists()) {
                  seen.push_back(event.snapshot.GetValue().AsText());
              }
          });
    ASSERT_TRUE(PumpUntil({ &client }, [&] { return attached; }));

    // Bring the server's clock to a moment more than the refresh lead before the token's end; a
    // sign-in on the socket tells the transport how little is left.
    const auto first = client.auth.Token();
    const auto grant = server->Auth().VerifyAccess(first);
    ASSERT_TRUE(grant.has_value());
    // NetworkClient leaves refreshAhead at its default, so a default Options gives the lead that
    // the client's transport uses.
    const backend::WebSocketTransport::Options defaults;
    const auto lead = std::chrono::duration_cast<std::chrono::milliseconds>(defaults.refreshAhead);
    // Leaves the lead plus 300 ms on the token. With 3600000 ms to go and a lead of 60000, the
    // clock moves by 3539700 and 60300 remain, so the refresh falls due shortly after the next
    // sign-in instead of being overdue already.
    AdvanceClock(
        std::chrono::milliseconds(grant->expiresAtSeconds * 1000 - ServerNowMs() - lead.count() - 300));
    client.transport->Reauthenticate();
    ASSERT_TRUE(PumpUntil({ &client }, [&] { return client.auth.Token() != first; }));
    // This write's reply comes after the socket's sign-in with the new token was sent.
    auto before = client.database.GetReference("notes/n").SetValueAsync("before");
    ASSERT_TRUE(PumpUntil({ &client }, [&] { return before.IsCompleted(); }));

    // Past the first token's end only a socket signed in again can write.
    AdvanceClock(lead + std::chrono::seconds(1));
    // At most the lead plus 300 ms was left, so moving on by the lead plus a second ends the first
    // token with at least 700 ms to spare.
    EXPECT_FALSE(server->Auth().VerifyAccess(first).has_value());
    auto after = client.database.GetReference("notes/n").SetValueAsync("after");
    ASSERT_TRUE(PumpUntil({ &client }, [&] { return after.IsCompleted(); }));
    EXPECT_TRUE(after.IsCompletedSuccessfully());

    // The listen made before the refresh still hears other users' writes.
    NetworkClient other(Port());
    SignIn(other);
    auto third = other.database.GetReference("notes/n").SetValueAsync("from another user");
    ASSERT_TRUE(
        PumpUntil({ &client, &other }, [&] { return !seen.empty() && seen.back() == "from another user"; }));
    EXPECT_FALSE(failed);
    // The exact list also shows that signing in again did not deliver an old value a second time.
    EXPECT_THAT(seen, ::testing::ElementsAre("before", "after", "from another user"));
    handle.Remove();
}

TEST_F(NetworkDatabaseTest, UnknownInstanceIsRefusedAtTheUpgrade)
{
    // The refusal comes during the handshake, so the constructor throws and no socket is ever open
    // for this instance.
    EXPECT_THROW(RawSocket(Port(), "no-such-instance"), boost::system::system_error);
}

} // namespace
} // namespace e2e
