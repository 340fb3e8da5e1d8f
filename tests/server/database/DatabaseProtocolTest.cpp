// Raw protocol messages against the service: replies, events and bad input.
#include "platform/realtime/DatabaseProtocol.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/realtime/NodeJson.h"
#include "server/database/DatabaseService.h"
#include "server/store/SqliteStore.h"

namespace server {
namespace {

using nlohmann::json;

// Speaks raw JSON to the service through one session, with no client library in between. Send
// passes a request in, flushes the service and returns what the session received up to then, so a
// test sees the events and the reply of a request together and in order. The tests cover refused
// input, events and their order, commits guarded by a hash, and an unknown instance name. The data
// is kept in an in-memory store that is new for each test.
class DatabaseProtocolTest : public ::testing::Test {
protected:
    DatabaseProtocolTest()
        : service(std::make_unique<SqliteStore>(":memory:"))
    {
        session = service.OpenSession("default", "me", [this](json message) {
            // The lock allows for messages that arrive on another thread than the test's.
            const std::lock_guard lock(mutex);
            received.push_back(std::move(message));
        });
    }

    // Receive may return before the request is carried out, so the flush comes before the list is
    // read. The exchange leaves the list empty, so that nothing from one request is counted for
    // the next.
    std::vector<json> Send(const json& request)
    {
        session->Receive(request);
        service.Flush();
        const std::lock_guard lock(mutex);
        return std::exchange(received, {});
    }

    DatabaseService service;
    std::unique_ptr<realtime::DatabaseHost::Session> session;
    std::mutex mutex;
    std::vector<json> received;
};

TEST_F(DatabaseProtocolTest, BadInputFailsClearlyAndChangesNothing)
{
    // This value is the witness: it is read back at the end and must have survived all the refused
    // requests.
    Send(json::parse(R"({"id":1,"op":"set","path":"keep","value":{"a":1}})"));
    // Wraps the 1 in 33 maps, which makes a value that is refused for its depth.
    std::string deep = "1";
    for (int i = 0; i < 33; ++i) {
        deep = R"({"a":)" + deep + "}";
    }
    // One text of 10,485,760 characters is refused on its own. The update case sends two texts,
    // each shorter by one character, so its 20,971,518 characters are spread over two children.
    const std::string huge(10 * 1024 * 1024, 'x');
    // The requests carry id 2 so that there is something to address the reply to. Some are
    // malformed, some lack a field, such as the hash of a commit or the number of a listen, and
    // one update names both a and a/b, where one path lies inside the other.
    const json cases[] = {
        json::parse(R"({"id":2,"op":"set","path":"keep/a//b","value":1})"),
        json::parse(R"({"id":2,"op":"set","path":"keep/.","value":1})"),
        json::parse(R"({"id":2,"op":"set","path":"keep/..","value":1})"),
        json::parse(R"({"id":2,"op":"set","path":"keep/a.b","value":1})"),
        json::parse(R"({"id":2,"op":"set","path":"keep/a[0]","value":1})"),
        json{ { "id", 2 }, { "op", "set" }, { "path", "keep/" + std::string(800, 'k') }, { "value", 1 } },
        json{ { "id", 2 }, { "op", "set" }, { "path", "keep" }, { "value", json::parse(deep) } },
        json{ { "id", 2 }, { "op", "set" }, { "path", "keep" }, { "value", huge } },
        json{ { "id", 2 }, { "op", "update" }, { "path", "keep" },
            { "value", { { "x", huge.substr(1) }, { "y", huge.substr(1) } } } },
        json::parse(R"({"id":2,"op":"set","path":"keep","value":{"a":1,"b$":2}})"),
        json::parse(R"({"id":2,"op":"update","path":"keep","value":[1]})"),
        json::parse(R"({"id":2,"op":"update","path":"keep","value":{"a":1,"a/b":2}})"),
        json::parse(R"({"id":2,"op":"set","path":5,"value":1})"),
        json::parse(R"({"id":2,"op":"set","path":"keep"})"),
        json::parse(R"({"id":2,"op":"explode","path":"keep"})"),
        json::parse(R"({"id":2,"path":"keep"})"),
        json::parse(R"({"id":2,"op":"commit","path":"keep","value":1})"),
        json::parse(R"({"id":2,"op":"listen","path":"keep"})"),
        json::parse(R"({"id":2,"op":"get","path":"keep","query":{"orderBy":"nope"}})"),
    };
    for (const auto& request : cases) {
        const auto replies = Send(request);
        // An assertion, because replies[0] is read next. The request is cut to 80 characters in
        // the output, as some hold megabytes of text.
        ASSERT_EQ(replies.size(), 1u) << request.dump().substr(0, 80);
        EXPECT_EQ(replies[0]["id"], 2);
        EXPECT_FALSE(replies[0]["ok"].get<bool>());
        EXPECT_EQ(replies[0]["error"]["code"], realtime::DatabaseError::INVALID_INPUT)
            << request.dump().substr(0, 80);
        EXPECT_FALSE(replies[0]["error"]["message"].get<std::string>().empty());
    }
    EXPECT_TRUE(Send(json::parse(R"({"op":"get","path":"keep"})")).empty()); // no id: logged and dropped
    // An array has no id field either, so there is nothing to reply to.
    EXPECT_TRUE(Send(json::parse(R"([1,2])")).empty());
    EXPECT_EQ(realtime::NodeJson::ToText(service.Read("default", "keep")), R"({"a":1})");
}

TEST_F(DatabaseProtocolTest, EventsOfAWriteComeBeforeItsReplyAndUpdatesArriveWhole)
{
    // The reply to the listen is returned by this call and dropped, so the messages below start
    // with those of the update.
    Send(json::parse(R"({"id":1,"op":"listen","listen":7,"path":"p"})"));
    const auto messages = Send(json::parse(R"({"id":2,"op":"update","path":"p","value":{"a":1,"b/c":2}})"));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0]["event"], "data");
    EXPECT_EQ(messages[0]["listen"], 7);
    EXPECT_EQ(messages[0]["merge"], true);
    // The update touches two places but makes one event. Its value keeps the keys as paths
    // relative to p, so b/c stays one key and is not unfolded into a map b with a child c.
    EXPECT_EQ(messages[0]["value"], json::parse(R"({"a":1,"b/c":2})"));
    EXPECT_EQ(messages[1], json::parse(R"({"id":2,"ok":true})"));
    Send(json::parse(R"({"id":3,"op":"unlisten","listen":7})"));
    // Just the reply is left. If the listen were still in place, an event would make it two
    // messages.
    EXPECT_EQ(Send(json::parse(R"({"id":4,"op":"set","path":"p/a","value":5})")).size(), 1u);
}

TEST_F(DatabaseProtocolTest, CommitAppliesOnlyOverTheValueItRead)
{
    Send(json::parse(R"({"id":1,"op":"set","path":"c","value":1})"));
    const auto read = Send(json::parse(R"({"id":2,"op":"get","path":"c","hash":true})"));
    // The hash belongs to the value 1, which the next set replaces with 2. Using at makes a
    // missing reply throw, where an index would read past the end of the vector.
    const std::string hash = read.at(0)["hash"];
    Send(json::parse(R"({"id":3,"op":"set","path":"c","value":2})"));
    const auto stale
        = Send(json{ { "id", 4 }, { "op", "commit" }, { "path", "c" }, { "hash", hash }, { "value", 5 } });
    // A commit over a changed value is not an error: the reply says that nothing was committed and
    // brings the current value 2 with its hash.
    EXPECT_EQ(stale.at(0)["committed"], false);
    EXPECT_EQ(stale.at(0)["value"], 2);
    // Tries again with the hash from the refusal, so no further get is needed between the two
    // attempts.
    const auto fresh = Send(json{
        { "id", 5 }, { "op", "commit" }, { "path", "c" }, { "hash", stale.at(0)["hash"] }, { "value", 5 } });
    EXPECT_EQ(fresh.at(0)["committed"], true);
    EXPECT_EQ(realtime::NodeJson::ToText(service.Read("default", "c")), "5");
}

TEST_F(DatabaseProtocolTest, UnknownInstanceOpensNoSession)
{
    // The result is a null pointer and not an exception, so a caller has to check it before use.
    EXPECT_EQ(service.OpenSession("nope", "me", [](json) {}), nullptr);
}

} // namespace
} // namespace server
