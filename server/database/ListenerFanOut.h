// Where an instance's listens are kept and how each write reaches them. The
// service calls it under its lock, in the order the writes apply; the events it
// queues leave with the write's batch once that is stored, before the write's
// acknowledgement.
//
// InProcessFanOut serves the listens of this process. When the server runs on
// several machines, a fan-out over a shared publish/subscribe engine plugs in
// here: it also queues each write for the engine in the outbox (so it leaves
// only once stored and in write order), keeps a copy of the paths its own
// listens watch, and turns what other machines publish into events the same way.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/realtime/Node.h"
#include "platform/realtime/Tree.h"
#include "server/database/Listen.h"
#include "server/database/Outbox.h"

namespace server {

class AccessRules;
class DatabaseInstance;

// One write as it was applied to an instance.
struct AppliedWrite {
    const DatabaseInstance& instance; // after the write
    const realtime::Tree::Changes& changes;
    const std::vector<realtime::NodePtr>& previous; // the value at each change's path before it
};

class ListenerFanOut {
public:
    // Makes the fan-out of one instance; the rules outlive it.
    using Factory = std::function<std::unique_ptr<ListenerFanOut>(
        const std::string& instance, const AccessRules& rules)>;

    virtual ~ListenerFanOut() = default;

    // The listen gets the events of every write from now on that changes what it
    // sees; it stays where it is until removed.
    virtual void Add(Listen& listen) = 0;
    virtual void Remove(const Listen& listen) = 0;

    // Queues in outbox the events of the listens the write changed.
    virtual void Publish(const AppliedWrite& write, Outbox& outbox) = 0;
};

} // namespace server
