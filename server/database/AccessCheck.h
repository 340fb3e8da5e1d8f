// The access rules applied to the requests of a session: a refusal becomes
// permission denied (code -3) naming the path, and values read are filtered
// for the user. Server writes do not come here.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/realtime/DatabaseError.h"
#include "platform/realtime/Tree.h"
#include "server/database/AccessRules.h"

namespace server {

class DatabaseInstance;

class AccessCheck {
public:
    explicit AccessCheck(std::shared_ptr<const AccessRules> rules);

    // None when the user may read path of the instance, else the refusal.
    std::optional<realtime::DatabaseError> CheckRead(
        const std::string& userId, const realtime::Path& path, const DatabaseInstance& instance) const;
    // None when the user may make every change, else the refusal of the first
    // one refused. Every check sees the data as it was before the write.
    std::optional<realtime::DatabaseError> CheckWrite(const std::string& userId,
        const realtime::Tree::Changes& changes, const DatabaseInstance& instance) const;
    // What the user may see of value (stored at path of the instance).
    realtime::NodePtr FilterRead(const DatabaseInstance& instance, const std::string& userId,
        const realtime::Path& path, realtime::NodePtr value) const;

    const AccessRules& Rules() const { return *rules; }

private:
    std::shared_ptr<const AccessRules> rules;
};

} // namespace server
