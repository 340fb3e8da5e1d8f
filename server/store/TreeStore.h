// Where the service keeps its trees durably. The service writes every change
// through it before acknowledging; another database can stand behind it later.
#pragma once

#include <string>
#include <vector>

#include "platform/realtime/Node.h"
#include "platform/realtime/Path.h"

namespace server {

class TreeStore {
public:
    // The value at path (null removes) is now value.
    struct Change {
        std::string instance;
        realtime::Path path;
        realtime::NodePtr value;
    };

    virtual ~TreeStore() = default;

    // The whole tree of an instance as last committed (null when empty).
    virtual realtime::NodePtr Load(const std::string& instance) = 0;

    // Applies the changes in order as one atomic step that is durable when the
    // call returns. Throws std::runtime_error on failure, and then nothing of the
    // changes is applied.
    virtual void Commit(const std::vector<Change>& changes) = 0;
};

} // namespace server
