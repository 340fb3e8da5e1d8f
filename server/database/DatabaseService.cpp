// The database service: sessions and their requests, and the server's own
// reads and writes, on the instances under one lock.
#include "server/database/DatabaseService.h"

#include <stdexcept>
#include <variant>

#include "platform/engine/Log.h"
#include "platform/realtime/DatabaseProtocol.h"
#include "platform/realtime/InvalidInput.h"
#include "server/database/DatabaseRequest.h"
#include "server/database/DatabaseSession.h"
#include "server/database/InProcessFanOut.h"
#include "server/database/PathPattern.h"
#include "server/database/RequestHandler.h"

namespace server {

using realtime::DatabaseError;
using realtime::DatabaseErrorKind;
using realtime::DatabaseProtocol;
using realtime::InvalidInput;
using realtime::NodePtr;
using realtime::Path;

namespace {

// Joins client sessions and the server's own calls to the instances, all under one mutex. A
// client's request is parsed before the lock, then carried out by the handler with the open batch
// held, which collects its reply along with rows, events and trigger calls. The commit thread
// stores a batch before its messages go out and its futures become ready. Server calls skip the
// handler, and with it the access rules, and apply straight to an instance.
std::map<std::string, std::unique_ptr<DatabaseInstance>> LoadInstances(
    TreeStore& store, const DatabaseServiceOptions& options, const AccessRules& rules)
{
    const auto makeFanOut = options.fanOut ? options.fanOut : InProcessFanOut::MakeFactory();
    std::map<std::string, std::unique_ptr<DatabaseInstance>> instances;
    for (const auto& name : options.instances) {
        std::vector<QueryIndex> indexes;
        for (const auto& spec : options.indexes) {
            if (spec.instance == name) {
                indexes.emplace_back(spec.parent, spec.child);
            }
        }
        instances.emplace(name,
            std::make_unique<DatabaseInstance>(
                name, store.Load(name), std::move(indexes), makeFanOut(name, rules)));
    }
    return instances;
}

// How a request that failed is answered: bad input as such, anything else as a
// fault of ours (or of the rules), logged; the connection and the data stay sound.
DatabaseError RequestError(const std::exception& error)
{
    if (dynamic_cast<const InvalidInput*>(&error) || dynamic_cast<const nlohmann::json::exception*>(&error)) {
        return DatabaseError::Make(DatabaseErrorKind::InvalidInput, error.what());
    }
    engine::Log::Error(std::string("database: request failed: ") + error.what());
    return DatabaseError::Make(DatabaseErrorKind::OperationFailed, error.what());
}

// Returns the error as a value instead of throwing, so that Handle can parse without the lock and
// still queue the error reply under it, in turn with the other replies.
std::variant<DatabaseRequest, DatabaseError> ParseRequest(const nlohmann::json& message)
{
    try {
        return DatabaseRequest::Parse(message);
    } catch (const std::exception& error) {
        return RequestError(error);
    }
}

} // namespace

// Members are built in the order the header declares them, not by this list alone: store and
// access must come before instances, which are loaded from one and given the rules of the other.
DatabaseService::DatabaseService(std::unique_ptr<TreeStore> storeIn, DatabaseServiceOptions options)
    : store(std::move(storeIn))
    , access(options.rules)
    , handler(access)
    , instances(LoadInstances(*store, options, access.Rules()))
    , triggers([](TriggerCall& call) { call.Run(); })
    , commit(*store, delivery, triggers)
{
}

DatabaseService::~DatabaseService()
{
    // Commit goes first: finishing its last batches still posts trigger calls to the trigger
    // worker.
    commit.Stop();
    triggers.Stop();
}

std::unique_ptr<realtime::DatabaseHost::Session> DatabaseService::OpenSession(
    const std::string& instance, std::string userId, Deliver deliver)
{
    // Adapts a callback that takes plain JSON to the shared-message form, so both kinds of session
    // take the same path from here on.
    return OpenSharedSession(instance, std::move(userId),
        [deliver = std::move(deliver)](
            const std::shared_ptr<const realtime::SharedMessage>& message) { deliver(message->Json()); });
}

std::unique_ptr<realtime::DatabaseHost::Session> DatabaseService::OpenSharedSession(
    const std::string& instance, std::string userId, DeliverShared deliver)
{
    const std::lock_guard lock(mutex);
    const auto it = instances.find(instance);
    // An unknown instance gives a null session here, whereas the server's own calls throw for it
    // through InstanceNamed.
    if (it == instances.end()) {
        return nullptr;
    }
    auto state = std::make_shared<SessionState>();
    state->instance = it->second.get();
    state->sink = std::make_shared<SessionSink>(std::move(deliver));
    state->userId = std::move(userId);
    return std::make_unique<DatabaseSession>(*this, std::move(state));
}

void DatabaseService::SetUserId(const std::shared_ptr<SessionState>& session, std::string userId)
{
    const std::lock_guard lock(mutex);
    // ChangeUser works on the open batch, so anything it queues takes its place behind the writes
    // accepted before it.
    auto batch = commit.Open();
    handler.ChangeUser(*session, std::move(userId), *batch);
}

void DatabaseService::Close(const std::shared_ptr<SessionState>& session)
{
    {
        const std::lock_guard lock(mutex);
        RequestHandler::EndListens(*session);
    }
    // Done after the service's lock is released, because a sink ranks above it in the lock order:
    // a delivery that holds the sink may be waiting in Handle for that lock, and closing under it
    // could deadlock.
    session->sink->Close();
}

DatabaseInstance& DatabaseService::InstanceNamed(const std::string& name)
{
    const auto it = instances.find(name);
    if (it == instances.end()) {
        throw InvalidInput("no database instance \"" + name + "\"");
    }
    return *it->second;
}

void DatabaseService::Handle(const std::shared_ptr<SessionState>& session, const nlohmann::json& message)
{
    const auto id = DatabaseProtocol::ReplyId(message);
    // Without an id no reply could be matched to the request, so it is only logged.
    if (!id) {
        engine::Log::Warning("database: rejected a request without an integer id");
        return;
    }
    // Read before the lock: a value can be large, and other sessions need not wait for it.
    const auto parsed = ParseRequest(message);
    // Both the lock and the batch stay held until the return, so requests take effect one after
    // another and their replies are queued in that same order.
    const std::lock_guard lock(mutex);
    auto batch = commit.Open();
    auto& outbox = batch->outbox;
    // Apply changes the tree before the store has the rows, so after a failed commit memory may
    // hold values that were never stored. Reads are therefore refused as well as writes. This
    // comes before the parse error, so a malformed request also gets Unavailable then.
    if (batch.StoreFailed()) {
        outbox.Queue(session->sink,
            DatabaseProtocol::ErrorReply(
                *id, DatabaseError::Make(DatabaseErrorKind::Unavailable, "the database store failed")),
            MessageKind::Reply);
        return;
    }
    if (const auto* error = std::get_if<DatabaseError>(&parsed)) {
        outbox.Queue(session->sink, DatabaseProtocol::ErrorReply(*id, *error), MessageKind::Reply);
        return;
    }
    try {
        handler.Execute(*session, *id, std::get<DatabaseRequest>(parsed), *batch);
    } catch (const std::exception& error) {
        outbox.Queue(
            session->sink, DatabaseProtocol::ErrorReply(*id, RequestError(error)), MessageKind::Reply);
    }
}

std::future<void> DatabaseService::ServerWrite(const std::string& instance, const Changes& changes)
{
    const std::lock_guard lock(mutex);
    auto& target = InstanceNamed(instance);
    auto batch = commit.Open();
    // The empty user id marks the write as the server's own.
    target.Apply(changes, "", *batch);
    return batch.Completion();
}

NodePtr DatabaseService::Read(const std::string& instance, const std::string& path)
{
    const Path parsed = Path::Parse(path);
    const std::lock_guard lock(mutex);
    // Reads the tree in memory, so the value may come from a write that is not durable yet.
    return InstanceNamed(instance).Data().Get(parsed);
}

std::future<void> DatabaseService::Set(const std::string& instance, const std::string& path, NodePtr value)
{
    return ServerWrite(instance, { { Path::Parse(path), std::move(value) } });
}

std::future<void> DatabaseService::Update(const std::string& instance, const std::string& path,
    const std::vector<std::pair<std::string, NodePtr>>& children)
{
    const Path base = Path::Parse(path);
    Changes changes;
    for (const auto& [child, value] : children) {
        changes.emplace_back(base.Child(child), value);
    }
    // All children go in as one write, in one batch, so they are stored together.
    return ServerWrite(instance, changes);
}

std::future<void> DatabaseService::Transform(const std::string& instance, const std::string& path,
    const std::function<std::optional<NodePtr>(const NodePtr&)>& change)
{
    const Path parsed = Path::Parse(path);
    const std::lock_guard lock(mutex);
    auto& target = InstanceNamed(instance);
    auto batch = commit.Open();
    // change runs with the service's lock and the batch held, so nothing can write in between, but
    // it must not call back into the service: the mutex is not recursive. An empty optional skips
    // the write, while an optional holding a null node removes the value.
    if (auto value = change(target.Data().Get(parsed))) {
        target.Apply({ { parsed, std::move(*value) } }, "", *batch);
    }
    // Even with no change made, the promise makes the batch non-empty, so it is committed and the
    // future becomes ready.
    return batch.Completion();
}

std::future<void> DatabaseService::TransformMany(const std::string& instance,
    const std::vector<std::string>& paths, const std::function<std::optional<Values>(const Values&)>& change)
{
    Changes changes;
    for (const auto& path : paths) {
        changes.emplace_back(Path::Parse(path), nullptr);
    }
    // Only the copy is sorted, to have overlapping paths refused before the lock is taken. changes
    // keeps the caller's order, so for paths "b", "a" the callback gets the value of b first and
    // its results are matched back the same way.
    Changes sorted = changes;
    realtime::Tree::SortDisjoint(sorted);
    const std::lock_guard lock(mutex);
    auto& target = InstanceNamed(instance);
    auto batch = commit.Open();
    Values current;
    current.reserve(changes.size());
    for (const auto& [path, unused] : changes) {
        current.push_back(target.Data().Get(path));
    }
    if (auto values = change(current)) {
        // Checked before Apply, so a wrong count leaves the tree as it was.
        if (values->size() != changes.size()) {
            throw std::invalid_argument("TransformMany: one value is needed per path");
        }
        for (std::size_t i = 0; i < changes.size(); ++i) {
            changes[i].second = std::move((*values)[i]);
        }
        target.Apply(changes, "", *batch);
    }
    return batch.Completion();
}

void DatabaseService::AddWriteTrigger(
    const std::string& instance, const std::string& pattern, WriteTrigger trigger)
{
    PathPattern parsed(pattern);
    const std::lock_guard lock(mutex);
    // An instance looks for matching triggers while it applies a write, so a new trigger is not
    // called for writes applied earlier, even if they are still waiting to be stored.
    InstanceNamed(instance).Triggers().Add(std::move(parsed), std::move(trigger));
}

void DatabaseService::SetDeliveryRunner(TaskRunner runner, int parts)
{
    delivery.SetRunner(std::move(runner), parts);
}

void DatabaseService::Flush()
{
    // One round may not be enough, as triggers can write. If write A sets off a trigger that
    // writes B, the first round waits for A; should B still be open or in flight when the triggers
    // are idle, the next round waits for B and then looks at its triggers.
    while (true) {
        // Not waited on with the batch held open: that would keep it from being stored.
        const auto done = commit.Open().Completion();
        done.wait();
        // Checked with the trigger queue held: a batch hands on its trigger calls
        // before it counts as done, so none can slip past between the two.
        if (triggers.WhenIdle([this] { return commit.Idle(); })) {
            return;
        }
    }
}

} // namespace server
