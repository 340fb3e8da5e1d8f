// The realtime database service: one tree per instance in memory, every change
// made durable in the store before it is acknowledged, listens with their events,
// the access-rules hook and triggers for the server's own reactions to writes.
//
// Its parts: DatabaseRequest reads a client's request, RequestHandler carries it
// out as AccessCheck allows, DatabaseInstance applies a write (tree,
// ListenerFanOut, WriteTriggers), GroupCommit stores the accepted writes in
// batches and MessageDelivery sends their messages; the trigger calls run on a
// SerialWorker of their own.
//
// Threads: the callers' (requests, server reads and writes), the commit thread,
// the finishing thread (delivery, or the network threads for a large batch) and
// the trigger thread.
//
// Lock order (a lock is only taken while holding those above it):
//   1. a session's sink: held while its messages are delivered; a delivery may send a request
//   2. the trigger queue: Flush holds it while it asks whether the commit is idle
//   3. the service's lock: the instances' trees, listens and triggers, the sessions' state
//   4. the open batch (GroupCommit): a request holds it while it adds to the batch
//   5. the finishing queue, the delivery runner: never held while taking another
#pragma once

#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/realtime/DatabaseError.h"
#include "platform/realtime/DatabaseHost.h"
#include "platform/realtime/Node.h"
#include "platform/realtime/Path.h"
#include "platform/realtime/Tree.h"
#include "server/database/AccessCheck.h"
#include "server/database/AccessRules.h"
#include "server/database/DatabaseInstance.h"
#include "server/database/GroupCommit.h"
#include "server/database/ListenerFanOut.h"
#include "server/database/MessageDelivery.h"
#include "server/database/QueryIndex.h"
#include "server/database/RequestHandler.h"
#include "server/database/SerialWorker.h"
#include "server/database/SessionState.h"
#include "server/database/WriteEvent.h"
#include "server/database/WriteTriggers.h"
#include "server/store/TreeStore.h"

namespace server {

struct DatabaseServiceOptions {
    std::vector<std::string> instances{ "default", "random-matches", "friend-matches", "chat" };
    std::shared_ptr<const AccessRules> rules = AccessRules::AllowAll();
    // Ordered queries these answer without sorting every child.
    std::vector<IndexSpec> indexes;
    // Makes each instance's listener fan-out; null keeps it in this process.
    ListenerFanOut::Factory fanOut;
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
    using TaskRunner = MessageDelivery::TaskRunner;
    // A large batch's messages are then delivered by up to parts tasks at once,
    // each connection's messages by one task in order; null delivers them all on
    // the finishing thread. The runner may drop its tasks once cleared.
    void SetDeliveryRunner(TaskRunner runner, int parts);

    // Returns once everything accepted before the call is durable and delivered,
    // and the triggers it set off (and their writes) have run. Not from inside a
    // delivery or a trigger: it would wait for itself.
    void Flush();

private:
    friend class DatabaseSession;
    using Changes = realtime::Tree::Changes;

    // Called by sessions.
    void Handle(const std::shared_ptr<SessionState>& session, const nlohmann::json& message);
    void SetUserId(const std::shared_ptr<SessionState>& session, std::string userId);
    void Close(const std::shared_ptr<SessionState>& session);

    DatabaseInstance& InstanceNamed(const std::string& name);
    std::future<void> ServerWrite(const std::string& instance, const Changes& changes);

    std::unique_ptr<TreeStore> store;
    const AccessCheck access;
    const RequestHandler handler;

    // The service's lock: the instances (made once, then only their content
    // changes) and every session's state.
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<DatabaseInstance>> instances;

    MessageDelivery delivery;
    SerialWorker<TriggerCall> triggers;
    // Last: its threads start once the rest exists.
    GroupCommit commit;
};

} // namespace server
