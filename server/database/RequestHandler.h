// Carries out a session's requests on its instance, as the access rules allow,
// putting the replies, events and writes into the open batch. The service holds
// its lock around every call.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/realtime/DatabaseError.h"
#include "platform/realtime/Tree.h"
#include "server/database/AccessCheck.h"
#include "server/database/CommitBatch.h"
#include "server/database/DatabaseRequest.h"
#include "server/database/SessionState.h"

namespace server {

class RequestHandler {
public:
    explicit RequestHandler(const AccessCheck& access);

    // Throws InvalidInput for a request the session's state makes malformed (a
    // listen id in use); the caller answers it.
    void Execute(
        SessionState& session, std::int64_t id, const DatabaseRequest& request, CommitBatch& batch) const;

    // The session is now signed in as userId ("" signed out): the listens that
    // user may not read end, with an error to their listeners.
    void ChangeUser(SessionState& session, std::string userId, CommitBatch& batch) const;

    // The session ends: so do its listens.
    static void EndListens(SessionState& session);

private:
    void Get(
        SessionState& session, std::int64_t id, const DatabaseRequest& request, CommitBatch& batch) const;
    void Commit(
        SessionState& session, std::int64_t id, const DatabaseRequest& request, CommitBatch& batch) const;
    void StartListen(
        SessionState& session, std::int64_t id, const DatabaseRequest& request, CommitBatch& batch) const;
    static void EndListen(SessionState& session, std::int64_t id, std::int64_t listenId, CommitBatch& batch);
    // Applies a write the rules allow and acknowledges it with reply.
    void Write(SessionState& session, std::int64_t id, const realtime::Tree::Changes& changes,
        nlohmann::json reply, CommitBatch& batch) const;
    // Answers a refused request with its refusal; true when it was refused.
    static bool Refuse(SessionState& session, std::int64_t id,
        const std::optional<realtime::DatabaseError>& refusal, CommitBatch& batch);
    // The value a read of request's path sends the session: its query's window, filtered.
    realtime::NodePtr ReadValue(const SessionState& session, const DatabaseRequest& request) const;

    const AccessCheck& access;
};

} // namespace server
