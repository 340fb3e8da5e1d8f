// Subscription that removes its handler when it goes.
#include "core/EventSubscription.h"

#include <utility>

// Keeps at most one handler on a channel: subscribing first takes off the previous one, and
// destruction takes off what is left. Handler, channel and life token move together, because the
// entry on the channel tracks that very token. A set handler implies a set channel, which
// Unsubscribe relies on.
EventSubscription::EventSubscription(EventChannel& channel, EventHandler handler)
{
    Subscribe(channel, std::move(handler));
}

EventSubscription::~EventSubscription()
{
    // The token is destroyed after this body, so a raise already under way skips the handler from
    // then on.
    Unsubscribe();
}

// The source is left unsubscribed with a fresh token, so it can subscribe again.
EventSubscription::EventSubscription(EventSubscription&& other) noexcept
    : channel(std::exchange(other.channel, nullptr))
    , handler(std::exchange(other.handler, std::nullopt))
    , lifeToken(std::exchange(other.lifeToken, std::make_shared<const char>('\0')))
{
}

EventSubscription& EventSubscription::operator=(EventSubscription&& other) noexcept
{
    if (this != &other) {
        // The old handler must leave its channel before the members that identify it are
        // overwritten.
        Unsubscribe();
        channel = std::exchange(other.channel, nullptr);
        handler = std::exchange(other.handler, std::nullopt);
        lifeToken = std::exchange(other.lifeToken, std::make_shared<const char>('\0'));
    }
    return *this;
}

void EventSubscription::Subscribe(EventChannel& target, EventHandler added)
{
    Unsubscribe();
    handler = added.TrackedBy(lifeToken);
    target.Add(*handler);
    channel = &target;
}

void EventSubscription::Unsubscribe()
{
    if (handler) {
        channel->Remove(*handler);
        handler.reset();
        channel = nullptr;
    }
}
