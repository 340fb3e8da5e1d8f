// A handler on a channel for as long as this object lives: plain objects that
// subscribe directly hold one per channel, so that no handler outlives them.
#pragma once

#include <memory>
#include <optional>

#include "core/EventChannel.h"

class EventSubscription {
public:
    EventSubscription() = default;
    EventSubscription(EventChannel& channel, EventHandler handler);
    ~EventSubscription();

    EventSubscription(EventSubscription&& other) noexcept;
    EventSubscription& operator=(EventSubscription&& other) noexcept;
    EventSubscription(const EventSubscription&) = delete;
    EventSubscription& operator=(const EventSubscription&) = delete;

    // Adds the handler when it is not on the channel through this object.
    void Subscribe(EventChannel& channel, EventHandler handler);
    // Removes it; nothing when it is not there.
    void Unsubscribe();
    bool IsSubscribed() const { return handler.has_value(); }

private:
    EventChannel* channel = nullptr;
    std::optional<EventHandler> handler;
    // Lives as long as this subscription; the handler on the channel tracks it.
    std::shared_ptr<const char> lifeToken = std::make_shared<const char>('\0');
};
