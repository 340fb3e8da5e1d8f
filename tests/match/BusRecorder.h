// Records what reaches the bus while it lives, both channels, in order, with
// the int payload of the ids that carry one and every payload as raised.
#pragma once

#include <algorithm>
#include <any>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/EventSubscription.h"
#include "core/Events.h"

namespace match::test {

class BusRecorder {
public:
    struct Heard {
        bool remote;
        int id;
        std::optional<int> value;
        std::any data;
    };

    int Count(int id, bool remote = false) const
    {
        return static_cast<int>(std::count_if(heard.begin(), heard.end(),
            [&](const Heard& entry) { return entry.id == id && entry.remote == remote; }));
    }
    std::vector<int> Values(int id, bool remote = false) const
    {
        std::vector<int> values;
        for (const auto& entry : heard) {
            if (entry.id == id && entry.remote == remote && entry.value) {
                values.push_back(*entry.value);
            }
        }
        return values;
    }
    std::vector<int> Ids() const
    {
        std::vector<int> ids;
        for (const auto& entry : heard) {
            ids.push_back(entry.remote ? -1000 - entry.id : entry.id);
        }
        return ids;
    }
    // The payload of the latest raise of the id; throws std::logic_error when there was none.
    template <int Id> EventDataT<Id> Last(bool remote = false) const
    {
        for (auto entry = heard.rbegin(); entry != heard.rend(); ++entry) {
            if (entry->id == Id && entry->remote == remote) {
                return std::any_cast<EventDataT<Id>>(entry->data);
            }
        }
        throw std::logic_error("the event was not raised");
    }
    void Clear() { heard.clear(); }

    std::vector<Heard> heard;

private:
    EventHandler Handler(bool remote)
    {
        return EventHandler(
            this, remote ? &remoteTag : &localTag, [this, remote](EventSender, int id, const std::any& data) {
                const int* value = std::any_cast<int>(&data);
                heard.push_back({ remote, id, value ? std::optional<int>(*value) : std::nullopt, data });
            });
    }

    static inline const char localTag = 0;
    static inline const char remoteTag = 0;
    EventSubscription local{ Events::localEventHandlers, Handler(false) };
    EventSubscription remoteChannel{ Events::remoteEventHandlers, Handler(true) };
};

} // namespace match::test
