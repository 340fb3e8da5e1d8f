/*
 * Exercises transactions, in which a body reads the current value, sets a new one and decides
 * whether to commit. Bodies run on a worker thread and run again when the record changed before
 * the commit, so state they share with the test is atomic. The result reaches the test through a
 * task completed by way of the main-thread queue, which Wait or Drain moves along. Conflicts,
 * aborts, exceptions, timeouts and listeners are each provoked in turn and compared with what the
 * service stored.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/backend/DatabaseFixture.h"

namespace server::testing {
namespace {

using backend::MutableData;
using backend::TransactionDecision;
using backend::Value;

class DatabaseTransactionTest : public DatabaseFixture { };

// Builds a body that adds one and treats a missing value as zero, so the first commit stores 1. If
// a counter is passed it goes up on each run, reruns included, and must outlive the transaction
// because only its pointer is captured.
backend::TransactionBody Increment(std::atomic<int>* runs = nullptr)
{
    return [runs](MutableData& data) {
        if (runs) {
            ++*runs;
        }
        const auto current = data.GetValue();
        data.SetValue(current.IsNull() ? 1 : current.AsInteger() + 1);
        return TransactionDecision::Commit;
    };
}

TEST_F(DatabaseTransactionTest, ConcurrentIncrementsAllLand)
{
    auto& a = Connect("a");
    auto& b = Connect("b");
    constexpr int EACH = 20;
    std::vector<backend::Task<backend::TransactionResult>> tasks;
    for (int i = 0; i < EACH; ++i) {
        // Everything is started before anything is waited for, so transactions of both clients
        // overlap on one counter. Waiting inside this loop would run them one by one and no
        // conflict could arise.
        tasks.push_back(a.database.GetReference("counter").RunTransaction(Increment()));
        tasks.push_back(b.database.GetReference("counter").RunTransaction(Increment()));
    }
    for (const auto& task : tasks) {
        Wait(task);
        ASSERT_TRUE(task.IsCompletedSuccessfully()) << task.Error()->ToString();
        EXPECT_TRUE(task.Result().committed);
    }
    // Each transaction must count exactly once: 2 clients with 20 increments give 40. A lost
    // update would leave less, a commit applied twice more.
    EXPECT_EQ(Stored("counter").AsInteger(), 2 * EACH);
}

TEST_F(DatabaseTransactionTest, BodyRunsOnAWorkerAndReRunsOnConflict)
{
    auto& me = Connect("me");
    auto& other = Connect("other");
    Wait(me.database.GetReference("lb/me").SetValueAsync(Value::Map({ { "w", 1 } })));
    std::atomic<int> runs{ 0 };
    std::atomic<bool> offMain{ true };
    std::atomic<bool> interfered{ false };
    const auto mainThread = std::this_thread::get_id();
    const auto task = me.database.GetReference("lb/me").RunTransaction([&](MutableData& data) {
        ++runs;
        // Once false it stays false, so a single run on the main thread is enough to fail the
        // check below.
        offMain = offMain && std::this_thread::get_id() != mainThread;
        // exchange returns the earlier value, so only the first run interferes. Writing on every
        // run would make each commit conflict again.
        if (!interfered.exchange(true)) {
            // Another device changes the record between this read and the commit.
            auto write = other.database.GetReference("lb/me/w").SetValueAsync(10);
            // Pushes the other device's write into the service before this body returns. The first
            // run has read 1 and offers 2, which is refused; the second reads 10 and commits 11.
            service.Flush();
        }
        data.SetValue(Value::Map({ { "w", data.Current().Child("w").GetValue().AsInteger() + 1 } }));
        return TransactionDecision::Commit;
    });
    // The body captures locals by reference, so the test must not leave this scope before the
    // transaction has finished.
    Wait(task);
    ASSERT_TRUE(task.IsCompletedSuccessfully());
    EXPECT_EQ(runs.load(), 2);
    EXPECT_TRUE(offMain.load());
    EXPECT_EQ(task.Result().snapshot.GetRawJsonValue(), R"({"w":11})");
    EXPECT_EQ(Stored("lb/me").ToText(), R"({"w":11})");
}

TEST_F(DatabaseTransactionTest, AbortAndThrowingBodiesChangeNothing)
{
    auto& me = Connect("me");
    Wait(me.database.GetReference("rec").SetValueAsync(3));
    const auto aborted = me.database.GetReference("rec").RunTransaction([](MutableData& data) {
        data.SetValue(99);
        return TransactionDecision::Abort;
    });
    // The return type is spelled out because a body that only throws would otherwise be deduced as
    // returning void.
    const auto thrown = me.database.GetReference("rec").RunTransaction(
        [](MutableData&) -> TransactionDecision { throw std::runtime_error("no record found"); });
    const auto badValue = me.database.GetReference("rec").RunTransaction([](MutableData& data) {
        data.SetValue(Value::Map({ { "a#b", 1 } }));
        return TransactionDecision::Commit;
    });
    Wait(aborted);
    Wait(thrown);
    Wait(badValue);
    // An abort is a normal outcome: the task succeeds with committed false, and the snapshot shows
    // the stored 3, not the 99 set by the body. An exception or an invalid key faults the task
    // instead.
    ASSERT_TRUE(aborted.IsCompletedSuccessfully());
    EXPECT_FALSE(aborted.Result().committed);
    EXPECT_EQ(aborted.Result().snapshot.GetValue().AsInteger(), 3);
    EXPECT_EQ(thrown.Error()->kind, realtime::DatabaseErrorKind::UserCodeException);
    EXPECT_EQ(badValue.Error()->kind, realtime::DatabaseErrorKind::InvalidInput);
    EXPECT_EQ(Stored("rec").AsInteger(), 3);
}

TEST_F(DatabaseTransactionTest, ATransactionWithNoAnswerTimesOut)
{
    // Shared with the client's clock, which its worker thread may still read
    // while the fixture tears the client down after this body has returned.
    const auto nowMs = std::make_shared<std::atomic<std::int64_t>>(0);
    backend::DatabaseClientOptions options;
    options.transactionTimeout = std::chrono::milliseconds(10000);
    options.clock
        = [nowMs] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(nowMs->load())); };
    auto& me = Connect("me", "default", options);
    // Holds back the service's answers, so that only the timeout can finish the transaction.
    me.transport->HoldDelivery(true);
    const auto task = me.database.GetReference("league/me").RunTransaction(Increment());
    *nowMs = 9999;
    // At 9999 ms the limit of 10000 is not reached, and the task stays open even after a drain. At
    // exactly 10000 ms it expires, so the limit itself counts as too late.
    me.database.Client().CheckTimeouts();
    queue.Drain();
    EXPECT_FALSE(task.IsCompleted());
    *nowMs = 10000;
    me.database.Client().CheckTimeouts();
    Wait(task);
    EXPECT_EQ(task.Error()->kind, realtime::DatabaseErrorKind::TimedOut);
    me.transport->HoldDelivery(false); // the late answer is ignored
    Settle();
    EXPECT_TRUE(task.IsFaulted());
}

TEST_F(DatabaseTransactionTest, ListenersSeeTheCommittedValue)
{
    auto& me = Connect("me");
    std::vector<std::string> seen;
    me.database.GetReference("league/me").OnValueChanged([&](const backend::DatabaseEvent& event) {
        seen.push_back(event.snapshot.GetRawJsonValue());
    });
    // Lets the listener's first event, null for the empty path, arrive before the transaction
    // starts. The commit must then add exactly one more event.
    Settle();
    Wait(me.database.GetReference("league/me").RunTransaction(Increment()));
    Settle();
    EXPECT_EQ(seen, (std::vector<std::string>{ "null", "1" }));
}

} // namespace
} // namespace server::testing
