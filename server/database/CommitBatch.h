// What one round of group commit stores at once, then delivers and sets off:
// the writes accepted since the last round, with their messages, trigger calls
// and the promises of those waiting for them.
#pragma once

#include <future>
#include <vector>

#include "server/database/Outbox.h"
#include "server/database/WriteTriggers.h"
#include "server/store/TreeStore.h"

namespace server {

struct CommitBatch {
    std::vector<TreeStore::Change> changes;
    Outbox outbox;
    std::vector<TriggerCall> triggers;
    std::vector<std::promise<void>> completions;

    bool Empty() const
    {
        return changes.empty() && outbox.Empty() && triggers.empty() && completions.empty();
    }
};

} // namespace server
