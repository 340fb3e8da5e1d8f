// Reads and writes put to the access rules.
#include "server/database/AccessCheck.h"

#include "server/database/DatabaseInstance.h"

namespace server {
namespace {

// Puts a session's reads and writes to the shared rules and turns a refusal into an error naming
// the path; an empty result means allowed. The checks only read the instance and apply nothing, so
// a caller must wait for CheckWrite's answer before it stores any change.
realtime::DatabaseError PermissionDenied(const realtime::Path& path)
{
    return realtime::DatabaseError::Make(
        realtime::DatabaseErrorKind::PermissionDenied, "Permission denied: " + path.ToString());
}

} // namespace

AccessCheck::AccessCheck(std::shared_ptr<const AccessRules> rules)
    : rules(std::move(rules))
{
}

std::optional<realtime::DatabaseError> AccessCheck::CheckRead(
    const std::string& userId, const realtime::Path& path, const DatabaseInstance& instance) const
{
    if (rules->CanRead(ReadAccess{ instance.Name(), userId, path, instance.Data() })) {
        return std::nullopt;
    }
    return PermissionDenied(path);
}

std::optional<realtime::DatabaseError> AccessCheck::CheckWrite(
    const std::string& userId, const realtime::Tree::Changes& changes, const DatabaseInstance& instance) const
{
    const realtime::Tree& data = instance.Data();
    for (const auto& [path, value] : changes) {
        // Passes the old value, the new value and the whole old tree. Changes in one write do not
        // see each other: if the second needs data the first would add, it is judged without it.
        if (!rules->CanWrite(WriteAccess{ instance.Name(), userId, path, data.Get(path), value, data })) {
            return PermissionDenied(path);
        }
    }
    return std::nullopt;
}

realtime::NodePtr AccessCheck::FilterRead(const DatabaseInstance& instance, const std::string& userId,
    const realtime::Path& path, realtime::NodePtr value) const
{
    return rules->FilterRead(instance.Name(), userId, path, std::move(value));
}

} // namespace server
