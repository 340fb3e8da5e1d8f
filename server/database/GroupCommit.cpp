// The commit thread's loop and the finishing of stored batches.
#include "server/database/GroupCommit.h"

#include <stdexcept>

#include "platform/engine/Log.h"
#include "platform/realtime/DatabaseError.h"

namespace server {
namespace {

constexpr const char* STORE_FAILED = "the database store failed";

} // namespace

GroupCommit::OpenBatch::OpenBatch(GroupCommit& commit)
    : commit(commit)
    , lock(commit.mutex)
{
    // The commit thread waits for a batch that is not empty, so only a request
    // that finds it empty has to wake it. Woken now, it is up by the time the
    // request lets the batch go, and finds the request's additions (or goes
    // back to sleep when there were none).
    if (commit.open->Empty()) {
        commit.wake.notify_one();
    }
}

std::future<void> GroupCommit::OpenBatch::Completion()
{
    commit.open->completions.emplace_back();
    return commit.open->completions.back().get_future();
}

GroupCommit::GroupCommit(TreeStore& store, MessageDelivery& delivery, SerialWorker<TriggerCall>& triggers)
    : store(store)
    , delivery(delivery)
    , triggers(triggers)
    , open(std::make_unique<CommitBatch>())
    , finisher([this](Stored& stored) { Finish(*stored.batch, stored.outcome); })
    , committer([this] { CommitLoop(); })
{
}

GroupCommit::~GroupCommit()
{
    Stop();
}

void GroupCommit::Stop()
{
    {
        const std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    if (committer.joinable()) {
        committer.join();
    }
    finisher.Stop();
}

bool GroupCommit::Idle()
{
    const std::lock_guard lock(mutex);
    return open->Empty() && inFlight == 0;
}

void GroupCommit::CommitLoop()
{
    while (true) {
        std::unique_ptr<CommitBatch> batch;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return stopping || !open->Empty(); });
            if (open->Empty()) {
                return;
            }
            batch = std::exchange(open, std::make_unique<CommitBatch>());
            ++inFlight;
        }
        Outcome outcome = Outcome::Durable;
        if (!batch->changes.empty()) {
            try {
                store.Commit(batch->changes);
            } catch (const std::exception& error) {
                engine::Log::Error(
                    std::string("database: store commit failed, refusing further requests: ") + error.what());
                outcome = Outcome::Failed;
                const std::lock_guard lock(mutex);
                failed = true;
            }
        }
        // With no next batch to store, handing this one over would only add a
        // thread's wake-up to its writers' wait. Only this thread posts to the
        // finisher, so one found idle stays idle until it does.
        bool nextWaiting = false;
        {
            const std::lock_guard lock(mutex);
            nextWaiting = !open->Empty();
        }
        if (nextWaiting || !finisher.Idle()) {
            finisher.Post(Stored{ std::move(batch), outcome });
        } else {
            Finish(*batch, outcome);
        }
    }
}

void GroupCommit::Finish(CommitBatch& batch, Outcome outcome)
{
    if (outcome == Outcome::Failed) {
        batch.outbox.Fail(
            realtime::DatabaseError::Make(realtime::DatabaseErrorKind::Unavailable, STORE_FAILED));
    }
    delivery.Deliver(batch.outbox);
    if (outcome == Outcome::Durable) {
        triggers.Post(std::move(batch.triggers));
    }
    {
        const std::lock_guard lock(mutex);
        --inFlight;
    }
    for (auto& completion : batch.completions) {
        if (outcome == Outcome::Durable) {
            completion.set_value();
        } else {
            completion.set_exception(std::make_exception_ptr(std::runtime_error(STORE_FAILED)));
        }
    }
}

} // namespace server
