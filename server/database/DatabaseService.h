// The realtime database service: one tree per instance in memory, every change
// made durable in the store before it is acknowledged, listens with their events,
// the access-rules hook and triggers for the server's own reactions to writes.
#pragma once

#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/realtime/DatabaseError.h"
#include "platform/realtime/DatabaseHost.h"
#include "platform/realtime/Node.h"
#include "platform/realtime/Path.h"
#include "platform/realtime/Tree.h"
#include "server/database/AccessRules.h"
#include "server/database/QueryIndex.h"
#include "server/database/WriteEvent.h"
#include "server/store/TreeStore.h"

namespace server {

struct DatabaseServiceOptions {
    std::vector<std::string> instances{ "default", "random-matches", "friend-matches", "chat" };
    std::shared_ptr<const AccessRules> rules = AccessRules::AllowAll();
    // Ordered queries these answer without sorting every child.
    std::vector<IndexSpec> indexes;
};

class DatabaseService : public realtime::DatabaseHost {
public:
    // Loads every instance's tree from the store.
    explicit DatabaseService(std::unique_ptr<TreeStore> store, DatabaseServiceOptions options = {});
    // Commits and delivers what was accepted, then stops. Close sessions first.
    ~DatabaseService() override;
    DatabaseService(const DatabaseService&) = delete;
    DatabaseService& operator=(const DatabaseService&) = delete;

    std::unique_ptr<Session> OpenSession(
        const std::string& instance, std::string userId, Deliver deliver) override;
    std::unique_ptr<Session> OpenSharedSession(
        const std::string& instance, std::string userId, DeliverShared deliver) override;

    // The server's own access, past the access rules. Paths throw InvalidInput
    // when malformed. A write's future is ready once the write is durable (and
    // holds the error when it is not); listeners see it like any other write.
    realtime::NodePtr Read(const std::string& instance, const std::string& path);
    std::future<void> Set(const std::string& instance, const std::string& path, realtime::NodePtr value);
    // children: child paths (may be nested, "a/b") with their values, null removes.
    std::future<void> Update(const std::string& instance, const std::string& path,
        const std::vector<std::pair<std::string, realtime::NodePtr>>& children);
    // Reads and writes path in one step; change returns the new value, or none to
    // leave it as it is.
    std::future<void> Transform(const std::string& instance, const std::string& path,
        const std::function<std::optional<realtime::NodePtr>(const realtime::NodePtr&)>& change);
    // The same for several disjoint locations read and written together: change
    // gets their values in the order of paths and returns the new ones in that
    // order, or none. Throws InvalidInput when one path lies under another.
    using Values = std::vector<realtime::NodePtr>;
    std::future<void> TransformMany(const std::string& instance, const std::vector<std::string>& paths,
        const std::function<std::optional<Values>(const Values&)>& change);

    // Calls trigger on the service's trigger thread, in write order, after each
    // durable write that changes a location matching pattern ("matches/*/roll/c").
    void AddWriteTrigger(const std::string& instance, const std::string& pattern, WriteTrigger trigger);

    // Runs a task on some other thread (the server's network threads).
    using TaskRunner = std::function<void(std::function<void()> task)>;
    // A large batch's messages are then delivered by up to parts tasks at once,
    // each connection's messages by one task in order; null delivers them all on
    // the commit thread. The runner may drop its tasks once cleared.
    void SetDeliveryRunner(TaskRunner runner, int parts);

    // Returns once everything accepted before the call is durable and delivered,
    // and the triggers it set off (and their writes) have run.
    void Flush();

private:
    friend class DatabaseSession;
    struct Sink;
    struct Listen;
    struct SessionState;
    struct Instance;
    struct Trigger;
    struct Outgoing;
    struct Batch;
    struct TriggerCall;
    struct DeliveryRound;
    using Changes = realtime::Tree::Changes;

    // Called by sessions.
    void Handle(const std::shared_ptr<SessionState>& session, const nlohmann::json& request);
    void SetUserId(const std::shared_ptr<SessionState>& session, std::string userId);
    void Close(const std::shared_ptr<SessionState>& session);

    // All below run with mutex held.
    void HandleOp(SessionState& session, std::int64_t id, const nlohmann::json& request);
    // Answers a read the rules refuse with permission denied; true when refused.
    bool RefuseUnreadable(SessionState& session, std::int64_t id, const realtime::Path& path);
    void HandleGet(SessionState& session, std::int64_t id, const nlohmann::json& request);
    void HandleCommit(SessionState& session, std::int64_t id, const nlohmann::json& request);
    void HandleListen(SessionState& session, std::int64_t id, const nlohmann::json& request);
    void HandleUnlisten(SessionState& session, std::int64_t id, const nlohmann::json& request);
    void ReplyToWrite(SessionState& session, std::int64_t id, const Changes& changes, nlohmann::json reply);
    std::optional<realtime::DatabaseError> ApplyWrite(
        Instance& instance, const std::string& userId, bool asServer, const Changes& changes);
    void NotifyListens(
        Instance& instance, const Changes& changes, const std::vector<realtime::NodePtr>& previous);
    struct SharedEvents;
    void SendPlainEvent(
        Listen& listen, const Changes& changes, const std::vector<std::size_t>& under, SharedEvents& shared);
    void Queue(const std::shared_ptr<Sink>& sink, nlohmann::json message, bool writeReply);
    void Queue(const std::shared_ptr<Sink>& sink, std::shared_ptr<const realtime::SharedMessage> message,
        bool writeReply);
    void RemoveListen(Instance& instance, const Listen& listen);
    Instance& InstanceNamed(const std::string& name);
    std::future<void> ServerWrite(const std::string& instance, const Changes& changes);
    std::future<void> Completion();

    void CommitLoop();
    void DeliveryLoop();
    void FinishBatch(Batch& batch, bool durable);
    void DeliverBatch(Batch& batch, bool durable);
    static void DeliverPart(DeliveryRound& round, std::size_t part);
    void TriggerLoop();

    std::unique_ptr<TreeStore> store;
    std::shared_ptr<const AccessRules> rules;

    std::mutex mutex;
    std::condition_variable commitWake;
    std::map<std::string, std::unique_ptr<Instance>> instances;
    std::unique_ptr<Batch> open;
    bool stopping = false;
    bool failed = false;
    int inFlight = 0; // batches being stored or delivered

    // What a worker thread runs in order, and whether it is at it.
    template <class Item> struct WorkQueue {
        std::mutex mutex;
        std::condition_variable wake;
        std::vector<Item> items;
        bool busy = false;
        bool stopping = false;
    };

    // Stored batches wait here for delivery, so the next one is stored meanwhile.
    struct Stored;
    WorkQueue<Stored> deliveries;

    // Held while a task is handed to the runner, so clearing it waits for that.
    std::mutex runnerMutex;
    TaskRunner deliveryRunner;
    int deliveryParts = 1;

    WorkQueue<TriggerCall> triggers;

    std::thread committer;
    std::thread deliverer;
    std::thread triggerRunner;
};

} // namespace server
