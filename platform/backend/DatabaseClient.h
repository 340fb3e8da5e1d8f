// The client of one database instance: keeps the listened data in step with
// the service, applies its own writes locally at once (then corrects them by
// the service's answer), runs transactions and completes everything on the
// main-thread queue. Query and DatabaseReference are its front.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <variant>
#include <vector>

#include "platform/backend/DataSnapshot.h"
#include "platform/backend/DatabaseEvent.h"
#include "platform/backend/DatabaseTransport.h"
#include "platform/backend/MutableData.h"
#include "platform/backend/Task.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/realtime/Path.h"
#include "platform/realtime/QuerySpec.h"
#include "platform/realtime/Tree.h"

namespace backend {

struct DatabaseClientOptions {
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // A transaction that has not ended by then fails with TimedOut.
    std::chrono::milliseconds transactionTimeout{ 20000 };
    int maxTransactionRetries = 25;
    // Time for the time-outs; the steady clock unless a test sets its own.
    Clock clock;
};

class DatabaseClient : public std::enable_shared_from_this<DatabaseClient> {
public:
    using Changes = realtime::Tree::Changes;

    // The queue must outlive the client. Call Start once the client is owned
    // by a shared_ptr.
    DatabaseClient(std::string instance, engine::MainThreadQueue& queue,
        std::unique_ptr<DatabaseTransport> transport, DatabaseClientOptions options = {});
    ~DatabaseClient();
    DatabaseClient(const DatabaseClient&) = delete;
    DatabaseClient& operator=(const DatabaseClient&) = delete;

    static std::shared_ptr<DatabaseClient> Create(std::string instance, engine::MainThreadQueue& queue,
        std::unique_ptr<DatabaseTransport> transport, DatabaseClientOptions options = {});
    void Start();

    const std::string& Instance() const { return instance; }
    engine::MainThreadQueue& Queue() { return queue; }

    Task<DataSnapshot> Get(const realtime::Path& path, const realtime::QuerySpec& spec);
    // base is the location written (the update's parent for an update); changes
    // hold absolute paths. Kind picks the message sent.
    enum class WriteKind { Set, Update };
    VoidTask Write(WriteKind kind, const realtime::Path& base, Changes changes);
    Task<TransactionResult> RunTransaction(const realtime::Path& path, TransactionBody body);

    std::int64_t AddListener(const realtime::Path& path, const realtime::QuerySpec& spec, ListenerKind kind,
        DatabaseListener listener);
    void RemoveListener(std::int64_t id);
    bool HasListener(std::int64_t id);

    // Drops every write not yet acknowledged (their tasks fail with
    // WriteCanceled) and every running transaction; listeners go back to the
    // service's values.
    void PurgeOutstandingWrites();
    void SetPersistenceEnabled(bool enabled);

    // Requests sent or waiting for the connection that the service has not yet
    // answered (tests wait for them before they move a simulated clock).
    std::size_t AwaitingReplies();

    // Fails the transactions whose time is up; the worker also checks on its own.
    void CheckTimeouts();

    // A task that has already failed (bad input at the call).
    template <class T> Task<T> Failed(realtime::DatabaseError error)
    {
        TaskCompletion<T> completion(queue);
        completion.SetError(std::move(error));
        return completion.GetTask();
    }

private:
    struct Listener;
    struct SyncedQuery;
    struct PendingWrite;
    struct Transaction;
    using ReplyHandler = std::function<void(const nlohmann::json& reply)>;

    // Transport callbacks.
    void OnMessage(const nlohmann::json& message);
    void OnConnectionState(bool connected);

    // All below run with mutex held.
    std::int64_t SendRequest(nlohmann::json request, ReplyHandler handler);
    void SendListen(SyncedQuery& query);
    void SendWrite(PendingWrite& write);
    void OnListenReply(std::int64_t listenId, const nlohmann::json& reply);
    void OnDataEvent(const nlohmann::json& event);
    void OnRevoked(const nlohmann::json& event);
    void OnWriteReply(std::int64_t writeId, const nlohmann::json& reply);
    realtime::NodePtr View(const SyncedQuery& query) const;
    void Recompute(SyncedQuery& query);
    void RecomputeTouched(const Changes& changes);
    void DeliverInitial(SyncedQuery& query, const std::shared_ptr<Listener>& listener);
    void DeliverDiff(SyncedQuery& query, const realtime::NodePtr& before, const realtime::NodePtr& after);
    void FailQuery(SyncedQuery& query, const realtime::DatabaseError& error);
    void Post(const std::shared_ptr<Listener>& listener, DatabaseEvent event);
    DataSnapshot Snapshot(const SyncedQuery& query, realtime::NodePtr node) const;

    // Transactions.
    void StartTransactions();
    void ReadForTransaction(const std::shared_ptr<Transaction>& transaction);
    void RunBody(const std::shared_ptr<Transaction>& transaction);
    void OnCommitReply(const std::shared_ptr<Transaction>& transaction, const nlohmann::json& reply);
    void RunOnWorker(std::function<void()> job);
    void WorkerLoop();
    std::chrono::steady_clock::time_point Now() const;

    const std::string instance;
    engine::MainThreadQueue& queue;
    std::unique_ptr<DatabaseTransport> transport;
    DatabaseClientOptions options;

    std::mutex mutex;
    bool connected = false;
    bool persistence = false;
    std::int64_t nextId = 1;
    std::map<std::int64_t, ReplyHandler> replies;
    // Requests made while offline, sent once connected.
    std::vector<std::pair<nlohmann::json, ReplyHandler>> held;
    std::deque<std::unique_ptr<PendingWrite>> writes;
    std::map<std::string, std::unique_ptr<SyncedQuery>> queries; // by path and query id
    std::map<std::int64_t, SyncedQuery*> queriesByListen;
    std::map<std::int64_t, std::shared_ptr<Listener>> listeners;
    std::vector<std::shared_ptr<Transaction>> transactions;

    std::mutex workerMutex;
    std::condition_variable workerWake;
    std::deque<std::function<void()>> workerJobs;
    bool workerStopping = false;
    std::thread worker;
};

} // namespace backend
