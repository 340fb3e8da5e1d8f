// Group commit: the writes accepted while the store is busy with one batch are
// stored together in the next, with a single transaction. The commit thread
// stores a batch and hands it to the finishing thread, which delivers its
// messages, passes its trigger calls on and tells its waiters, while the next
// batch is being stored. Nothing is delivered before it is durable.
#pragma once

#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "server/database/CommitBatch.h"
#include "server/database/MessageDelivery.h"
#include "server/database/SerialWorker.h"
#include "server/database/WriteTriggers.h"
#include "server/store/TreeStore.h"

namespace server {

class GroupCommit {
public:
    // The batch being filled, held locked for the time of one request, so all
    // that the request adds goes into one batch.
    class OpenBatch {
    public:
        OpenBatch(const OpenBatch&) = delete;
        OpenBatch& operator=(const OpenBatch&) = delete;

        CommitBatch& operator*() { return *commit.open; }
        CommitBatch* operator->() { return commit.open.get(); }

        // Whether a store commit has failed: the service refuses requests from then on.
        bool StoreFailed() const { return commit.failed; }
        // Ready once this batch is durable and delivered and its trigger calls
        // are queued; holds the error when it could not be stored.
        std::future<void> Completion();

    private:
        friend class GroupCommit;
        explicit OpenBatch(GroupCommit& commit);

        GroupCommit& commit;
        std::unique_lock<std::mutex> lock;
    };

    GroupCommit(TreeStore& store, MessageDelivery& delivery, SerialWorker<TriggerCall>& triggers);
    ~GroupCommit();
    GroupCommit(const GroupCommit&) = delete;
    GroupCommit& operator=(const GroupCommit&) = delete;

    OpenBatch Open() { return OpenBatch(*this); }

    // Nothing is open or on its way through the store and the delivery.
    bool Idle();

    // Stores and finishes what is open, then ends both threads.
    void Stop();

private:
    enum class Outcome { Durable, Failed };
    struct Stored {
        std::unique_ptr<CommitBatch> batch;
        Outcome outcome = Outcome::Durable;
    };

    void CommitLoop();
    void Finish(CommitBatch& batch, Outcome outcome);

    TreeStore& store;
    MessageDelivery& delivery;
    SerialWorker<TriggerCall>& triggers;

    std::mutex mutex;
    std::condition_variable wake;
    std::unique_ptr<CommitBatch> open;
    bool stopping = false;
    bool failed = false;
    int inFlight = 0; // batches being stored or finished

    // Stored batches wait here to be finished, so the next one is stored meanwhile.
    SerialWorker<Stored> finisher;
    std::thread committer;
};

} // namespace server
