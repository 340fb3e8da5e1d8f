// The fan-out seam: a fan-out given in the options sees every listen and every
// applied write in order, and what it queues for another destination (as one
// over a publish/subscribe engine would for its bus) leaves with the write's
// batch, before the write is acknowledged.
#include "server/database/ListenerFanOut.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/realtime/NodeJson.h"
#include "server/database/AccessRules.h"
#include "server/database/DatabaseService.h"
#include "server/database/InProcessFanOut.h"
#include "server/store/SqliteStore.h"

namespace server {
namespace {

using nlohmann::json;
using realtime::NodeJson;

// What reached the recording fan-outs, and the bus they publish to.
struct Journal {
    std::vector<std::string> Take()
    {
        const std::lock_guard lock(mutex);
        return std::exchange(lines, {});
    }
    void Add(std::string line)
    {
        const std::lock_guard lock(mutex);
        lines.push_back(std::move(line));
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

// Keeps the listens of this process in the in-process fan-out, and publishes
// each write to a bus sink too.
class RecordingFanOut final : public ListenerFanOut {
public:
    RecordingFanOut(std::string instance, const AccessRules& rules, Journal& journal)
        : instance(std::move(instance))
        , local(rules)
        , journal(journal)
        , bus(std::make_shared<SessionSink>(
              [&journal](const std::shared_ptr<const realtime::SharedMessage>& m) {
                  journal.Add("bus " + m->Json().dump());
              }))
    {
    }

    void Add(Listen& listen) override
    {
        journal.Add("add " + instance + " " + listen.pathText);
        local.Add(listen);
    }
    void Remove(const Listen& listen) override
    {
        journal.Add("remove " + instance + " " + listen.pathText);
        local.Remove(listen);
    }
    void Publish(const AppliedWrite& write, Outbox& outbox) override
    {
        json changes = json::object();
        for (std::size_t i = 0; i < write.changes.size(); ++i) {
            changes[write.changes[i].first.ToString()]
                = { NodeJson::ToJson(write.previous[i]), NodeJson::ToJson(write.changes[i].second) };
        }
        outbox.Queue(bus, json{ { instance, changes } }, MessageKind::Event);
        local.Publish(write, outbox);
    }

private:
    const std::string instance;
    InProcessFanOut local;
    Journal& journal;
    std::shared_ptr<SessionSink> bus;
};

TEST(ListenerFanOutTest, AFanOutFromTheOptionsSeesListensAndWritesInWriteOrder)
{
    Journal journal;
    DatabaseServiceOptions options;
    options.instances = { "default", "chat" };
    options.fanOut = [&journal](const std::string& instance, const AccessRules& rules) {
        return std::make_unique<RecordingFanOut>(instance, rules, journal);
    };
    DatabaseService service(std::make_unique<SqliteStore>(":memory:"), options);
    auto session = service.OpenSession(
        "chat", "u", [&journal](json message) { journal.Add("session " + message.dump()); });
    session->Receive(json{ { "id", 1 }, { "op", "listen" }, { "listen", 5 }, { "path", "c" } });
    session->Receive(
        json{ { "id", 2 }, { "op", "update" }, { "path", "c" }, { "value", { { "a", 1 }, { "b", 2 } } } });
    service.Set("chat", "c/a", realtime::Node::Integer(3)).get();
    service.Set("default", "d", realtime::Node::Integer(4)).get();
    session.reset();
    service.Flush();
    EXPECT_EQ(journal.Take(),
        (std::vector<std::string>{
            "add chat c",
            R"(session {"id":1,"ok":true,"value":null})",
            R"(bus {"chat":{"c/a":[null,1],"c/b":[null,2]}})",
            R"(session {"event":"data","listen":5,"merge":true,"path":"c","value":{"a":1,"b":2}})",
            R"(session {"id":2,"ok":true})",
            R"(bus {"chat":{"c/a":[1,3]}})",
            R"(session {"event":"data","listen":5,"path":"c/a","value":3})",
            R"(bus {"default":{"d":[null,4]}})",
            "remove chat c",
        }));
}

} // namespace
} // namespace server
