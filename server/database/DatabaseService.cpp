// The database service: request handling, listens, group commit and triggers.
#include "server/database/DatabaseService.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <stdexcept>
#include <tuple>

#include "platform/engine/Log.h"
#include "platform/realtime/DatabaseProtocol.h"
#include "platform/realtime/InvalidInput.h"
#include "platform/realtime/NodeJson.h"
#include "platform/realtime/QuerySpec.h"
#include "platform/realtime/Tree.h"
#include "server/database/DatabaseSession.h"
#include "server/database/PathPattern.h"
#include "server/database/QueryIndex.h"

namespace server {

using realtime::DatabaseError;
using realtime::DatabaseErrorKind;
using realtime::DatabaseProtocol;
using realtime::InvalidInput;
using realtime::Node;
using realtime::NodeJson;
using realtime::NodePtr;
using realtime::Path;
using realtime::QuerySpec;
using realtime::Tree;

// Where a session's messages go. Closing it under its mutex guarantees no
// delivery runs afterwards.
struct DatabaseService::Sink {
    // Recursive: a delivery may drop the last reference to its connection, whose
    // destructor closes this sink from inside the delivery, on the same thread.
    std::recursive_mutex mutex;
    bool open = true;
    DeliverShared deliver;
};

struct DatabaseService::Listen {
    SessionState* session = nullptr;
    std::int64_t id = 0;
    Path path;
    std::string pathText;
    QuerySpec spec;
    NodePtr lastWindow; // for a filtered query: the window last sent
};

struct DatabaseService::SessionState {
    Instance* instance = nullptr;
    std::shared_ptr<Sink> sink;
    std::string userId;
    std::map<std::int64_t, std::unique_ptr<Listen>> listens;
};

struct DatabaseService::Trigger {
    PathPattern pattern;
    std::shared_ptr<WriteTrigger> call;
};

struct DatabaseService::Instance {
    std::string name;
    Tree tree;
    // Listens by path text; "a" < "a/..." < "a0" in byte order gives the ranges.
    std::map<std::string, std::vector<Listen*>> listens;
    std::vector<Trigger> triggers;
    std::vector<QueryIndex> indexes;

    // The value at path, or a filtered query's window of it (from an index when one serves it).
    NodePtr Select(const Path& path, const QuerySpec& spec) const
    {
        if (!spec.IsFiltered()) {
            return tree.Get(path);
        }
        for (const auto& index : indexes) {
            if (index.Serves(path, spec)) {
                return index.Window(tree, path, spec);
            }
        }
        return spec.Window(tree.Get(path));
    }
};

struct DatabaseService::Outgoing {
    std::shared_ptr<Sink> sink;
    // Shared by the listeners that get the same event (one write fanned out).
    std::shared_ptr<const realtime::SharedMessage> message;
    bool writeReply = false;
};

// The events of one write built so far, by listen id, change and filtered value,
// so that many listeners of one location share one message. The values are kept
// so that their addresses stay theirs.
struct DatabaseService::SharedEvents {
    struct Entry {
        NodePtr value;
        std::shared_ptr<const realtime::SharedMessage> event;
    };
    std::map<std::tuple<std::int64_t, std::size_t, const Node*>, Entry> entries;
};

struct DatabaseService::Stored {
    std::unique_ptr<Batch> batch;
    bool durable = true;
};

struct DatabaseService::TriggerCall {
    std::shared_ptr<WriteTrigger> call;
    WriteEvent event;
};

// One batch's messages split by connection into parts that any thread may
// claim; the commit thread runs the parts nobody has started and waits for the rest.
struct DatabaseService::DeliveryRound {
    std::vector<std::vector<Outgoing*>> parts;
    std::unique_ptr<std::atomic<bool>[]> claimed;
    std::mutex mutex;
    std::condition_variable done;
    std::size_t remaining = 0;
};

struct DatabaseService::Batch {
    std::vector<TreeStore::Change> changes;
    std::vector<Outgoing> messages;
    std::vector<TriggerCall> triggers;
    std::vector<std::promise<void>> completions;

    bool Empty() const
    {
        return changes.empty() && messages.empty() && triggers.empty() && completions.empty();
    }
};

namespace {

// Below this many messages a batch is delivered on the commit thread alone:
// handing it out would cost more than it saves.
constexpr std::size_t PARALLEL_DELIVERY_MESSAGES = 256;

// A worker's loop: runs what is queued, in order, busy while it does, until
// stopping is set and nothing is left; waiters are woken after each round.
template <class Queue, class Run> void ServeQueue(Queue& queue, const Run& run)
{
    std::unique_lock lock(queue.mutex);
    while (true) {
        queue.wake.wait(lock, [&] { return queue.stopping || !queue.items.empty(); });
        if (queue.items.empty()) {
            return;
        }
        auto items = std::exchange(queue.items, {});
        queue.busy = true;
        lock.unlock();
        for (auto& item : items) {
            run(item);
        }
        lock.lock();
        queue.busy = false;
        queue.wake.notify_all();
    }
}

std::string JoinPrefix(const Path& path, std::size_t n)
{
    std::string text;
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) {
            text += '/';
        }
        text += path.Segments()[i];
    }
    return text;
}

Path RequirePath(const nlohmann::json& request)
{
    const auto it = request.find(realtime::DatabaseProtocol::PATH);
    if (it == request.end() || !it->is_string()) {
        throw InvalidInput("request needs a text \"path\"");
    }
    return Path::Parse(it->get_ref<const std::string&>());
}

const nlohmann::json& RequireField(const nlohmann::json& request, const char* name)
{
    const auto it = request.find(name);
    if (it == request.end()) {
        throw InvalidInput(std::string("request needs \"") + name + "\"");
    }
    return *it;
}

std::int64_t RequireListenId(const nlohmann::json& request)
{
    const auto& listen = RequireField(request, realtime::DatabaseProtocol::LISTEN);
    if (!listen.is_number_integer()) {
        throw InvalidInput("\"listen\" must be an integer");
    }
    return listen.get<std::int64_t>();
}

QuerySpec OptionalQuery(const nlohmann::json& request)
{
    const auto it = request.find(realtime::DatabaseProtocol::QUERY);
    if (it == request.end() || it->is_null()) {
        return QuerySpec{};
    }
    return QuerySpec::FromJson(*it);
}

// The concrete locations matching pattern that a write of value at path can change.
void ExpandPattern(const PathPattern& pattern, const Path& path, const NodePtr& before, const NodePtr& after,
    std::size_t index, std::vector<Path>& out)
{
    if (index == pattern.Size()) {
        out.push_back(path);
        return;
    }
    if (!before && !after) {
        return;
    }
    auto descend = [&](const std::string& key) {
        const NodePtr b = before ? before->Child(key) : nullptr;
        const NodePtr a = after ? after->Child(key) : nullptr;
        if (b || a) {
            ExpandPattern(pattern, path.Concat(Path::Parse(key)), b, a, index + 1, out);
        }
    };
    if (!pattern.IsWildcard(index)) {
        descend(pattern.Segment(index));
        return;
    }
    std::set<std::string, realtime::KeyLess> keys;
    for (const auto* node : { before.get(), after.get() }) {
        if (node && node->IsMap()) {
            for (const auto& entry : node->Children()) {
                keys.insert(entry.first);
            }
        }
    }
    for (const auto& key : keys) {
        descend(key);
    }
}

} // namespace

DatabaseService::DatabaseService(std::unique_ptr<TreeStore> store, DatabaseServiceOptions options)
    : store(std::move(store))
    , rules(std::move(options.rules))
    , open(std::make_unique<Batch>())
{
    for (const auto& name : options.instances) {
        auto instance = std::make_unique<Instance>();
        instance->name = name;
        instance->tree = Tree(this->store->Load(name));
        for (const auto& spec : options.indexes) {
            if (spec.instance == name) {
                instance->indexes.emplace_back(spec.parent, spec.child);
                instance->indexes.back().Rebuild(instance->tree);
            }
        }
        instances.emplace(name, std::move(instance));
    }
    committer = std::thread([this] { CommitLoop(); });
    deliverer = std::thread([this] { DeliveryLoop(); });
    triggerRunner = std::thread([this] { TriggerLoop(); });
}

DatabaseService::~DatabaseService()
{
    {
        const std::lock_guard lock(mutex);
        stopping = true;
    }
    commitWake.notify_all();
    committer.join();
    {
        const std::lock_guard lock(deliveries.mutex);
        deliveries.stopping = true;
    }
    deliveries.wake.notify_all();
    deliverer.join();
    {
        const std::lock_guard lock(triggers.mutex);
        triggers.stopping = true;
    }
    triggers.wake.notify_all();
    triggerRunner.join();
}

std::unique_ptr<realtime::DatabaseHost::Session> DatabaseService::OpenSession(
    const std::string& instance, std::string userId, Deliver deliver)
{
    return OpenSharedSession(instance, std::move(userId),
        [deliver = std::move(deliver)](
            const std::shared_ptr<const realtime::SharedMessage>& message) { deliver(message->Json()); });
}

std::unique_ptr<realtime::DatabaseHost::Session> DatabaseService::OpenSharedSession(
    const std::string& instance, std::string userId, DeliverShared deliver)
{
    const std::lock_guard lock(mutex);
    const auto it = instances.find(instance);
    if (it == instances.end()) {
        return nullptr;
    }
    auto state = std::make_shared<SessionState>();
    state->instance = it->second.get();
    state->sink = std::make_shared<Sink>();
    state->sink->deliver = std::move(deliver);
    state->userId = std::move(userId);
    return std::make_unique<DatabaseSession>(*this, std::move(state));
}

void DatabaseService::SetUserId(const std::shared_ptr<SessionState>& session, std::string userId)
{
    const std::lock_guard lock(mutex);
    session->userId = std::move(userId);
    // Listens the new user may not read end now, with an error to their listeners.
    for (auto it = session->listens.begin(); it != session->listens.end();) {
        Listen& listen = *it->second;
        if (rules->CanRead(ReadAccess{
                session->instance->name, session->userId, listen.path, session->instance->tree })) {
            ++it;
            continue;
        }
        Queue(session->sink,
            realtime::DatabaseProtocol::RevokedEvent(listen.id,
                realtime::DatabaseError::Make(
                    realtime::DatabaseErrorKind::PermissionDenied, "Permission denied: " + listen.pathText)),
            false);
        RemoveListen(*session->instance, listen);
        it = session->listens.erase(it);
    }
}

void DatabaseService::Close(const std::shared_ptr<SessionState>& session)
{
    {
        const std::lock_guard lock(mutex);
        for (const auto& [id, listen] : session->listens) {
            RemoveListen(*session->instance, *listen);
        }
        session->listens.clear();
    }
    const std::lock_guard lock(session->sink->mutex);
    session->sink->open = false;
}

DatabaseService::Instance& DatabaseService::InstanceNamed(const std::string& name)
{
    const auto it = instances.find(name);
    if (it == instances.end()) {
        throw InvalidInput("no database instance \"" + name + "\"");
    }
    return *it->second;
}

void DatabaseService::Queue(const std::shared_ptr<Sink>& sink, nlohmann::json message, bool writeReply)
{
    Queue(sink, std::make_shared<const realtime::SharedMessage>(std::move(message)), writeReply);
}

void DatabaseService::Queue(const std::shared_ptr<Sink>& sink,
    std::shared_ptr<const realtime::SharedMessage> message, bool writeReply)
{
    open->messages.push_back(Outgoing{ sink, std::move(message), writeReply });
    // The committer waits for a batch that is not empty: only the first message can wake it.
    if (open->messages.size() == 1) {
        commitWake.notify_one();
    }
}

void DatabaseService::Handle(const std::shared_ptr<SessionState>& session, const nlohmann::json& request)
{
    const auto id = realtime::DatabaseProtocol::ReplyId(request);
    if (!id) {
        engine::Log::Warning("database: rejected a request without an integer id");
        return;
    }
    const std::lock_guard lock(mutex);
    try {
        if (failed) {
            Queue(session->sink,
                realtime::DatabaseProtocol::ErrorReply(*id,
                    realtime::DatabaseError::Make(
                        realtime::DatabaseErrorKind::Unavailable, "the database store failed")),
                false);
            return;
        }
        HandleOp(*session, *id, request);
    } catch (const InvalidInput& error) {
        Queue(session->sink,
            realtime::DatabaseProtocol::ErrorReply(
                *id, realtime::DatabaseError::Make(realtime::DatabaseErrorKind::InvalidInput, error.what())),
            false);
    } catch (const nlohmann::json::exception& error) {
        Queue(session->sink,
            realtime::DatabaseProtocol::ErrorReply(
                *id, realtime::DatabaseError::Make(realtime::DatabaseErrorKind::InvalidInput, error.what())),
            false);
    } catch (const std::exception& error) {
        // A fault of ours (or of the rules); the connection and the data stay sound.
        engine::Log::Error(std::string("database: request failed: ") + error.what());
        Queue(session->sink,
            realtime::DatabaseProtocol::ErrorReply(*id,
                realtime::DatabaseError::Make(realtime::DatabaseErrorKind::OperationFailed, error.what())),
            false);
    }
}

void DatabaseService::HandleOp(SessionState& session, std::int64_t id, const nlohmann::json& request)
{
    const auto& opField = RequireField(request, realtime::DatabaseProtocol::OP);
    if (!opField.is_string()) {
        throw InvalidInput("\"op\" must be a text");
    }
    const auto& op = opField.get_ref<const std::string&>();
    if (op == realtime::DatabaseProtocol::OP_GET) {
        HandleGet(session, id, request);
    } else if (op == realtime::DatabaseProtocol::OP_SET) {
        const Path path = RequirePath(request);
        ReplyToWrite(session, id,
            { { path, NodeJson::FromJson(RequireField(request, realtime::DatabaseProtocol::VALUE)) } },
            realtime::DatabaseProtocol::OkReply(id));
    } else if (op == realtime::DatabaseProtocol::OP_REMOVE) {
        ReplyToWrite(
            session, id, { { RequirePath(request), nullptr } }, realtime::DatabaseProtocol::OkReply(id));
    } else if (op == realtime::DatabaseProtocol::OP_UPDATE) {
        const Path path = RequirePath(request);
        const auto& value = RequireField(request, realtime::DatabaseProtocol::VALUE);
        if (!value.is_object()) {
            throw InvalidInput("an update's value must be an object of child paths");
        }
        Changes changes;
        std::size_t bytes = 0;
        for (const auto& [key, child] : value.items()) {
            const Path relative = Path::Parse(key);
            if (relative.IsRoot()) {
                throw InvalidInput("an update's child path is empty");
            }
            changes.emplace_back(path.Concat(relative), NodeJson::FromJson(child, &bytes));
        }
        Tree::SortDisjoint(changes);
        ReplyToWrite(session, id, changes, realtime::DatabaseProtocol::OkReply(id));
    } else if (op == realtime::DatabaseProtocol::OP_COMMIT) {
        HandleCommit(session, id, request);
    } else if (op == realtime::DatabaseProtocol::OP_LISTEN) {
        HandleListen(session, id, request);
    } else if (op == realtime::DatabaseProtocol::OP_UNLISTEN) {
        HandleUnlisten(session, id, request);
    } else {
        throw InvalidInput("unknown op \"" + op + "\"");
    }
}

namespace {

realtime::DatabaseError PermissionDenied(const Path& path)
{
    return realtime::DatabaseError::Make(
        realtime::DatabaseErrorKind::PermissionDenied, "Permission denied: " + path.ToString());
}

} // namespace

bool DatabaseService::RefuseUnreadable(SessionState& session, std::int64_t id, const Path& path)
{
    if (rules->CanRead(ReadAccess{ session.instance->name, session.userId, path, session.instance->tree })) {
        return false;
    }
    Queue(session.sink, realtime::DatabaseProtocol::ErrorReply(id, PermissionDenied(path)), false);
    return true;
}

void DatabaseService::HandleGet(SessionState& session, std::int64_t id, const nlohmann::json& request)
{
    const Path path = RequirePath(request);
    const QuerySpec spec = OptionalQuery(request);
    auto& instance = *session.instance;
    if (RefuseUnreadable(session, id, path)) {
        return;
    }
    NodePtr value = rules->FilterRead(instance.name, session.userId, path, instance.Select(path, spec));
    auto reply = realtime::DatabaseProtocol::OkReply(id);
    reply[realtime::DatabaseProtocol::VALUE] = NodeJson::ToJson(value);
    const auto hash = request.find(realtime::DatabaseProtocol::HASH);
    if (hash != request.end() && hash->is_boolean() && hash->get<bool>()) {
        reply[realtime::DatabaseProtocol::HASH] = Node::HashText(value);
    }
    Queue(session.sink, std::move(reply), false);
}

void DatabaseService::HandleCommit(SessionState& session, std::int64_t id, const nlohmann::json& request)
{
    const Path path = RequirePath(request);
    // A refused commit answers with the stored value: it needs the right to read it.
    if (RefuseUnreadable(session, id, path)) {
        return;
    }
    const auto& expected = RequireField(request, realtime::DatabaseProtocol::HASH);
    if (!expected.is_string()) {
        throw InvalidInput("\"hash\" must be a text");
    }
    NodePtr value = NodeJson::FromJson(RequireField(request, realtime::DatabaseProtocol::VALUE));
    const NodePtr current
        = rules->FilterRead(session.instance->name, session.userId, path, session.instance->tree.Get(path));
    const std::string currentHash = Node::HashText(current);
    if (currentHash != expected.get_ref<const std::string&>()) {
        auto reply = realtime::DatabaseProtocol::OkReply(id);
        reply[realtime::DatabaseProtocol::COMMITTED] = false;
        reply[realtime::DatabaseProtocol::VALUE] = NodeJson::ToJson(current);
        reply[realtime::DatabaseProtocol::HASH] = currentHash;
        Queue(session.sink, std::move(reply), false);
        return;
    }
    auto reply = realtime::DatabaseProtocol::OkReply(id);
    reply[realtime::DatabaseProtocol::COMMITTED] = true;
    ReplyToWrite(session, id, { { path, std::move(value) } }, std::move(reply));
}

void DatabaseService::ReplyToWrite(
    SessionState& session, std::int64_t id, const Changes& changes, nlohmann::json reply)
{
    if (auto error = ApplyWrite(*session.instance, session.userId, false, changes)) {
        Queue(session.sink, realtime::DatabaseProtocol::ErrorReply(id, *error), false);
        return;
    }
    Queue(session.sink, std::move(reply), true);
}

void DatabaseService::HandleListen(SessionState& session, std::int64_t id, const nlohmann::json& request)
{
    const std::int64_t listenId = RequireListenId(request);
    const Path path = RequirePath(request);
    const QuerySpec spec = OptionalQuery(request);
    auto& instance = *session.instance;
    if (session.listens.count(listenId) != 0) {
        throw InvalidInput("listen id " + std::to_string(listenId) + " is in use");
    }
    if (RefuseUnreadable(session, id, path)) {
        return;
    }
    auto listen = std::make_unique<Listen>();
    listen->session = &session;
    listen->id = listenId;
    listen->path = path;
    listen->pathText = path.ToString();
    listen->spec = spec;
    NodePtr value = rules->FilterRead(instance.name, session.userId, path, instance.Select(path, spec));
    listen->lastWindow = value;
    instance.listens[listen->pathText].push_back(listen.get());
    session.listens.emplace(listenId, std::move(listen));
    auto reply = realtime::DatabaseProtocol::OkReply(id);
    reply[realtime::DatabaseProtocol::VALUE] = NodeJson::ToJson(value);
    Queue(session.sink, std::move(reply), false);
}

void DatabaseService::HandleUnlisten(SessionState& session, std::int64_t id, const nlohmann::json& request)
{
    const std::int64_t listenId = RequireListenId(request);
    const auto it = session.listens.find(listenId);
    if (it != session.listens.end()) {
        RemoveListen(*session.instance, *it->second);
        session.listens.erase(it);
    }
    Queue(session.sink, realtime::DatabaseProtocol::OkReply(id), false);
}

void DatabaseService::RemoveListen(Instance& instance, const Listen& listen)
{
    const auto it = instance.listens.find(listen.pathText);
    if (it == instance.listens.end()) {
        return;
    }
    std::erase(it->second, &listen);
    if (it->second.empty()) {
        instance.listens.erase(it);
    }
}

std::optional<realtime::DatabaseError> DatabaseService::ApplyWrite(
    Instance& instance, const std::string& userId, bool asServer, const Changes& changes)
{
    if (!asServer) {
        for (const auto& [path, value] : changes) {
            if (!rules->CanWrite(WriteAccess{
                    instance.name, userId, path, instance.tree.Get(path), value, instance.tree })) {
                return PermissionDenied(path);
            }
        }
    }
    // The locations the triggers watch, with their values before the write.
    struct Watched {
        const Trigger* trigger;
        Path path;
        NodePtr before;
    };
    std::vector<Watched> watched;
    for (const auto& trigger : instance.triggers) {
        std::vector<Path> paths;
        for (const auto& [path, value] : changes) {
            const std::size_t n = std::min(trigger.pattern.Size(), path.Size());
            if (!trigger.pattern.MatchesPrefix(path, n)) {
                continue;
            }
            if (trigger.pattern.Size() <= path.Size()) {
                paths.push_back(Path::Parse(JoinPrefix(path, n)));
            } else {
                ExpandPattern(trigger.pattern, path, instance.tree.Get(path), value, path.Size(), paths);
            }
        }
        std::sort(paths.begin(), paths.end());
        paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
        for (auto& path : paths) {
            NodePtr before = instance.tree.Get(path);
            watched.push_back(Watched{ &trigger, std::move(path), std::move(before) });
        }
    }

    std::vector<NodePtr> previous;
    previous.reserve(changes.size());
    for (const auto& [path, value] : changes) {
        previous.push_back(instance.tree.Set(path, value));
        for (auto& index : instance.indexes) {
            index.Changed(path, instance.tree);
        }
        open->changes.push_back(TreeStore::Change{ instance.name, path, value });
    }
    NotifyListens(instance, changes, previous);
    for (auto& entry : watched) {
        NodePtr after = instance.tree.Get(entry.path);
        if (!Node::Equal(entry.before, after)) {
            open->triggers.push_back(TriggerCall{ entry.trigger->call,
                WriteEvent{ instance.name, std::move(entry.path), std::move(entry.before), std::move(after),
                    userId } });
        }
    }
    commitWake.notify_one();
    return std::nullopt;
}

void DatabaseService::NotifyListens(
    Instance& instance, const Changes& changes, const std::vector<NodePtr>& previous)
{
    // Plain listens at or above a changed path get the changes under them in one
    // event, so an update reaches each listener whole. Filtered queries send their
    // new window once, after all changes.
    std::vector<Listen*> order;
    std::map<Listen*, std::vector<std::size_t>> under;
    std::vector<Listen*> queries;
    auto touch = [&](Listen* listen, std::optional<std::size_t> change) {
        if (listen->spec.IsFiltered()) {
            if (std::find(queries.begin(), queries.end(), listen) == queries.end()) {
                queries.push_back(listen);
            }
            return;
        }
        // A listen sits in one list, so one change reaches it once: a lone change
        // (the common write, fanned out to many) needs no bookkeeping per listen.
        if (changes.size() == 1) {
            order.push_back(listen);
            return;
        }
        auto [it, inserted] = under.try_emplace(listen);
        if (inserted) {
            order.push_back(listen);
        }
        if (change) {
            it->second.push_back(*change);
        }
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const Path& path = changes[i].first;
        for (std::size_t n = 0; n <= path.Size(); ++n) {
            const auto it = instance.listens.find(JoinPrefix(path, n));
            if (it != instance.listens.end()) {
                for (Listen* listen : it->second) {
                    touch(listen, i);
                }
            }
        }
        const std::string text = path.ToString();
        auto begin
            = path.IsRoot() ? instance.listens.upper_bound("") : instance.listens.lower_bound(text + "/");
        auto end = path.IsRoot() ? instance.listens.end() : instance.listens.lower_bound(text + "0");
        for (auto it = begin; it != end; ++it) {
            for (Listen* listen : it->second) {
                if (listen->spec.IsFiltered()) {
                    touch(listen, std::nullopt);
                    continue;
                }
                const NodePtr before = Tree::GetIn(previous[i], listen->path.RelativeTo(path));
                NodePtr after = instance.tree.Get(listen->path);
                if (!Node::Equal(before, after)) {
                    after = rules->FilterRead(
                        instance.name, listen->session->userId, listen->path, std::move(after));
                    Queue(listen->session->sink,
                        realtime::DatabaseProtocol::DataEvent(
                            listen->id, listen->pathText, NodeJson::ToJson(after)),
                        false);
                }
            }
        }
    }
    static const std::vector<std::size_t> ONLY_CHANGE{ 0 };
    SharedEvents shared;
    for (Listen* listen : order) {
        SendPlainEvent(*listen, changes, changes.size() == 1 ? ONLY_CHANGE : under[listen], shared);
    }
    for (Listen* listen : queries) {
        NodePtr window = rules->FilterRead(instance.name, listen->session->userId, listen->path,
            instance.Select(listen->path, listen->spec));
        if (!Node::Equal(window, listen->lastWindow)) {
            listen->lastWindow = window;
            Queue(listen->session->sink,
                realtime::DatabaseProtocol::DataEvent(listen->id, listen->pathText, NodeJson::ToJson(window)),
                false);
        }
    }
}

void DatabaseService::SendPlainEvent(
    Listen& listen, const Changes& changes, const std::vector<std::size_t>& under, SharedEvents& shared)
{
    const std::string& userId = listen.session->userId;
    if (under.size() == 1) {
        const auto& [path, value] = changes[under.front()];
        NodePtr filtered = rules->FilterRead(listen.session->instance->name, userId, path, value);
        auto [it, inserted]
            = shared.entries.try_emplace(std::make_tuple(listen.id, under.front(), filtered.get()));
        if (inserted) {
            it->second.event
                = std::make_shared<const realtime::SharedMessage>(realtime::DatabaseProtocol::DataEvent(
                    listen.id, path.ToString(), NodeJson::ToJson(filtered)));
            it->second.value = std::move(filtered);
        }
        Queue(listen.session->sink, it->second.event, false);
        return;
    }
    nlohmann::json merge = nlohmann::json::object();
    for (const std::size_t i : under) {
        const auto& [path, value] = changes[i];
        merge[path.RelativeTo(listen.path).ToString()]
            = NodeJson::ToJson(rules->FilterRead(listen.session->instance->name, userId, path, value));
    }
    auto event = realtime::DatabaseProtocol::DataEvent(listen.id, listen.pathText, std::move(merge));
    event[realtime::DatabaseProtocol::MERGE] = true;
    Queue(listen.session->sink, std::move(event), false);
}

std::future<void> DatabaseService::Completion()
{
    open->completions.emplace_back();
    commitWake.notify_one();
    return open->completions.back().get_future();
}

std::future<void> DatabaseService::ServerWrite(const std::string& instance, const Changes& changes)
{
    const std::lock_guard lock(mutex);
    ApplyWrite(InstanceNamed(instance), "", true, changes);
    return Completion();
}

NodePtr DatabaseService::Read(const std::string& instance, const std::string& path)
{
    const Path parsed = Path::Parse(path);
    const std::lock_guard lock(mutex);
    return InstanceNamed(instance).tree.Get(parsed);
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
    return ServerWrite(instance, changes);
}

std::future<void> DatabaseService::Transform(const std::string& instance, const std::string& path,
    const std::function<std::optional<NodePtr>(const NodePtr&)>& change)
{
    const Path parsed = Path::Parse(path);
    const std::lock_guard lock(mutex);
    auto& target = InstanceNamed(instance);
    if (auto value = change(target.tree.Get(parsed))) {
        ApplyWrite(target, "", true, { { parsed, std::move(*value) } });
    }
    return Completion();
}

std::future<void> DatabaseService::TransformMany(const std::string& instance,
    const std::vector<std::string>& paths, const std::function<std::optional<Values>(const Values&)>& change)
{
    Changes changes;
    for (const auto& path : paths) {
        changes.emplace_back(Path::Parse(path), nullptr);
    }
    Changes sorted = changes;
    Tree::SortDisjoint(sorted);
    const std::lock_guard lock(mutex);
    auto& target = InstanceNamed(instance);
    Values current;
    current.reserve(changes.size());
    for (const auto& [path, unused] : changes) {
        current.push_back(target.tree.Get(path));
    }
    if (auto values = change(current)) {
        if (values->size() != changes.size()) {
            throw std::invalid_argument("TransformMany: one value is needed per path");
        }
        for (std::size_t i = 0; i < changes.size(); ++i) {
            changes[i].second = std::move((*values)[i]);
        }
        ApplyWrite(target, "", true, changes);
    }
    return Completion();
}

void DatabaseService::AddWriteTrigger(
    const std::string& instance, const std::string& pattern, WriteTrigger trigger)
{
    PathPattern parsed(pattern);
    const std::lock_guard lock(mutex);
    InstanceNamed(instance).triggers.push_back(
        Trigger{ std::move(parsed), std::make_shared<WriteTrigger>(std::move(trigger)) });
}

void DatabaseService::Flush()
{
    while (true) {
        std::future<void> done;
        {
            const std::lock_guard lock(mutex);
            done = Completion();
        }
        done.wait();
        std::unique_lock lock(triggers.mutex);
        triggers.wake.wait(lock, [this] { return triggers.items.empty() && !triggers.busy; });
        const std::lock_guard serviceLock(mutex);
        if (open->Empty() && inFlight == 0) {
            return;
        }
    }
}

void DatabaseService::CommitLoop()
{
    while (true) {
        std::unique_ptr<Batch> batch;
        {
            std::unique_lock lock(mutex);
            commitWake.wait(lock, [this] { return stopping || !open->Empty(); });
            if (open->Empty()) {
                return;
            }
            batch = std::exchange(open, std::make_unique<Batch>());
            ++inFlight;
        }
        bool durable = true;
        if (!batch->changes.empty()) {
            try {
                store->Commit(batch->changes);
            } catch (const std::exception& error) {
                engine::Log::Error(
                    std::string("database: store commit failed, refusing further requests: ") + error.what());
                durable = false;
                const std::lock_guard lock(mutex);
                failed = true;
            }
        }
        // With no next batch to store, handing this one over would only add a
        // thread's wake-up to its writers' wait.
        bool nextWaiting = false;
        {
            const std::lock_guard lock(mutex);
            nextWaiting = !open->Empty();
        }
        bool handOver = true;
        {
            const std::lock_guard lock(deliveries.mutex);
            handOver = nextWaiting || deliveries.busy || !deliveries.items.empty();
            if (handOver) {
                deliveries.items.push_back(Stored{ std::move(batch), durable });
            }
        }
        if (handOver) {
            deliveries.wake.notify_one();
        } else {
            FinishBatch(*batch, durable);
        }
    }
}

void DatabaseService::DeliveryLoop()
{
    ServeQueue(deliveries, [this](Stored& item) { FinishBatch(*item.batch, item.durable); });
}

void DatabaseService::FinishBatch(Batch& batch, bool durable)
{
    DeliverBatch(batch, durable);
    if (durable && !batch.triggers.empty()) {
        {
            const std::lock_guard lock(triggers.mutex);
            for (auto& call : batch.triggers) {
                triggers.items.push_back(std::move(call));
            }
        }
        triggers.wake.notify_all();
    }
    {
        const std::lock_guard lock(mutex);
        --inFlight;
    }
    for (auto& completion : batch.completions) {
        if (durable) {
            completion.set_value();
        } else {
            completion.set_exception(
                std::make_exception_ptr(std::runtime_error("the database store failed")));
        }
    }
}

void DatabaseService::SetDeliveryRunner(TaskRunner runner, int parts)
{
    const std::lock_guard lock(runnerMutex);
    deliveryRunner = std::move(runner);
    deliveryParts = std::max(parts, 1);
}

void DatabaseService::DeliverPart(DeliveryRound& round, std::size_t part)
{
    if (round.claimed[part].exchange(true)) {
        return;
    }
    for (Outgoing* outgoing : round.parts[part]) {
        Sink& sink = *outgoing->sink;
        const std::lock_guard lock(sink.mutex);
        if (sink.open) {
            engine::RunGuarded("database delivery", [&] { sink.deliver(outgoing->message); });
        }
    }
    const std::lock_guard lock(round.mutex);
    if (--round.remaining == 0) {
        round.done.notify_all();
    }
}

void DatabaseService::DeliverBatch(Batch& batch, bool durable)
{
    std::vector<Outgoing*> messages;
    messages.reserve(batch.messages.size());
    for (auto& outgoing : batch.messages) {
        if (!durable && outgoing.writeReply) {
            const auto id = realtime::DatabaseProtocol::ReplyId(outgoing.message->Json()).value_or(0);
            outgoing.message
                = std::make_shared<const realtime::SharedMessage>(realtime::DatabaseProtocol::ErrorReply(id,
                    realtime::DatabaseError::Make(
                        realtime::DatabaseErrorKind::Unavailable, "the database store failed")));
        } else if (!durable && outgoing.message->Json().contains(realtime::DatabaseProtocol::EVENT)) {
            continue;
        }
        messages.push_back(&outgoing);
    }
    std::size_t parts = 1;
    if (messages.size() >= PARALLEL_DELIVERY_MESSAGES) {
        const std::lock_guard lock(runnerMutex);
        if (deliveryRunner) {
            parts = static_cast<std::size_t>(deliveryParts);
        }
    }
    auto round = std::make_shared<DeliveryRound>();
    round->parts.resize(parts);
    round->claimed = std::make_unique<std::atomic<bool>[]>(parts);
    round->remaining = parts;
    // All messages of one connection go to one part, so they keep their order.
    for (Outgoing* outgoing : messages) {
        const auto part = std::hash<const Sink*>{}(outgoing->sink.get()) % parts;
        round->parts[part].push_back(outgoing);
    }
    if (parts > 1) {
        const std::lock_guard lock(runnerMutex);
        for (std::size_t part = 1; part < parts && deliveryRunner; ++part) {
            deliveryRunner([round, part] { DeliverPart(*round, part); });
        }
    }
    for (std::size_t part = 0; part < parts; ++part) {
        DeliverPart(*round, part);
    }
    // The next batch's messages may go to the same connections: this one ends first.
    std::unique_lock lock(round->mutex);
    round->done.wait(lock, [&] { return round->remaining == 0; });
}

void DatabaseService::TriggerLoop()
{
    ServeQueue(triggers, [](const TriggerCall& call) {
        engine::RunGuarded(
            "database trigger " + call.event.path.ToString(), [&] { (*call.call)(call.event); });
    });
}

} // namespace server
