// The fan-out of the listens of this process: listens indexed by path, so a
// write finds the ones at, above and below the paths it changes; many listeners
// of one location share one event message.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "server/database/ListenerFanOut.h"

namespace server {

class InProcessFanOut final : public ListenerFanOut {
public:
    explicit InProcessFanOut(const AccessRules& rules);

    static Factory MakeFactory();

    void Add(Listen& listen) override;
    void Remove(const Listen& listen) override;
    void Publish(const AppliedWrite& write, Outbox& outbox) override;

private:
    struct SharedEvents;
    void SendPlainEvent(const std::string& instance, Listen& listen, const realtime::Tree::Changes& changes,
        const std::vector<std::size_t>& under, SharedEvents& shared, Outbox& outbox) const;

    const AccessRules& rules;
    // Listens by path text; "a" < "a/..." < "a0" in byte order gives the ranges.
    std::map<std::string, std::vector<Listen*>> listens;
};

} // namespace server
