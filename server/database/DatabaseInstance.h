// One instance of the database ("default", "chat", ...): its tree in memory,
// the indexes of its ordered queries, the fan-out of its listens and its
// triggers. A write applies to the tree and its indexes and queues all that
// follows from it in the open batch. Guarded by the service's lock.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/realtime/Tree.h"
#include "server/database/CommitBatch.h"
#include "server/database/ListenerFanOut.h"
#include "server/database/QueryIndex.h"
#include "server/database/WriteTriggers.h"

namespace server {

class DatabaseInstance {
public:
    // The indexes are built from root here.
    DatabaseInstance(std::string name, realtime::NodePtr root, std::vector<QueryIndex> indexes,
        std::unique_ptr<ListenerFanOut> fanOut);

    const std::string& Name() const { return name; }
    const realtime::Tree& Data() const { return tree; }
    // The value at path, or a filtered query's window of it (from an index when one serves it).
    realtime::NodePtr Select(const realtime::Path& path, const realtime::QuerySpec& spec) const;
    ListenerFanOut& Listeners() { return *fanOut; }
    WriteTriggers& Triggers() { return triggers; }

    // Applies changes (checked already) as one write by userId ("" for the
    // server): queues their rows for the store, their events and the trigger
    // calls they set off in batch.
    void Apply(const realtime::Tree::Changes& changes, const std::string& userId, CommitBatch& batch);

private:
    const std::string name;
    realtime::Tree tree;
    std::vector<QueryIndex> indexes;
    std::unique_ptr<ListenerFanOut> fanOut;
    WriteTriggers triggers;
};

} // namespace server
