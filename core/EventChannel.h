// One channel of the event bus: an immutable ordered list of handlers, replaced
// whole on every change, so a raise dispatches to the list it read at its start.
#pragma once

#include <any>
#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

#include "core/EventHandler.h"

class EventChannel {
public:
    using HandlerList = std::vector<EventHandler>;

    // Constant-initialised, so a channel is usable before any dynamic
    // initialisation has run; no list yet means no subscriber.
    constexpr EventChannel() = default;

    // Appends the handler; the same handler may be added twice and is then called twice.
    void Add(EventHandler handler);

    // Removes the last entry equal to the handler (same target and method);
    // nothing when there is none.
    void Remove(const EventHandler& handler);

    // Calls every handler of the list as it stands now, in order of subscription,
    // on the calling thread. Changes made meanwhile apply to later raises only,
    // except that a handler whose tracked owner is destroyed is skipped. A
    // handler's exception ends the dispatch and reaches the caller.
    void Raise(EventSender sender, int eventId, const std::any& data) const;

    std::shared_ptr<const HandlerList> Snapshot() const;
    std::size_t Count() const;
    bool IsEmpty() const { return Count() == 0; }

    // Drops every handler (tests start from an empty bus).
    void Clear();

private:
    template <class Change> void Replace(Change change);

    std::atomic<std::shared_ptr<const HandlerList>> handlers;
};
