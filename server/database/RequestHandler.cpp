// Get, write, commit, listen and unlisten on a session's instance.
#include "server/database/RequestHandler.h"

#include "platform/realtime/DatabaseProtocol.h"
#include "platform/realtime/InvalidInput.h"
#include "platform/realtime/NodeJson.h"
#include "server/database/DatabaseInstance.h"

namespace server {

using realtime::DatabaseProtocol;
using realtime::Node;
using realtime::NodeJson;
using realtime::NodePtr;

RequestHandler::RequestHandler(const AccessCheck& access)
    : access(access)
{
}

void RequestHandler::Execute(
    SessionState& session, std::int64_t id, const DatabaseRequest& request, CommitBatch& batch) const
{
    switch (request.op) {
    case DatabaseRequest::Op::Get:
        Get(session, id, request, batch);
        break;
    case DatabaseRequest::Op::Write:
        // The reply is built here because Write also serves Commit, whose reply has more fields;
        // Write queues it only if the change is allowed.
        Write(session, id, request.changes, DatabaseProtocol::OkReply(id), batch);
        break;
    case DatabaseRequest::Op::Commit:
        Commit(session, id, request, batch);
        break;
    case DatabaseRequest::Op::Listen:
        StartListen(session, id, request, batch);
        break;
    case DatabaseRequest::Op::Unlisten:
        EndListen(session, id, request.listenId, batch);
        break;
    }
}

// Sets the new user first, as the checks below and the fan-out's later filtering both read it from
// the session. Listens the new user may read go on without a fresh value being sent; the others
// are revoked and ended.
void RequestHandler::ChangeUser(SessionState& session, std::string userId, CommitBatch& batch) const
{
    session.userId = std::move(userId);
    auto& instance = *session.instance;
    for (auto it = session.listens.begin(); it != session.listens.end();) {
        const Listen& listen = *it->second;
        const auto refusal = access.CheckRead(session.userId, listen.path, instance);
        if (!refusal) {
            ++it;
            continue;
        }
        batch.outbox.Queue(
            session.sink, DatabaseProtocol::RevokedEvent(listen.id, *refusal), MessageKind::Event);
        // The fan-out holds a plain pointer to the listen, which the session owns, so it must be
        // removed there before the erase destroys it.
        instance.Listeners().Remove(listen);
        it = session.listens.erase(it);
    }
}

// Must run before the session goes away: the fan-out would otherwise keep pointers to listens that
// no longer exist, and each listen points back to its session.
void RequestHandler::EndListens(SessionState& session)
{
    for (const auto& [id, listen] : session.listens) {
        session.instance->Listeners().Remove(*listen);
    }
    session.listens.clear();
}

bool RequestHandler::Refuse(SessionState& session, std::int64_t id,
    const std::optional<realtime::DatabaseError>& refusal, CommitBatch& batch)
{
    if (refusal) {
        // Sent as a Reply, so the refusal reaches the client unchanged even if the batch's store
        // fails.
        batch.outbox.Queue(session.sink, DatabaseProtocol::ErrorReply(id, *refusal), MessageKind::Reply);
    }
    return refusal.has_value();
}

// The query selects first and the rules filter its result, so a limit counts children before
// filtering. Publish builds its windows in the same order, which makes them comparable with the
// one a listen starts from.
NodePtr RequestHandler::ReadValue(const SessionState& session, const DatabaseRequest& request) const
{
    const auto& instance = *session.instance;
    return access.FilterRead(
        instance, session.userId, request.path, instance.Select(request.path, request.query));
}

void RequestHandler::Get(
    SessionState& session, std::int64_t id, const DatabaseRequest& request, CommitBatch& batch) const
{
    if (Refuse(session, id, access.CheckRead(session.userId, request.path, *session.instance), batch)) {
        return;
    }
    const NodePtr value = ReadValue(session, request);
    auto reply = DatabaseProtocol::OkReply(id);
    reply[DatabaseProtocol::VALUE] = NodeJson::ToJson(value);
    if (request.hash == DatabaseRequest::Hash::With) {
        reply[DatabaseProtocol::HASH] = Node::HashText(value);
    }
    batch.outbox.Queue(session.sink, std::move(reply), MessageKind::Reply);
}

void RequestHandler::Commit(
    SessionState& session, std::int64_t id, const DatabaseRequest& request, CommitBatch& batch) const
{
    const auto& instance = *session.instance;
    // A refused commit answers with the stored value: it needs the right to read it.
    if (Refuse(session, id, access.CheckRead(session.userId, request.path, instance), batch)) {
        return;
    }
    // Hashed after filtering, because the client can only have computed its expected hash from
    // what it was allowed to see.
    const NodePtr current
        = access.FilterRead(instance, session.userId, request.path, instance.Data().Get(request.path));
    const std::string currentHash = Node::HashText(current);
    auto reply = DatabaseProtocol::OkReply(id);
    // Compare and set: if two clients both read 5 and the first commits 6, the second still
    // expects the hash of 5 and is turned down. It gets 6 and its hash, enough to try again
    // without another read. No other write may come between this test and Write.
    if (currentHash != request.expectedHash) {
        reply[DatabaseProtocol::COMMITTED] = false;
        reply[DatabaseProtocol::VALUE] = NodeJson::ToJson(current);
        reply[DatabaseProtocol::HASH] = currentHash;
        batch.outbox.Queue(session.sink, std::move(reply), MessageKind::Reply);
        return;
    }
    reply[DatabaseProtocol::COMMITTED] = true;
    Write(session, id, request.changes, std::move(reply), batch);
}

void RequestHandler::Write(SessionState& session, std::int64_t id, const realtime::Tree::Changes& changes,
    nlohmann::json reply, CommitBatch& batch) const
{
    auto& instance = *session.instance;
    if (Refuse(session, id, access.CheckWrite(session.userId, changes, instance), batch)) {
        return;
    }
    // Applied before the acknowledgement is queued, so the events of the change precede it in the
    // outbox.
    instance.Apply(changes, session.userId, batch);
    // The WriteReply kind lets Outbox::Fail turn this into an error when the batch is not stored.
    batch.outbox.Queue(session.sink, std::move(reply), MessageKind::WriteReply);
}

void RequestHandler::StartListen(
    SessionState& session, std::int64_t id, const DatabaseRequest& request, CommitBatch& batch) const
{
    // Checked before anything is registered: emplace below would not replace an existing id, and
    // the new listen would be destroyed while the fan-out still pointed to it.
    if (session.listens.count(request.listenId) != 0) {
        throw realtime::InvalidInput("listen id " + std::to_string(request.listenId) + " is in use");
    }
    if (Refuse(session, id, access.CheckRead(session.userId, request.path, *session.instance), batch)) {
        return;
    }
    auto listen = std::make_unique<Listen>();
    listen->session = &session;
    listen->id = request.listenId;
    listen->path = request.path;
    listen->pathText = request.path.ToString();
    listen->spec = request.query;
    // The starting value is read in the same step that registers the listen, so no change falls
    // between them. For a filtered query it is also the baseline: Publish sends a window only when
    // it differs from this one.
    listen->lastWindow = ReadValue(session, request);
    session.instance->Listeners().Add(*listen);
    auto reply = DatabaseProtocol::OkReply(id);
    reply[DatabaseProtocol::VALUE] = NodeJson::ToJson(listen->lastWindow);
    // Moving the unique_ptr leaves the listen at its address, so the pointer given to Add stays
    // valid; the local is null afterwards, so the reply has to be built first.
    session.listens.emplace(request.listenId, std::move(listen));
    batch.outbox.Queue(session.sink, std::move(reply), MessageKind::Reply);
}

void RequestHandler::EndListen(
    SessionState& session, std::int64_t id, std::int64_t listenId, CommitBatch& batch)
{
    const auto it = session.listens.find(listenId);
    // An unknown id is answered with OK too, for instance when ChangeUser has already revoked the
    // listen.
    if (it != session.listens.end()) {
        session.instance->Listeners().Remove(*it->second);
        session.listens.erase(it);
    }
    batch.outbox.Queue(session.sink, DatabaseProtocol::OkReply(id), MessageKind::Reply);
}

} // namespace server
