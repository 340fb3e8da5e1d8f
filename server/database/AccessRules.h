// The access-rules hook: the service asks it on every read and write, with the
// instance and the signed-in user id of the connection. A refused write fails
// with code -3.
#pragma once

#include <memory>
#include <string>

#include "platform/realtime/Node.h"
#include "platform/realtime/Path.h"
#include "platform/realtime/Tree.h"

namespace server {

struct ReadAccess {
    const std::string& instance;
    const std::string& userId; // "" when signed out
    const realtime::Path& path;
    const realtime::Tree& data;
};

// One location a write changes. An update asks once per child it writes; every
// check sees the data as it was before the write.
struct WriteAccess {
    const std::string& instance;
    const std::string& userId;
    const realtime::Path& path;
    realtime::NodePtr before;
    realtime::NodePtr after;
    const realtime::Tree& data;
};

class AccessRules {
public:
    virtual ~AccessRules() = default;
    virtual bool CanRead(const ReadAccess& access) const = 0;
    virtual bool CanWrite(const WriteAccess& access) const = 0;
    // What the user may see of value (stored at path); all of it by default.
    virtual realtime::NodePtr FilterRead(const std::string& instance, const std::string& userId,
        const realtime::Path& path, realtime::NodePtr value) const;

    // Everything allowed to everyone: for tests and tools.
    static std::shared_ptr<const AccessRules> AllowAll();
};

} // namespace server
