// Lock-free subscribe and unsubscribe by compare-and-swap of the whole list.
#include "core/EventChannel.h"

#include <algorithm>

// Keeps the handlers in an immutable shared list that is replaced whole on each change. Add and
// Remove pass an edit to Replace, which applies it to a copy and swaps that in, while Raise walks
// the list it loaded. The edit can run several times under contention, so it must depend only on
// the list it is given.
template <class Change> void EventChannel::Replace(Change change)
{
    auto current = handlers.load();
    while (true) {
        auto next = current ? std::make_shared<HandlerList>(*current) : std::make_shared<HandlerList>();
        if (!change(*next)) {
            return;
        }
        std::shared_ptr<const HandlerList> replacement = std::move(next);
        // A failed swap reloads current, so the next round edits the newest list.
        if (handlers.compare_exchange_weak(current, replacement)) {
            return;
        }
    }
}

void EventChannel::Add(EventHandler handler)
{
    Replace([&handler](HandlerList& list) {
        list.push_back(handler);
        return true;
    });
}

void EventChannel::Remove(const EventHandler& handler)
{
    Replace([&handler](HandlerList& list) {
        const auto last = std::find(list.rbegin(), list.rend(), handler);
        if (last == list.rend()) {
            return false;
        }
        // Converts the reverse iterator to the same element: removing A from [A, B, A] leaves [A,
        // B].
        list.erase(std::next(last).base());
        return true;
    });
}

void EventChannel::Raise(EventSender sender, int eventId, const std::any& data) const
{
    // Handlers may subscribe or unsubscribe during the loop; that affects only later raises.
    const auto list = handlers.load();
    if (!list) {
        return;
    }
    for (const auto& handler : *list) {
        if (handler.IsGone()) {
            continue;
        }
        handler(sender, eventId, data);
    }
}

std::shared_ptr<const EventChannel::HandlerList> EventChannel::Snapshot() const
{
    auto list = handlers.load();
    return list ? list : std::make_shared<const HandlerList>();
}

std::size_t EventChannel::Count() const
{
    const auto list = handlers.load();
    return list ? list->size() : 0;
}

void EventChannel::Clear()
{
    handlers.store(nullptr);
}
