// One client connection to one instance of the database service, as the
// transports see it; the service does the work.
#pragma once

#include <memory>

#include "server/database/DatabaseService.h"

namespace server {

class DatabaseSession : public realtime::DatabaseHost::Session {
public:
    DatabaseSession(DatabaseService& service, std::shared_ptr<SessionState> state);
    ~DatabaseSession() override;
    DatabaseSession(const DatabaseSession&) = delete;
    DatabaseSession& operator=(const DatabaseSession&) = delete;

    void Receive(const nlohmann::json& request) override;
    void SetUserId(std::string userId) override;

private:
    DatabaseService& service;
    std::shared_ptr<SessionState> state;
};

} // namespace server
