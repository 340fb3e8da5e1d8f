// Delivery of large batches spread over other threads: each connection still
// gets its messages in server order, a write's events before its reply, and a
// closed session nothing, whether the runner's threads take part or never run.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/database/DatabaseService.h"
#include "server/database/MessageDelivery.h"
#include "server/database/SessionSink.h"
#include "server/store/SqliteStore.h"

namespace server {
namespace {

// Opens hundreds of sessions that listen to one path, so that a single write makes a batch large
// enough to be handed to the delivery runner. One variant of the test runs the tasks it is given
// on new threads, the other just keeps them, and delivery has to be complete in both. A Recorder
// collects what its session receives, and the checks read it after the service is flushed and the
// tasks are done. A second test looks at how MessageDelivery::PartOf spreads sinks over parts.
constexpr int LISTENERS = 600; // enough for a batch to be handed out, also with half of them gone
constexpr int WRITES = 3;

enum class RunnerKind { OwnThreads, DropsTasks };

// Held by unique_ptr in the test, because the session's callback keeps a raw pointer that must
// stay good while the vector grows. The session is the last member and so is destroyed first,
// before the mutex and the list its callback uses.
struct Recorder {
    std::mutex mutex;
    std::vector<nlohmann::json> messages;
    std::atomic<bool> closed{ false };
    std::atomic<int> afterClose{ 0 };
    std::unique_ptr<realtime::DatabaseHost::Session> session;
};

class DatabaseDeliveryTest : public ::testing::TestWithParam<RunnerKind> { };

TEST_P(DatabaseDeliveryTest, ConnectionsKeepTheirOrderAndClosedOnesGetNothing)
{
    DatabaseService service(std::make_unique<SqliteStore>(":memory:"));
    std::vector<std::thread> threads;
    std::vector<std::function<void()>> dropped;
    service.SetDeliveryRunner(
        [&](std::function<void()> task) {
            if (GetParam() == RunnerKind::OwnThreads) {
                threads.emplace_back(std::move(task));
            } else {
                dropped.push_back(std::move(task));
            }
        },
        4);
    std::vector<std::unique_ptr<Recorder>> recorders;
    for (int i = 0; i < LISTENERS; ++i) {
        auto recorder = std::make_unique<Recorder>();
        auto* raw = recorder.get();
        recorder->session = service.OpenSharedSession(
            "default", "user", [raw](const std::shared_ptr<const realtime::SharedMessage>& message) {
                if (raw->closed) {
                    ++raw->afterClose;
                }
                const std::lock_guard lock(raw->mutex);
                raw->messages.push_back(message->Json());
            });
        recorder->session->Receive(
            nlohmann::json{ { "id", 1 }, { "op", "listen" }, { "listen", 1 }, { "path", "fan/value" } });
        recorders.push_back(std::move(recorder));
    }
    // The first listener also writes, so it receives both the event and the reply of a write. It
    // belongs to the half that stays open.
    Recorder& writer = *recorders.front();
    for (int value = 1; value <= WRITES; ++value) {
        // The flush makes sure that the listeners about to close have received the value 1, since
        // the checks expect exactly one event from them.
        if (value == 2) {
            // Half the listeners go between two writes.
            service.Flush();
            for (int i = LISTENERS / 2; i < LISTENERS; ++i) {
                recorders[i]->session.reset();
                // Set after reset has returned, so a message delivered while the session was still
                // closing is not counted in afterClose.
                recorders[i]->closed = true;
            }
        }
        // The ids are 101 to 103, so a reply can be matched with its value and not be mistaken for
        // the listen's id 1.
        writer.session->Receive(nlohmann::json{
            { "id", 100 + value }, { "op", "set" }, { "path", "fan/value" }, { "value", value } });
    }
    service.Flush();
    // Without this the test would also pass if the runner were never used.
    EXPECT_GT(threads.size() + dropped.size(), 0U) << "no batch was handed out";
    // The messages are read below without their mutex, so the threads have to be finished first.
    for (auto& thread : threads) {
        thread.join();
    }
    // Tasks that never ran find their parts delivered already.
    for (auto& task : dropped) {
        // Running a kept task late must deliver nothing again: a repeated event would break the
        // count of values, and one to a closed session would raise afterClose.
        task();
    }

    for (int i = 0; i < LISTENERS; ++i) {
        Recorder& recorder = *recorders[i];
        SCOPED_TRACE("listener " + std::to_string(i));
        EXPECT_EQ(recorder.afterClose.load(), 0);
        const auto& messages = recorder.messages;
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.front()["id"], 1);
        std::vector<nlohmann::json> values;
        // Index 0 is the reply to the listen, checked above.
        for (std::size_t m = 1; m < messages.size(); ++m) {
            if (messages[m].contains("event")) {
                values.push_back(messages[m]["value"]);
            } else if (i == 0) {
                // The writer's reply comes after its own write's event.
                ASSERT_FALSE(values.empty());
                // After the events 1 and 2 the next reply must have id 102. If the reply to the
                // third write overtook its event, 103 would be compared with 102.
                EXPECT_EQ(messages[m]["id"], 100 + values.back().get<int>());
            }
        }
        // Listeners 0 to 299 see 1, 2 and 3; listeners 300 to 599 were closed after the first
        // write and see just 1.
        const int expected = i < LISTENERS / 2 ? WRITES : 1;
        ASSERT_EQ(values.size(), static_cast<std::size_t>(expected));
        for (int v = 0; v < expected; ++v) {
            EXPECT_EQ(values[v], v + 1);
        }
    }
}

TEST(MessageDeliveryTest, SessionsSpreadOverAllParts)
{
    constexpr std::size_t PARTS = 4;
    // Keeps the sinks alive together, so that their addresses differ. A freed address could be
    // used again and would be counted for the same part twice.
    std::vector<std::shared_ptr<SessionSink>> sinks;
    std::vector<int> perPart(PARTS, 0);
    for (int i = 0; i < LISTENERS; ++i) {
        sinks.push_back(std::make_shared<SessionSink>([](const auto&) {}));
        ++perPart[MessageDelivery::PartOf(sinks.back().get(), PARTS)];
    }
    for (const int count : perPart) {
        // An even share is 600 / 4 = 150 sinks, and the bound is half of that, so a part needs at
        // least 76.
        EXPECT_GT(count, LISTENERS / static_cast<int>(PARTS) / 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Runners, DatabaseDeliveryTest,
    ::testing::Values(RunnerKind::OwnThreads, RunnerKind::DropsTasks),
    [](const ::testing::TestParamInfo<RunnerKind>& info) {
        return info.param == RunnerKind::OwnThreads ? std::string("OwnThreads") : std::string("DropsTasks");
    });

} // namespace
} // namespace server
