// Dispatch by instance.
#include "server/duties/GameAccessRules.h"

#include "server/duties/GameKeys.h"

namespace server {

// Chooses the rules by the instance's name and passes each question on to them. RulesOf makes the
// choice and returns null for an unknown name, which CanRead and CanWrite turn into a refusal and
// FilterRead into a null value.
GameAccessRules::GameAccessRules(const Clock& clock)
    : defaults(clock)
{
}

const AccessRules* GameAccessRules::RulesOf(const std::string& instance) const
{
    if (instance == GameKeys::DEFAULT) {
        return &defaults;
    }
    // Both matches instances share one rules object.
    if (instance == GameKeys::RANDOM_MATCHES || instance == GameKeys::FRIEND_MATCHES) {
        return &matches;
    }
    return instance == GameKeys::CHAT ? &chats : nullptr;
}

bool GameAccessRules::CanRead(const ReadAccess& access) const
{
    const auto* rules = RulesOf(access.instance);
    return rules && rules->CanRead(access);
}

bool GameAccessRules::CanWrite(const WriteAccess& access) const
{
    const auto* rules = RulesOf(access.instance);
    return rules && rules->CanWrite(access);
}

realtime::NodePtr GameAccessRules::FilterRead(const std::string& instance, const std::string& userId,
    const realtime::Path& path, realtime::NodePtr value) const
{
    const auto* rules = RulesOf(instance);
    // Null, not the value as it came, so data without rules to filter it is not handed on.
    return rules ? rules->FilterRead(instance, userId, path, std::move(value)) : nullptr;
}

} // namespace server
