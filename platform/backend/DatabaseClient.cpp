// The database client: synced listens, local writes, transactions, delivery.
#include "platform/backend/DatabaseClient.h"

#include <algorithm>
#include <set>

#include "platform/engine/Log.h"
#include "platform/realtime/DatabaseProtocol.h"
#include "platform/realtime/InvalidInput.h"
#include "platform/realtime/NodeJson.h"
#include "platform/realtime/Tree.h"

namespace backend {

using realtime::Node;
using realtime::NodeJson;
using realtime::NodePtr;
using realtime::Path;
using realtime::QuerySpec;
using realtime::Tree;

// Keeps a local view of every watched location and carries reads, writes and transactions to the
// service over a transport that can drop and return. A reply goes to the handler stored under its
// request id, an event to the listen it names. The service's value overlaid with pending writes
// gives the view, and the difference between two views is posted to the queue as listener events.
// One mutex guards the shared maps and lists; transaction bodies and time-out checks run on a
// worker thread that has its own mutex for its jobs.
struct DatabaseClient::Listener {
    std::int64_t id = 0;
    ListenerKind kind = ListenerKind::ValueChanged;
    DatabaseListener callback;
    // Read when a posted event finally runs, without the client's mutex, hence atomic. Clearing it
    // drops events that are already queued.
    std::atomic<bool> alive{ true };
    // Not owned: queries owns the object, and FailQuery sets this to null before destroying it.
    SyncedQuery* query = nullptr;
    // Set when the initial events are posted. DeliverDiff skips a listener until then, so no
    // change can come before the initial state.
    bool started = false;
};

// One listen on the service, shared by every listener of the same path and query.
struct DatabaseClient::SyncedQuery {
    std::string key;
    // Stays the same across reconnects and names this listen in events, whereas requestId changes
    // with each send.
    std::int64_t listenId = 0;
    std::int64_t requestId = 0;
    Path path;
    // Shared with the snapshots handed out, which keep it alive after the listen is gone.
    std::shared_ptr<const QuerySpec> spec;
    // False until the first good listen reply. Until then data events are ignored and nothing is
    // delivered; it stays true through a reconnect.
    bool complete = false;
    NodePtr server; // the service's value (a filtered query's window)
    NodePtr visible; // server with this client's pending writes, as listeners last saw it
    std::vector<std::shared_ptr<Listener>> listeners;
};

// A write the service has not answered yet. It stays in writes, in the order made, so that views
// include it and a reconnect sends it again.
struct DatabaseClient::PendingWrite {
    std::int64_t writeId = 0;
    std::int64_t requestId = 0;
    // Full paths with their new values; a null value removes the location.
    Changes changes;
    nlohmann::json request;
    TaskCompletion<std::monostate> completion;
};

// One run of read, body and commit. Request handlers and worker jobs share it, so it can outlive
// its entry in transactions, and they check done before going on.
struct DatabaseClient::Transaction {
    Transaction(Path path, TransactionBody body, engine::MainThreadQueue& queue)
        : path(std::move(path))
        , body(std::move(body))
        , completion(queue)
    {
    }

    Path path;
    TransactionBody body;
    TaskCompletion<TransactionResult> completion;
    // Set when the transaction is queued, so time spent waiting behind other transactions counts
    // too.
    std::chrono::steady_clock::time_point deadline;
    // Counts the commits sent, not the reads.
    int attempts = 0;
    NodePtr current;
    NodePtr proposed;
    // The service's hash for current, sent back with the commit so that a value changed in the
    // meantime is noticed.
    std::string hash;
    bool started = false;
    std::atomic<bool> done{ false };
    std::function<void()> onDone; // lets the next transaction on this location start

    // The exchange lets just the first outcome through, be it a commit reply, a time-out, a purge
    // or the shutdown; later ones do nothing.
    void Finish(TransactionResult result)
    {
        if (!done.exchange(true)) {
            completion.SetResult(std::move(result));
            onDone();
        }
    }
    void Fail(realtime::DatabaseError error)
    {
        if (!done.exchange(true)) {
            completion.SetError(std::move(error));
            onDone();
        }
    }
};

namespace {

NodePtr ReplyValue(const nlohmann::json& reply)
{
    // A reply without a value gives a null node, which is how an absent location is represented.
    const auto it = reply.find(realtime::DatabaseProtocol::VALUE);
    return it == reply.end() ? nullptr : NodeJson::FromJson(*it);
}

realtime::DatabaseError ReplyError(const nlohmann::json& reply)
{
    const auto it = reply.find(realtime::DatabaseProtocol::ERROR);
    return it == reply.end() ? realtime::DatabaseError::Make(
               realtime::DatabaseErrorKind::OperationFailed, "the service refused without an error")
                             : realtime::DatabaseProtocol::ErrorFromJson(*it);
}

// True when one location lies above or below the other, so that a change at one can alter the
// value at the other. "games" and "games/1" are related, "games/1" and "games/2" are not.
bool Related(const Path& a, const Path& b)
{
    return a.Contains(b) || b.Contains(a);
}

// view (the value at base) after node was put at path.
NodePtr ApplyAt(const Path& base, NodePtr view, const Path& path, const NodePtr& node)
{
    // The change lies within the view: with base "games/1" and path "games/1/board", the node is
    // put at "board" in the view.
    if (base.Contains(path)) {
        return Tree::SetIn(view, path.RelativeTo(base), node);
    }
    // The change covers the view from above: with base "games/1" and path "games", the new view is
    // whatever the node holds at "1", and the old view is discarded.
    if (path.Contains(base)) {
        return Tree::GetIn(node, base.RelativeTo(path));
    }
    return view;
}

} // namespace

DatabaseClient::DatabaseClient(std::string instance, engine::MainThreadQueue& queue,
    std::unique_ptr<DatabaseTransport> transport, DatabaseClientOptions options)
    : instance(std::move(instance))
    , queue(queue)
    , transport(std::move(transport))
    , options(std::move(options))
{
}

// Starting is a separate step after construction, because the transport's handlers call into the
// object and need it complete.
std::shared_ptr<DatabaseClient> DatabaseClient::Create(std::string instance, engine::MainThreadQueue& queue,
    std::unique_ptr<DatabaseTransport> transport, DatabaseClientOptions options)
{
    auto client = std::make_shared<DatabaseClient>(
        std::move(instance), queue, std::move(transport), std::move(options));
    client->Start();
    return client;
}

void DatabaseClient::Start()
{
    // The handlers hold a plain this, which is why the destructor stops the transport before
    // anything else.
    transport->Start(DatabaseTransport::Handlers{
        [this](nlohmann::json message) { OnMessage(message); },
        [this](bool up) { OnConnectionState(up); },
    });
}

DatabaseClient::~DatabaseClient()
{
    transport->Stop();
    {
        const std::lock_guard lock(workerMutex);
        // From here on RunOnWorker refuses jobs, so the onDone calls caused by failing the
        // transactions below queue nothing.
        workerStopping = true;
    }
    workerWake.notify_all();
    if (worker.joinable()) {
        if (worker.get_id() == std::this_thread::get_id()) {
            worker.detach();
        } else {
            worker.join();
        }
    }
    const auto closed
        = realtime::DatabaseError::Make(realtime::DatabaseErrorKind::Disconnected, "the database was closed");
    const std::lock_guard lock(mutex);
    for (auto& write : writes) {
        write->completion.SetError(closed);
    }
    // With the list empty, the write handlers called below find no entry and return, so no
    // completion is set twice.
    writes.clear();
    for (auto& transaction : transactions) {
        transaction->Fail(closed);
    }
    // Answering each outstanding request with an error ends open reads, and a listen still waiting
    // for its reply passes the error on to its listeners.
    auto pending = std::move(replies);
    for (auto& [id, handler] : pending) {
        handler(realtime::DatabaseProtocol::ErrorReply(id, closed));
    }
    for (auto& [request, handler] : held) {
        handler(realtime::DatabaseProtocol::ErrorReply(0, closed));
    }
}

std::chrono::steady_clock::time_point DatabaseClient::Now() const
{
    // A clock given in the options replaces the steady clock, for both setting and checking
    // deadlines.
    return options.clock ? options.clock() : std::chrono::steady_clock::now();
}

// --- messages from the service ---------------------------------------------

void DatabaseClient::OnMessage(const nlohmann::json& message)
{
    const std::lock_guard lock(mutex);
    try {
        if (const auto id = realtime::DatabaseProtocol::ReplyId(message)) {
            const auto it = replies.find(*id);
            if (it == replies.end()) {
                // The request is no longer tracked, for instance because the connection dropped
                // after it was sent.
                return;
            }
            auto handler = std::move(it->second);
            // Removed before the call, so a handler runs at most once even when it throws.
            replies.erase(it);
            handler(message);
            return;
        }
        const auto event = message.find(realtime::DatabaseProtocol::EVENT);
        if (event != message.end() && *event == realtime::DatabaseProtocol::EVENT_DATA) {
            OnDataEvent(message);
        } else if (event != message.end() && *event == realtime::DatabaseProtocol::EVENT_REVOKED) {
            OnRevoked(message);
        } else {
            engine::Log::Warning("database: ignored a message that is neither a reply nor an event");
        }
    } catch (const std::exception& error) {
        engine::Log::Warning(std::string("database: ignored a malformed message: ") + error.what());
    }
}

void DatabaseClient::OnConnectionState(bool up)
{
    const std::lock_guard lock(mutex);
    // A repeated report of the same state must not send every listen and write a second time.
    if (up == connected) {
        return;
    }
    connected = up;
    if (!up) {
        // Writes and listens are sent again from their state; everything else
        // that was in flight fails.
        std::set<std::int64_t> resent;
        for (const auto& write : writes) {
            resent.insert(write->requestId);
        }
        for (const auto& [key, query] : queries) {
            resent.insert(query->requestId);
        }
        auto pending = std::move(replies);
        replies.clear();
        const auto lost = realtime::DatabaseError::Make(
            realtime::DatabaseErrorKind::Disconnected, "the connection was lost");
        for (auto& [id, handler] : pending) {
            // Handlers of writes and listens are dropped without a call. An error reply would make
            // OnWriteReply remove the write and fail its task instead of letting it be sent again.
            if (resent.count(id) == 0) {
                handler(realtime::DatabaseProtocol::ErrorReply(id, lost));
            }
        }
        return;
    }
    // Listens go out before writes, so the echo of a write sent again can reach its listen ahead
    // of the write's own reply, an order OnWriteReply counts on.
    for (auto& [key, query] : queries) {
        SendListen(*query);
    }
    for (auto& write : writes) {
        SendWrite(*write);
    }
    auto waiting = std::move(held);
    held.clear();
    for (auto& [request, handler] : waiting) {
        // SendRequest stamps a new id over the one given while the request was held.
        SendRequest(std::move(request), std::move(handler));
    }
}

// Gives the request its id and sends it, or holds it until the connection is up. The caller holds
// mutex, which guards nextId, replies and held.
std::int64_t DatabaseClient::SendRequest(nlohmann::json request, ReplyHandler handler)
{
    const std::int64_t id = nextId++;
    request[realtime::DatabaseProtocol::ID] = id;
    if (!connected) {
        held.emplace_back(std::move(request), std::move(handler));
        return id;
    }
    // Registered before the message leaves, so that the reply finds its handler.
    replies.emplace(id, std::move(handler));
    transport->Send(std::move(request));
    return id;
}

void DatabaseClient::SendListen(SyncedQuery& query)
{
    // Not put into held: OnConnectionState sends every query when the connection comes up, and a
    // held copy would listen twice.
    if (!connected) {
        return;
    }
    auto request = realtime::DatabaseProtocol::Request(
        0, realtime::DatabaseProtocol::OP_LISTEN, query.path.ToString());
    request[realtime::DatabaseProtocol::LISTEN] = query.listenId;
    if (query.spec->IsFiltered()) {
        request[realtime::DatabaseProtocol::QUERY] = query.spec->ToJson();
    }
    // The handler captures the id rather than the query, which may be destroyed before the reply
    // arrives; OnListenReply looks it up again.
    const std::int64_t listenId = query.listenId;
    query.requestId = SendRequest(std::move(request),
        [this, listenId](const nlohmann::json& reply) { OnListenReply(listenId, reply); });
}

void DatabaseClient::SendWrite(PendingWrite& write)
{
    // As with listens, the write waits in writes and not in held, and OnConnectionState sends it.
    if (!connected) {
        return;
    }
    const std::int64_t writeId = write.writeId;
    // The request is passed as a copy, so the original remains for another send after a reconnect.
    write.requestId = SendRequest(
        write.request, [this, writeId](const nlohmann::json& reply) { OnWriteReply(writeId, reply); });
}

void DatabaseClient::OnListenReply(std::int64_t listenId, const nlohmann::json& reply)
{
    const auto it = queriesByListen.find(listenId);
    // The last listener was removed while the request was under way.
    if (it == queriesByListen.end()) {
        return;
    }
    SyncedQuery& query = *it->second;
    if (!realtime::DatabaseProtocol::IsOk(reply)) {
        // This destroys the query, so the reference must not be used afterwards.
        FailQuery(query, ReplyError(reply));
        return;
    }
    query.server = ReplyValue(reply);
    if (query.complete) {
        Recompute(query); // listening again after a reconnect
        return;
    }
    query.complete = true;
    // The first view already includes writes made before the reply came, so new listeners start
    // from this client's own state.
    query.visible = View(query);
    for (auto& listener : query.listeners) {
        DeliverInitial(query, listener);
    }
}

void DatabaseClient::OnDataEvent(const nlohmann::json& event)
{
    const auto it = queriesByListen.find(event.at(realtime::DatabaseProtocol::LISTEN).get<std::int64_t>());
    // Events are applied to a known value, so they are skipped until the first listen reply has
    // supplied one.
    if (it == queriesByListen.end() || !it->second->complete) {
        return;
    }
    SyncedQuery& query = *it->second;
    const Path path = Path::Parse(event.at(realtime::DatabaseProtocol::PATH).get<std::string>());
    const auto& value = event.at(realtime::DatabaseProtocol::VALUE);
    // Changes are collected in a local value, so an exception halfway through a merge leaves
    // query.server as it was.
    NodePtr server = query.server;
    // A change under a location this client's pending writes cover does not show:
    // those writes decide what the listeners see (an echo of an own write, most often).
    bool masked = !query.spec->IsFiltered();
    auto apply = [&](const Path& at, const NodePtr& node) {
        server = ApplyAt(query.path, std::move(server), at, node);
        // For a change above the listen, just the listened location matters: with a listen at
        // "games/1" and a change at "games", the check is whether a pending write covers
        // "games/1".
        const Path& changed = query.path.Contains(at) ? at : query.path;
        // Each change must be covered by some pending write. In a merge of two children, one
        // uncovered child is enough to recompute the view.
        masked = masked && std::any_of(writes.begin(), writes.end(), [&](const auto& write) {
            return std::any_of(write->changes.begin(), write->changes.end(),
                [&](const auto& change) { return change.first.Contains(changed); });
        });
    };
    // A filtered listen receives its whole window anew, so the value replaces the old one.
    // Otherwise a merge names changed children by paths relative to the event's path, and a plain
    // event puts one value there.
    if (query.spec->IsFiltered()) {
        server = NodeJson::FromJson(value);
    } else if (event.value(realtime::DatabaseProtocol::MERGE, false)) {
        for (const auto& [relative, child] : value.items()) {
            apply(path.Concat(Path::Parse(relative)), NodeJson::FromJson(child));
        }
    } else {
        apply(path, NodeJson::FromJson(value));
    }
    // Stored even when masked, because it is what listeners must fall back to if the covering
    // write is refused or purged.
    query.server = std::move(server);
    if (!masked) {
        Recompute(query);
    }
}

void DatabaseClient::OnRevoked(const nlohmann::json& event)
{
    const auto it = queriesByListen.find(event.at(realtime::DatabaseProtocol::LISTEN).get<std::int64_t>());
    if (it != queriesByListen.end()) {
        FailQuery(*it->second,
            realtime::DatabaseProtocol::ErrorFromJson(
                event.value(realtime::DatabaseProtocol::ERROR, nlohmann::json())));
    }
}

void DatabaseClient::OnWriteReply(std::int64_t writeId, const nlohmann::json& reply)
{
    const auto it
        = std::find_if(writes.begin(), writes.end(), [&](const auto& w) { return w->writeId == writeId; });
    if (it == writes.end()) {
        return; // purged
    }
    // Taken out of the list first, so that the recompute after a refusal builds views without this
    // write.
    std::unique_ptr<PendingWrite> write = std::move(*it);
    writes.erase(it);
    if (realtime::DatabaseProtocol::IsOk(reply)) {
        // The service's echo came first, so the view already holds the write.
        write->completion.SetResult({});
        return;
    }
    write->completion.SetError(ReplyError(reply));
    // A refused write disappears from the local view: listeners see the service's value again.
    RecomputeTouched(write->changes);
}

// Ends a listen for good: each listener gets one last event carrying the error and is forgotten.
// The query is destroyed on return.
void DatabaseClient::FailQuery(SyncedQuery& query, const realtime::DatabaseError& error)
{
    for (auto& listener : query.listeners) {
        Post(listener, DatabaseEvent{ DataSnapshot(), error, "" });
        listener->query = nullptr;
        // alive stays true, so the error event just posted still reaches the callback.
        listeners.erase(listener->id);
    }
    // queries owns the object behind query, so its erase comes last; listenId and key are read
    // from it.
    queriesByListen.erase(query.listenId);
    queries.erase(query.key);
}

// --- local view and listener calls -----------------------------------------

NodePtr DatabaseClient::View(const SyncedQuery& query) const
{
    // Overlays the pending writes on the service's value in the order they were made, so the later
    // of two writes to one location wins.
    NodePtr view = query.server;
    for (const auto& write : writes) {
        for (const auto& [path, value] : write->changes) {
            view = ApplyAt(query.path, std::move(view), path, value);
        }
    }
    // The overlay can change which rows belong. If the first two rows by key are a and c and a
    // pending write adds b, the window must be cut again to a and b.
    return query.spec->IsFiltered() ? query.spec->Window(view) : view;
}

void DatabaseClient::Recompute(SyncedQuery& query)
{
    if (!query.complete) {
        return;
    }
    NodePtr view = View(query);
    // An equal view produces no event, so a reconnect that brings back the same data is silent to
    // listeners.
    if (Node::Equal(view, query.visible)) {
        return;
    }
    NodePtr before = std::exchange(query.visible, view);
    DeliverDiff(query, before, view);
}

// Recomputes each listen that one of the changes can affect. Call it after the writes list has
// been updated, since View reads that list.
void DatabaseClient::RecomputeTouched(const Changes& changes)
{
    for (auto& [key, query] : queries) {
        const bool touched = std::any_of(changes.begin(), changes.end(),
            [&](const auto& change) { return Related(query->path, change.first); });
        if (touched) {
            Recompute(*query);
        }
    }
}

DataSnapshot DatabaseClient::Snapshot(const SyncedQuery& query, NodePtr node) const
{
    return DataSnapshot(query.path.Key(), std::move(node), query.spec);
}

void DatabaseClient::Post(const std::shared_ptr<Listener>& listener, DatabaseEvent event)
{
    // The queued call owns the listener and the event and does not touch the client, so it may run
    // after the client is gone.
    queue.Post([listener, event = std::move(event)] {
        if (listener->alive) {
            engine::RunGuarded("database listener", [&] { listener->callback(event); });
        }
    });
}

void DatabaseClient::DeliverInitial(SyncedQuery& query, const std::shared_ptr<Listener>& shared)
{
    Listener& listener = *shared;
    if (listener.started) {
        return;
    }
    // Set for every kind, including ChildChanged and ChildRemoved, which get no initial events but
    // must receive later differences.
    listener.started = true;
    if (listener.kind == ListenerKind::ValueChanged) {
        Post(shared, DatabaseEvent{ Snapshot(query, query.visible), std::nullopt, "" });
    } else if (listener.kind == ListenerKind::ChildAdded) {
        // Existing children are reported one by one in query order, each with the key before it:
        // for a, b, c the previous keys are "", "a" and "b".
        std::string previous;
        for (auto& [key, child] : query.spec->Select(query.visible)) {
            Post(shared, DatabaseEvent{ DataSnapshot(key, child), std::nullopt, previous });
            previous = key;
        }
    }
}

void DatabaseClient::DeliverDiff(SyncedQuery& query, const NodePtr& before, const NodePtr& after)
{
    std::vector<DatabaseEvent> removed;
    std::vector<DatabaseEvent> added;
    std::vector<DatabaseEvent> changed;
    // Selecting and comparing rows is skipped when value listeners alone are present, as they need
    // just the new view.
    const bool childListeners = std::any_of(query.listeners.begin(), query.listeners.end(),
        [](const auto& l) { return l->started && l->kind != ListenerKind::ValueChanged; });
    if (childListeners) {
        const auto oldRows = query.spec->Select(before);
        const auto newRows = query.spec->Select(after);
        // The maps serve for lookup by key; the row lists keep the query order in which events are
        // posted.
        std::map<std::string, NodePtr, realtime::KeyLess> oldChildren(oldRows.begin(), oldRows.end());
        std::map<std::string, NodePtr, realtime::KeyLess> newChildren(newRows.begin(), newRows.end());
        for (const auto& [key, child] : oldRows) {
            if (newChildren.count(key) == 0) {
                // A removed child is reported with its last value, as the new view no longer has
                // one.
                removed.push_back(DatabaseEvent{ DataSnapshot(key, child), std::nullopt, "" });
            }
        }
        std::string previous;
        for (const auto& [key, child] : newRows) {
            // previous follows all new rows, unchanged ones too. Going from a, c to a, b, c
            // reports b as added after a, and nothing for c.
            const auto old = oldChildren.find(key);
            if (old == oldChildren.end()) {
                added.push_back(DatabaseEvent{ DataSnapshot(key, child), std::nullopt, previous });
            } else if (!Node::Equal(old->second, child)) {
                changed.push_back(DatabaseEvent{ DataSnapshot(key, child), std::nullopt, previous });
            }
            previous = key;
        }
    }
    for (const auto& listener : query.listeners) {
        if (!listener->started) {
            continue;
        }
        switch (listener->kind) {
        case ListenerKind::ValueChanged:
            Post(listener, DatabaseEvent{ Snapshot(query, after), std::nullopt, "" });
            break;
        case ListenerKind::ChildAdded:
            for (const auto& event : added) {
                Post(listener, event);
            }
            break;
        case ListenerKind::ChildChanged:
            for (const auto& event : changed) {
                Post(listener, event);
            }
            break;
        case ListenerKind::ChildRemoved:
            for (const auto& event : removed) {
                Post(listener, event);
            }
            break;
        }
    }
}

// --- operations --------------------------------------------------------------

Task<DataSnapshot> DatabaseClient::Get(const Path& path, const QuerySpec& spec)
{
    // Reads the service's value without overlaying pending writes. When offline, the request is
    // held until the connection is up.
    TaskCompletion<DataSnapshot> completion(queue);
    auto task = completion.GetTask();
    auto request
        = realtime::DatabaseProtocol::Request(0, realtime::DatabaseProtocol::OP_GET, path.ToString());
    if (spec.IsFiltered()) {
        request[realtime::DatabaseProtocol::QUERY] = spec.ToJson();
    }
    // The snapshot keeps this copy, so the caller's spec need not outlive the call and children
    // follow its order even when it filters nothing.
    auto order = std::make_shared<const QuerySpec>(spec);
    const std::lock_guard lock(mutex);
    SendRequest(
        std::move(request), [completion, order, key = path.Key()](const nlohmann::json& reply) mutable {
            if (!realtime::DatabaseProtocol::IsOk(reply)) {
                completion.SetError(ReplyError(reply));
                return;
            }
            // Caught here because the handler is already out of replies: if the exception went on
            // to OnMessage, it would just be logged and the task would never complete.
            try {
                completion.SetResult(DataSnapshot(key, ReplyValue(reply), order));
            } catch (const realtime::InvalidInput& error) {
                completion.SetError(
                    realtime::DatabaseError::Make(realtime::DatabaseErrorKind::OperationFailed,
                        std::string("malformed reply: ") + error.what()));
            }
        });
    return task;
}

VoidTask DatabaseClient::Write(WriteKind kind, const Path& base, Changes changes)
{
    nlohmann::json request;
    if (kind == WriteKind::Set) {
        // A Set uses the first change alone, so changes must not be empty. A null value is sent as
        // a remove without a value.
        const NodePtr& value = changes.front().second;
        request = realtime::DatabaseProtocol::Request(0,
            value ? realtime::DatabaseProtocol::OP_SET : realtime::DatabaseProtocol::OP_REMOVE,
            base.ToString());
        if (value) {
            request[realtime::DatabaseProtocol::VALUE] = NodeJson::ToJson(value);
        }
    } else {
        request
            = realtime::DatabaseProtocol::Request(0, realtime::DatabaseProtocol::OP_UPDATE, base.ToString());
        nlohmann::json children = nlohmann::json::object();
        for (const auto& [path, value] : changes) {
            // Keys are relative to base: with base "games/1", the path "games/1/state/turn" is
            // sent as "state/turn".
            children[path.RelativeTo(base).ToString()] = NodeJson::ToJson(value);
        }
        request[realtime::DatabaseProtocol::VALUE] = std::move(children);
    }
    auto write = std::make_unique<PendingWrite>(
        PendingWrite{ 0, 0, std::move(changes), std::move(request), TaskCompletion<std::monostate>(queue) });
    auto task = write->completion.GetTask();
    const std::lock_guard lock(mutex);
    write->writeId = nextId++;
    writes.push_back(std::move(write));
    PendingWrite& added = *writes.back();
    // Own writes reach own listeners at once. The newest write goes on top of
    // what listeners see; a filtered window is rebuilt, as children may re-enter.
    for (auto& [key, query] : queries) {
        const bool touched = std::any_of(added.changes.begin(), added.changes.end(),
            [&](const auto& change) { return Related(query->path, change.first); });
        // A listen without its first reply needs nothing here, since OnListenReply builds its view
        // from the pending writes.
        if (!touched || !query->complete) {
            continue;
        }
        if (query->spec->IsFiltered()) {
            Recompute(*query);
            continue;
        }
        NodePtr view = query->visible;
        for (const auto& [path, value] : added.changes) {
            view = ApplyAt(query->path, std::move(view), path, value);
        }
        if (!Node::Equal(view, query->visible)) {
            NodePtr before = std::exchange(query->visible, view);
            DeliverDiff(*query, before, view);
        }
    }
    // When offline this sends nothing. Listeners have still seen the change, and the task stays
    // open until the service answers or the write is purged.
    SendWrite(added);
    return task;
}

std::int64_t DatabaseClient::AddListener(
    const Path& path, const QuerySpec& spec, ListenerKind kind, DatabaseListener callback)
{
    const std::lock_guard lock(mutex);
    // Listeners with the same path and the same query id share one listen on the service.
    const std::string key = path.ToString() + "|" + spec.Id();
    auto& slot = queries[key];
    if (!slot) {
        slot = std::make_unique<SyncedQuery>();
        slot->key = key;
        slot->listenId = nextId++;
        slot->path = path;
        slot->spec = std::make_shared<const QuerySpec>(spec);
        // Registered before the listen is sent, so the reply can find the query by its id.
        queriesByListen.emplace(slot->listenId, slot.get());
        SendListen(*slot);
    }
    auto listener = std::make_shared<Listener>();
    listener->id = nextId++;
    listener->kind = kind;
    listener->callback = std::move(callback);
    listener->query = slot.get();
    listeners.emplace(listener->id, listener);
    slot->listeners.push_back(listener);
    // A listener joining a complete listen gets its initial events from the current view;
    // otherwise OnListenReply delivers them.
    if (slot->complete) {
        DeliverInitial(*slot, listener);
    }
    return listener->id;
}

void DatabaseClient::RemoveListener(std::int64_t id)
{
    const std::lock_guard lock(mutex);
    const auto it = listeners.find(id);
    // Unknown ids are ignored, including those of listeners whose listen has failed.
    if (it == listeners.end()) {
        return;
    }
    auto listener = it->second;
    listeners.erase(it);
    // Events already posted for this listener are dropped when their turn comes.
    listener->alive = false;
    SyncedQuery* query = listener->query;
    if (!query) {
        return;
    }
    std::erase(query->listeners, listener);
    if (query->listeners.empty()) {
        // When offline there is nothing to send: the query leaves queries below, so the next
        // connection does not renew the listen.
        if (connected) {
            auto request = realtime::DatabaseProtocol::Request(
                0, realtime::DatabaseProtocol::OP_UNLISTEN, query->path.ToString());
            request[realtime::DatabaseProtocol::LISTEN] = query->listenId;
            SendRequest(std::move(request), [](const nlohmann::json&) {});
        }
        queriesByListen.erase(query->listenId);
        queries.erase(query->key);
    }
}

bool DatabaseClient::HasListener(std::int64_t id)
{
    const std::lock_guard lock(mutex);
    return listeners.count(id) != 0;
}

void DatabaseClient::PurgeOutstandingWrites()
{
    const std::lock_guard lock(mutex);
    const auto canceled
        = realtime::DatabaseError::Make(realtime::DatabaseErrorKind::WriteCanceled, "the write was purged");
    // The changes are copied before the writes are cleared, because RecomputeTouched needs their
    // paths while the views must be built without them.
    Changes touched;
    for (auto& write : writes) {
        write->completion.SetError(canceled);
        touched.insert(touched.end(), write->changes.begin(), write->changes.end());
    }
    writes.clear();
    for (auto& transaction : transactions) {
        transaction->Fail(canceled);
    }
    // Replies and worker jobs that still refer to these transactions see done and stop.
    transactions.clear();
    RecomputeTouched(touched);
}

void DatabaseClient::SetPersistenceEnabled(bool enabled)
{
    const std::lock_guard lock(mutex);
    persistence = enabled;
    if (enabled) {
        engine::Log::Warning("database: local persistence is not kept; data always comes from the service");
    }
}

// --- transactions ------------------------------------------------------------

Task<TransactionResult> DatabaseClient::RunTransaction(const Path& path, TransactionBody body)
{
    auto transaction = std::make_shared<Transaction>(path, std::move(body), queue);
    transaction->deadline = Now() + options.transactionTimeout;
    transaction->onDone = [this] {
        // Finish and Fail can be called with mutex held and while transactions is being walked, so
        // the next start is left to a worker job.
        RunOnWorker([this] {
            const std::lock_guard lock(mutex);
            StartTransactions();
        });
    };
    auto task = transaction->completion.GetTask();
    {
        const std::lock_guard lock(mutex);
        transactions.push_back(transaction);
        StartTransactions();
    }
    RunOnWorker([] {}); // starts the worker, which watches the time-outs
    return task;
}

void DatabaseClient::StartTransactions()
{
    // One transaction at a time per location (and the locations above and below
    // it), in the order they were started: this client's own transactions then
    // never conflict with each other.
    std::vector<const Path*> busy;
    for (auto& transaction : transactions) {
        // Finished entries stay until CheckTimeouts removes them and no longer block their
        // location.
        if (transaction->done) {
            continue;
        }
        const bool blocked = std::any_of(
            busy.begin(), busy.end(), [&](const Path* path) { return Related(*path, transaction->path); });
        if (!blocked && !transaction->started) {
            transaction->started = true;
            ReadForTransaction(transaction);
        }
        // Waiting transactions block later ones too. With one running at "games/1" and one waiting
        // at "games", a third at "games/2" waits as well and cannot overtake the second.
        busy.push_back(&transaction->path);
    }
}

void DatabaseClient::ReadForTransaction(const std::shared_ptr<Transaction>& transaction)
{
    auto request = realtime::DatabaseProtocol::Request(
        0, realtime::DatabaseProtocol::OP_GET, transaction->path.ToString());
    // Asks for the value's hash along with the value; the commit needs it.
    request[realtime::DatabaseProtocol::HASH] = true;
    SendRequest(std::move(request), [this, transaction](const nlohmann::json& reply) {
        if (transaction->done) {
            return;
        }
        if (!realtime::DatabaseProtocol::IsOk(reply)) {
            transaction->Fail(ReplyError(reply));
            return;
        }
        transaction->current = ReplyValue(reply);
        transaction->hash = reply.value(realtime::DatabaseProtocol::HASH, "");
        // The handler runs with mutex held, so the caller's body is handed to the worker, where it
        // runs without the lock.
        RunOnWorker([this, transaction] { RunBody(transaction); });
    });
}

// Runs on the worker without mutex, once for each value read. The body may therefore run several
// times for one transaction.
void DatabaseClient::RunBody(const std::shared_ptr<Transaction>& transaction)
{
    if (transaction->done) {
        return;
    }
    MutableData data(transaction->path.Key(), Value(transaction->current));
    TransactionDecision decision = TransactionDecision::Abort;
    try {
        decision = transaction->body(data);
    } catch (const std::exception& error) {
        transaction->Fail(
            realtime::DatabaseError::Make(realtime::DatabaseErrorKind::UserCodeException, error.what()));
        return;
    }
    if (decision == TransactionDecision::Abort) {
        // An abort sends nothing and is no error: the result says not committed and holds the
        // value last read.
        transaction->Finish(
            TransactionResult{ false, DataSnapshot(transaction->path.Key(), transaction->current) });
        return;
    }
    const NodePtr value = data.GetValue().Node();
    auto request = realtime::DatabaseProtocol::Request(
        0, realtime::DatabaseProtocol::OP_COMMIT, transaction->path.ToString());
    request[realtime::DatabaseProtocol::HASH] = transaction->hash;
    try {
        // The body may build any value, so it is checked before it is turned into JSON, and a bad
        // one fails the transaction.
        realtime::NodeJson::Validate(value);
    } catch (const realtime::InvalidInput& error) {
        transaction->Fail(
            realtime::DatabaseError::Make(realtime::DatabaseErrorKind::InvalidInput, error.what()));
        return;
    }
    request[realtime::DatabaseProtocol::VALUE] = NodeJson::ToJson(value);
    const std::lock_guard lock(mutex);
    // Checked again under the lock, because a purge may have ended the transaction while the body
    // ran.
    if (transaction->done) {
        return;
    }
    ++transaction->attempts;
    transaction->proposed = value;
    SendRequest(std::move(request),
        [this, transaction](const nlohmann::json& reply) { OnCommitReply(transaction, reply); });
}

void DatabaseClient::OnCommitReply(
    const std::shared_ptr<Transaction>& transaction, const nlohmann::json& reply)
{
    if (transaction->done) {
        return;
    }
    if (!realtime::DatabaseProtocol::IsOk(reply)) {
        transaction->Fail(ReplyError(reply));
        return;
    }
    if (reply.value(realtime::DatabaseProtocol::COMMITTED, false)) {
        // The service stored the value the body produced, which the hash guarded.
        transaction->Finish(
            TransactionResult{ true, DataSnapshot(transaction->path.Key(), transaction->proposed) });
        return;
    }
    // With a limit of 3, the third conflicting commit fails the transaction, after three runs of
    // the body.
    if (transaction->attempts >= options.maxTransactionRetries) {
        transaction->Fail(realtime::DatabaseError::Make(
            realtime::DatabaseErrorKind::MaxRetries, "the transaction kept conflicting"));
        return;
    }
    // A conflict reply brings the current value and hash, so the next try needs no new read. The
    // transaction keeps its place, and related ones go on waiting.
    transaction->current = ReplyValue(reply);
    transaction->hash = reply.value(realtime::DatabaseProtocol::HASH, "");
    RunOnWorker([this, transaction] { RunBody(transaction); });
}

std::size_t DatabaseClient::AwaitingReplies()
{
    const std::lock_guard lock(mutex);
    // Writes and listens made while offline are not counted until they are sent, as they are not
    // put in held.
    return replies.size() + held.size();
}

void DatabaseClient::CheckTimeouts()
{
    // Taken before the lock, so a clock from the options is not called with mutex held.
    const auto now = Now();
    const std::lock_guard lock(mutex);
    for (auto& transaction : transactions) {
        if (!transaction->done && now >= transaction->deadline) {
            transaction->Fail(realtime::DatabaseError::Make(
                realtime::DatabaseErrorKind::TimedOut, "the transaction timed out"));
        }
    }
    // Removal waits until the loop is over; onDone merely queues a job, so the list does not
    // change while it is walked.
    std::erase_if(transactions, [](const auto& t) { return t->done.load(); });
}

void DatabaseClient::RunOnWorker(std::function<void()> job)
{
    {
        const std::lock_guard lock(workerMutex);
        // Jobs offered after the shutdown began are dropped.
        if (workerStopping) {
            return;
        }
        workerJobs.push_back(std::move(job));
        // The thread starts with the first job, so a client that runs no transactions has none.
        if (!worker.joinable()) {
            worker = std::thread([this] { WorkerLoop(); });
        }
    }
    workerWake.notify_one();
}

void DatabaseClient::WorkerLoop()
{
    constexpr auto TICK = std::chrono::milliseconds(100);
    std::unique_lock lock(workerMutex);
    while (true) {
        // Wakes for a job or a stop, or after 100 ms at the latest, so an idle worker notices a
        // passed deadline within about that time.
        workerWake.wait_for(lock, TICK, [this] { return workerStopping || !workerJobs.empty(); });
        if (workerStopping) {
            return;
        }
        while (!workerJobs.empty()) {
            auto job = std::move(workerJobs.front());
            workerJobs.pop_front();
            // Released while the job runs. Jobs take mutex, and other threads take workerMutex
            // while holding mutex, so keeping it here could deadlock.
            lock.unlock();
            engine::RunGuarded("database worker", job);
            lock.lock();
        }
        lock.unlock();
        // Runs after the queued jobs on the same thread, so a long transaction body delays every
        // time-out check. It takes mutex, hence the unlock before it.
        CheckTimeouts();
        lock.lock();
    }
}

} // namespace backend
