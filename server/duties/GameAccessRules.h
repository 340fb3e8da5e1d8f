// The game's access rules, installed in the server by default: the rules of
// each instance (default, the two matches instances, chat); an instance
// without rules is closed. A refused write answers with code -3 and changes
// nothing.
#pragma once

#include "server/Clock.h"
#include "server/database/AccessRules.h"
#include "server/duties/ChatInstanceRules.h"
#include "server/duties/DefaultInstanceRules.h"
#include "server/duties/MatchInstanceRules.h"

namespace server {

class GameAccessRules : public AccessRules {
public:
    explicit GameAccessRules(const Clock& clock);

    bool CanRead(const ReadAccess& access) const override;
    bool CanWrite(const WriteAccess& access) const override;
    realtime::NodePtr FilterRead(const std::string& instance, const std::string& userId,
        const realtime::Path& path, realtime::NodePtr value) const override;

private:
    const AccessRules* RulesOf(const std::string& instance) const;

    DefaultInstanceRules defaults;
    MatchInstanceRules matches;
    ChatInstanceRules chats;
};

} // namespace server
