// Session calls forwarded to the service.
#include "server/database/DatabaseSession.h"

namespace server {

// Passes a connection's calls, with its shared state, on to the service. The service must outlive
// the session, because the destructor still calls Close on it.
DatabaseSession::DatabaseSession(DatabaseService& service, std::shared_ptr<SessionState> state)
    : service(service)
    , state(std::move(state))
{
}

DatabaseSession::~DatabaseSession()
{
    service.Close(state);
}

void DatabaseSession::Receive(const nlohmann::json& request)
{
    service.Handle(state, request);
}

void DatabaseSession::SetUserId(std::string userId)
{
    service.SetUserId(state, std::move(userId));
}

} // namespace server
