// The server triggers of one instance: the locations each watches (a path
// pattern), found for a write before it applies, and the calls for those whose
// value the write changed. The calls run later, on the trigger thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/realtime/Tree.h"
#include "server/database/PathPattern.h"
#include "server/database/WriteEvent.h"

namespace server {

struct TriggerCall {
    std::shared_ptr<WriteTrigger> call;
    WriteEvent event;

    // Runs the trigger; what it throws is logged.
    void Run() const;
};

class WriteTriggers {
public:
    // A location a trigger watches that a write can change, with its value before.
    struct Watched {
        std::shared_ptr<WriteTrigger> call;
        realtime::Path path;
        realtime::NodePtr before;
    };

    void Add(PathPattern pattern, WriteTrigger trigger);

    // Before changes apply to tree: the watched locations they can change.
    std::vector<Watched> Watch(const realtime::Tree::Changes& changes, const realtime::Tree& tree) const;
    // After: a call for each of those whose value did change.
    static void Collect(std::vector<Watched> watched, const realtime::Tree& tree, const std::string& instance,
        const std::string& userId, std::vector<TriggerCall>& calls);

private:
    struct Trigger {
        PathPattern pattern;
        std::shared_ptr<WriteTrigger> call;
    };
    std::vector<Trigger> triggers;
};

} // namespace server
