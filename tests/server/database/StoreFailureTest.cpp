// A store commit that fails: its writes are answered with an error, their
// events never leave, server writes see the error, and what follows is refused.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "platform/engine/LogCapture.h"
#include "platform/realtime/DatabaseProtocol.h"
#include "server/database/DatabaseService.h"

namespace server {
namespace {

using nlohmann::json;

// Loads nothing; fails every commit once told to.
class FailingStore : public TreeStore {
public:
    // Keeps a reference to the test's flag, so the test can turn failure on after the service has
    // taken over the store. The flag must outlive the service and is declared before it; it is
    // atomic because a commit may run on another thread than the test's.
    explicit FailingStore(const std::atomic<bool>& failing)
        : failing(failing)
    {
    }
    realtime::NodePtr Load(const std::string&) override { return nullptr; }
    void Commit(const std::vector<Change>&) override
    {
        if (failing) {
            throw std::runtime_error("disk full");
        }
    }

private:
    const std::atomic<bool>& failing;
};

// The callback holds the recorder's address, so a recorder must stay where it is while its session
// is open. The session is declared last and is destroyed first, before the mutex and the list.
struct Recorder {
    std::vector<json> Take()
    {
        const std::lock_guard lock(mutex);
        return std::exchange(messages, {});
    }
    std::mutex mutex;
    std::vector<json> messages;
    std::unique_ptr<realtime::DatabaseHost::Session> session;
};

TEST(StoreFailureTest, FailedWritesGetAnErrorTheirEventsNeverLeaveAndLaterRequestsAreRefused)
{
    std::atomic<bool> failing{ false };
    DatabaseService service(std::make_unique<FailingStore>(failing));
    Recorder listener;
    Recorder writer;
    for (auto* recorder : { &listener, &writer }) {
        recorder->session = service.OpenSession("default", "u", [recorder](json message) {
            const std::lock_guard lock(recorder->mutex);
            recorder->messages.push_back(std::move(message));
        });
    }
    listener.session->Receive(json{ { "id", 1 }, { "op", "listen" }, { "listen", 1 }, { "path", "x" } });
    // A first write with a working store proves that the listen delivers. Otherwise the missing
    // event further down could also come from a listen that never worked.
    writer.session->Receive(json{ { "id", 1 }, { "op", "set" }, { "path", "x" }, { "value", 1 } });
    service.Flush();
    EXPECT_EQ(listener.Take().size(), 2u) << "the listen's reply and the first write's event";
    EXPECT_EQ(writer.Take(), (std::vector<json>{ json{ { "id", 1 }, { "ok", true } } }));

    // Has to exist before the first failing commit to catch its log line.
    engine::LogCapture log;
    failing = true;
    writer.session->Receive(json{ { "id", 2 }, { "op", "set" }, { "path", "x" }, { "value", 2 } });
    // This write may share a commit with the one to x or come after it; in both cases the store's
    // failure has to come out of get as an exception.
    EXPECT_THROW(service.Set("default", "y", realtime::Node::Integer(1)).get(), std::runtime_error);
    service.Flush();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "disk full"));
    EXPECT_TRUE(listener.Take().empty()) << "no event of a write that was not stored";
    const auto failed = writer.Take();
    // The error is the sole message, so the failed write was not also acknowledged as done.
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0]["id"], 2);
    EXPECT_EQ(failed[0]["error"]["code"], realtime::DatabaseError::UNAVAILABLE);

    // A get stores nothing, yet it is refused too: the failure lasts beyond the commit that caused
    // it.
    writer.session->Receive(json{ { "id", 3 }, { "op", "get" }, { "path", "x" } });
    service.Flush();
    const auto refused = writer.Take();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0]["error"]["code"], realtime::DatabaseError::UNAVAILABLE);
}

} // namespace
} // namespace server
